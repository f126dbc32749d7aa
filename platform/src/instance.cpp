#include "platform/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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
  // An empty name becomes "_", and ".." becomes "_..", so the result is never a reference to the
  // folder itself or its parent.
  if (out.isEmpty() || out.startsWith(QLatin1Char('.'))) out.prepend(QLatin1Char('_'));
  return out;
}

// Makes dir when missing and checks that only this user can use it.
bool PrivateFolder(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir);
  // EEXIST passes because the checks below judge whatever is already there.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it points to a
  // folder.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  // Mode 0755 & 077 leaves 055, for example, so the folder is cut back to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
  return true;
}

uid_t PeerUid(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return static_cast<uid_t>(-1);
  return cred.uid;
}

bool SocketAddress(const QString& path, sockaddr_un* address) {
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.size() >= qsizetype(sizeof address->sun_path)) return false;
  *address = {};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
  return true;
}

// Waits up to ms for the descriptor to become ready for events.
bool WaitFor(int fd, short events, qint64 ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, int(std::clamp<qint64>(ms, 0, INT_MAX)));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

// A connected, non-blocking socket to the owner at path; -1 when none answers
// within ms.
int Connect(const QString& path, qint64 ms) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  // A busy owner's backlog is full: the connection completes once it accepts.
  if (errno == EAGAIN || errno == EINPROGRESS) {
    int error = 0;
    socklen_t len = sizeof error;
    if (WaitFor(fd, POLLOUT, ms) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
        error == 0)
      return fd;
  }
  ::close(fd);
  return -1;
}

// One connection to the owner: a line of request, answered "ok" once handled.
// Plain sockets rather than the toolkit's network module: the program's start
// then loads no network libraries.
class RequestConnection : public QObject {
 public:
  RequestConnection(int fd, std::function<void(const QString&)>* handler, QObject* parent)
      : QObject(parent),
        m_fd(fd), m_handler(handler), m_notifier(fd, QSocketNotifier::Read, this) {
    connect(&m_notifier, &QSocketNotifier::activated, this, &RequestConnection::OnReadable);
    // A client that connects and never finishes its request would otherwise hold
    // a descriptor for the owner's whole life.
    QTimer::singleShot(kRequestTimeoutMs, this, &RequestConnection::End);
  }
  ~RequestConnection() override { ::close(m_fd); }

 private:
  void OnReadable() {
    char bytes[512];
    for (;;) {
      const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
      if (n > 0) {
        m_buffer.append(bytes, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // The end of the stream or an error before a whole line.
      if (!m_buffer.contains('\n')) return End();
      break;
    }
    const qsizetype nl = m_buffer.indexOf('\n');
    if (nl < 0) {
      if (m_buffer.size() > kMaxRequest) End();
      return;
    }
    const QString request = QString::fromUtf8(m_buffer.left(nl));
    m_buffer.clear();
    m_notifier.setEnabled(false);
    if (*m_handler) (*m_handler)(request);
    static const char kOk[] = "ok\n";
    [[maybe_unused]] const ssize_t written = ::send(m_fd, kOk, 3, MSG_NOSIGNAL);
    End();
  }

  void End() {
    m_notifier.setEnabled(false);
    ::shutdown(m_fd, SHUT_RDWR);
    deleteLater();
  }

  int m_fd;
  std::function<void(const QString&)>* m_handler;
  QSocketNotifier m_notifier;
  QByteArray m_buffer;
};

}  // namespace

struct NamedInstance::Impl {
  int lockFd = -1;
  int listenFd = -1;
  QString socketPath;
  std::function<void(const QString&)> handler;
  // Parent of the listener and the open connections: they go with the object.
  std::unique_ptr<QObject> connections;

  bool Listen(const QString& path) {
    sockaddr_un address;
    if (!SocketAddress(path, &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
      ::close(fd);
      return false;
    }
    listenFd = fd;
    socketPath = path;
    connections = std::make_unique<QObject>();
    auto* listener = new QSocketNotifier(fd, QSocketNotifier::Read, connections.get());
    QObject::connect(listener, &QSocketNotifier::activated, listener, [this] {
      for (;;) {
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (PeerUid(client) != ::getuid()) {
          ::close(client);
          continue;
        }
        new RequestConnection(client, &handler, connections.get());
      }
    });
    return true;
  }

  void Close() {
    connections.reset();
    if (listenFd >= 0) {
      ::close(listenFd);
      ::unlink(QFile::encodeName(socketPath).constData());
    }
    listenFd = -1;
  }
};

NamedInstance::NamedInstance(const QString& name)
    : m_name(name), m_impl(std::make_unique<Impl>()) {}

NamedInstance::~NamedInstance() {
  m_impl->Close();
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
  // no access rights of its own.
  m_impl->Listen(base);
  return Result::Acquired;
}

bool NamedInstance::Held() const { return m_impl->lockFd >= 0; }

void NamedInstance::SetRequestHandler(std::function<void(const QString&)> handler) {
  m_impl->handler = std::move(handler);
}

bool NamedInstance::Answers(const QString& name, int timeoutMs) {
  const QString dir = Folder();
  if (dir.isEmpty()) return false;
  // A socket file left by an owner that was killed refuses at once.
  const int fd = Connect(dir + QLatin1Char('/') + SafeName(name), timeoutMs);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool NamedInstance::SendRequest(const QString& name, const QString& request, int timeoutMs) {
  const QString dir = Folder();
  if (dir.isEmpty()) return false;
  const QString path = dir + QLatin1Char('/') + SafeName(name);
  QDeadlineTimer deadline(timeoutMs);
  int fd = -1;
  // The owner may still be on its way to listening: try again until the deadline.
  for (;;) {
    fd = Connect(path, qMin<qint64>(500, deadline.remainingTime()));
    if (fd >= 0) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  QString line = request;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray bytes = line.toUtf8() + '\n';
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline.remainingTime())) {
      continue;
    } else {
      ::close(fd);
      return false;
    }
  }
  QByteArray answer;
  while (!answer.contains('\n') && !deadline.hasExpired()) {
    if (!WaitFor(fd, POLLIN, qMax<qint64>(1, deadline.remainingTime()))) break;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      answer.append(buffer, n);
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(fd);
  return answer.startsWith("ok\n");
}

}  // namespace platform
