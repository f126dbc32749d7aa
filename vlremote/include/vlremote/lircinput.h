#pragma once
// LIRC: the lircd socket's text protocol. lircd sends one line per decoded key,
// "<code> <repeat> <keyname> <remote>" (code and repeat in hex, repeat 0 for the
// press), and replies to commands as BEGIN ... END blocks, which are skipped.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>

namespace vlremote {

struct LircKey {
  QString keyName;
  QString remote;
  bool repeat = false;
};

class CLircInput : public QObject {
  Q_OBJECT
 public:
  // The socket lircd listens on: the key map's lircd-socket, else $LIRC_SOCKET_PATH,
  // else /var/run/lirc/lircd.
  static QString SocketPath(const QString& configured);

  // Parses one line of lircd's output; false for anything but a key line.
  static bool ParseLine(const QByteArray& line, LircKey* key);

  explicit CLircInput(const QString& socketPath, int retryMs = 3000, QObject* parent = nullptr);
  ~CLircInput() override;

  // Connects now, and again every retry interval while lircd is not there.
  void Start();
  bool IsConnected() const { return m_fd >= 0; }  // for tests

 signals:
  void key(const QString& keyName, bool repeat);
  void message(const QString& text);

 private:
  void TryConnect();
  void OnReadable();
  void Disconnect(const QString& why);

  QString m_path;
  int m_fd = -1;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_retry;
  QByteArray m_buffer;
  bool m_inReply = false;  // inside a BEGIN ... END block
  QString m_lastFailure;   // said once until it changes
};

}  // namespace vlremote
