// The paths that open and free windows, walked in the real program under valgrind's
// memcheck: the context menus of the start screen, the programs view and the
// all-titles view, each command that opens a dialog or a question, twice in a row,
// the menu opened by a right click or the Menu key, the item clicked or chosen by its
// key, answered with OK and with Escape; the help window; the caption editor; then
// the program ends by its window's close, and in a second run
// by SIGTERM. The sanitizers cannot see inside the toolkit; memcheck can: no invalid
// read, write or free may show, the program ends with status 0, and the user's
// AutoPlay setting is back.
//
// vlplay runs on a private X server and a private session bus, without the remote's
// companion. Each step waits for what a user waits for: the menu or the dialog on
// the screen, or gone again.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "support/gsettings_env.h"
#include "support/private_bus.h"
#include "support/private_x.h"
#include "support/test_env.h"

namespace {

using vltest::WaitFor;

constexpr DWORD kUserAutoRun = 0x91;
const QString kCaption = QStringLiteral("Velmora Playmoor");
// Everything is slower under memcheck: waits for a window are generous.
constexpr int kWindowWait = 120000;

struct Window {
  QString id;
  QString name;
  QRect geometry;
};

class MemcheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "valgrind"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, valgrind)";
    const QString why = vltest::UseDesktopSchema(vltest::DesktopSchema::None);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QString busWhy;
    ASSERT_FALSE(m_daemon.Start(&busWhy).isEmpty()) << busWhy.toStdString();
    ASSERT_FALSE(m_x.Start().isEmpty()) << "Xvfb did not start";
    QProcess setup;
    setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setup.start(QStringLiteral(VL_VLSETUP), {QStringLiteral("--quiet")});
    ASSERT_TRUE(setup.waitForFinished(120000));
    ASSERT_EQ(setup.exitCode(), 0);
    ASSERT_TRUE(vltest::SetLiveAutoRun(kUserAutoRun));
  }

  void TearDown() override {
    if (m_program && m_program->state() != QProcess::NotRunning) {
      m_program->kill();
      m_program->waitForFinished(10000);
    }
    m_program.reset();
    m_x.Stop();
    m_daemon.Stop();
  }

  // Starts vlplay under memcheck and waits for its main window.
  void Start(const QString& name) {
    m_log = vltest::MakeTempDir(name) + QStringLiteral("/memcheck.log");
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_x.Display());
    m_program->setProcessEnvironment(env);
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    m_program->start(QStringLiteral("valgrind"),
                     {QStringLiteral("--tool=memcheck"), QStringLiteral("--leak-check=no"),
                      QStringLiteral("--num-callers=30"),
                      QStringLiteral("--log-file=") + m_log, QStringLiteral(VL_VLPLAY)});
    ASSERT_TRUE(m_program->waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return Windows().size() == 1; }, kWindowWait))
        << "the main window did not show";
    m_main = Windows().front();
    XTool({QStringLiteral("windowfocus"), m_main.id});
    QTest::qWait(500);
  }

  // The program's windows on the screen now, by their class (a menu has no name of
  // its own): the main window first, then a menu or a dialog.
  std::vector<Window> Windows() {
    std::vector<Window> out;
    const QStringList ids =
        XTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
               QStringLiteral("vlplay")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
      Window w{id, XTool({QStringLiteral("getwindowname"), id}), {}};
      const QString geometry = XTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
      const auto value = [&](const char* key) {
        const QRegularExpression re(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                    QRegularExpression::MultilineOption);
        return re.match(geometry).captured(1).toInt();
      };
      w.geometry = QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
      out.push_back(w);
    }
    std::stable_sort(out.begin(), out.end(), [](const Window& a, const Window& b) {
      return a.geometry.width() * a.geometry.height() > b.geometry.width() * b.geometry.height();
    });
    return out;
  }

  // Waits until a second window (the menu, the dialog or the question) shows; it.
  Window WaitForSecond() {
    Window second;
    const bool shown = WaitFor(
        [&] {
          const std::vector<Window> now = Windows();
          if (now.size() < 2) return false;
          second = now.back();
          return true;
        },
        kWindowWait);
    EXPECT_TRUE(shown) << "no menu or dialog showed";
    return second;
  }
  void WaitForMainAlone() {
    EXPECT_TRUE(WaitFor([&] { return Windows().size() == 1; }, kWindowWait))
        << "a menu or dialog stayed open";
    QTest::qWait(300);
  }

  QString XTool(const QStringList& args) { return m_x.XTool(args); }
  // Input at a point of the main window.
  void MouseAt(QPoint at, int button) {
    const QPoint p = m_main.geometry.topLeft() + at;
    XTool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    XTool({QStringLiteral("click"), QString::number(button)});
  }
  void Key(const char* key) { XTool({QStringLiteral("key"), QString::fromLatin1(key)}); }

  // A context-menu command that opens a window, and that window's answer: the
  // menu opened by a right click at the point (or by the Menu key when at is null),
  // the item chosen with its key, or clicked at its row when row >= 0.
  void Command(std::optional<QPoint> at, const char* item, const char* answer, int row = -1,
               int rows = 0) {
    std::printf("[ memcheck ] %s menu, %s, answered %s\n", at ? "mouse" : "keys",
                row >= 0 ? "item clicked" : item, answer);
    std::fflush(stdout);
    if (at) {
      MouseAt(*at, 3);
    } else {
      // Without a window manager the focus does not come back by itself after a
      // dialog: given to the main window as a desktop would.
      XTool({QStringLiteral("windowfocus"), m_main.id});
      Key("Menu");
    }
    const Window menu = WaitForSecond();
    // The menu takes its input once it has settled (slowly, under memcheck).
    QTest::qWait(1000);
    if (row >= 0) {
      const int h = menu.geometry.height() / rows;
      const QPoint p(menu.geometry.center().x(), menu.geometry.top() + row * h + h / 2);
      XTool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
      QTest::qWait(500);
      XTool({QStringLiteral("click"), QStringLiteral("1")});
    } else {
      Key(item);
    }
    // The menu goes, the dialog comes.
    Window dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<Window> now = Windows();
          if (now.size() != 2 || now.back().id == menu.id) return false;
          dialog = now.back();
          return true;
        },
        kWindowWait))
        << "the command opened no dialog";
    QTest::qWait(1000);
    XTool({QStringLiteral("windowfocus"), dialog.id});
    Key(answer);
    WaitForMainAlone();
  }

  // The program's exit status once it ended within the time; -1 when it did not.
  int WaitForExit() {
    if (!m_program->waitForFinished(kWindowWait)) return -1;
    return m_program->exitStatus() == QProcess::NormalExit ? m_program->exitCode() : -2;
  }

  // What memcheck reported: every invalid access and free, with its stack.
  QString MemoryErrors() {
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("no memcheck log");
    const QString log = QString::fromUtf8(f.readAll());
    if (!log.contains(QLatin1String("ERROR SUMMARY"))) return QStringLiteral("memcheck did not finish");
    QString errors;
    const QRegularExpression kinds(
        QStringLiteral("^==\\d+== (Invalid (read|write|free)|Mismatched free|Source and destination overlap)"));
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
      if (kinds.match(lines[i]).hasMatch())
        for (int j = i; j < lines.size() && j < i + 12; ++j) errors += lines[j] + QLatin1Char('\n');
    return errors;
  }

  vltest::PrivateBusDaemon m_daemon;
  vltest::PrivateXServer m_x;
  std::unique_ptr<QProcess> m_program;
  QString m_log;
  Window m_main;
};

// Points of the 636x450 frame: the first card's picture and its caption, and a cell
// of the all-titles grid.
const QPoint kFirstCard(81, 221);
const QPoint kFirstCaption(60, 313);
const QPoint kFirstCell(90, 120);

TEST_F(MemcheckTest, EveryMenuCommandTwiceThenTheWindowsClose) {
  Start(QStringLiteral("walk"));

  // The start screen's category menu: Properties (the Category dialog), clicked and
  // closed with Escape, then chosen with its key and closed with OK. (The menu keys
  // open this menu without a card: nothing in it then opens a dialog.)
  for (int i = 0; i < 2; ++i) Command(kFirstCard, nullptr, "Escape", 1, 2);
  for (int i = 0; i < 2; ++i) Command(kFirstCard, "p", "Return");

  // The help window: F1 opens it, Escape at its first page closes it.
  for (int i = 0; i < 2; ++i) {
    std::printf("[ memcheck ] help by F1, closed with Escape\n");
    XTool({QStringLiteral("windowfocus"), m_main.id});
    Key("F1");
    const Window help = WaitForSecond();
    QTest::qWait(1000);
    XTool({QStringLiteral("windowfocus"), help.id});
    Key("Escape");
    WaitForMainAlone();
  }

  // The caption editor: a rename confirmed and one dropped.
  std::printf("[ memcheck ] the caption editor\n");
  XTool({QStringLiteral("windowfocus"), m_main.id});
  MouseAt(kFirstCaption, 1);
  QTest::qWait(1500);
  Key("End");
  Key("Return");
  QTest::qWait(1000);
  MouseAt(kFirstCaption, 1);
  QTest::qWait(1500);
  Key("Escape");
  QTest::qWait(1000);

  // The programs view of the first category.
  MouseAt(kFirstCard, 1);
  QTest::qWait(3000);
  for (int i = 0; i < 2; ++i) Command(kFirstCard, "p", "Escape");   // Properties
  for (int i = 0; i < 2; ++i) Command(kFirstCard, "p", "Return");   // Properties, OK
  for (int i = 0; i < 2; ++i) Command(std::nullopt, "w", "Escape");  // New, by the Menu key
  for (int i = 0; i < 2; ++i) Command(kFirstCard, "d", "alt+n");    // Delete, No
  for (int i = 0; i < 2; ++i) Command(kFirstCard, "d", "alt+y");    // Delete, Yes

  // The all-titles view.
  XTool({QStringLiteral("windowfocus"), m_main.id});
  Key("s");
  QTest::qWait(3000);
  MouseAt(kFirstCell, 1);
  QTest::qWait(1000);
  for (int i = 0; i < 2; ++i) Command(kFirstCell, "p", "Escape");
  for (int i = 0; i < 2; ++i) Command(std::nullopt, "p", "Return");  // the chosen title's
  for (int i = 0; i < 2; ++i) Command(kFirstCell, "d", "alt+n");

  // The user closes the window.
  QProcess desk;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), m_x.Display());
  desk.setProcessEnvironment(env);
  desk.start(QStringLiteral(VL_DESK), {QStringLiteral("close"), m_main.id});
  desk.waitForFinished(20000);
  EXPECT_EQ(WaitForExit(), 0);
  const QString errors = MemoryErrors();
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  EXPECT_EQ(vltest::LiveAutoRun(), qint64(kUserAutoRun)) << "the user's AutoPlay is back";
}

TEST_F(MemcheckTest, ADialogFromTheMenuThenSigterm) {
  Start(QStringLiteral("term"));
  Command(kFirstCard, "p", "Escape");
  Command(kFirstCard, "p", "Return");
  ::kill(pid_t(m_program->processId()), SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  const QString errors = MemoryErrors();
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  EXPECT_EQ(vltest::LiveAutoRun(), qint64(kUserAutoRun)) << "the user's AutoPlay is back";
}

}  // namespace
