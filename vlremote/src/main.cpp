// vlremote: the remote-control companion of Playmoor. Owns "vlremote.keys" on the
// session bus and turns the keys of remote controls, media keys and game controllers
// into characters for the program's main window (docs/remote-protocol.md).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "vlremote/companion.h"
#include "vlremote/keymap.h"
#include "vlremote/lircinput.h"
#ifdef VLREMOTE_HAVE_EVDEV
#include "vlremote/evdevinput.h"
#endif
#ifdef VLREMOTE_HAVE_SDL
#include "vlremote/gamepadinput.h"
#endif
#ifdef VLREMOTE_HAVE_CEC
#include "vlremote/cecinput.h"
#endif

namespace {

// Carries a signal into the event loop: OnTerminate writes to [1], and main watches [0] with a
// notifier.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where write is allowed but Qt calls such as quit are not. The pipe does
// not block, so a full one loses this byte, which does no harm: the bytes already waiting wake the
// loop.
void OnTerminate(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void Say(const QString& text) {
  std::fprintf(stderr, "vlremote: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

// Sets up in a fixed order: arguments, key map, session bus, signals, bus name, then the inputs.
// It returns 2 for a bad argument and 1 when the bus or the name cannot be had. An input that
// cannot start is only reported, and the others carry on.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vlremote"));
  const QStringList args = QCoreApplication::arguments();
  bool verbose = false;
  // Arguments take effect from left to right, and the first --help, --version or unknown one ends
  // the program before the key map or the bus is touched.
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args.at(i);
    if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
      std::printf("Usage: vlremote [--verbose]\n"
                  "Turns remote-control, media and game-controller keys into characters for Playmoor.\n"
                  "\n"
                  "  -v, --verbose  say what each key does\n"
                  "  --help         show this text\n"
                  "  --version      show the version\n"
                  "\n"
                  "Key map: %s\n",
                  vlremote::CKeyMap::DefaultPath().toLocal8Bit().constData());
      return 0;
    }
    if (a == QStringLiteral("--version")) {
      std::printf("vlremote %s\n", VL_VERSION);
      return 0;
    }
    if (a == QStringLiteral("--verbose") || a == QStringLiteral("-v")) {
      verbose = true;
    } else {
      Say(QStringLiteral("unknown argument %1 (see vlremote --help)").arg(a));
      return 2;
    }
  }

  QStringList problems;
  const QString mapPath = vlremote::CKeyMap::DefaultPath();
  const vlremote::CKeyMap keyMap = vlremote::CKeyMap::Load(mapPath, &problems);
  // Problems in the key map file are not fatal, because Load returns a usable map in any case.
  for (const QString& p : problems) Say(p);

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    Say(QStringLiteral("no session bus: %1").arg(bus.lastError().message()));
    return 1;
  }
  // SIGTERM, SIGINT, SIGHUP end the event loop, so that the companion gives up its
  // name and takes a shown hint down on the way out. Set before the name is taken and
  // before the inputs start: a signal that comes meanwhile is not lost (the game
  // controller library keeps a handler that is there already instead of its own).
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    // The byte is not read out, so it stays in the pipe until app.exec() runs the notifier; that
    // is how a signal during the set-up still ends the program. If pipe2 fails, no handlers are
    // installed and the signals keep their former action.
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  }

  // Declared before the inputs, so it is destroyed after them: their signals are connected to it,
  // and evdev is built from its key map.
  vlremote::CRemoteCompanion companion(bus, keyMap);
  QString why;
  // Comes before the inputs are created, so a companion that cannot own the name leaves without
  // opening a device.
  if (!companion.Register(&why)) {
    Say(QStringLiteral("cannot own \"%1\": %2").arg(QLatin1String(vlremote::kBusName), why));
    return 1;
  }
  if (verbose) {
    QObject::connect(&companion, &vlremote::CRemoteCompanion::keyHandled, &app,
                     [](const QString& key, const QString& what) { Say(key + QStringLiteral(": ") + what); });
    QObject::connect(&companion, &vlremote::CRemoteCompanion::targetActiveChanged, &app, [](bool active) {
      Say(active ? QStringLiteral("key target: the program is in front")
                 : QStringLiteral("key target: the program is not in front"));
    });
  }

#ifdef VLREMOTE_HAVE_EVDEV
  const QString inputDevices = keyMap.options().inputDevices.isEmpty() ? QStringLiteral("/dev/input")
                                                                        : keyMap.options().inputDevices;
  vlremote::CEvdevMonitor evdev(companion.keyMap(), inputDevices);
  QObject::connect(&evdev, &vlremote::CEvdevMonitor::key, &companion, &vlremote::CRemoteCompanion::OnKey);
  QObject::connect(&evdev, &vlremote::CEvdevMonitor::message, &app, Say);
  // Of the inputs, only this one is told whether the program is in front.
  QObject::connect(&companion, &vlremote::CRemoteCompanion::targetActiveChanged, &evdev,
                   &vlremote::CEvdevMonitor::SetTargetActive);
  // Start runs while the arguments are being built, so messages it emits appear before this line.
  // Its signals are connected above for the same reason: a message emitted during Start would
  // otherwise be lost.
  Say(QStringLiteral("kernel input devices: watching %1 (hot-plug: %2)").arg(inputDevices, evdev.Start()));
#else
  Say(QStringLiteral("kernel input devices: left out (built without libevdev)"));
#endif

  vlremote::CLircInput lirc(vlremote::CLircInput::SocketPath(keyMap.options().lircdSocket));
  QObject::connect(&lirc, &vlremote::CLircInput::key, &companion, &vlremote::CRemoteCompanion::OnKey);
  QObject::connect(&lirc, &vlremote::CLircInput::message, &app, Say);
  // No result to check: when lircd is not there, the input reports it and tries again by timer.
  lirc.Start();

#ifdef VLREMOTE_HAVE_SDL
  vlremote::CGamepadInput gamepads;
  QObject::connect(&gamepads, &vlremote::CGamepadInput::key, &companion, &vlremote::CRemoteCompanion::OnKey);
  QObject::connect(&gamepads, &vlremote::CGamepadInput::message, &app, Say);
  if (gamepads.Start(&why))
    Say(QStringLiteral("game controllers: watching"));
  else
    Say(QStringLiteral("game controllers: left out (%1)").arg(why));
#else
  Say(QStringLiteral("game controllers: left out (built without SDL2)"));
#endif

#ifdef VLREMOTE_HAVE_CEC
  vlremote::CCecInput cec;
  QObject::connect(&cec, &vlremote::CCecInput::key, &companion, &vlremote::CRemoteCompanion::OnKey);
  QObject::connect(&cec, &vlremote::CCecInput::message, &app, Say);
  if (keyMap.options().cec) {
    // The same string served the game controllers, whose reason for failing could still be in it.
    why.clear();
    if (cec.Start(&why))
      Say(QStringLiteral("HDMI-CEC: reading %1").arg(cec.AdapterName()));
    else if (cec.WatchForAdapter())
      Say(QStringLiteral("HDMI-CEC: %1; an adapter plugged in later is found").arg(why));
    else
      Say(QStringLiteral("HDMI-CEC: left out (%1)").arg(why));
  } else {
    Say(QStringLiteral("HDMI-CEC: left out (cec = no)"));
  }
#else
  Say(QStringLiteral("HDMI-CEC: left out (built without libcec)"));
#endif

  // The companion lives as long as the desktop session: when its bus goes, so does it.
  QTimer busWatch;
  // Asks every 5 seconds, so the program may outlive the bus by about that long.
  QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus, &app] {
    if (!bus.isConnected()) app.quit();
  });
  busWatch.start(5000);
  // Returns 0 after quit, whether a signal or the bus watch called it. The locals are then
  // destroyed in reverse order: the inputs first, the companion after them.
  return app.exec();
}
