// The companion's inputs, each fed as its real source would feed it, with the keys
// arriving at a fake frame as PostChar: input_event records through a pipe, lircd's
// protocol through a Unix socket, SDL's virtual game controller, and (where the
// machine lets us) a virtual remote made with uinput through the kernel.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "companion_fixture.h"
#include "support/qstring_print.h"
#include "vlremote/lircinput.h"

#ifdef VLREMOTE_HAVE_EVDEV
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>

#include "vlremote/evdevinput.h"
#endif
#ifdef VLREMOTE_HAVE_SDL
#include <SDL.h>

#include "vlremote/gamepadinput.h"
#endif

namespace vltest {
namespace {

// Feeds key events into the companion at the point where hardware or a daemon would, and checks
// the characters a fake frame receives. The fixture starts the companion on the private bus and
// makes one frame its key target; each test built on it then connects an input's key signal to
// OnKey, so a key travels from input through key map and repeat limit to PostChar over the bus.
// The remaining tests call the device filters, the folder watch and the line parser directly and
// need no bus. Delivery needs the event loop, so results are awaited with the VL_WAIT macros.
class InputTest : public CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the companion would be started on a bus that is not there.
    if (HasFatalFailure()) return;
    StartCompanion();
    m_frame = MakeFrame(QStringLiteral("frame"));
    // Keys sent before a target is set go to nobody, so this has to succeed before a test feeds
    // anything. The 77 comes back as the window of each PostChar.
    ASSERT_EQ(m_frame->SetKeyTarget(77).type(), QDBusMessage::ReplyMessage);
  }
  void TearDown() override {
    // The frame leaves the bus first, while the companion and the daemon it talks through still
    // exist; the base then drops the companion.
    m_frame.reset();
    CompanionTest::TearDown();
  }
  std::unique_ptr<FakeRemoteFrame> m_frame;
};

#ifdef VLREMOTE_HAVE_EVDEV

// The braces zero the whole record, so the timestamp is 0 and the tests depend on type, code and
// value alone.
input_event Ev(unsigned short type, unsigned short code, int value) {
  input_event ev{};
  ev.type = type;
  ev.code = code;
  ev.value = value;
  return ev;
}

// Sends all the records in a single write, so the reader can get several at once. The ASSERT needs
// a void function and ends this helper only, not the test that called it.
void Write(int fd, const std::vector<input_event>& events) {
  const auto* bytes = reinterpret_cast<const char*>(events.data());
  const size_t size = events.size() * sizeof(input_event);
  ASSERT_EQ(::write(fd, bytes, size), static_cast<ssize_t>(size));
}

TEST_F(InputTest, EvdevRecordsFromAPipeBecomeCharacters) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto* stream = new vlremote::CEvdevStream(fds[0], true, QStringLiteral("pipe"), m_companion.get());
  QObject::connect(stream, &vlremote::CEvdevStream::key, m_companion.get(), &vlremote::CRemoteCompanion::OnKey);
  bool closed = false;
  QObject::connect(stream, &vlremote::CEvdevStream::closed, [&closed] { closed = true; });

  // Of these records two become characters: KEY_RED gives "r" and KEY_CHANNELUP gives ".". The
  // scan code, the reports, the releases and the relative motion add nothing.
  Write(fds[1], {Ev(EV_MSC, MSC_SCAN, 0x800f040e), Ev(EV_KEY, KEY_RED, 1), Ev(EV_SYN, SYN_REPORT, 0),
                 Ev(EV_KEY, KEY_RED, 0), Ev(EV_SYN, SYN_REPORT, 0),  // the release is no key
                 Ev(EV_KEY, KEY_CHANNELUP, 1), Ev(EV_SYN, SYN_REPORT, 0), Ev(EV_KEY, KEY_CHANNELUP, 0),
                 Ev(EV_KEY, KEY_VOLUMEUP, 1),  // not in the key map
                 Ev(EV_REL, REL_X, 1)});
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("r."));
  EXPECT_EQ(m_frame->posted.front().first, 77u);

  // A record split over two writes, as a pipe may deliver it.
  const input_event home = Ev(EV_KEY, KEY_HOME, 1);
  const char* bytes = reinterpret_cast<const char*>(&home);
  ASSERT_EQ(::write(fds[1], bytes, 5), 5);
  // Running the event loop here makes the stream meet the 5 bytes on their own. Without the wait
  // both pieces could be read together as one whole record, and the joining would go untested.
  QTest::qWait(30);
  ASSERT_EQ(::write(fds[1], bytes + 5, sizeof home - 5), static_cast<ssize_t>(sizeof home - 5));
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("r.p"));

  // After the kernel dropped events, keys up to the next report are left out.
  Write(fds[1], {Ev(EV_SYN, SYN_DROPPED, 0), Ev(EV_KEY, KEY_BLUE, 1), Ev(EV_SYN, SYN_REPORT, 0),
                 Ev(EV_KEY, KEY_YELLOW, 1), Ev(EV_SYN, SYN_REPORT, 0)});
  // KEY_BLUE lies between SYN_DROPPED and the next SYN_REPORT, so no "b" appears; KEY_YELLOW comes
  // after that report and adds the "y".
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("r.py"));

  // A held key: the device's repeats (value 2) go through the repeat limit.
  Write(fds[1], {Ev(EV_KEY, KEY_NEXT, 1), Ev(EV_KEY, KEY_NEXT, 2), Ev(EV_KEY, KEY_NEXT, 2), Ev(EV_KEY, KEY_NEXT, 2)});
  // One press and three immediate repeats add a single ".". The wait ends as soon as that
  // character is there, so the Settle and second check below catch a repeat that slips through
  // late.
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("r.py."));
  Settle();
  EXPECT_EQ(m_frame->Chars(), QStringLiteral("r.py."));

  ::close(fds[1]);
  // With the write end closed the reader meets end of file, which the stream has to report through
  // its closed signal.
  VL_WAIT_TRUE(closed);
}

TEST(EvdevDevices, OnlyRemotesAndMediaKeysAreRead) {
  using Codes = std::vector<unsigned>;
  const Codes letters = {KEY_Q, KEY_A, KEY_Z, KEY_SPACE, KEY_ENTER, KEY_HOME, KEY_PAGEUP, KEY_PAGEDOWN};
  const struct {
    const char* what;
    Codes keys;
    bool keyboards;
    bool wanted;
    vlremote::Grab grab = vlremote::Grab::Auto;
  } cases[] = {
      {"infrared receiver", {KEY_RED, KEY_GREEN, KEY_CHANNELUP, KEY_NUMERIC_1, KEY_POWER}, false, true},
      {"media keys of a keyboard", {KEY_NEXTSONG, KEY_PREVIOUSSONG, KEY_VOLUMEUP}, false, true},
      {"keyboard", letters, false, false},
      {"keyboard, asked for", letters, true, true},
      {"remote that looks like a keyboard", [&] { Codes c = letters; c.push_back(KEY_RED); return c; }(), false, true},
      {"power button", {KEY_POWER}, false, false},
      {"game controller", {BTN_SOUTH, BTN_EAST, BTN_GAMEPAD, KEY_HOME}, false, false},
      {"mouse", {BTN_LEFT, BTN_RIGHT}, false, false},
      // Arrows only: with grab = no the desktop reads such a remote itself; it is read
      // when it may be grabbed, or for its OK, which the desktop cannot deliver.
      {"arrows-only remote, grab = no", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, false, false, vlremote::Grab::Never},
      {"arrows-only remote, grab = auto", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, false, true},
      {"arrows-only remote, grab = yes", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, false, true, vlremote::Grab::Always},
      {"arrows and OK, grab = no", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_OK}, false, true, vlremote::Grab::Never},
  };
  for (const auto& c : cases) {
    vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
    map.options().keyboards = c.keyboards;
    map.options().grab = c.grab;
    const Codes keys = c.keys;
    QString why;
    const bool wanted = vlremote::CEvdevMonitor::Wanted(
        map, [&keys](unsigned code) { return std::find(keys.begin(), keys.end(), code) != keys.end(); }, &why);
    EXPECT_EQ(wanted, c.wanted) << c.what << ": " << why.toStdString();
    if (!wanted) {
      EXPECT_FALSE(why.isEmpty()) << c.what;
    }
  }
}

TEST(EvdevDevices, NavigationKeysOfADeviceTheDesktopAlsoReadsAreNotSentTwice) {
  vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
  map.Set(QStringLiteral("KEY_ENTER"), vlremote::Binding::Navigation(vlremote::kNavEscape));
  map.Set(QStringLiteral("KEY_3"), vlremote::Binding::Character(u'x'));
  const struct {
    const char* key;
    bool grabbed;
    bool passes;
  } cases[] = {
      {"KEY_RED", false, true},    {"KEY_RED", true, true},     // characters: only the companion has them
      // What the desktop gives the window in front as that very key, it delivers itself.
      {"KEY_UP", false, false},    {"KEY_LEFT", false, false},  {"KEY_DOWN", false, false},
      {"KEY_RIGHT", false, false}, {"KEY_BACKSPACE", false, false},
      // Delete and Clear stand for Backspace here: the desktop gives Delete, or nothing.
      {"KEY_DELETE", false, true}, {"KEY_CLEAR", false, true},
      // The desktop types the digit keys' digits; a remote's numeric keys are beyond it.
      {"KEY_2", false, false},     {"KEY_2", true, true},       {"KEY_NUMERIC_2", false, true},
      {"KEY_3", false, true},      // made "x": the desktop's "3" is not that
      // What it cannot deliver as that key is translated in any case: OK and Select
      // (beyond its 255 key codes), Back and Exit (XF86Back, XF86Close), Menu (XF86MenuKB).
      {"KEY_OK", false, true},     {"KEY_SELECT", false, true}, {"KEY_BACK", false, true},
      {"KEY_EXIT", false, true},   {"KEY_MENU", false, true},   {"KEY_CONTEXT_MENU", false, true},
      // Enter mapped to another key than Return: the desktop gives Return, not that.
      {"KEY_ENTER", false, true},
      {"KEY_UP", true, true},      {"KEY_OK", true, true},      // grabbed: the companion alone reads them
      {"KEY_POWER", false, true},  {"KEY_VOLUMEUP", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vlremote::CEvdevMonitor::Passes(map, QString::fromLatin1(c.key), c.grabbed), c.passes)
        << c.key << (c.grabbed ? " grabbed" : "");
}

// A remote receiver is grabbed with grab = auto exactly while the program is the
// active key target; a keyboard never is.
TEST(EvdevDevices, TheGrabFollowsTheKeyTarget) {
  using vlremote::Grab;
  const struct {
    Grab mode;
    bool keyboard, active, grabbed;
  } cases[] = {
      {Grab::Auto, false, true, true},    {Grab::Auto, false, false, false},
      {Grab::Always, false, false, true}, {Grab::Never, false, true, false},
      {Grab::Auto, true, true, false},    {Grab::Always, true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vlremote::CEvdevMonitor::ShouldGrab(c.mode, c.keyboard, c.active), c.grabbed)
        << int(c.mode) << c.keyboard << c.active;
}

TEST(EvdevDevices, NodesThatAppearLaterAreTried) {
  // A folder standing in for /dev/input: what appears in it is looked at at once.
  QTemporaryDir dir;
  // Creates an empty file and closes it on return, when the QFile goes out of scope. An ordinary
  // file is enough, since the test expects it to be tried and turned down.
  auto touch = [&](const char* name) {
    QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::WriteOnly);
  };
  ASSERT_TRUE(touch("event0"));
  ASSERT_TRUE(touch("mouse0"));
  const vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
  vlremote::CEvdevMonitor monitor(map, dir.path());
  QStringList messages;
  // Connected before Start, because the message about event0 is already expected when Start
  // returns.
  QObject::connect(&monitor, &vlremote::CEvdevMonitor::message, [&messages](const QString& m) { messages << m; });
  EXPECT_EQ(monitor.Start(), QStringLiteral("inotify"));
  // Comparing the whole list also shows that mouse0 was passed over without a message: it is not
  // named like an event node.
  EXPECT_EQ(messages, QStringList{dir.path() + QStringLiteral("/event0: not an input device")});

  ASSERT_TRUE(touch("event7"));
  VL_WAIT_EQ(messages.size(), 2);
  EXPECT_EQ(messages.at(1), dir.path() + QStringLiteral("/event7: not an input device"));
  EXPECT_TRUE(monitor.OpenDevices().isEmpty());

  // A node it may not read is named with the reason, once.
  if (::geteuid() != 0) {
    // The file is created and then loses its read permission with no event loop run in between, so
    // the monitor's notification is handled after the change. Root can read it regardless, hence
    // the check of the user id above.
    ASSERT_TRUE(touch("event8"));
    ASSERT_TRUE(QFile::setPermissions(dir.path() + QStringLiteral("/event8"), QFile::WriteOwner));
    VL_WAIT_TRUE(messages.size() >= 3);
    EXPECT_TRUE(messages.at(2).contains(QStringLiteral("no permission to read it"))) << messages.at(2).toStdString();
  }
}

TEST_F(InputTest, VirtualRemoteThroughTheKernel) {
  if (::access("/dev/uinput", W_OK) != 0)
    GTEST_SKIP() << "/dev/uinput is not writable on this machine: no virtual input device can be made";
  libevdev* dev = libevdev_new();
  libevdev_set_name(dev, "Playmoor test remote");
  libevdev_enable_event_type(dev, EV_KEY);
  // The colour and channel keys are what make the monitor accept this device; a device with
  // KEY_POWER alone is refused. KEY_POWER is announced here but not pressed.
  for (unsigned code : {KEY_RED, KEY_GREEN, KEY_CHANNELUP, KEY_POWER}) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
  libevdev_uinput* uidev = nullptr;
  // In managed mode libevdev opens /dev/uinput itself and closes it on destroy. Failure is a
  // negative errno, so the sign is turned for strerror.
  const int rc = libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &uidev);
  // The created device does not depend on this description any more, and freeing it before the
  // result is checked covers the skip path too.
  libevdev_free(dev);
  if (rc < 0) GTEST_SKIP() << "uinput refused a virtual device: " << strerror(-rc);
  const QString node = QString::fromLatin1(libevdev_uinput_get_devnode(uidev));

  // The monitor finds it at start (or on hot-plug, if the node appears later).
  vlremote::CEvdevMonitor monitor(m_companion->keyMap());
  QObject::connect(&monitor, &vlremote::CEvdevMonitor::key, m_companion.get(), &vlremote::CRemoteCompanion::OnKey);
  QStringList messages;
  QObject::connect(&monitor, &vlremote::CEvdevMonitor::message, [&messages](const QString& m) { messages << m; });
  monitor.Start();
  // The key events must wait until the monitor has the node open, as a reader does not get what
  // was sent before it opened the device. The entries are searched as text, so one may hold more
  // than the path.
  VL_WAIT_TRUE(monitor.OpenDevices().join(QLatin1Char('\n')).contains(node));

  // Each change is closed by its own SYN_REPORT, which marks the end of a batch for readers. The
  // release matters as well: the kernel ignores a press of a key it already holds as down.
  for (unsigned code : {KEY_GREEN, KEY_CHANNELUP}) {
    libevdev_uinput_write_event(uidev, EV_KEY, code, 1);
    libevdev_uinput_write_event(uidev, EV_SYN, SYN_REPORT, 0);
    libevdev_uinput_write_event(uidev, EV_KEY, code, 0);
    libevdev_uinput_write_event(uidev, EV_SYN, SYN_REPORT, 0);
  }
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("g."));

  libevdev_uinput_destroy(uidev);  // unplugged
  VL_WAIT_TRUE(!monitor.OpenDevices().join(QLatin1Char('\n')).contains(node));
}

#endif  // VLREMOTE_HAVE_EVDEV

// A key line has four fields: code, repeat count, key name and remote name. The first two are
// hexadecimal, so "0a" and "1f" are valid counts, and a count other than zero marks a repeat. A
// missing remote name or a field that is not hexadecimal makes the line no key.
TEST(Lirc, ParsesLircdsKeyLines) {
  const struct {
    const char* line;
    bool ok;
    const char* key;
    bool repeat;
  } cases[] = {
      {"0000000000f40bf0 00 KEY_RED mceusb", true, "KEY_RED", false},
      {"0000000000f40bf0 0a KEY_RED mceusb\n", true, "KEY_RED", true},
      {"000000037ff07bef 1f KEY_CHANNELUP  Hauppauge_350", true, "KEY_CHANNELUP", true},
      {"BEGIN", false, "", false},
      {"SIGHUP", false, "", false},
      {"zz 00 KEY_RED mceusb", false, "", false},
      {"0000000000f40bf0 xx KEY_RED mceusb", false, "", false},
      {"0000000000f40bf0 00 KEY_RED", false, "", false},
      {"", false, "", false},
  };
  for (const auto& c : cases) {
    vlremote::LircKey key;
    EXPECT_EQ(vlremote::CLircInput::ParseLine(QByteArray(c.line), &key), c.ok) << c.line;
    // Rows that must fail carry placeholder values for key and repeat, so there is nothing more to
    // compare.
    if (!c.ok) continue;
    EXPECT_EQ(key.keyName, QString::fromLatin1(c.key)) << c.line;
    EXPECT_EQ(key.repeat, c.repeat) << c.line;
  }
}

// lircd's side of the socket: listens, takes one client, writes lines to it.
class FakeLircd {
 public:
  // A constructor cannot use ASSERT, so the outcome is kept in m_ok for the test to check. The
  // unlink comes before bind because bind fails when the path already exists.
  explicit FakeLircd(const QString& path) : m_path(QFile::encodeName(path)) {
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies the path without its terminator; the zeroed addr supplies it for a path shorter than
    // sun_path.
    memcpy(addr.sun_path, m_path.constData(), m_path.size());
    ::unlink(m_path.constData());
    m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 4) == 0;
  }
  ~FakeLircd() {
    // Closing the client is what the companion sees as lircd going away. It stays -1 if nobody
    // connected.
    if (m_client >= 0) ::close(m_client);
    ::close(m_listen);
    ::unlink(m_path.constData());
  }
  bool ok() const { return m_ok; }
  // Waits for the companion to connect (its event loop must run meanwhile).
  bool Accept() {
    ::fcntl(m_listen, F_SETFL, O_NONBLOCK);
    // The listening socket is non-blocking so that an attempt with no client returns -1 at once
    // and the event loop can run between attempts; a blocking accept would stall the very thread
    // that has to connect.
    return QTest::qWaitFor([this] { return (m_client = ::accept(m_listen, nullptr, nullptr)) >= 0; }, 5000);
  }
  // Needs a successful Accept first. A short write counts as a failure, so a test does not go on
  // with half a line.
  void Send(const QByteArray& text) { ASSERT_EQ(::write(m_client, text.constData(), text.size()), text.size()); }

 private:
  QByteArray m_path;
  int m_listen = -1;
  int m_client = -1;
  bool m_ok = false;
};

TEST_F(InputTest, LircdKeysBecomeCharactersAndLircdMayComeLater) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/lircd");
  vlremote::CLircInput lirc(path, 100);
  QObject::connect(&lirc, &vlremote::CLircInput::key, m_companion.get(), &vlremote::CRemoteCompanion::OnKey);
  // With no socket at the path, Start must leave the input trying, since nothing calls it again
  // when the server appears below.
  lirc.Start();  // lircd is not there yet
  EXPECT_FALSE(lirc.IsConnected());

  {
    FakeLircd lircd(path);
    ASSERT_TRUE(lircd.ok());
    ASSERT_TRUE(lircd.Accept());
    VL_WAIT_TRUE(lirc.IsConnected());
    // The block from BEGIN to END is skipped whole, even though its KEY_BLUE line would parse as a
    // key; a "b" in the result would mean it was not. The last line is cut inside the key name to
    // check that input is kept until its newline.
    lircd.Send("0000000000f40bf0 00 KEY_RED mceusb\n"
               "BEGIN\nSIGHUP\nEND\n"
               "BEGIN\nVERSION\nSUCCESS\nDATA\n1\n0000000000f40bf1 00 KEY_BLUE mceusb\nEND\n"  // a reply, not keys
               "0000000000f40bf2 00 KEY_GR");
    QTest::qWait(30);
    lircd.Send("EEN mceusb\n"
               "0000000000f40bf2 01 KEY_GREEN mceusb\n"  // repeat right after: limited
               "0000000000f40bf3 00 KEY_UNKNOWN mceusb\n");
    // "r" is KEY_RED and "g" the KEY_GREEN joined from two writes. Its repeat falls within the
    // interval and KEY_UNKNOWN is not in the map, so neither adds a character.
    VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("rg"));
    Settle();
    EXPECT_EQ(m_frame->Chars(), QStringLiteral("rg"));
  }
  // lircd restarts: the companion connects again on its own.
  VL_WAIT_TRUE(!lirc.IsConnected());
  // The first server removed its socket file when its scope ended, so this one listens at the same
  // path and the client has to find it without another Start.
  FakeLircd again(path);
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE(again.Accept());
  // The name is in lower case here and must still reach the map's KEY_YELLOW.
  again.Send("0000000000f40bf0 00 key_yellow mceusb\n");
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("rgy"));
}

#ifdef VLREMOTE_HAVE_SDL
TEST_F(InputTest, GameControllerButtonsBecomeCharacters) {
  // Set before Start so that SDL, should it bring up video, uses its dummy driver and needs no
  // display.
  qputenv("SDL_VIDEODRIVER", "dummy");
  vlremote::CGamepadInput pads;
  QObject::connect(&pads, &vlremote::CGamepadInput::key, m_companion.get(), &vlremote::CRemoteCompanion::OnKey);
  QString why;
  ASSERT_TRUE(pads.Start(&why)) << why.toStdString();

  // A controller plugged in after the start.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  // With the full number of buttons, the controller button constants can be used directly as the
  // virtual joystick's button indexes.
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Playmoor test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The test's own handle, used to set button states; the input opens the controller for itself.
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  // There is no call to Poll here: the input has to notice the new controller by itself while the
  // event loop runs.
  VL_WAIT_EQ(pads.OpenControllers(), 1);

  // Polls after each change, because a poll sees the button's current state. Pressed and released
  // between two polls, the button would look untouched.
  auto press = [&](SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joy, b, SDL_PRESSED);
    pads.Poll();
    SDL_JoystickSetVirtualButton(joy, b, SDL_RELEASED);
    pads.Poll();
  };
  press(SDL_CONTROLLER_BUTTON_B);
  press(SDL_CONTROLLER_BUTTON_A);
  press(SDL_CONTROLLER_BUTTON_Y);
  press(SDL_CONTROLLER_BUTTON_X);
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  press(SDL_CONTROLLER_BUTTON_LEFTSTICK);  // not in the key map
  // In order, B, A, Y and X give "r", "g", "y" and "b", and the right and left shoulders give "."
  // and ",". The stick button adds nothing.
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("rgyb.,"));

  // A held button is one press, however long it stays down.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  // Five polls over about 100 ms with START held down must add one "p" in total, so the input has
  // to report changes rather than states.
  for (int i = 0; i < 5; ++i) {
    pads.Poll();
    QTest::qWait(20);
  }
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
  pads.Poll();
  VL_WAIT_EQ(m_frame->Chars(), QStringLiteral("rgyb.,p"));

  // Unplugged: the controller is let go.
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  VL_WAIT_EQ(pads.OpenControllers(), 0);
}
#endif

}  // namespace
}  // namespace vltest
