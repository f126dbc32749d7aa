#pragma once
#include <QString>

namespace vltest {

// Gives the whole test process private XDG folders (config, data, cache, runtime)
// under one temporary root, so the registry store and drive C: start empty.
// Called by the test mains before anything else runs.
void IsolateEnvironment();
// After InitGoogleTest: every later test case gets fresh XDG folders of its own, and
// the working folder and current DOS directory are put back after each.
void IsolateEachTest();

// For the few cases that check what happens once per process (the first message
// box, say): true while the current case is the first of its process.
bool FirstTestOfProcess();
// Runs the current case alone in a new process of this test program; its exit code.
int RunCurrentTestInChild();
}  // namespace vltest

// At the top of a case that needs a process of its own: runs inline when it is the
// first case of the process, else in a child process.
#define VL_IN_FRESH_PROCESS()                                 \
  do {                                                        \
    if (!vltest::FirstTestOfProcess()) {                      \
      ASSERT_EQ(vltest::RunCurrentTestInChild(), 0);          \
      return;                                                 \
    }                                                         \
  } while (0)

namespace vltest {

// Root of the temporary folder made by IsolateEnvironment().
QString TestRoot();

// A fresh, empty folder below TestRoot(); name is a hint only.
QString MakeTempDir(const QString& name = QStringLiteral("tmp"));

// Writes a file (creating its folders), returns false on failure.
bool WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

}  // namespace vltest
