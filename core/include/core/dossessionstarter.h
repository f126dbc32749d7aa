#pragma once
// The MS-DOS session as the program starts it: the session program (vldos) runs
// DOSBox on the swapped start-up files, puts back what the batch file did not and
// starts Playmoor again.
//
// Start refuses when there is no DOSBox or a session still runs, starts the session
// program detached (platform's process start, no shell) and waits until it reports
// that DOSBox runs, or until it ends without: only then is the answer "started".
#include <QString>
#include <functional>
#include <memory>

#include "core/dossession.h"

class CDosSessionStarter : public IDosSession {
 public:
  struct Options {
    QString sessionProgram;   // host path of the session program
    QString restartCommand;   // command text (DOS paths) that starts Playmoor again; empty: the session program's default
    QString waitForName;      // the program's single-instance name: it must be free before the restart
    int startTimeoutMs = 20000;
  };
  explicit CDosSessionStarter(Options options);
  ~CDosSessionStarter() override;

  Result CanStart() override;
  Result Start(const Request& request) override;

  // Called once Start has succeeded: the program closes as at a restart.
  std::function<void()> onStarted;

  // Whether the session program of the last Start has ended (true when none ran).
  // The program's own end is heard by this thread's event loop.
  bool SessionProgramEnded() const;  // for tests

  // The command text Start runs for a request (for the tests and for messages).
  QString CommandFor(const Request& request, const QString& statusFile) const;

 private:
  struct Watch;
  Options m_options;
  std::shared_ptr<Watch> m_last;
};
