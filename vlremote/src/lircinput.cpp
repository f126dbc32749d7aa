/*
 * Reads key presses from lircd's Unix socket without blocking and emits them as key names with a
 * repeat flag. TryConnect opens the socket and sets up a notifier, which calls OnReadable; that
 * cuts the stream into lines and passes them to ParseLine. When the connection ends, Disconnect
 * starts the retry timer, which leads back to TryConnect. A negative m_fd means not connected.
 */
#include "vlremote/lircinput.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

namespace vlremote {

namespace {
// A line longer than this is no key line; the buffer never grows past it.
constexpr qsizetype kMaxLine = 1024;
}  // namespace

QString CLircInput::SocketPath(const QString& configured) {
  if (!configured.isEmpty()) return configured;
  const QString env = qEnvironmentVariable("LIRC_SOCKET_PATH");
  if (!env.isEmpty()) return env;
  return QStringLiteral("/var/run/lirc/lircd");
}

bool CLircInput::ParseLine(const QByteArray& line, LircKey* key) {
  // Four fields: code and repeat count in hexadecimal, key name, remote. "1f 0a KEY_OK tv" gives
  // repeat 10 and so true; "00" gives false. key is written only after both numbers have parsed.
  const QList<QByteArray> parts = line.simplified().split(' ');
  if (parts.size() != 4) return false;
  bool ok = false;
  parts.at(0).toULongLong(&ok, 16);
  if (!ok) return false;
  const qulonglong repeat = parts.at(1).toULongLong(&ok, 16);
  if (!ok) return false;
  key->keyName = QString::fromUtf8(parts.at(2));
  key->remote = QString::fromUtf8(parts.at(3));
  key->repeat = repeat != 0;
  return true;
}

CLircInput::CLircInput(const QString& socketPath, int retryMs, QObject* parent)
    : QObject(parent), m_path(socketPath) {
  m_retry.setInterval(retryMs);
  connect(&m_retry, &QTimer::timeout, this, &CLircInput::TryConnect);
}

CLircInput::~CLircInput() {
  m_notifier.reset();
  if (m_fd >= 0) ::close(m_fd);
}

void CLircInput::Start() {
  TryConnect();
  if (m_fd < 0) m_retry.start();
}

void CLircInput::TryConnect() {
  if (m_fd >= 0) return;
  const QByteArray path = QFile::encodeName(m_path);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The size must stay below that of sun_path to leave room for the closing zero byte, which the
  // zeroed addr supplies.
  if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof addr.sun_path) {
    if (m_lastFailure.isEmpty()) emit message(QStringLiteral("LIRC: socket path \"%1\" is too long").arg(m_path));
    m_lastFailure = QStringLiteral("path");
    m_retry.stop();
    return;
  }
  memcpy(addr.sun_path, path.constData(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0 && errno != EINPROGRESS) {
    const QString why = QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    // Reported only when the reason changes, so a missing lircd does not repeat the same message
    // at each retry.
    if (why != m_lastFailure)
      emit message(QStringLiteral("LIRC: no lircd at %1 (%2); trying again every %3 s")
                       .arg(m_path, why)
                       .arg(m_retry.interval() / 1000.0));
    m_lastFailure = why;
    if (!m_retry.isActive()) m_retry.start();
    return;
  }
  m_fd = fd;
  m_lastFailure.clear();
  m_retry.stop();
  // Half a line or an open reply left from the last connection would spoil the first lines of this
  // one.
  m_buffer.clear();
  m_inReply = false;
  m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &CLircInput::OnReadable);
  emit message(QStringLiteral("LIRC: reading %1").arg(m_path));
}

void CLircInput::OnReadable() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      Disconnect(QString::fromLocal8Bit(strerror(errno)));
      return;
    }
    if (n == 0) {
      Disconnect(QStringLiteral("lircd closed the connection"));
      return;
    }
    m_buffer.append(buf, n);
    qsizetype start = 0;
    for (qsizetype nl; (nl = m_buffer.indexOf('\n', start)) >= 0; start = nl + 1) {
      const QByteArray line = m_buffer.mid(start, nl - start).trimmed();
      // Lines between BEGIN and END are lircd's replies to commands, not key presses.
      if (line == "BEGIN") {
        m_inReply = true;
      } else if (line == "END") {
        m_inReply = false;
      } else if (!m_inReply) {
        LircKey k;
        if (ParseLine(line, &k)) emit key(k.keyName, k.repeat);
      }
      if (m_fd < 0) return;
    }
    m_buffer.remove(0, start);
    // Whole lines are gone by now, so only the unfinished tail counts: 300 bytes wait for the next
    // read, 1025 are dropped.
    if (m_buffer.size() > kMaxLine) m_buffer.clear();
  }
}

void CLircInput::Disconnect(const QString& why) {
  m_notifier.reset();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  emit message(QStringLiteral("LIRC: %1; trying again every %2 s").arg(why).arg(m_retry.interval() / 1000.0));
  m_lastFailure = why;
  m_retry.start();
}

}  // namespace vlremote
