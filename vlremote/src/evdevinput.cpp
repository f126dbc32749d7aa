/*
 * Reads key presses from Linux input devices and passes on those the desktop would not deliver
 * itself. CEvdevMonitor finds event nodes through udev or, failing that, inotify, and TryOpen
 * keeps the devices Wanted accepts, one CEvdevStream for each. A stream turns raw input_event
 * records into key signals, which the monitor filters through Passes and emits again. Grabs follow
 * the mode from the key map and the state given to SetTargetActive, and the filter depends on
 * whether the stream is grabbed at that moment.
 */
#include "vlremote/evdevinput.h"

#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#ifdef VLREMOTE_HAVE_UDEV
#include <libudev.h>
#endif

namespace vlremote {

// ---- one stream of input_event records --------------------------------------------

CEvdevStream::CEvdevStream(int fd, bool ownsFd, const QString& label, QObject* parent)
    : QObject(parent), m_fd(fd), m_ownsFd(ownsFd), m_label(label) {
  // OnReadable reads until the descriptor has nothing left; on a blocking one that last read would
  // stall the event loop.
  const int flags = fcntl(m_fd, F_GETFL);
  if (flags >= 0) fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
  m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &CEvdevStream::OnReadable);
}

CEvdevStream::~CEvdevStream() { Close(); }

// A code libevdev has no name for gets its decimal number: 999 becomes KEY_999.
QString CEvdevStream::KeyName(unsigned code) {
  const char* name = libevdev_event_code_get_name(EV_KEY, code);
  return name ? QString::fromLatin1(name) : QStringLiteral("KEY_%1").arg(code);
}

// EVIOCGRAB makes this descriptor the sole receiver of the device's events. Asking for the state
// already held succeeds without a system call; on failure m_grabbed keeps its old value.
bool CEvdevStream::SetGrabbed(bool grabbed, QString* why) {
  if (grabbed == m_grabbed) return true;
  if (m_fd < 0 || ioctl(m_fd, EVIOCGRAB, grabbed ? 1 : 0) != 0) {
    if (why) *why = m_fd < 0 ? QStringLiteral("closed") : QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  m_grabbed = grabbed;
  return true;
}

void CEvdevStream::Close() {
  // The notifier goes first, so that it does not watch a closed descriptor, whose number may be
  // given out again. A second Close changes nothing.
  m_notifier.reset();
  if (m_fd >= 0 && m_ownsFd) ::close(m_fd);
  m_fd = -1;
}

void CEvdevStream::OnReadable() {
  if (m_fd < 0) return;
  char buf[64 * sizeof(input_event)];
  for (;;) {
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      break;  // ENODEV: unplugged
    }
    if (n == 0) break;  // the writer of a pipe is gone
    // A pipe may split a record. With 24-byte records, a read of 40 bytes yields one event and
    // leaves 16 bytes here for the next read to complete.
    m_partial.append(buf, n);
    qsizetype used = 0;
    while (m_partial.size() - used >= static_cast<qsizetype>(sizeof(input_event))) {
      input_event ev;
      memcpy(&ev, m_partial.constData() + used, sizeof ev);
      used += sizeof ev;
      if (ev.type == EV_SYN) {
        if (ev.code == SYN_DROPPED) m_dropped = true;
        else if (ev.code == SYN_REPORT) m_dropped = false;
        continue;
      }
      // After an overflow the kernel's queue lost events: a press from it could be
      // half of a sequence, so everything up to the next report is left out.
      if (m_dropped || ev.type != EV_KEY) continue;
      // Value 1 is a press and 2 the kernel's auto-repeat; releases, value 0, are not reported.
      if (ev.value == 1 || ev.value == 2) emit key(KeyName(ev.code), ev.value == 2);
      if (m_fd < 0) return;  // a receiver closed us
    }
    m_partial.remove(0, used);
  }
  // The closed signal tells of the end of the input only: a Close from outside or from the
  // destructor does not emit it.
  Close();
  emit closed();
}

// ---- finding the devices ----------------------------------------------------------

#ifdef VLREMOTE_HAVE_UDEV
struct CEvdevMonitor::Udev {
  udev* ctx = nullptr;
  udev_monitor* mon = nullptr;
  ~Udev() {
    if (mon) udev_monitor_unref(mon);
    if (ctx) udev_unref(ctx);
  }
};
#else
struct CEvdevMonitor::Udev {};
#endif

CEvdevMonitor::CEvdevMonitor(const CKeyMap& keyMap, const QString& dir, QObject* parent)
    : QObject(parent), m_keyMap(keyMap), m_dir(dir) {}

CEvdevMonitor::~CEvdevMonitor() {
  // Deleting a stream does not emit closed, so the handler that removes entries from m_streams
  // cannot run during the loop. Each notifier below goes before the descriptor it watches; the
  // udev one is closed later, with m_udev.
  qDeleteAll(m_streams);
  m_streams.clear();
  m_inotifyNotifier.reset();
  if (m_inotify >= 0) ::close(m_inotify);
  m_udevNotifier.reset();
}

QStringList CEvdevMonitor::OpenDevices() const {
  QStringList out;
  for (auto it = m_streams.cbegin(); it != m_streams.cend(); ++it) out << it.value()->Label();
  out.sort();
  return out;
}

// Decides from the key codes whether a device is worth reading, and on refusal puts the reason in
// *why. The controller test comes first, so that mapped buttons cannot get a controller in.
bool CEvdevMonitor::Wanted(const CKeyMap& keyMap, const std::function<bool(unsigned)>& hasKey,
                           QString* why) {
  auto no = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (hasKey(BTN_GAMEPAD) || hasKey(BTN_JOYSTICK) || hasKey(BTN_TRIGGER_HAPPY1))
    return no(QStringLiteral("a game controller (read as a controller)"));
  bool mapped = false;
  for (unsigned code = 0; code < KEY_CNT && !mapped; ++code)
    if (hasKey(code)) {
      const QString name = CEvdevStream::KeyName(code);
      const Binding binding = keyMap.Lookup(name);
      // A navigation key the desktop delivers anyway is no reason to read a device that cannot be
      // grabbed: with Grab::Never, a device whose one mapped key is KEY_UP as Up is refused.
      mapped = binding.kind == Binding::Char ||
               (binding.kind == Binding::Nav &&
                (keyMap.options().grab != Grab::Never || !DesktopDelivers(name, binding.key)));
    }
  if (!mapped) return no(QStringLiteral("no key of the key map"));
  // A keyboard's Home and Page keys are for the program that has the focus; a keyboard
  // with the remote's coloured keys is a remote that looks like one.
  bool letters = true;
  // All five must be there to make a keyboard, while one of the remote's keys below is enough to
  // rule it out.
  for (unsigned code : {KEY_Q, KEY_A, KEY_Z, KEY_SPACE, KEY_ENTER})
    letters = letters && hasKey(code);
  const bool remoteKeys = hasKey(KEY_RED) || hasKey(KEY_GREEN) || hasKey(KEY_YELLOW) ||
                          hasKey(KEY_BLUE) || hasKey(KEY_CHANNELUP);
  if (letters && !remoteKeys && !keyMap.options().keyboards)
    return no(QStringLiteral("a keyboard (set keyboards = yes to read it)"));
  return true;
}

// True when the focused window gets this very key without help. KEY_ENTER mapped to Return is
// true; mapped to Escape it is false, because the desktop would deliver Return instead.
bool CEvdevMonitor::DesktopDelivers(const QString& keyName, quint32 navKeysym) {
  static const struct {
    const char* name;
    quint32 keysym;
  } kDelivered[] = {
      {"KEY_UP", kNavUp},         {"KEY_DOWN", kNavDown},   {"KEY_LEFT", kNavLeft},
      {"KEY_RIGHT", kNavRight},   {"KEY_ENTER", kNavReturn}, {"KEY_KPENTER", kNavReturn},
      {"KEY_ESC", kNavEscape},    {"KEY_TAB", kNavTab},     {"KEY_COMPOSE", kNavMenu},
      {"KEY_BACKSPACE", kNavBackspace},
  };
  for (const auto& d : kDelivered)
    if (keyName.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return d.keysym == navKeysym;
  return false;
}

// KEY_5 mapped to '5' is typed by the desktop already; KEY_NUMERIC_5 mapped to '5' is not taken as
// typed and so passes.
bool CEvdevMonitor::DesktopTypes(const QString& keyName, char16_t ch) {
  return ch >= u'0' && ch <= u'9' &&
         keyName.compare(QStringLiteral("KEY_%1").arg(QChar(ch)), Qt::CaseInsensitive) == 0;
}

bool CEvdevMonitor::Passes(const CKeyMap& keyMap, const QString& keyName, bool grabbed) {
  const Binding binding = keyMap.Lookup(keyName);
  // A grabbed device is silent for the desktop, so nothing can arrive twice and everything must go
  // on from here.
  if (grabbed) return true;
  if (binding.kind == Binding::Nav) return !DesktopDelivers(keyName, binding.key);
  if (binding.kind == Binding::Char) return !DesktopTypes(keyName, binding.ch);
  return true;
}

// Grab::Always holds whether or not the target is active, while a mode other than Always and Never
// follows the target. A keyboard is left to the desktop in every mode.
bool CEvdevMonitor::ShouldGrab(Grab mode, bool keyboard, bool targetActive) {
  if (keyboard || mode == Grab::Never) return false;
  return mode == Grab::Always || targetActive;
}

void CEvdevMonitor::SetTargetActive(bool active) {
  // Kept for devices that turn up later: TryOpen reads it to decide on the first grab.
  m_targetActive = active;
  for (CEvdevStream* stream : std::as_const(m_streams)) {
    if (!stream->grabbable) continue;
    const bool want = ShouldGrab(m_keyMap.options().grab, false, active);
    // A stream whose grab failed still differs from what is wanted, so the next call tries again.
    if (want == stream->IsGrabbed()) continue;
    QString why;
    if (stream->SetGrabbed(want, &why))
      emit message(QStringLiteral("%1: %2").arg(stream->Label(), want ? QStringLiteral("grabbed")
                                                                      : QStringLiteral("let go")));
    else
      emit message(QStringLiteral("%1: not %2 (%3)")
                       .arg(stream->Label(), want ? QStringLiteral("grabbed") : QStringLiteral("let go"), why));
  }
}

// The watch is set up before Scan, so a device that appears in between is not missed; one seen by
// both is opened once, as TryOpen skips paths it already has. Returns which way of watching is in
// use.
QString CEvdevMonitor::Start() {
  QString how;
#ifdef VLREMOTE_HAVE_UDEV
  // udev tells of a device once its node has its permissions; without a running udev
  // (containers) the folder itself is watched.
  if (m_dir == QLatin1String("/dev/input") && QFileInfo::exists(QStringLiteral("/run/udev/control"))) {
    auto u = std::make_unique<Udev>();
    u->ctx = udev_new();
    if (u->ctx) u->mon = udev_monitor_new_from_netlink(u->ctx, "udev");
    if (u->mon && udev_monitor_filter_add_match_subsystem_devtype(u->mon, "input", nullptr) >= 0 &&
        udev_monitor_enable_receiving(u->mon) >= 0) {
      m_udevNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(u->mon), QSocketNotifier::Read);
      connect(m_udevNotifier.get(), &QSocketNotifier::activated, this, &CEvdevMonitor::OnUdev);
      m_udev = std::move(u);
      how = QStringLiteral("udev");
    }
  }
#endif
  if (how.isEmpty()) {
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
      m_inotifyNotifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
      connect(m_inotifyNotifier.get(), &QSocketNotifier::activated, this, &CEvdevMonitor::OnInotify);
      WatchDir();
      how = QStringLiteral("inotify");
    } else {
      how = QStringLiteral("none: inotify is not available (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    }
  }
  Scan();
  return how;
}

void CEvdevMonitor::WatchDir() {
  if (m_inotify < 0 || m_dirWatch >= 0) return;
  const QByteArray dir = QFile::encodeName(m_dir);
  // IN_ATTRIB: a node may be readable only once udev has set its permissions.
  m_dirWatch = inotify_add_watch(m_inotify, dir.constData(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO);
  // If /dev/input is missing, /dev is watched until "input" appears; OnInotify then calls this
  // again, and the parent's watch is dropped once the folder's own is in place.
  if (m_dirWatch < 0 && m_parentWatch < 0) {
    // No input devices at all yet: wait for the folder itself.
    const QByteArray parent = QFile::encodeName(QFileInfo(m_dir).absolutePath());
    m_parentWatch = inotify_add_watch(m_inotify, parent.constData(), IN_CREATE | IN_MOVED_TO);
  } else if (m_dirWatch >= 0 && m_parentWatch >= 0) {
    inotify_rm_watch(m_inotify, m_parentWatch);
    m_parentWatch = -1;
  }
}

void CEvdevMonitor::OnInotify() {
  alignas(inotify_event) char buf[4096];
  bool rescan = false;
  for (;;) {
    const ssize_t n = ::read(m_inotify, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      // Records vary in length: a 16-byte header and ev->len bytes of padded name. With a len of
      // 16 the next record starts 32 bytes on.
      off += sizeof(inotify_event) + ev->len;
      const QString name = ev->len ? QFile::decodeName(ev->name) : QString();
      if (ev->wd == m_parentWatch) {
        if (name == QFileInfo(m_dir).fileName()) {
          WatchDir();
          // Devices created before the folder's watch was in place raised no event, so they are
          // looked up once the queue is empty.
          rescan = true;
        }
      } else if (ev->wd == m_dirWatch && name.startsWith(QLatin1String("event"))) {
        TryOpen(m_dir + QLatin1Char('/') + name);
      } else if (ev->wd == m_dirWatch && (ev->mask & IN_IGNORED)) {
        m_dirWatch = -1;  // the folder went away
        WatchDir();
      }
    }
  }
  if (rescan) Scan();
}

void CEvdevMonitor::OnUdev() {
#ifdef VLREMOTE_HAVE_UDEV
  if (!m_udev) return;
  while (udev_device* dev = udev_monitor_receive_device(m_udev->mon)) {
    const char* action = udev_device_get_action(dev);
    const char* node = udev_device_get_devnode(dev);
    // Not every input device has a node, and a removal needs nothing here: the stream notices it
    // when reading fails.
    if (node && action && (strcmp(action, "add") == 0 || strcmp(action, "change") == 0)) {
      const QString path = QFile::decodeName(node);
      if (QFileInfo(path).fileName().startsWith(QLatin1String("event"))) {
        m_refused.remove(path);  // permissions may have changed
        TryOpen(path);
      }
    }
    udev_device_unref(dev);
  }
#endif
}

void CEvdevMonitor::Scan() {
  // Device nodes are neither regular files nor folders, so QDir lists them only with System.
  const QStringList nodes =
      QDir(m_dir).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files, QDir::Name);
  for (const QString& node : nodes) TryOpen(m_dir + QLatin1Char('/') + node);
}

// Can be called for one path many times, as nodes appear and change their permissions. An open
// path is skipped; a refused one is tried again, and m_refused just mutes a reason that has not
// changed.
void CEvdevMonitor::TryOpen(const QString& path) {
  if (m_streams.contains(path)) return;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const QString why = errno == EACCES
                            ? QStringLiteral("no permission to read it (see the input group or a udev rule)")
                            : QString::fromLocal8Bit(strerror(errno));
    if (m_refused.value(path) != why) emit message(QStringLiteral("%1: not read: %2").arg(path, why));
    m_refused.insert(path, why);
    return;
  }
  libevdev* dev = nullptr;
  if (libevdev_new_from_fd(fd, &dev) < 0) {
    ::close(fd);
    if (!m_refused.contains(path)) emit message(QStringLiteral("%1: not an input device").arg(path));
    m_refused.insert(path, QStringLiteral("not an input device"));
    return;
  }
  const QString name = QString::fromUtf8(libevdev_get_name(dev));
  QString why;
  const bool wanted = libevdev_has_event_type(dev, EV_KEY) &&
                      Wanted(m_keyMap, [dev](unsigned code) { return libevdev_has_event_code(dev, EV_KEY, code) == 1; },
                             &why);
  // A keyboard read on request is never grabbed: the desktop would lose it.
  const bool keyboard = libevdev_has_event_code(dev, EV_KEY, KEY_A) == 1 &&
                        libevdev_has_event_code(dev, EV_KEY, KEY_SPACE) == 1;
  // libevdev serves only to examine the device. Freeing it leaves fd open, and the stream, which
  // owns fd once it is created, reads the raw records.
  libevdev_free(dev);
  if (!wanted) {
    ::close(fd);
    if (why.isEmpty()) why = QStringLiteral("no keys");
    if (m_refused.value(path) != why) emit message(QStringLiteral("%1 (%2): not read: %3").arg(path, name, why));
    m_refused.insert(path, why);
    return;
  }
  m_refused.remove(path);
  const Grab mode = m_keyMap.options().grab;
  auto* stream = new CEvdevStream(fd, true, QStringLiteral("%1 (%2)").arg(path, name), this);
  stream->grabbable = !keyboard && mode != Grab::Never;
  QString grab;
  if (keyboard && mode != Grab::Never) {
    grab = QStringLiteral(", never grabbed (a keyboard)");
  } else if (ShouldGrab(mode, keyboard, m_targetActive)) {
    QString why;
    grab = stream->SetGrabbed(true, &why) ? QStringLiteral(", grabbed")
                                          : QStringLiteral(", not grabbed (%1)").arg(why);
  } else if (stream->grabbable) {
    grab = QStringLiteral(", grabbed while the program is the active key target");
  }
  // Whether the key passes is decided as it comes: the grab follows the key target.
  connect(stream, &CEvdevStream::key, this, [this, stream](const QString& keyName, bool repeat) {
    if (Passes(m_keyMap, keyName, stream->IsGrabbed())) emit key(keyName, repeat);
  });
  connect(stream, &CEvdevStream::closed, this, [this, path, stream] {
    // Freeing the path lets the same node be opened again when the device returns. The stream is
    // still emitting closed, hence deleteLater.
    m_streams.remove(path);
    emit message(QStringLiteral("%1: gone").arg(stream->Label()));
    stream->deleteLater();
  });
  m_streams.insert(path, stream);
  emit message(QStringLiteral("%1: reading%2").arg(stream->Label(), grab));
}

}  // namespace vlremote
