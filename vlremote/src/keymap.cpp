/*
 * Maps the names of remote and game controller keys to bindings: a character, a navigation keysym,
 * a shutdown, a hint or nothing. Load starts from the built-in table, checks the user's file and
 * hands its text to Parse, which changes the map entry by entry through Set and fills in the
 * options. Lookup then answers with the binding of a key name. The map holds its names in upper
 * case, and Defaults, Set and Lookup all depend on that.
 */
#include "vlremote/keymap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace vlremote {
namespace {

// One row of the built-in table. Defaults inserts the name as written while Lookup searches in
// upper case, so a name with a lower-case letter would never be found.
struct DefaultEntry {
  const char* name;
  Binding binding;
};

constexpr Binding C(char c) { return Binding{Binding::Char, static_cast<char16_t>(c), 0}; }
constexpr Binding N(quint32 keysym) { return Binding{Binding::Nav, 0, keysym}; }
constexpr Binding kShutdown{Binding::Shutdown, 0, 0};
constexpr Binding kHint{Binding::Hint, 0, 0};

// The navigation keys by the names the key map file gives them.
const struct {
  // The message Parse gives for an unknown action lists these names by hand, so a name added here
  // belongs there too.
  const char* name;
  quint32 keysym;
} kNavNames[] = {
    {"up", kNavUp},         {"down", kNavDown},     {"left", kNavLeft},
    {"right", kNavRight},   {"return", kNavReturn}, {"escape", kNavEscape},
    {"menu", kNavMenu},     {"tab", kNavTab},       {"backtab", kNavBacktab},
    {"help", kNavHelp},     {"backspace", kNavBackspace},
};

// Remote controls (kernel input and LIRC names) and game controllers ("PAD_" and the
// controller button's name).
const DefaultEntry kDefaults[] = {
    {"KEY_RED", C('r')},         {"KEY_GREEN", C('g')},
    {"KEY_YELLOW", C('y')},      {"KEY_BLUE", C('b')},
    {"KEY_NEXT", C('.')},        {"KEY_CHANNELUP", C('.')},
    {"KEY_PAGEDOWN", C('.')},    {"KEY_NEXTSONG", C('.')},
    {"KEY_PREVIOUS", C(',')},    {"KEY_CHANNELDOWN", C(',')},
    {"KEY_PAGEUP", C(',')},      {"KEY_PREVIOUSSONG", C(',')},
    {"KEY_HOME", C('p')},
    {"KEY_EPG", C('s')},         {"KEY_LIST", C('s')},
    {"KEY_POWER", kShutdown},    {"KEY_INFO", kHint},
    {"KEY_HELP", N(kNavHelp)},
    {"KEY_UP", N(kNavUp)},       {"KEY_DOWN", N(kNavDown)},
    {"KEY_LEFT", N(kNavLeft)},   {"KEY_RIGHT", N(kNavRight)},
    {"KEY_OK", N(kNavReturn)},   {"KEY_ENTER", N(kNavReturn)},
    {"KEY_SELECT", N(kNavReturn)},
    {"KEY_BACK", N(kNavEscape)}, {"KEY_EXIT", N(kNavEscape)},
    {"KEY_MENU", N(kNavMenu)},   {"KEY_CONTEXT_MENU", N(kNavMenu)},
    // The number keys type in the program's text fields (several presses of a key
    // give its letters); a clear key deletes there.
    {"KEY_0", C('0')}, {"KEY_1", C('1')}, {"KEY_2", C('2')}, {"KEY_3", C('3')}, {"KEY_4", C('4')},
    {"KEY_5", C('5')}, {"KEY_6", C('6')}, {"KEY_7", C('7')}, {"KEY_8", C('8')}, {"KEY_9", C('9')},
    {"KEY_NUMERIC_0", C('0')}, {"KEY_NUMERIC_1", C('1')}, {"KEY_NUMERIC_2", C('2')},
    {"KEY_NUMERIC_3", C('3')}, {"KEY_NUMERIC_4", C('4')}, {"KEY_NUMERIC_5", C('5')},
    {"KEY_NUMERIC_6", C('6')}, {"KEY_NUMERIC_7", C('7')}, {"KEY_NUMERIC_8", C('8')},
    {"KEY_NUMERIC_9", C('9')},
    {"KEY_BACKSPACE", N(kNavBackspace)}, {"KEY_DELETE", N(kNavBackspace)},
    {"KEY_CLEAR", N(kNavBackspace)},
    {"PAD_A", C('g')},           {"PAD_B", C('r')},
    {"PAD_X", C('b')},           {"PAD_Y", C('y')},
    {"PAD_LEFTSHOULDER", C(',')}, {"PAD_RIGHTSHOULDER", C('.')},
    {"PAD_DPLEFT", C(',')},      {"PAD_DPRIGHT", C('.')},
    {"PAD_START", C('p')},       {"PAD_BACK", C('s')},
    {"PAD_GUIDE", kHint},
    {"PAD_DPUP", N(kNavUp)},     {"PAD_DPDOWN", N(kNavDown)},
};

bool IsCommentStart(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(';'); }

// The value of a "name = value" line from the text after "=": a quoted value is what
// is between its quotes; a bare one ends where "#" or ";" follows a blank, so that a
// comment may follow the value ("grab = no   # ..."), while a bare "#" or ";" is
// still a value. False when something other than a comment follows a closing quote.
bool SplitValue(const QString& text, QString* value) {
  // Blanks survive only inside quotes: a quoted single space yields one space, which Parse accepts
  // as a character.
  const QString rest = text.trimmed();
  if (!rest.isEmpty() && (rest.front() == QLatin1Char('"') || rest.front() == QLatin1Char('\''))) {
    const qsizetype close = rest.indexOf(rest.front(), 1);
    // An unclosed quote gives -1 and falls through to the bare rules, so a lone quote mark is
    // itself the value. Two quotes with nothing between give 1 and an empty value.
    if (close > 0) {
      const QString after = rest.mid(close + 1).trimmed();
      if (!after.isEmpty() && !IsCommentStart(after.front())) return false;
      *value = rest.mid(1, close - 1);
      return true;
    }
  }
  // Starts at 1 because a mark at position 0 belongs to the value. In "no   # x" the mark is at 5
  // after a blank, and the trimmed left part is "no"; "a#b" has no blank before the mark and is
  // kept whole.
  for (qsizetype i = 1; i < rest.size(); ++i) {
    if (IsCommentStart(rest.at(i)) && rest.at(i - 1).isSpace()) {
      *value = rest.left(i).trimmed();
      return true;
    }
  }
  *value = rest;
  return true;
}

// A yes/no option value; false in *ok when it is neither.
bool ParseBool(const QString& value, bool* ok) {
  const QString v = value.toLower();
  *ok = true;
  if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1") ||
      v == QLatin1String("on"))
    return true;
  if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0") ||
      v == QLatin1String("off"))
    return false;
  *ok = false;
  return false;
}

}  // namespace

// 0 means no match, and Parse tests it as false, so no row of kNavNames may have the keysym 0.
quint32 Binding::NavKeyNamed(const QString& name) {
  for (const auto& n : kNavNames)
    if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.keysym;
  return 0;
}

QString Binding::NavKeyName(quint32 keysym) {
  for (const auto& n : kNavNames)
    if (n.keysym == keysym) return QString::fromLatin1(n.name);
  return {};
}

// Fills m_keys directly instead of through Set, relying on the table's upper-case names; a name
// listed twice would keep its last binding.
CKeyMap CKeyMap::Defaults() {
  CKeyMap map;
  for (const DefaultEntry& e : kDefaults) map.m_keys.insert(QString::fromLatin1(e.name), e.binding);
  return map;
}

// A binding of kind None takes the entry out instead of being stored, which is how "KEY_RED =
// none" in the file removes the built-in "r". Other kinds replace what the key had.
void CKeyMap::Set(const QString& keyName, Binding binding) {
  const QString key = keyName.toUpper();
  if (binding.kind == Binding::None)
    m_keys.remove(key);
  else
    m_keys.insert(key, binding);
}

Binding CKeyMap::Lookup(const QString& keyName) const {
  return m_keys.value(keyName.toUpper(), Binding{});
}

// Works on top of what the map already holds, so keys and options the text does not mention keep
// their values, and the last valid line for a key or option wins. problems may be null; bad lines
// are then skipped silently.
void CKeyMap::Parse(const QString& text, const QString& source, QStringList* problems) {
  auto problem = [&](int line, const QString& what) {
    if (problems) *problems << QStringLiteral("%1:%2: %3; line skipped").arg(source).arg(line).arg(what);
  };
  // Lines before the first section name count as keys, so a file without sections is a plain key
  // list.
  enum class Section { Keys, Options, Unknown } section = Section::Keys;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    const QString line = lines.at(i).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('['))) {
      // The bracket must be the last character, so a comment after it makes the line invalid. The
      // section becomes Unknown because the lines below would otherwise land in the section
      // before.
      if (!line.endsWith(QLatin1Char(']'))) {
        problem(lineNo, QStringLiteral("a section name needs a closing \"]\""));
        section = Section::Unknown;
        continue;
      }
      const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
      if (name == QLatin1String("keys")) {
        section = Section::Keys;
      } else if (name == QLatin1String("options")) {
        section = Section::Options;
      } else {
        problem(lineNo, QStringLiteral("unknown section \"%1\" (expected [keys] or [options])").arg(name));
        section = Section::Unknown;
      }
      continue;
    }
    if (section == Section::Unknown) continue;  // said once, at the section's name
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // -1 is a line without "=", 0 one with nothing before it. The first "=" splits the line, so
    // "KEY_OK = =" binds the key to "=".
    if (eq <= 0) {
      problem(lineNo, QStringLiteral("expected \"name = value\""));
      continue;
    }
    const QString name = line.left(eq).trimmed();
    QString value;
    if (!SplitValue(line.mid(eq + 1), &value)) {
      problem(lineNo, QStringLiteral("only a comment may follow a quoted value"));
      continue;
    }
    if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\t'))) {
      problem(lineNo, QStringLiteral("a key name has no spaces: \"%1\"").arg(name));
      continue;
    }

    // Each known option is stored only once its value has proved valid; a bad value leaves the
    // earlier setting in place, and ok stays false for the message below.
    if (section == Section::Options) {
      const QString option = name.toLower();
      bool ok = false;
      if (option == QLatin1String("grab")) {
        if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
          ok = true;
          m_options.grab = Grab::Auto;
        } else {
          const bool v = ParseBool(value, &ok);
          if (ok) m_options.grab = v ? Grab::Always : Grab::Never;
        }
      } else if (option == QLatin1String("keyboards")) {
        const bool v = ParseBool(value, &ok);
        if (ok) m_options.keyboards = v;
      } else if (option == QLatin1String("cec")) {
        const bool v = ParseBool(value, &ok);
        if (ok) m_options.cec = v;
      } else if (option == QLatin1String("repeat-interval")) {
        const int v = value.toInt(&ok);
        // toInt returns 0 for text that is no number, so without the old ok "abc" would pass as 0.
        // 10000 is accepted, 10001 is not.
        ok = ok && v >= 0 && v <= 10000;
        if (ok) m_options.repeatIntervalMs = v;
      } else if (option == QLatin1String("lircd-socket")) {
        ok = !value.isEmpty();
        if (ok) m_options.lircdSocket = value;
      } else if (option == QLatin1String("input-devices")) {
        ok = !value.isEmpty();
        if (ok) m_options.inputDevices = value;
      } else {
        problem(lineNo, QStringLiteral("unknown option \"%1\" (expected grab, keyboards, "
                                       "repeat-interval, lircd-socket, input-devices or cec)").arg(name));
        continue;
      }
      if (!ok)
        problem(lineNo, option == QLatin1String("repeat-interval")
                            ? QStringLiteral("repeat-interval takes milliseconds from 0 to 10000, not \"%1\"").arg(value)
                        : option == QLatin1String("lircd-socket") || option == QLatin1String("input-devices")
                            ? QStringLiteral("%1 needs a path").arg(option)
                        : option == QLatin1String("grab")
                            ? QStringLiteral("grab takes auto, yes or no, not \"%1\"").arg(value)
                            : QStringLiteral("%1 takes yes or no, not \"%2\"").arg(option, value));
      continue;
    }

    Binding binding;
    const QString action = value.toLower();
    // One UTF-16 unit that is no surrogate, no control code below 0x20 and not DEL. The test uses
    // value, not the lower-case action, so "R" and "r" stay different characters. An emoji outside
    // the Basic Multilingual Plane takes two units and ends in the message below.
    if (value.size() == 1 && !value.at(0).isSurrogate() && value.at(0).unicode() >= 0x20 &&
        value.at(0).unicode() != 0x7F) {
      binding = Binding::Character(value.at(0).unicode());
    } else if (action == QLatin1String("shutdown")) {
      binding = Binding{Binding::Shutdown, 0};
    } else if (action == QLatin1String("hint")) {
      binding = Binding{Binding::Hint, 0};
    } else if (action == QLatin1String("none")) {
      binding = Binding{};
    } else if (const quint32 nav = Binding::NavKeyNamed(action)) {
      binding = Binding::Navigation(nav);
    } else {
      problem(lineNo, QStringLiteral("\"%1\" is neither one character nor a navigation key (up, down, "
                                     "left, right, return, escape, menu, tab, backtab, help, "
                                     "backspace) nor shutdown, "
                                     "hint or none")
                          .arg(value));
      continue;
    }
    Set(name, binding);
  }
}

QString CKeyMap::DefaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks; it would
  // otherwise depend on the folder the program was started in.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/playmoor/vlremote.conf");
}

// Each way out returns a usable map: the built-in one, or that one with the file's lines applied.
// Parse runs last, so a refusal returns defaults that no line has touched.
CKeyMap CKeyMap::Load(const QString& path, QStringList* problems) {
  CKeyMap map = Defaults();
  auto refuse = [&](const QString& why) {
    if (problems) *problems << QStringLiteral("%1: %2; the built-in key map is used").arg(path, why);
    return map;
  };
  // Opened without blocking, so that a FIFO in the file's place cannot hold the
  // start up; what it is decides after the open, so nothing can swap it in between.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return map;  // no file: the built-in map
    return refuse(QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  // Closes the descriptor on each return below. A refusal builds its text before this destructor
  // runs, so close cannot change the errno being reported.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return refuse(QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISFIFO(st.st_mode)                          ? "a FIFO"
                       : S_ISDIR(st.st_mode)                         ? "a folder"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)  ? "a device"
                       : S_ISSOCK(st.st_mode)                        ? "a socket"
                                                                     : "something else";
    return refuse(QStringLiteral("is %1, not a regular file").arg(QLatin1String(what)));
  }
  const QString tooLarge = QStringLiteral("is larger than %1 KiB").arg(kMaxFileBytes / 1024);
  if (st.st_size > kMaxFileBytes) return refuse(tooLarge);
  // At most one byte past the limit: a file that grows while it is read is refused too.
  QByteArray text(kMaxFileBytes + 1, Qt::Uninitialized);
  qsizetype got = 0;
  // read may return fewer bytes than asked, so the loop runs until the end of the file or a full
  // buffer. A file of exactly kMaxFileBytes leaves one byte free and passes; one byte more fills
  // the buffer and is refused.
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return refuse(QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (n == 0) break;
    got += n;
  }
  if (got > kMaxFileBytes) return refuse(tooLarge);
  text.truncate(got);
  map.Parse(QString::fromUtf8(text), path, problems);
  return map;
}

}  // namespace vlremote
