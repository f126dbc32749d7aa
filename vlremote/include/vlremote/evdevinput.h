#pragma once
// Kernel input devices: remote controls (infrared receivers driven by the kernel,
// USB remotes) and media keys, read from /dev/input/event*.
//
// CEvdevStream reads `struct input_event` records from any file descriptor (a device
// node, or a pipe in the tests) and reports key presses and the device's own
// auto-repeats. CEvdevMonitor finds the devices at start and on hot-plug and opens
// those with keys of the key map, read-only. With grab = auto (the default) it takes
// the remote receivers (never keyboards) for the companion alone while the program is
// the active key target, and lets them go otherwise, so that a started program gets
// the remote's keys through the desktop.
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "vlremote/keymap.h"

namespace vlremote {

class CEvdevStream : public QObject {
  Q_OBJECT
 public:
  // Takes over fd (closes it at the end when ownsFd).
  CEvdevStream(int fd, bool ownsFd, const QString& label, QObject* parent = nullptr);
  ~CEvdevStream() override;
  const QString& Label() const { return m_label; }

  // Takes the device for this reader alone (EVIOCGRAB) or lets it go again. False,
  // with *why, when the device refuses; the state stays as it was.
  bool SetGrabbed(bool grabbed, QString* why = nullptr);
  bool IsGrabbed() const { return m_grabbed; }
  // Whether the device may be taken at all (no keyboard, grab not "no").
  bool grabbable = false;

  // The name of a key code as the key map spells it ("KEY_RED"); "KEY_<code>" for a
  // code without a name.
  static QString KeyName(unsigned code);

 signals:
  void key(const QString& keyName, bool repeat);
  // End of file or the device went away; the stream reads no more.
  void closed();

 private:
  void OnReadable();
  void Close();

  int m_fd;
  bool m_ownsFd;
  bool m_grabbed = false;
  QString m_label;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QByteArray m_partial;  // an incomplete record (pipes may split one)
  bool m_dropped = false;  // after SYN_DROPPED, until the next SYN_REPORT
};

class CEvdevMonitor : public QObject {
  Q_OBJECT
 public:
  // dir is the folder of the event nodes (/dev/input).
  CEvdevMonitor(const CKeyMap& keyMap, const QString& dir = QStringLiteral("/dev/input"),
                QObject* parent = nullptr);
  ~CEvdevMonitor() override;

  // Opens the devices present now and starts watching for new ones. Returns how
  // hot-plug is followed ("udev", "inotify" or "none: <why>").
  QString Start();
  QStringList OpenDevices() const;  // for tests

  // Whether a device with these key codes is one the companion reads: it has a key
  // mapped to a character or a navigation key, is no game controller (those are read
  // as controllers) and, unless the map asks for keyboards, no full keyboard without
  // remote keys. With grab = no, navigation keys that the desktop delivers itself do
  // not count.
  static bool Wanted(const CKeyMap& keyMap, const std::function<bool(unsigned)>& hasKey,
                     QString* why = nullptr);
  // Whether the desktop, reading a device that is not grabbed, gives the window in
  // front this very navigation key for that input key: the arrows, Enter, Escape, Tab
  // and Compose (Menu) do; OK and Select (codes beyond the desktop's 255), Back and
  // Exit (XF86Back, XF86Close) and the Menu key (XF86MenuKB) do not.
  static bool DesktopDelivers(const QString& keyName, quint32 navKeysym);
  // Whether the desktop types this very character for that input key of a device that
  // is not grabbed: the digit keys KEY_0 to KEY_9 their digits.
  static bool DesktopTypes(const QString& keyName, char16_t ch);
  // Whether a key of a device is passed on: everything from a grabbed device; from one
  // that is not grabbed, not the navigation keys nor the digits the desktop has
  // delivered already, so that no key arrives twice.
  static bool Passes(const CKeyMap& keyMap, const QString& keyName, bool grabbed);
  // Whether a device is to be grabbed now: never a keyboard nor with grab = no,
  // always with grab = yes, and with grab = auto while the program is the active key
  // target.
  static bool ShouldGrab(Grab mode, bool keyboard, bool targetActive);

 public slots:
  // The program became the active key target (true) or stopped being it (false):
  // with grab = auto the remote receivers are taken or let go.
  void SetTargetActive(bool active);

 signals:
  void key(const QString& keyName, bool repeat);
  void message(const QString& text);

 private:
  void Scan();
  void TryOpen(const QString& path);
  void OnInotify();
  void OnUdev();
  void WatchDir();

  const CKeyMap& m_keyMap;
  QString m_dir;
  bool m_targetActive = false;
  QHash<QString, CEvdevStream*> m_streams;  // path -> open device
  QHash<QString, QString> m_refused;        // path -> why it is not read (said once)
  int m_inotify = -1;
  int m_dirWatch = -1;
  int m_parentWatch = -1;
  std::unique_ptr<QSocketNotifier> m_inotifyNotifier;
  struct Udev;
  std::unique_ptr<Udev> m_udev;
  std::unique_ptr<QSocketNotifier> m_udevNotifier;
};

}  // namespace vlremote
