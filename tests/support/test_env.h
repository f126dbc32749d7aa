#pragma once
#include <QString>

namespace vltest {

// Gives the whole test process private XDG folders (config, data, cache, runtime)
// under one temporary root, so the registry store and drive C: start empty.
// Called by the test mains before anything else runs.
void IsolateEnvironment();

// Root of the temporary folder made by IsolateEnvironment().
QString TestRoot();

// A fresh, empty folder below TestRoot(); name is a hint only.
QString MakeTempDir(const QString& name = QStringLiteral("tmp"));

// Writes a file (creating its folders), returns false on failure.
bool WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

}  // namespace vltest
