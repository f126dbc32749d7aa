// The frame's link to the remote-control companion, on a private D-Bus daemon: the
// program's connection, a fake companion's and an impostor's.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QContextMenuEvent>
#include <QDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "mainwnd/remotelink.h"
#include "support/bus_monitor.h"
#include "support/fake_companion.h"
#include "support/private_bus.h"
#include "tessel41/cmdtargetex.h"
#include "tessel41/msgbox.h"

namespace {

// Runs a CRemoteLink against a bus daemon started for the test, with three connections that stand
// for the program, the companion and a stranger. The fixture points the automation bus at the
// program's connection, so a link built in a test speaks from there, while StartCompanion briefly
// switches that bus to put a FakeCompanion on another. Tests then drive the link from both sides:
// they call OnActivate or NotifyModal as the frame would, and send calls and broadcasts as the
// companion would. The parties share one thread, so nothing arrives until an event loop runs;
// positive results are therefore polled for, and negative ones checked after a fixed pause.
constexpr DWORD kWindow = 0x5150;
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// Polls in 10 ms steps through qWait, which keeps the event loop running so that bus traffic and
// timers get through meanwhile. The condition is tested before the limit: with ms = 20 it is tried
// at 0, 10 and 20, and a condition that already holds returns at once. The limit counts nominal
// steps, not clock time.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  for (int waited = 0; !done(); waited += 10) {
    if (waited >= ms) return false;
    QTest::qWait(10);
  }
  return true;
}


// Stores whole messages, so the sender can still be examined after the name's owner has changed.
// QDBusConnection::connect takes its slot by name, hence the Q_OBJECT, the slots section and the
// .moc include at the end.
class SignalSink : public QObject {
  Q_OBJECT
 public:
  std::vector<QDBusMessage> got;
 public slots:
  void OnSignal(const QDBusMessage& message) { got.push_back(message); }
};

// A focusable widget that records the keys and context menu requests it gets; it
// takes the keys listed in `taken` and lets the others go on to its parent.
class KeyRecorder : public QWidget {
 public:
  // StrongFocus lets the widget take focus by Tab as well as by click; without it the focus chain
  // test would have nowhere to move to.
  explicit KeyRecorder(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  std::vector<int> pressed, released;
  std::vector<QContextMenuEvent::Reason> menus;
  std::vector<int> taken;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    pressed.push_back(e->key());
    // QWidget's own handler ignores the event, which is what sends the key on to the parent. An
    // accepted key stops here, and for the Menu key that decides whether a context menu request
    // follows.
    if (std::find(taken.begin(), taken.end(), e->key()) != taken.end())
      e->accept();
    else
      QWidget::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    released.push_back(e->key());
    QWidget::keyReleaseEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override { menus.push_back(e->reason()); }
};

// The three connections live in one process but have different unique names on the bus, and that
// name is what the sender checks go by. A plain blocking call between them would stall, since the
// callee needs the same thread to answer.
class RemoteLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    m_address = m_daemon.Start(&why);
    ASSERT_FALSE(m_address.isEmpty()) << why.toStdString();
    m_app = QDBusConnection::connectToBus(m_address, QStringLiteral("vltest-app"));
    m_companion = QDBusConnection::connectToBus(m_address, QStringLiteral("vltest-companion"));
    m_other = QDBusConnection::connectToBus(m_address, QStringLiteral("vltest-other"));
    ASSERT_TRUE(m_app.isConnected() && m_companion.isConnected() && m_other.isConnected());
    // Must come before a link is created or Probe is called, as both look for the companion
    // through this bus.
    tessel41::SetAutomationBus(m_app);
  }

  // Undone in reverse: the fake goes while its connection is still open, and the daemon stops
  // last.
  void TearDown() override {
    m_fake.reset();
    tessel41::ResetAutomationBus();
    // Qt closes a named connection only when no QDBusConnection still refers to it, so the members
    // are overwritten with unconnected ones before the names are released. A name left registered
    // would make the next SetUp get the old connection back from connectToBus instead of one to
    // the new daemon.
    m_app = m_companion = m_other = QDBusConnection(QString());
    for (const char* name : {"vltest-app", "vltest-companion", "vltest-other"})
      QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    m_daemon.Stop();
  }

  // Starts the fake companion on the given connection (it owns "vlremote.keys").
  FakeCompanion& StartCompanion(const QDBusConnection& on) {
    // The fake takes its connection from the automation bus, so that bus is switched to `on` for
    // the creation and registration and then back. Left switched, the link would speak from the
    // companion's connection.
    tessel41::SetAutomationBus(on);
    // An earlier fake is destroyed by this assignment, so a reference returned by a previous call
    // is dead from here on.
    m_fake = std::make_unique<FakeCompanion>();
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a reference.
    EXPECT_TRUE(m_fake->RegisterObject(tessel41::kRemoteProgId));
    tessel41::SetAutomationBus(m_app);
    return *m_fake;
  }

  // Waits until the bus has handled everything this connection sent before.
  static void RoundTrip(const QDBusConnection& on) {
    // The bus handles one connection's messages in order, so the answer to this blocking call
    // proves the earlier ones were dealt with. It doesn't prove that the receivers have run their
    // handlers: those still need the event loop.
    on.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
  }

  // Uses the path, interface and member names of the real broadcasts and names no destination, so
  // a forged signal differs from the companion's by its sender alone.
  static void SendSignal(const QDBusConnection& from, const char* member,
                         const QVariantList& args = {}) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/"), QString::fromLatin1(tessel41::kRemoteInterface),
        QString::fromLatin1(member));
    signal.setArguments(args);
    ASSERT_TRUE(from.send(signal));
  }

  // A PostChar call as the companion makes it; the answer (reply or error).
  QDBusMessage PostChar(const QDBusConnection& from, uint window, uint charCode) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_app.baseService(), QString::fromLatin1(CRemoteLink::kFramePath),
        QString::fromLatin1(CRemoteLink::kFrameInterface), QStringLiteral("PostChar"));
    // Both arguments travel as unsigned 32-bit integers. A refusal comes back as an error message,
    // whose errorName() the tests compare; for a normal reply that name is empty.
    call << window << charCode;
    // The frame object lives in this very process: keep its event loop running.
    return from.call(call, QDBus::BlockWithGui, 5000);
  }

  // Takes the same route as PostChar with a keysym in place of the character. A normal reply means
  // the request was accepted, not that a key has been pressed: callers wait for keyPressed, and
  // with no active window the reply is normal and no key follows.
  QDBusMessage PostKey(const QDBusConnection& from, uint window, uint keysym) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_app.baseService(), QString::fromLatin1(CRemoteLink::kFramePath),
        QString::fromLatin1(CRemoteLink::kFrameInterface), QStringLiteral("PostKey"));
    call << window << keysym;
    return from.call(call, QDBus::BlockWithGui, 5000);
  }

  vltest::PrivateBusDaemon m_daemon;
  QString m_address;
  // QDBusConnection has no default constructor; an empty name gives an unconnected placeholder
  // until SetUp fills it in.
  QDBusConnection m_app{QString()};
  QDBusConnection m_companion{QString()};
  QDBusConnection m_other{QString()};
  std::unique_ptr<FakeCompanion> m_fake;
};

// Probe needs no link object. Its answer has to follow the name from unowned to owned and back, so
// a result remembered from the second call would fail the third.
TEST_F(RemoteLinkTest, ProbeSeesWhetherTheCompanionRuns) {
  EXPECT_FALSE(CRemoteLink::Probe());
  StartCompanion(m_companion);
  EXPECT_TRUE(CRemoteLink::Probe());
  m_fake->UnregisterObject();
  EXPECT_FALSE(CRemoteLink::Probe());
}

TEST_F(RemoteLinkTest, ActivationSendsTheKeyTargetWithoutWaitingForTheAnswer) {
  FakeCompanion& companion = StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  EXPECT_FALSE(link.IsSearching());  // found at start: no timers
  EXPECT_TRUE(link.IsFrameExported());
  EXPECT_EQ(link.CompanionOwner(), m_companion.baseService());
  vltest::BusMonitor monitor;
  QString why;
  ASSERT_TRUE(monitor.Start(m_address, {QStringLiteral("member='Invoke'")}, m_other, &why))
      << why.toStdString();

  link.OnActivate(kWindow);
  // The companion answers on this thread: a call that waited would have run it already.
  EXPECT_TRUE(companion.targets.empty());
  ASSERT_TRUE(WaitFor([&] { return companion.targets.size() == 1; }));
  EXPECT_EQ(companion.targets[0], kWindow);
  EXPECT_EQ(companion.flags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(companion.caller, m_app.baseService());
  // On the wire: Invoke(1, [u, b, b, b, b]), each argument one variant.
  ASSERT_TRUE(monitor.WaitFor(QStringLiteral("]")));
  const QString wire = monitor.Text();
  EXPECT_TRUE(wire.contains(QRegularExpression(
      QStringLiteral("int32 1\\s+array \\[\\s+variant\\s+uint32 %1\\s+"
                     "(variant\\s+boolean true\\s+){4}\\]").arg(kWindow))))
      << wire.toStdString();

  // Every activation tells it again.
  link.OnDeactivate();
  link.OnActivate(kWindow);
  ASSERT_TRUE(WaitFor([&] { return companion.targets.size() == 2; }));
}

TEST_F(RemoteLinkTest, RetryTimerFindsALateCompanionAndGivesItTheKeyTargetWhenActive) {
  struct Case {
    const char* name;
    bool frameActive;
  };
  for (const Case& c : {Case{"frame active", true}, Case{"frame inactive", false}}) {
    SCOPED_TRACE(c.name);
    CRemoteLink link(FALSE, nullptr, CRemoteLinkTimers{50, 10000, {}});
    QSignalSpy found(&link, &CRemoteLink::remoteFound);
    EXPECT_TRUE(link.IsSearching());
    link.OnActivate(kWindow);  // nobody to tell yet
    if (!c.frameActive) link.OnDeactivate();
    QTest::qWait(120);
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(link.IsRemotePresent());

    FakeCompanion& companion = StartCompanion(m_companion);
    ASSERT_TRUE(WaitFor([&] { return found.count() == 1; }));
    EXPECT_TRUE(link.IsRemotePresent());
    EXPECT_FALSE(link.IsSearching());
    if (c.frameActive) {
      ASSERT_TRUE(WaitFor([&] { return companion.targets.size() == 1; }));
      EXPECT_EQ(companion.targets[0], kWindow);
    } else {
      QTest::qWait(150);
      EXPECT_TRUE(companion.targets.empty());
    }
    QTest::qWait(150);
    EXPECT_EQ(found.count(), 1);  // found once, the timer is gone
    m_fake.reset();
  }
}

// A companion that restarts (a new connection takes the name) while the frame is the
// active window is told the key target at once; while the frame is inactive it waits
// for the next activation.
TEST_F(RemoteLinkTest, ARestartedCompanionGetsTheKeyTargetAtOnceWhileTheFrameIsActive) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "frame active" : "frame inactive");
    StartCompanion(m_companion);
    CRemoteLink link(TRUE);
    link.OnActivate(kWindow);
    ASSERT_TRUE(WaitFor([&] { return m_fake->targets.size() == 1; }));
    if (!active) link.OnDeactivate();

    m_fake.reset();  // the companion quits ...
    ASSERT_TRUE(WaitFor([&] { return link.CompanionOwner().isEmpty(); }));
    QDBusConnection restarted =
        QDBusConnection::connectToBus(m_address, QStringLiteral("vltest-restarted"));
    ASSERT_TRUE(restarted.isConnected());
    FakeCompanion& again = StartCompanion(restarted);  // ... and comes back on a new connection
    ASSERT_TRUE(WaitFor([&] { return link.CompanionOwner() == restarted.baseService(); }));
    if (active) {
      ASSERT_TRUE(WaitFor([&] { return again.targets.size() == 1; }));
      EXPECT_EQ(again.targets[0], kWindow);
      EXPECT_EQ(again.caller, m_app.baseService());
    } else {
      QTest::qWait(100);
      EXPECT_TRUE(again.targets.empty());
      link.OnActivate(kWindow);
      ASSERT_TRUE(WaitFor([&] { return again.targets.size() == 1; }));
    }
    // Its keys are obeyed at once.
    EXPECT_EQ(PostChar(restarted, kWindow, 'r').type(), QDBusMessage::ReplyMessage);
    m_fake.reset();
    restarted = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("vltest-restarted"));
  }
}

TEST_F(RemoteLinkTest, StopsLookingAfterTheGiveUpTime) {
  CRemoteLink link(FALSE, nullptr, CRemoteLinkTimers{30, 200, {}});
  QSignalSpy found(&link, &CRemoteLink::remoteFound);
  ASSERT_TRUE(WaitFor([&] { return !link.IsSearching(); }, 3000));
  StartCompanion(m_companion);
  QTest::qWait(200);
  EXPECT_EQ(found.count(), 0);
  EXPECT_FALSE(link.IsRemotePresent());
}

TEST_F(RemoteLinkTest, PostCharIsObeyedOnlyFromTheCompanionForOurWindowAndWithoutModalDialog) {
  enum class From { Companion, Other };
  enum class Modal { None, LauncherDialog, ModalWidget };
  struct Case {
    const char* name;
    From from;
    uint window;
    uint charCode;
    Modal modal;
    // Kept apart from `passed` because a modal dialog gives a third outcome: the call is answered
    // normally, yet the character is dropped.
    QString error;  // empty: accepted
    bool passed;
  };
  // 0x1F600 is above 0xFFFF, the most a QChar can hold. 0xD83D fits, but lies in the surrogate
  // range 0xD800 to 0xDFFF and is no character by itself. Both must be refused, not cut down to
  // something else.
  const Case cases[] = {
      {"companion, our window", From::Companion, kWindow, 'g', Modal::None, {}, true},
      {"upper case stays as sent", From::Companion, kWindow, 'S', Modal::None, {}, true},
      {"another connection", From::Other, kWindow, 'g', Modal::None, kAccessDenied, false},
      {"another window", From::Companion, kWindow + 1, 'g', Modal::None, kInvalidArgs, false},
      {"beyond one character", From::Companion, kWindow, 0x1F600, Modal::None, kInvalidArgs, false},
      {"half a surrogate pair", From::Companion, kWindow, 0xD83D, Modal::None, kInvalidArgs, false},
      {"launcher dialog open", From::Companion, kWindow, 'r', Modal::LauncherDialog, {}, false},
      {"modal widget open", From::Companion, kWindow, 'r', Modal::ModalWidget, {}, false},
  };
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);

  // Before the first activation no window has been named to the companion.
  QDBusMessage reply = PostChar(m_companion, kWindow, 'g');
  // The window number is the right one, but the link has none to compare it with yet, so the error
  // is the same as for a wrong window.
  EXPECT_EQ(reply.errorName(), kInvalidArgs);
  EXPECT_EQ(chars.count(), 0);

  link.OnActivate(kWindow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chars.clear();
    QDialog dialog;
    // FALSE means that a launcher dialog has opened and TRUE that it has closed. The ModalWidget
    // rows set no such flag: there the link has to notice Qt's own modal window.
    if (c.modal == Modal::LauncherDialog) link.NotifyModal(FALSE);
    if (c.modal == Modal::ModalWidget) {
      // Modality takes effect when a window is shown, so it is set before show(). Unlike exec(),
      // show() returns at once and lets the test post its character.
      dialog.setModal(true);
      dialog.show();
    }
    reply = PostChar(c.from == From::Companion ? m_companion : m_other, c.window, c.charCode);
    if (c.error.isEmpty())
      EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    else
      EXPECT_EQ(reply.errorName(), c.error);
    // Read without a wait, unlike the key tests: the character is expected to have been passed on
    // by the time the call returns. ASSERT, because at(0) follows.
    ASSERT_EQ(chars.count(), c.passed ? 1 : 0);
    if (c.passed) {
      EXPECT_EQ(chars.at(0).at(0).value<QChar>(), QChar(char16_t(c.charCode)));
    }

    // Once the dialog is gone, the keys come through again.
    if (c.modal == Modal::LauncherDialog) link.NotifyModal(TRUE);
    dialog.hide();
    // Modal state left over from one row would make the next drop its character, so it is checked
    // before the follow-up call.
    EXPECT_FALSE(link.IsModal());
    chars.clear();
    ASSERT_EQ(PostChar(m_companion, kWindow, 'p').type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(chars.count(), 1);
  }
}

// A character that opens a dialog (its own event loop) must not keep the companion's
// call waiting until the dialog closes: the answer goes out before the character.
TEST_F(RemoteLinkTest, ACharacterThatOpensADialogIsAnsweredWhileTheDialogIsOpen) {
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  link.OnActivate(kWindow);
  // Built by hand and sent with asyncCall, because the PostChar helper returns after its reply and
  // could not show whether that reply arrived during the dialog.
  QDBusMessage call = QDBusMessage::createMethodCall(
      m_app.baseService(), QString::fromLatin1(CRemoteLink::kFramePath),
      QString::fromLatin1(CRemoteLink::kFrameInterface), QStringLiteral("PostChar"));
  call << kWindow << uint('g');
  QDBusPendingCallWatcher answer(m_companion.asyncCall(call, 5000));
  bool answeredWhileOpen = false;
  int delivered = 0;
  // Signal and receiver share a thread, so this runs inside the link's emit, and exec() below
  // holds that emit until the dialog closes.
  QObject::connect(&link, &CRemoteLink::charReceived, &link, [&] {
    ++delivered;
    QDialog dialog;
    dialog.setModal(true);
    // Fires once exec() has its loop running. The wait of 3 s is shorter than the call's 5 s
    // timeout: if the answer were held back by the dialog, the dialog would close at 3 s, the
    // answer could still arrive in time, and the failure would show as answeredWhileOpen being
    // false, not as a lost call.
    QTimer::singleShot(0, &dialog, [&] {
      answeredWhileOpen = QTest::qWaitFor([&] { return answer.isFinished(); }, 3000);
      dialog.reject();
    });
    dialog.exec();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == 1 && answer.isFinished(); }, 6000));
  EXPECT_TRUE(answeredWhileOpen);
  EXPECT_FALSE(answer.isError()) << answer.error().message().toStdString();
}

TEST_F(RemoteLinkTest, PostKeyIsObeyedOnlyFromTheCompanionForOurWindowAndOnlyForNavigationKeys) {
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  QSignalSpy keys(&link, &CRemoteLink::keyPressed);
  KeyRecorder window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.setFocus();

  EXPECT_EQ(PostKey(m_companion, kWindow, CRemoteLink::kKeyDown).errorName(), kInvalidArgs);  // not activated
  link.OnActivate(kWindow);
  const struct {
    const char* name;
    bool fromCompanion;
    uint window;
    uint keysym;
    QString error;
  } refused[] = {
      {"another connection", false, kWindow, CRemoteLink::kKeyDown, kAccessDenied},
      {"another window", true, kWindow + 1, CRemoteLink::kKeyDown, kInvalidArgs},
      {"a letter's keysym", true, kWindow, 'a', kInvalidArgs},
      {"a keysym we do not take (Linefeed)", true, kWindow, 0xFF0A, kInvalidArgs},
      {"a Qt key number instead of the keysym", true, kWindow, uint(Qt::Key_Down), kInvalidArgs},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PostKey(r.fromCompanion ? m_companion : m_other, r.window, r.keysym).errorName(), r.error);
  }
  QTest::qWait(50);
  EXPECT_EQ(keys.count(), 0);
  EXPECT_TRUE(window.pressed.empty());

  const struct {
    uint keysym;
    int key;
  } accepted[] = {
      {0xFF52, Qt::Key_Up},     {0xFF54, Qt::Key_Down},   {0xFF51, Qt::Key_Left},
      {0xFF53, Qt::Key_Right},  {0xFF0D, Qt::Key_Return}, {0xFF1B, Qt::Key_Escape},
      {0xFF67, Qt::Key_Menu},   {0xFFBE, Qt::Key_F1},
  };
  std::vector<int> expected;
  for (const auto& a : accepted) {
    const QDBusMessage reply = PostKey(m_companion, kWindow, a.keysym);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    expected.push_back(a.key);
  }
  ASSERT_TRUE(WaitFor([&] { return keys.count() == int(std::size(accepted)); }));
  EXPECT_EQ(window.pressed, expected);
  EXPECT_EQ(window.released, expected);  // each key also let go, as on a keyboard
  // The Menu key that nobody took asks for the context menu, as the keyboard's does.
  EXPECT_EQ(window.menus, std::vector<QContextMenuEvent::Reason>{QContextMenuEvent::Keyboard});
  // A widget that takes the Menu key itself gets no second request.
  window.taken = {Qt::Key_Menu};
  ASSERT_EQ(PostKey(m_companion, kWindow, CRemoteLink::kKeyMenu).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(WaitFor([&] { return keys.count() == int(std::size(accepted)) + 1; }));
  EXPECT_EQ(window.menus.size(), 1u);

  // With no window of the program active, a key goes nowhere (another program is in
  // front and the key is not ours to press).
  window.hide();
  ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == nullptr; }));
  keys.clear();
  window.pressed.clear();
  EXPECT_EQ(PostKey(m_companion, kWindow, CRemoteLink::kKeyDown).type(), QDBusMessage::ReplyMessage);
  QTest::qWait(50);
  EXPECT_EQ(keys.count(), 0);
  EXPECT_TRUE(window.pressed.empty());
}

// Under a product message box the coloured keys press the button that shows their
// disc; a key with no such button, and every other character, does nothing there and
// never reaches the views beneath.
TEST_F(RemoteLinkTest, ColouredKeysPressTheButtonWithTheirDiscUnderAMessageBox) {
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  link.OnActivate(kWindow);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);
  QSignalSpy pressed(&link, &CRemoteLink::blipButtonPressed);
  QWidget frame;
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

  const struct {
    const char* name;
    UINT type;
    const char* keys;  // the last one answers the box
    int result;
  } cases[] = {
      {"Yes (red)", MB_YESNO | MB_ICONQUESTION, "R", IDYES},
      {"No (green)", MB_YESNO | MB_ICONQUESTION, "g", IDNO},
      {"no blue button, a letter, a page key, then red", MB_YESNO, "bs.r", IDYES},
      {"OK (red) of a box with one button", MB_OK, "yr", IDOK},
      {"Cancel (green) after Retry", MB_RETRYCANCEL, "g", IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chars.clear();
    pressed.clear();
    const QString keys = QString::fromLatin1(c.keys);
    bool stayedOpen = true;
    QTimer::singleShot(0, &frame, [&] {
      QWidget* box = nullptr;
      if (!WaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; })) return;
      box->activateWindow();
      if (!QTest::qWaitForWindowActive(box)) return;
      for (int i = 0; i < keys.size(); ++i) {
        const int before = pressed.count();
        if (PostChar(m_companion, kWindow, keys.at(i).unicode()).type() != QDBusMessage::ReplyMessage) return;
        if (i + 1 < keys.size()) {
          // Each key is handled once its answer is out: let it run, then look.
          QCoreApplication::processEvents();
          QCoreApplication::processEvents();
          stayedOpen = stayedOpen && pressed.count() == before && QApplication::activeModalWidget() == box;
        }
      }
    });
    EXPECT_EQ(QelMessageBox(QStringLiteral("Go on?"), c.type, 0), c.result);
    EXPECT_TRUE(stayedOpen) << "a key without a button of its colour closed nothing";
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<QChar>(), keys.back());
    EXPECT_EQ(chars.count(), 0) << "nothing of it reached the views";
  }
  // The remote's Back (Escape) answers a Yes/No question with No.
  QTimer::singleShot(0, &frame, [&] {
    QWidget* box = nullptr;
    if (!WaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; })) return;
    box->activateWindow();
    if (QTest::qWaitForWindowActive(box)) PostKey(m_companion, kWindow, CRemoteLink::kKeyEscape);
  });
  EXPECT_EQ(QelMessageBox(QStringLiteral("Go on?"), MB_YESNO | MB_ICONQUESTION, 0), IDNO);

  // With the box gone the characters go to the views again.
  ASSERT_EQ(PostChar(m_companion, kWindow, 'r').type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(WaitFor([&] { return chars.count() == 1; }));
}

TEST_F(RemoteLinkTest, NavigationKeysMoveTheFocusAndWorkAModalDialog) {
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  link.OnActivate(kWindow);
  QSignalSpy keys(&link, &CRemoteLink::keyPressed);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);
  // Waits until the key has been delivered, so focus and visibility can be checked straight after.
  // A failed ASSERT leaves just the lambda, not the test.
  auto press = [&](uint keysym) {
    const int before = keys.count();
    ASSERT_EQ(PostKey(m_companion, kWindow, keysym).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return keys.count() == before + 1; }));
  };

  // Tab and Shift+Tab walk the focus chain of the active window.
  QWidget frame;
  auto* layout = new QVBoxLayout(&frame);
  auto* first = new KeyRecorder;
  auto* second = new KeyRecorder;
  layout->addWidget(first);
  layout->addWidget(second);
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  first->setFocus();
  press(CRemoteLink::kKeyTab);
  EXPECT_TRUE(second->hasFocus());
  press(CRemoteLink::kKeyBacktab);
  EXPECT_TRUE(first->hasFocus());
  // QWidget uses Tab and Backtab to move the focus before keyPressEvent is reached, so an empty
  // record means they took that path.
  EXPECT_TRUE(first->pressed.empty()) << "Tab went to the widget instead of moving the focus";

  // A modal dialog over the frame gets the keys: characters stay out, but Tab moves
  // its focus, Return presses its default button and Escape closes it.
  const struct {
    const char* name;
    uint keysym;
    int result;
  } cases[] = {{"Return", CRemoteLink::kKeyReturn, QDialog::Accepted},
               {"Escape", CRemoteLink::kKeyEscape, QDialog::Rejected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dialog(&frame);
    auto* dlgLayout = new QVBoxLayout(&dialog);
    auto* other = new QPushButton(QStringLiteral("Other"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    // Push buttons in a QDialog are auto-default and take over as default button while focused.
    // With this off, OK stays the default even when Other has the focus.
    other->setAutoDefault(false);
    ok->setDefault(true);
    dlgLayout->addWidget(other);
    dlgLayout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    other->setFocus();
    press(CRemoteLink::kKeyTab);
    EXPECT_TRUE(ok->hasFocus());
    chars.clear();
    ASSERT_EQ(PostChar(m_companion, kWindow, 'g').type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(chars.count(), 0);
    press(c.keysym);
    // The dialog was opened with show(), so accept and reject merely hide it; the object lives on
    // and its result can be read.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_TRUE(first->pressed.empty() && second->pressed.empty()) << "a key reached the frame behind";
  }
}

// In a modal dialog the number keys type letters into the text field that has the
// focus, Backspace deletes and the arrows move the cursor; where no editable field has
// the focus a digit is held back as every character is.
TEST_F(RemoteLinkTest, NumberKeysTypeIntoTheTextFieldOfAModalDialog) {
  StartCompanion(m_companion);
  qint64 now = 0;
  CRemoteLink link(TRUE, nullptr, CRemoteLinkTimers{5000, 60000, [&now] { return now; }});
  link.OnActivate(kWindow);
  QSignalSpy keys(&link, &CRemoteLink::keyPressed);
  QSignalSpy typed(&link, &CRemoteLink::digitTyped);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);

  QWidget frame;
  auto* behind = new KeyRecorder;
  (new QVBoxLayout(&frame))->addWidget(behind);
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

  QDialog dialog(&frame);
  auto* layout = new QVBoxLayout(&dialog);
  auto* title = new QLineEdit(QStringLiteral("Doom II"));
  auto* readOnly = new QLineEdit(QStringLiteral("fixed"));
  readOnly->setReadOnly(true);
  auto* spin = new QSpinBox;
  spin->setRange(0, 99);
  auto* combo = new QComboBox;
  combo->setEditable(true);
  auto* button = new QPushButton(QStringLiteral("OK"));
  for (QWidget* w : std::initializer_list<QWidget*>{title, readOnly, spin, combo, button})
    layout->addWidget(w);
  dialog.setModal(true);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  auto key = [&](uint keysym) {
    const int before = keys.count();
    ASSERT_EQ(PostKey(m_companion, kWindow, keysym).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return keys.count() == before + 1; }));
  };
  // A digit at the given time; whether it is typed somewhere.
  auto digit = [&](char d, qint64 at, bool typedThere = true) {
    now = at;
    const int before = typed.count();
    ASSERT_EQ(PostChar(m_companion, kWindow, uint(d)).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return typed.count() == before + (typedThere ? 1 : 0); }));
  };

  title->setFocus();
  title->end(false);
  for (int i = 0; i < 3; ++i) key(CRemoteLink::kKeyBackspace);
  EXPECT_EQ(title->text(), QStringLiteral("Doom"));
  digit('0', 0);
  digit('6', 10);
  digit('2', 20);
  digit('2', 30);  // the same key soon: b in place of a
  EXPECT_EQ(title->text(), QStringLiteral("Doom Mb"));
  key(CRemoteLink::kKeyLeft);
  digit('2', 40);  // the cursor moved: a new letter before the b
  EXPECT_EQ(title->text(), QStringLiteral("Doom Mab"));
  key(CRemoteLink::kKeyRight);
  digit('7', 50);
  digit('7', 50 + CMultiTap::kCycleMs);  // after the pause: a second letter
  EXPECT_EQ(title->text(), QStringLiteral("Doom Mabpp"));
  const int before = typed.count();
  ASSERT_EQ(PostChar(m_companion, kWindow, 'y').type(), QDBusMessage::ReplyMessage);
  QCoreApplication::processEvents();
  EXPECT_EQ(typed.count(), before);
  EXPECT_EQ(title->text(), QStringLiteral("Doom Mabpp")) << "a letter key typed itself";

  // A full field takes no letter, and a second press changes none of its own.
  title->setMaxLength(title->text().size());
  digit('3', 1000, false);
  digit('3', 1010, false);
  EXPECT_EQ(title->text(), QStringLiteral("Doom Mabpp"));
  title->setMaxLength(32767);

  // A spin box takes the digits as they are; an editable combo box's field letters.
  spin->setFocus();
  spin->selectAll();
  digit('4', 2000);
  digit('2', 2010);
  EXPECT_EQ(spin->text(), QStringLiteral("42"));
  combo->setFocus();
  digit('9', 3000);
  digit('9', 3010);
  EXPECT_EQ(combo->currentText(), QStringLiteral("X"));

  // No editable field in focus: the digit goes nowhere.
  for (QWidget* w : {static_cast<QWidget*>(readOnly), static_cast<QWidget*>(button)}) {
    w->setFocus();
    digit('5', 4000, false);
  }
  EXPECT_EQ(readOnly->text(), QStringLiteral("fixed"));
  EXPECT_EQ(chars.count(), 0) << "a character reached the views beneath the dialog";
  EXPECT_TRUE(behind->pressed.empty());
}

TEST_F(RemoteLinkTest, BroadcastsAreObeyedOnlyFromTheCurrentOwnerOfTheName) {
  StartCompanion(m_companion);
  CRemoteLink link(TRUE);
  QSignalSpy visible(&link, &CRemoteLink::remoteVisibleChanged);
  QSignalSpy shutdown(&link, &CRemoteLink::shutdownRequested);

  // An impostor first; the bus has passed its signals on before the companion speaks,
  // so they would have arrived by the time the companion's does.
  SendSignal(m_other, tessel41::kRemoteVisibleSignal, {QVariant::fromValue(quint32(1))});
  SendSignal(m_other, tessel41::kOrvoShutdownSignal);
  RoundTrip(m_other);
  // The companion says 0 where the impostor said 1, so the first value recorded tells whose
  // broadcast got through.
  ASSERT_TRUE(m_fake->Broadcast(tessel41::kRemoteInterface, tessel41::kRemoteVisibleSignal,
                                {QVariant::fromValue(quint32(0))}));
  ASSERT_TRUE(WaitFor([&] { return visible.count() >= 1; }));
  QTest::qWait(50);
  ASSERT_EQ(visible.count(), 1);
  EXPECT_FALSE(visible.at(0).at(0).toBool());
  EXPECT_EQ(shutdown.count(), 0);

  ASSERT_TRUE(m_fake->Broadcast(tessel41::kRemoteInterface, tessel41::kRemoteVisibleSignal,
                                {QVariant::fromValue(quint32(1))}));
  ASSERT_TRUE(WaitFor([&] { return visible.count() == 2; }));
  EXPECT_TRUE(visible.at(1).at(0).toBool());
  ASSERT_TRUE(m_fake->Broadcast(tessel41::kRemoteInterface, tessel41::kOrvoShutdownSignal));
  ASSERT_TRUE(WaitFor([&] { return shutdown.count() == 1; }));

  // The name changes hands: the former owner is now the one to ignore.
  m_fake->UnregisterObject();
  StartCompanion(m_other);
  // Until the link has learned of the new owner it would judge senders by the old one.
  // StartCompanion has also replaced m_fake, so the broadcast below leaves from m_other.
  ASSERT_TRUE(WaitFor([&] { return link.CompanionOwner() == m_other.baseService(); }));
  SendSignal(m_companion, tessel41::kOrvoShutdownSignal);
  RoundTrip(m_companion);
  ASSERT_TRUE(m_fake->Broadcast(tessel41::kRemoteInterface, tessel41::kRemoteVisibleSignal,
                                {QVariant::fromValue(quint32(0))}));
  ASSERT_TRUE(WaitFor([&] { return visible.count() == 3; }));
  QTest::qWait(50);
  EXPECT_EQ(shutdown.count(), 1);
}

TEST_F(RemoteLinkTest, ShutdownBroadcastJustBeforeTheCompanionQuitsStillCounts) {
  enum class Quit { ReleasesName, Disconnects };
  for (Quit quit : {Quit::ReleasesName, Quit::Disconnects}) {
    SCOPED_TRACE(quit == Quit::ReleasesName ? "releases its name" : "disconnects");
    // A connection of its own, so that it can be closed without touching the fixture's three.
    QDBusConnection companionBus =
        QDBusConnection::connectToBus(m_address, QStringLiteral("vltest-quitting"));
    ASSERT_TRUE(companionBus.isConnected());
    StartCompanion(companionBus);
    CRemoteLink link(TRUE);
    QSignalSpy shutdown(&link, &CRemoteLink::shutdownRequested);
    // What a check of the owner at handling time would see, for comparison.
    SignalSink sink;
    ASSERT_TRUE(m_app.connect(QString(), QStringLiteral("/"),
                              QString::fromLatin1(tessel41::kRemoteInterface),
                              QString::fromLatin1(tessel41::kOrvoShutdownSignal), &sink,
                              SLOT(OnSignal(QDBusMessage))));
    // The bus must have the sink's subscription before the broadcast, or the sink could miss it.
    RoundTrip(m_app);

    ASSERT_TRUE(m_fake->Broadcast(tessel41::kRemoteInterface, tessel41::kOrvoShutdownSignal));
    if (quit == Quit::ReleasesName) {
      m_fake->UnregisterObject();  // waits for the bus's answer
    } else {
      RoundTrip(companionBus);  // the broadcast has left before the connection closes
      // The connection really closes when its last handle is gone: the fake first, then the local
      // copy, then the name in Qt's list.
      m_fake.reset();
      companionBus = QDBusConnection(QString());
      QDBusConnection::disconnectFromBus(QStringLiteral("vltest-quitting"));
    }
    ASSERT_TRUE(WaitFor([&] { return shutdown.count() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return link.CompanionOwner().isEmpty(); }));
    ASSERT_EQ(sink.got.size(), 1u);
    // The same message fails a check made now, because the name has no owner any more. The link
    // had to accept it on the strength of who owned the name when it was sent.
    EXPECT_FALSE(tessel41::IsSenderOwnerOf(m_app, sink.got[0], tessel41::kRemoteProgId));

    // m_app lives on into the next round while the sink doesn't, so the subscription is removed
    // with the arguments it was made with.
    m_app.disconnect(QString(), QStringLiteral("/"), QString::fromLatin1(tessel41::kRemoteInterface),
                     QString::fromLatin1(tessel41::kOrvoShutdownSignal), &sink,
                     SLOT(OnSignal(QDBusMessage)));
    m_fake.reset();
    companionBus = QDBusConnection(QString());
    // In the first round this is what closes the connection; in the second it is already gone. The
    // name has to be free, or connectToBus would hand the next round the old connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("vltest-quitting"));
  }
}

}  // namespace

#include "remotelink_test.moc"
