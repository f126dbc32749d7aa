#pragma once
// HDMI-CEC: the television's remote, through the HDMI cable and a CEC adapter, read
// with libcec. libcec is loaded when the input starts, so the companion also runs
// where it is not installed; the input then says so and stays out. The keys go
// through the mapping of vlremote/cecmap.h.
#include <QObject>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <memory>

#include "vlremote/cecmap.h"

namespace vlremote {

class CCecInput : public QObject {
  Q_OBJECT
 public:
  explicit CCecInput(QObject* parent = nullptr);
  ~CCecInput() override;

  // Loads libcec (libraryPath, else the installed libcec.so of the version built
  // against) and opens the first CEC adapter. False, with *why, when the library
  // is not there or no adapter is.
  bool Start(QString* why = nullptr, const QString& libraryPath = {});
  bool IsOpen() const;
  // The adapter's name, once open.
  QString AdapterName() const;

  // Hot-plug: after a Start that found libcec but no adapter, looks for one again
  // each time a node an adapter comes as (ttyACM*, ttyUSB*, cec*) appears in devDir;
  // the first one found is opened and said with message(). False when libcec is not
  // loaded or devDir cannot be watched.
  bool WatchForAdapter(const QString& devDir = QStringLiteral("/dev"));
  bool IsWatching() const { return m_watcher != nullptr; }  // for tests
  // How many times an adapter was looked for since Start (for the log and tests).
  int Lookups() const { return m_lookups; }

  // One key report as libcec gives it; public for libcec's thread, which queues it
  // to this object's thread.
  void HandleReport(unsigned code, unsigned duration);

 signals:
  void key(const QString& keyName, bool repeat);
  void message(const QString& text);

 private:
  struct Lib;
  // Looks for an adapter with the loaded library and opens the first one.
  bool OpenAdapter(QString* why);
  void OnDevChanged();

  std::unique_ptr<Lib> m_lib;
  CCecKeyTracker m_tracker;
  std::unique_ptr<QFileSystemWatcher> m_watcher;
  QString m_devDir;
  QStringList m_devNodes;  // the adapter nodes seen last time
  int m_lookups = 0;
};

}  // namespace vlremote
