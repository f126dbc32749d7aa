#pragma once
// HDMI-CEC: the television's remote, through the HDMI cable and a CEC adapter, read
// with libcec. libcec is loaded when the input starts, so the companion also runs
// where it is not installed; the input then says so and stays out. The keys go
// through the mapping of vlremote/cecmap.h.
#include <QObject>
#include <QString>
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

  // One key report as libcec gives it; public for libcec's thread, which queues it
  // to this object's thread.
  void HandleReport(unsigned code, unsigned duration);

 signals:
  void key(const QString& keyName, bool repeat);
  void message(const QString& text);

 private:
  struct Lib;
  std::unique_ptr<Lib> m_lib;
  CCecKeyTracker m_tracker;
};

}  // namespace vlremote
