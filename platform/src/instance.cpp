#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>

namespace platform {
namespace {

constexpr qsizetype kMaxRequest = 4096;
// A client has this long to hand over its request once it is accepted.
constexpr int kRequestTimeoutMs = 3000;

// Only letters, digits, '.', '-' and '_' reach the file system.
QString SafeName(const QString& name) {
  QString out;
  for (QChar c : name) {
    const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.') ||
                    c == QLatin1Char('-') || c == QLatin1Char('_');
    out += ok ? c : QLatin1Char('_');
  }
  if (out.isEmpty() || out.startsWith(QLatin1Char('.'))) out.prepend(QLatin1Char('_'));
  return out;
}

// Makes dir when missing and checks that only this user can use it.
bool PrivateFolder(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
  return true;
}

uid_t PeerUid(QLocalSocket* socket) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                   &len) != 0)
    return static_cast<uid_t>(-1);
  return cred.uid;
}

}  // namespace

struct NamedInstance::Impl {
  int lockFd = -1;
  std::unique_ptr<QLocalServer> server;
  std::function<void(const QString&)> handler;

  void Serve(QLocalSocket* socket) {
    if (PeerUid(socket) != ::getuid()) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that connects and never finishes its request would otherwise hold
    // a descriptor for the owner's whole life.
    QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype nl = buffer->indexOf('\n');
      if (nl < 0) {
        if (buffer->size() > kMaxRequest) {
          socket->abort();
          socket->deleteLater();
        }
        return;
      }
      const QString request = QString::fromUtf8(buffer->left(nl));
      buffer->clear();
      if (handler) handler(request);
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
    });
  }
};

NamedInstance::NamedInstance(const QString& name)
    : m_name(name), m_impl(std::make_unique<Impl>()) {}

NamedInstance::~NamedInstance() {
  if (m_impl->server) m_impl->server->close();
  if (m_impl->lockFd >= 0) ::close(m_impl->lockFd);
}

QString NamedInstance::Folder() {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  QString dir = runtime.isEmpty()
                    ? QDir::tempPath() + QStringLiteral("/playmoor-") + QString::number(::getuid())
                    : runtime + QStringLiteral("/playmoor");
  return PrivateFolder(dir) ? dir : QString();
}

NamedInstance::Result NamedInstance::Acquire() {
  if (Held()) return Result::Acquired;
  const QString dir = Folder();
  if (dir.isEmpty()) return Result::Failed;
  const QString base = dir + QLatin1Char('/') + SafeName(m_name);
  const int fd = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? Result::AlreadyExists : Result::Failed;
  }
  m_impl->lockFd = fd;
  // The lock is the object; the socket only carries requests. A socket file left
  // by an owner that was killed is stale now and goes. Only this user can reach
  // the folder (PrivateFolder) and each peer's user is checked, so the socket needs
  // no access option of its own (which binds in a temporary folder and moves the
  // file into place).
  auto server = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(base);
  if (server->listen(base)) {
    Impl* impl = m_impl.get();
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [impl, raw] {
      while (QLocalSocket* socket = raw->nextPendingConnection()) impl->Serve(socket);
    });
    m_impl->server = std::move(server);
  }
  return Result::Acquired;
}

bool NamedInstance::Held() const { return m_impl->lockFd >= 0; }

void NamedInstance::SetRequestHandler(std::function<void(const QString&)> handler) {
  m_impl->handler = std::move(handler);
}

bool NamedInstance::Answers(const QString& name, int timeoutMs) {
  const QString dir = Folder();
  if (dir.isEmpty()) return false;
  QLocalSocket socket;
  // A socket file left by an owner that was killed refuses at once.
  socket.connectToServer(dir + QLatin1Char('/') + SafeName(name));
  const bool up = socket.waitForConnected(timeoutMs);
  socket.abort();
  return up;
}

bool NamedInstance::SendRequest(const QString& name, const QString& request, int timeoutMs) {
  const QString dir = Folder();
  if (dir.isEmpty()) return false;
  const QString path = dir + QLatin1Char('/') + SafeName(name);
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The owner may still be on its way to listening: try again until the deadline.
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(static_cast<int>(qMin<qint64>(500, deadline.remainingTime()))))
      break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  QString line = request;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  socket.write(line.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  QByteArray answer;
  while (!answer.contains('\n')) {
    if (deadline.hasExpired()) return false;
    if (!socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
      break;
    answer += socket.readAll();
  }
  answer += socket.readAll();
  return answer.startsWith("ok\n");
}

}  // namespace platform
