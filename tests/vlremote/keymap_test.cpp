/*
 * Checks how a key map turns remote key names into bindings, from the built-in table, from text
 * handed to Parse and from a file read by Load. Parse works on an existing map: good lines
 * overwrite or add entries and set options, while bad ones leave the map alone and append a
 * message to the caller's list. Tests therefore look at both results, the bindings from Lookup and
 * the problem list. Load puts a file on top of the defaults and falls back to them when the path
 * cannot be used. The file tests write to disk, under the configuration folder or a temporary one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/qstring_print.h"
#include "support/test_env.h"
#include "vlremote/keymap.h"

using vlremote::Binding;
using vlremote::CKeyMap;

namespace {

// Meant for the plain ASCII characters used in these tables; the cast widens one char to one
// UTF-16 unit and decodes nothing.
Binding Ch(char c) { return Binding::Character(static_cast<char16_t>(c)); }
const Binding kShutdown{Binding::Shutdown, 0, 0};
const Binding kHint{Binding::Hint, 0, 0};
Binding Nav(quint32 keysym) { return Binding::Navigation(keysym); }

// The last two rows pin the miss case: a name without an entry gives a default-constructed
// Binding, not an error.
TEST(KeyMap, DefaultsGiveTheProgramsKeys) {
  const CKeyMap map = CKeyMap::Defaults();
  const struct {
    const char* key;
    Binding binding;
  } cases[] = {
      {"KEY_RED", Ch('r')},       {"KEY_GREEN", Ch('g')},       {"KEY_YELLOW", Ch('y')},
      {"KEY_BLUE", Ch('b')},      {"KEY_NEXT", Ch('.')},        {"KEY_CHANNELUP", Ch('.')},
      {"KEY_PAGEDOWN", Ch('.')},  {"KEY_PREVIOUS", Ch(',')},    {"KEY_CHANNELDOWN", Ch(',')},
      {"KEY_PAGEUP", Ch(',')},    {"KEY_HOME", Ch('p')},        {"KEY_MENU", Nav(vlremote::kNavMenu)},
      {"KEY_EPG", Ch('s')},       {"KEY_POWER", kShutdown},     {"KEY_INFO", kHint},
      {"KEY_HELP", Nav(0xFFBE)},
      {"PAD_B", Ch('r')},         {"PAD_A", Ch('g')},           {"PAD_Y", Ch('y')},
      {"PAD_X", Ch('b')},         {"PAD_LEFTSHOULDER", Ch(',')}, {"PAD_RIGHTSHOULDER", Ch('.')},
      {"KEY_UP", Nav(0xFF52)},    {"KEY_DOWN", Nav(0xFF54)},    {"KEY_LEFT", Nav(0xFF51)},
      {"KEY_RIGHT", Nav(0xFF53)}, {"KEY_OK", Nav(0xFF0D)},      {"KEY_ENTER", Nav(0xFF0D)},
      {"KEY_SELECT", Nav(0xFF0D)}, {"KEY_BACK", Nav(0xFF1B)},   {"KEY_EXIT", Nav(0xFF1B)},
      {"KEY_CONTEXT_MENU", Nav(0xFF67)}, {"PAD_DPUP", Nav(0xFF52)}, {"PAD_DPDOWN", Nav(0xFF54)},
      {"KEY_0", Ch('0')},         {"KEY_9", Ch('9')},           {"KEY_NUMERIC_2", Ch('2')},
      {"KEY_NUMERIC_7", Ch('7')}, {"KEY_BACKSPACE", Nav(0xFF08)}, {"KEY_DELETE", Nav(0xFF08)},
      {"KEY_CLEAR", Nav(0xFF08)},
      {"key_red", Ch('r')},  // names compare without regard to case (LIRC configs vary)
      {"KEY_A", Binding{}},  {"KEY_VOLUMEUP", Binding{}},
  };
  // The key is streamed into the failure text because the rows share this one line; EXPECT lets
  // the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(map.Lookup(QString::fromLatin1(c.key)), c.binding) << c.key;
}

TEST(KeyMap, FileEntriesReplaceAddAndRemove) {
  CKeyMap map = CKeyMap::Defaults();
  QStringList problems;
  // The first entries stand before any section header and still count as keys. After [options], a
  // [keys] header is needed to get back to key names, or "red = r" would be read as an option. A
  // comma can be quoted, and a lone # as the value is the character itself, although a # at the
  // start of a line opens a comment.
  map.Parse(QStringLiteral("# my remote\n"
                           "KEY_RED = g\n"
                           "  KEY_OK=p  \n"
                           "KEY_COMMA = \",\"\n"
                           "KEY_NUMERIC_POUND = #\n"
                           "KEY_SLEEP = Shutdown\n"
                           "KEY_F1 = hint\n"
                           "KEY_HOME = none\n"
                           "KEY_F3 = Escape\n"
                           "KEY_TAB = tab\n"
                           "KEY_F2 = backtab\n"
                           "KEY_MENU = s\n"
                           "[options]\n"
                           "grab = yes\n"
                           "repeat-interval = 350\n"
                           "lircd-socket = /run/lirc/lircd\n"
                           "input-devices = /run/input\n"
                           "[keys]\n"
                           "red = r\n"),
            QStringLiteral("vlremote.conf"), &problems);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_RED")), Ch('g'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_OK")), Ch('p'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_COMMA")), Ch(','));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_NUMERIC_POUND")), Ch('#'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_SLEEP")), kShutdown);
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_F1")), kHint);
  // "none" removes the default 'p', so the lookup gives the same empty binding as a name that was
  // never mapped.
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_HOME")), Binding{});
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_F3")), Nav(vlremote::kNavEscape));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_TAB")), Nav(vlremote::kNavTab));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_F2")), Nav(vlremote::kNavBacktab));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_MENU")), Ch('s'));  // a navigation key made a character
  // A key name needs no KEY_ prefix; whatever name the receiver reports can be mapped.
  EXPECT_EQ(map.Lookup(QStringLiteral("red")), Ch('r'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_GREEN")), Ch('g'));  // untouched defaults stay
  EXPECT_EQ(map.options().grab, vlremote::Grab::Always);
  EXPECT_EQ(map.options().repeatIntervalMs, 350);
  EXPECT_EQ(map.options().lircdSocket, QStringLiteral("/run/lirc/lircd"));
  EXPECT_EQ(map.options().inputDevices, QStringLiteral("/run/input"));
}

// Parsing goes on after a bad line, so one mistake does not cost the user the rest of the file.
TEST(KeyMap, BadLinesAreNamedAndSkipped) {
  CKeyMap map = CKeyMap::Defaults();
  QStringList problems;
  map.Parse(QStringLiteral("KEY_RED = launch\n"      // 1: no such action
                           "KEY_GREEN\n"             // 2: no "="
                           "KEY BLUE = b\n"          // 3: space in the name
                           "KEY_YELLOW = y\n"        // 4: fine
                           "[options]\n"             // 5
                           "grab = maybe\n"          // 6
                           "repeat-interval = -5\n"  // 7
                           "colour = red\n"          // 8
                           "[mouse]\n"               // 9
                           "KEY_BLUE = r\n"          // 10: in an unknown section, not applied
                           "[keys\n"),               // 11
            QStringLiteral("vlremote.conf"), &problems);
  ASSERT_EQ(problems.size(), 8) << problems.join(QLatin1Char('\n')).toStdString();
  const char* expected[] = {"vlremote.conf:1: \"launch\" is neither one character nor a navigation key",
                            "vlremote.conf:2: expected \"name = value\"",
                            "vlremote.conf:3: a key name has no spaces",
                            "vlremote.conf:6: grab takes auto, yes or no, not \"maybe\"",
                            "vlremote.conf:7: repeat-interval takes milliseconds",
                            "vlremote.conf:8: unknown option \"colour\"",
                            "vlremote.conf:9: unknown section \"mouse\"",
                            "vlremote.conf:11: a section name needs a closing \"]\""};
  // Only the start and the end of each message are compared, so text between them, such as a list
  // of accepted names, may change without breaking the test.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(problems.at(i).startsWith(QString::fromUtf8(expected[i]))) << problems.at(i).toStdString();
    EXPECT_TRUE(problems.at(i).endsWith(QStringLiteral("; line skipped"))) << problems.at(i).toStdString();
  }
  // The bad lines changed nothing; the good one took effect.
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_RED")), Ch('r'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_GREEN")), Ch('g'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_BLUE")), Ch('b'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_YELLOW")), Ch('y'));
  // A rejected option value leaves the earlier setting in place, here the one the map started
  // with.
  EXPECT_EQ(map.options().grab, vlremote::Grab::Auto);
  EXPECT_EQ(map.options().repeatIntervalMs, 200);
}

// A # or ; after a value starts a comment, but as the first character of the value it is the
// value. So "KEY_X = #   # a bare hash" binds '#', and the second # opens the comment.
TEST(KeyMap, ACommentMayFollowAValue) {
  const struct {
    const char* line;
    Binding binding;  // of KEY_X
  } cases[] = {
      {"KEY_X = p   # the start screen", Ch('p')},
      {"KEY_X = p\t; the start screen", Ch('p')},
      {"KEY_X = \"#\"  # a hash", Ch('#')},
      {"KEY_X = ';' ; a semicolon", Ch(';')},
      {"KEY_X = #", Ch('#')},
      {"KEY_X = ;", Ch(';')},
      {"KEY_X = #   # a bare hash", Ch('#')},
      {"KEY_X = return # OK", Binding::Navigation(vlremote::kNavReturn)},
      {"KEY_X = none # gone", Binding{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting from an empty map, the binding can only come from the line under test. For "none"
    // the lookup would be empty anyway, so there the empty problem list is what shows that the
    // line was understood.
    CKeyMap map;
    QStringList problems;
    map.Parse(QString::fromUtf8(c.line), QStringLiteral("f"), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(map.Lookup(QStringLiteral("KEY_X")), c.binding);
  }
  CKeyMap map;
  QStringList problems;
  // The apostrophe inside the first comment must not be taken for an opening quote. The last line,
  // the fifth, has a stray q after the closing quote and is the one expected to be reported.
  map.Parse(QStringLiteral("[options]\nlircd-socket = /run/lirc/lircd  # lircd's\n"
                           "repeat-interval = 300 ; ms\n[keys]\nKEY_X = \"p\" q\n"),
            QStringLiteral("f"), &problems);
  EXPECT_EQ(map.options().lircdSocket, QStringLiteral("/run/lirc/lircd"));
  EXPECT_EQ(map.options().repeatIntervalMs, 300);
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems.at(0).startsWith(QStringLiteral("f:5: only a comment may follow a quoted value")));
}

// The example of docs/remote-protocol.md, as it stands there, is a file that works:
// every line of it is taken.
TEST(KeyMap, TheDocumentedExampleParsesAsItStands) {
  QFile doc(QStringLiteral(VL_SOURCE_DIR "/docs/remote-protocol.md"));
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(doc.readAll());
  // The fence and the header are searched for together, so other code blocks in the document are
  // passed over. Moving [keys] off the block's first line makes this search fail.
  const qsizetype start = text.indexOf(QStringLiteral("```\n[keys]\n"));
  ASSERT_GE(start, 0) << "the example block starts with [keys]";
  // The search starts behind the three opening backticks, or it would find the opening fence
  // again.
  const qsizetype end = text.indexOf(QStringLiteral("```"), start + 3);
  ASSERT_GT(end, start);
  // Skips the three backticks and the newline, 4 characters. With start 100 and end 300 this takes
  // 196 characters from 104, up to but not including the closing fence.
  const QString example = text.mid(start + 4, end - start - 4);

  // Options the opposite of the example's, so that each of its lines shows.
  CKeyMap map = CKeyMap::Defaults();
  // The values are given by position, so a change to the order of the members of Options has to be
  // followed here. When the documented example changes a value, the one here must still differ
  // from it, or a line that was ignored would go unnoticed.
  map.options() = vlremote::Options{vlremote::Grab::Never, true, 999, QStringLiteral("/elsewhere"), false,
                                    QStringLiteral("/elsewhere/input")};
  QStringList problems;
  map.Parse(example, QStringLiteral("example"), &problems);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_OK")), Ch('p'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_HOME")), Binding{});
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_TAB")), Binding::Navigation(vlremote::kNavTab));
  EXPECT_EQ(map.options().grab, vlremote::Grab::Auto);
  EXPECT_FALSE(map.options().keyboards);
  EXPECT_EQ(map.options().repeatIntervalMs, 200);
  EXPECT_EQ(map.options().lircdSocket, QStringLiteral("/var/run/lirc/lircd"));
  EXPECT_TRUE(map.options().cec);
  EXPECT_EQ(map.options().inputDevices, QStringLiteral("/dev/input"));
}

// Needs a configuration folder without a key map file at the start, because the first Load expects
// to find none.
TEST(KeyMap, LoadsTheUsersFileOnTopOfTheDefaults) {
  const QString path = CKeyMap::DefaultPath();
  // These checks come before anything is written, so a path outside the configuration folder ends
  // the test instead of creating a file there.
  ASSERT_TRUE(path.endsWith(QStringLiteral("/playmoor/vlremote.conf")));
  ASSERT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

  QStringList problems;
  CKeyMap none = CKeyMap::Load(path, &problems);  // no file yet: the built-in map
  // A missing file is the normal state of a new user and is not reported.
  EXPECT_TRUE(problems.isEmpty());
  EXPECT_EQ(none.Lookup(QStringLiteral("KEY_RED")), Ch('r'));

  // Opening a file for writing does not create its parent folders.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("KEY_OK = .\nKEY_RED = nonsense\n");
  // Closing flushes the buffered text, which Load then reads through a handle of its own.
  file.close();
  const CKeyMap map = CKeyMap::Load(path, &problems);
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_OK")), Ch('.'));
  EXPECT_EQ(map.Lookup(QStringLiteral("KEY_RED")), Ch('r'));
  // The list is shared by both loads; it was empty after the first, so the single entry belongs to
  // the second line of the file just written.
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems.front().startsWith(path + QStringLiteral(":2: "))) << problems.front().toStdString();
}

// What cannot be a key map in the file's place is not read at all: the start goes on
// at once with the built-in map and says why. (Read as a file, a FIFO without a
// writer blocks for ever and /dev/zero never ends.)
TEST(KeyMap, AFileThatIsNoRegularFileOrTooLargeGivesTheDefaults) {
  const QString folder = vltest::MakeTempDir(QStringLiteral("keymaps"));
  const QString fifo = folder + QStringLiteral("/fifo.conf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = folder + QStringLiteral("/zero.conf");
  // The path is a symbolic link, so the check has to judge what the link leads to, not the link
  // itself.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const QString large = folder + QStringLiteral("/large.conf");
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid entry that differs from the default 'r'. If the oversized file were read after all,
    // the comparison with the default entries would show it.
    file.write("KEY_RED = g\n");
    // One byte over the limit is the smallest size that must be refused; growing the file fills it
    // with zero bytes.
    ASSERT_TRUE(file.resize(CKeyMap::kMaxFileBytes + 1));
  }
  const struct {
    QString path;
    const char* why;
  } cases[] = {
      {fifo, "is a FIFO, not a regular file"},
      {zero, "is a device, not a regular file"},
      {folder, "is a folder, not a regular file"},
      {large, "is larger than 1024 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QStringList problems;
    const CKeyMap map = CKeyMap::Load(c.path, &problems);
    // Comparing the whole table catches a partly applied file, which a single lookup could miss.
    EXPECT_EQ(map.Entries(), CKeyMap::Defaults().Entries());
    // Equality with a one-element list also proves that nothing else was reported. The FIFO, for
    // example, gives its path, then ": is a FIFO, not a regular file; the built-in key map is
    // used".
    EXPECT_EQ(problems, QStringList{c.path + QStringLiteral(": ") + QString::fromLatin1(c.why) +
                                    QStringLiteral("; the built-in key map is used")});
  }

  // A file right at the limit is read.
  QFile file(large);
  // Cuts off the one byte too many, so the size equals the limit and the first line is still there
  // to be applied.
  ASSERT_TRUE(file.resize(CKeyMap::kMaxFileBytes));
  QStringList problems;
  EXPECT_EQ(CKeyMap::Load(large, &problems).Lookup(QStringLiteral("KEY_RED")), Ch('g'));
}

}  // namespace
