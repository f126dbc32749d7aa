/*
 * Makes a Wine prefix in the background, with one job per prefix in this process, driven by the
 * event loop. Start registers the job; TryLock, Boot, EndServer and WaitForServer then follow,
 * each handing on to the next or ending in Finish, which tells the waiting callers and deletes the
 * job. A lock file beside the prefix keeps other processes out, and a mark file inside it shows
 * that the making has not been completed.
 */
#include "platform/wineprefix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>

#include "wine.h"

namespace platform {
namespace {

constexpr int kLockRetryMs = 200;
constexpr int kServerPollMs = 50;

// The jobs under way in this process, by prefix.
std::map<QString, QPointer<CWinePrefixJob>>& Jobs() {
  static std::map<QString, QPointer<CWinePrefixJob>> jobs;
  return jobs;
}

QString MakingMark(const QString& prefix) { return prefix + QStringLiteral("/playmoor-making"); }

QProcessEnvironment BootEnvironment(const QString& prefix) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Only the first '=' splits name from value, so A=b=c sets A to b=c. A variable the process
  // already has is overwritten.
  for (const QString& kv : WineEnvironment(prefix))
    env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
  return env;
}

}  // namespace

// system.reg alone is not enough: a run that was broken off can leave it behind, but then the mark
// is still there too.
bool IsWinePrefixMade(const QString& prefix) {
  return QFileInfo::exists(prefix + QStringLiteral("/system.reg")) && !QFileInfo::exists(MakingMark(prefix));
}

CWinePrefixJob::Limits& CWinePrefixJob::StepLimits() {
  static Limits limits;
  return limits;
}

// The path is cleaned as in Start, so "w/p/" finds the job of "w/p".
CWinePrefixJob* CWinePrefixJob::Running(const QString& prefix) {
  auto it = Jobs().find(QDir::cleanPath(prefix));
  return it == Jobs().end() ? nullptr : it->second.data();
}

// Null means the prefix is already made and no callback will come. The first step waits for the
// event loop, which gives the caller time to register with WhenDone.
CWinePrefixJob* CWinePrefixJob::Start(const QString& wine, const QString& prefix) {
  if (CWinePrefixJob* job = Running(prefix)) return job;
  if (IsWinePrefixMade(prefix)) return nullptr;
  auto* job = new CWinePrefixJob(wine, QDir::cleanPath(prefix));
  Jobs()[job->m_prefix] = job;
  job->Later(0, &CWinePrefixJob::TryLock);
  return job;
}

// A QObject's parent must live in the same thread, so the application becomes the parent only when
// the job is made in its thread.
CWinePrefixJob::CWinePrefixJob(const QString& wine, const QString& prefix)
    : QObject(QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread()
                  ? QCoreApplication::instance()
                  : nullptr),
      m_wine(wine),
      m_prefix(prefix) {
  m_clock.start();
}

CWinePrefixJob::~CWinePrefixJob() {
  auto it = Jobs().find(m_prefix);
  // After Finish a new job for the same prefix may already be registered while this one awaits
  // deletion; its entry must stay.
  if (it != Jobs().end() && (it->second == this || it->second.isNull())) Jobs().erase(it);
  if (m_child) {
    // Disconnected before the kill, so that the child's finished signal cannot run a step of a job
    // being destroyed.
    m_child->disconnect(this);
    m_child->kill();
    m_child->waitForFinished(5000);
  }
}

int CWinePrefixJob::WhenDone(std::function<void(bool made)> onDone) {
  const int id = m_nextId++;
  m_onDone[id] = std::move(onDone);
  return id;
}

void CWinePrefixJob::Forget(int id) { m_onDone.erase(id); }

void CWinePrefixJob::Later(int delayMs, void (CWinePrefixJob::*step)()) {
  QTimer::singleShot(delayMs, this, step);
}

void CWinePrefixJob::TryLock() {
  if (!m_lock) {
    QDir().mkpath(QFileInfo(m_prefix).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_prefix + QStringLiteral(".lock"));
    // With 0 a lock does not expire by age, so a long boot keeps it.
    m_lock->setStaleLockTime(0);
  }
  if (!m_lock->tryLock(0)) {
    // Another Playmoor makes it: looked at again in a moment.
    if (m_clock.elapsed() >= StepLimits().lockMs) return Finish(false);
    return Later(kLockRetryMs, &CWinePrefixJob::TryLock);
  }
  // Another process may have made the prefix while this one waited for the lock.
  if (IsWinePrefixMade(m_prefix)) return Finish(true);
  Boot();
}

void CWinePrefixJob::Boot() {
  QDir().mkpath(m_prefix);
  // The mark is written before wineboot starts, so a crash at any later point leaves a prefix that
  // reads as not made.
  QFile mark(MakingMark(m_prefix));
  if (!mark.open(QIODevice::WriteOnly) || !mark.flush()) return Finish(false);
  mark.close();
  QProcessEnvironment env = BootEnvironment(m_prefix);
  // No window of Wine's own: the prefix is made without a display.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  m_child = new QProcess(this);
  m_child->setProcessEnvironment(env);
  // Merging sends standard error to the null device along with standard output.
  m_child->setProcessChannelMode(QProcess::MergedChannels);
  m_child->setStandardOutputFile(QProcess::nullDevice());
  connect(m_child, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    m_child->deleteLater();
    m_child = nullptr;
    if (status != QProcess::NormalExit || code != 0) return Finish(false);
    EndServer();
  });
  connect(m_child, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, which handles them; a failed start
    // has no finished signal.
    if (error != QProcess::FailedToStart) return;
    m_child->deleteLater();
    m_child = nullptr;
    Finish(false);
  });
  // The child is the timer's context, so the limit goes away with it and does not reach the
  // process EndServer starts.
  QTimer::singleShot(StepLimits().bootMs, m_child, [this] {
    // It took too long: it is ended, and the prefix is not made.
    if (!m_child) return;
    m_child->disconnect(this);
    m_child->kill();
    m_child->waitForFinished(5000);
    m_child->deleteLater();
    m_child = nullptr;
    Finish(false);
  });
  m_child->start(m_wine, {QStringLiteral("wineboot"), QStringLiteral("-i")});
}

void CWinePrefixJob::EndServer() {
  // The server's time limit counts from here, without the time spent on the lock and the boot.
  m_clock.restart();
  const QString server = WineServerProgram(m_wine);
  // Without a server program the server ends in its own time, a few seconds after
  // wineboot.
  if (server.isEmpty()) return WaitForServer();
  m_child = new QProcess(this);
  m_child->setProcessEnvironment(BootEnvironment(m_prefix));
  m_child->setProcessChannelMode(QProcess::MergedChannels);
  m_child->setStandardOutputFile(QProcess::nullDevice());
  // Serves both a normal end and a failed start. The exit code is not looked at, since
  // WaitForServer checks the result itself.
  auto ended = [this] {
    if (!m_child) return;
    m_child->deleteLater();
    m_child = nullptr;
    WaitForServer();
  };
  connect(m_child, &QProcess::finished, this, ended);
  connect(m_child, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) ended();
  });
  m_child->start(server, {QStringLiteral("-k")});
}

void CWinePrefixJob::WaitForServer() {
  // The registry files are on disk once the server has gone.
  if (WineServerRunning(m_prefix) && m_clock.elapsed() < StepLimits().serverMs)
    return Later(kServerPollMs, &CWinePrefixJob::WaitForServer);
  if (!QFileInfo::exists(m_prefix + QStringLiteral("/system.reg"))) return Finish(false);
  // Removing the mark is what turns the prefix into a made one, so it comes last and while the
  // lock is still held.
  if (!QFile::remove(MakingMark(m_prefix))) return Finish(false);
  Finish(true);
}

void CWinePrefixJob::Finish(bool made) {
  m_state = made ? State::Made : State::Failed;
  // Lock and table entry go before the callbacks run, so a callback may call Start for the same
  // prefix again.
  m_lock.reset();
  Jobs().erase(m_prefix);
  // Each caller is told once; one that forgets another's call meanwhile is heeded.
  while (!m_onDone.empty()) {
    // The callback is taken out of the map before it is called, so it can use WhenDone or Forget
    // without upsetting the loop.
    auto it = m_onDone.begin();
    std::function<void(bool)> onDone = std::move(it->second);
    m_onDone.erase(it);
    if (onDone) onDone(made);
  }
  deleteLater();
}

}  // namespace platform
