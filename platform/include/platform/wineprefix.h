#pragma once
// Making Playmoor's Wine prefix without holding up the event loop. wineboot -i runs
// as a watched child, never waited for; then the prefix's server is told to end
// (wineserver -k): it saves the registry as it goes, and the next program gets a
// server of its own with the display (one made without a display gives no program
// a window). Each step is started from the event loop of the thread that started
// the job, and the job ends there.
//
// One job per prefix in this process: whoever asks while it runs gets the same job
// and hears of its end. Between processes the making is serialised by the lock file
// beside the prefix, which is tried again and again, never waited on. A prefix
// counts as made once it has a system.reg and no mark of a making that did not end
// ("playmoor-making" in it, written before wineboot and removed once it is done).
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <memory>

class QLockFile;
class QProcess;

namespace platform {

class CWinePrefixJob : public QObject {
 public:
  enum class State { Running, Made, Failed };

  // The job that makes the prefix with this Wine runner: the one under way, else a
  // new one. Null when the prefix is made already. The job belongs to the
  // application (it goes with it, wineboot killed) and deletes itself once it has
  // ended and told everyone.
  static CWinePrefixJob* Start(const QString& wine, const QString& prefix);
  // The job under way for this prefix, else null.
  static CWinePrefixJob* Running(const QString& prefix);

  State GetState() const { return m_state; }
  const QString& Prefix() const { return m_prefix; }

  // onDone runs once, from the event loop, when the job ends (made: the prefix is
  // there). Returns a number for Forget, which takes the call back.
  int WhenDone(std::function<void(bool made)> onDone);
  void Forget(int id);

  // How long each step may take, in milliseconds (tests make them short).
  struct Limits {
    int lockMs = 180000;    // waiting for another process that makes the prefix
    int bootMs = 120000;    // wineboot -i
    int serverMs = 30000;   // the server's end after wineboot
  };
  static Limits& StepLimits();

  ~CWinePrefixJob() override;

 private:
  CWinePrefixJob(const QString& wine, const QString& prefix);
  void TryLock();
  void Boot();
  void EndServer();
  void WaitForServer();
  void Finish(bool made);
  // Runs step from the event loop after delayMs.
  void Later(int delayMs, void (CWinePrefixJob::*step)());

  QString m_wine;
  QString m_prefix;
  State m_state = State::Running;
  std::map<int, std::function<void(bool)>> m_onDone;
  int m_nextId = 1;
  std::unique_ptr<QLockFile> m_lock;
  QProcess* m_child = nullptr;
  QElapsedTimer m_clock;  // since the step began
};

// Whether the prefix is made (see above), by this process or another.
bool IsWinePrefixMade(const QString& prefix);

}  // namespace platform
