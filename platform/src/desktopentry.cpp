/*
 * Reads .desktop files and icon themes: it parses entries, splits and expands their command lines,
 * lists the installed games and finds the picture behind an icon name. FindDesktopGames walks the
 * application folders in order of precedence, parses with ReadDesktopEntry and filters with
 * IsDesktopEntryShown. FindIconFile gets the order of themes and their folders from ThemeChain,
 * then tries those folders below every icon base. Both searches depend on the order of the XDG
 * data folders, where the user's own come before the system's. No search result is kept, so a new
 * call sees changes on disk and in the environment.
 */
#include "platform/desktopentry.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <map>

namespace platform {
namespace {

// Resolves the escapes in one pass. In list mode an unescaped semicolon ends an item, so "a\;b;c;"
// yields "a;b" and "c"; the return value is then only the text after the last separator, and
// callers use items. An unknown escape keeps its backslash, which Exec needs: the backslash of \"
// must survive for SplitDesktopExec to see it.
QString DecodeValue(const QString& raw, bool list, QStringList* items) {
  QString out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
      const QChar n = raw[++i];
      switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        case ';':
          out += list ? QStringLiteral(";") : QStringLiteral("\\;");
          break;
        default:
          out += QLatin1Char('\\');
          out += n;
      }
      continue;
    }
    if (list && c == QLatin1Char(';')) {
      if (items) *items << out;
      out.clear();
      continue;
    }
    out += c;
  }
  // The last item may lack its closing semicolon. Only an empty rest is left out here; an empty
  // item between two semicolons is kept.
  if (list && items && !out.isEmpty()) *items << out;
  return out;
}

QStringList ListValue(const QString& raw) {
  QStringList items;
  DecodeValue(raw, true, &items);
  return items;
}

// The locale's candidates for a localised key, best first.
QStringList LocaleKeys(QString locale) {
  if (locale.isEmpty()) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      locale = qEnvironmentVariable(var);
      if (!locale.isEmpty()) break;
    }
  }
  // The modifier is cut off before the encoding because it stands behind it: truncating
  // "de_DE.UTF-8@euro" at the dot first would lose "euro".
  QString modifier;
  if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
    modifier = locale.mid(at + 1);
    locale.truncate(at);
  }
  if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0) locale.truncate(dot);
  if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
    return {};
  const QString lang = locale.section(QLatin1Char('_'), 0, 0);
  const QString country = locale.contains(QLatin1Char('_')) ? locale.section(QLatin1Char('_'), 1) : QString();
  QStringList keys;
  // "de_DE.UTF-8@euro" gives de_DE@euro, de_DE, de@euro, de, in this order; plain "de" gives just
  // de.
  if (!country.isEmpty() && !modifier.isEmpty()) keys << lang + u'_' + country + u'@' + modifier;
  if (!country.isEmpty()) keys << lang + u'_' + country;
  if (!modifier.isEmpty()) keys << lang + u'@' + modifier;
  keys << lang;
  return keys;
}

// The isFile test is needed because a folder with search permission also passes access with X_OK.
bool IsExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString DataHome() {
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative path in the variable is ignored as if it were unset, so the result does not depend
  // on the working directory.
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(home);
}

QStringList DataDirs() {
  QStringList dirs;
  for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) dirs << QDir::cleanPath(d);
  if (dirs.isEmpty()) dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
  return dirs;
}

bool IsPictureFile(const QString& name) {
  static const QStringList kTypes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("xpm")};
  return kTypes.contains(QFileInfo(name).suffix().toLower());
}

// The pixel size a theme's size folder stands for ("64x64", "64x64@2", "scalable").
int FolderSize(const QString& folder) {
  static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)(@(\\d+))?$"));
  const QRegularExpressionMatch m = re.match(folder);
  if (!m.hasMatch()) return 0;
  const int scale = m.captured(4).isEmpty() ? 1 : m.captured(4).toInt();
  return m.captured(1).toInt() * scale;
}

// An index.theme larger than this is not a theme's.
constexpr qint64 kMaxIndexBytes = qint64(4) << 20;
// Themes followed through Inherits at most (a loop ends there too).
constexpr qsizetype kMaxThemes = 16;

}  // namespace

// Succeeds once the [Desktop Entry] header is present, even if keys such as Name or Exec are
// missing; those fields are then empty and callers must check them. On failure *entry is left
// untouched.
bool ReadDesktopEntry(const QString& file, DesktopEntry* entry, const QString& locale) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024) return false;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  const QStringList localeKeys = LocaleKeys(locale);
  std::map<QString, QString> values;
  bool inGroup = false, found = false;
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    if (trimmed.startsWith(QLatin1Char('['))) {
      // A later header such as "[Desktop Action new]" switches collecting off again, so that the
      // Name and Exec of an action do not mix with the entry's own.
      inGroup = trimmed == QLatin1String("[Desktop Entry]");
      found = found || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // The first of a key counts.
    values.emplace(key, line.mid(eq + 1).trimmed());
  }
  if (!found) return false;
  auto raw = [&](const QString& key) {
    const auto it = values.find(key);
    return it == values.end() ? QString() : it->second;
  };
  // Localised keys are stored with their brackets, as "Name[de]". The first candidate from
  // LocaleKeys that exists wins, even with an empty value; without one the plain key is used.
  auto localised = [&](const QString& key) {
    for (const QString& l : localeKeys) {
      const auto it = values.find(key + u'[' + l + u']');
      if (it != values.end()) return DecodeValue(it->second, false, nullptr);
    }
    return DecodeValue(raw(key), false, nullptr);
  };
  auto boolean = [&](const QString& key) { return raw(key) == QLatin1String("true"); };
  DesktopEntry e;
  e.file = file;
  e.type = raw(QStringLiteral("Type"));
  e.name = localised(QStringLiteral("Name"));
  e.exec = DecodeValue(raw(QStringLiteral("Exec")), false, nullptr);
  e.tryExec = DecodeValue(raw(QStringLiteral("TryExec")), false, nullptr);
  e.path = DecodeValue(raw(QStringLiteral("Path")), false, nullptr);
  e.icon = localised(QStringLiteral("Icon"));
  e.categories = ListValue(raw(QStringLiteral("Categories")));
  e.onlyShowIn = ListValue(raw(QStringLiteral("OnlyShowIn")));
  e.notShowIn = ListValue(raw(QStringLiteral("NotShowIn")));
  e.noDisplay = boolean(QStringLiteral("NoDisplay"));
  e.hidden = boolean(QStringLiteral("Hidden"));
  if (entry) *entry = e;
  return true;
}

// Splits at blanks outside double quotes; a backslash takes the next character literally, inside
// quotes and outside. Thus a "b c"d "" gives the three words a, b cd and an empty one. An unclosed
// quote or a backslash at the end fails and leaves *words alone.
bool SplitDesktopExec(const QString& exec, QStringList* words) {
  QStringList out;
  QString word;
  bool inWord = false, inQuote = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuote) {
      if (c == QLatin1Char('"')) {
        inQuote = false;
      } else if (c == QLatin1Char('\\')) {
        if (i + 1 >= exec.size()) return false;
        word += exec[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
      if (inWord) out << word;
      word.clear();
      inWord = false;
      continue;
    }
    // inWord is kept apart from the text because a word may be empty: a pair of quotes alone still
    // counts as an argument.
    inWord = true;
    if (c == QLatin1Char('"')) {
      inQuote = true;
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 >= exec.size()) return false;
      word += exec[++i];
    } else {
      word += c;
    }
  }
  if (inQuote) return false;
  if (inWord) out << word;
  if (words) *words = out;
  return true;
}

// Splitting comes before the field codes are replaced, so a name or path with blanks or quotes
// stays within one argument. *words is set only on success.
bool ExpandDesktopExec(const QString& exec, const QString& name, const QString& file,
                       const QString& icon, QStringList* words) {
  QStringList split;
  if (!SplitDesktopExec(exec, &split)) return false;
  QStringList out;
  for (const QString& w : split) {
    // A word that is just %i becomes two arguments, or none without an icon. Inside a longer word
    // %i is replaced by the icon name alone, further down.
    if (w == QLatin1String("%i")) {
      if (!icon.isEmpty()) out << QStringLiteral("--icon") << icon;
      continue;
    }
    QString expanded;
    bool dropped = false;  // a code of the word was dropped
    for (qsizetype i = 0; i < w.size(); ++i) {
      if (w[i] != QLatin1Char('%') || i + 1 >= w.size()) {
        expanded += w[i];
        continue;
      }
      const QChar code = w[++i];
      switch (code.unicode()) {
        case '%': expanded += QLatin1Char('%'); break;
        case 'c': expanded += name; break;
        case 'k': expanded += file; break;
        case 'i': expanded += icon; break;
        // These codes are replaced by nothing, as no files or addresses are passed. The word "%U"
        // disappears entirely, while "--open=%f" stays as "--open=".
        case 'f': case 'F': case 'u': case 'U':
        case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
          dropped = true;
          break;
        default:  // not a field code: kept as written
          expanded += QLatin1Char('%');
          expanded += code;
      }
    }
    // A word that was only dropped codes goes; an empty quoted word stays.
    if (!dropped || !expanded.isEmpty()) out << expanded;
  }
  if (words) *words = out;
  return true;
}

// The counterpart of SplitDesktopExec, which reads the result back as the same single word. A word
// without reserved characters is returned bare; a$b becomes "a\$b" with the quotes, and an empty
// word becomes a pair of quotes.
QString QuoteDesktopExecWord(const QString& word) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool needs = word.isEmpty();
  for (const QChar c : word)
    if (kReserved.contains(c)) needs = true;
  if (!needs) return word;
  QString out = QStringLiteral("\"");
  for (const QChar c : word) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    out += c;
  }
  return out + QLatin1Char('"');
}

bool IsDesktopEntryShown(const DesktopEntry& entry) {
  if (entry.type != QLatin1String("Application") || entry.hidden || entry.noDisplay) return false;
  const QStringList desktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // XDG_CURRENT_DESKTOP may name several desktops, and one match is enough. When it is unset
  // nothing matches: an entry with OnlyShowIn is then hidden, and NotShowIn has no effect.
  auto here = [&](const QStringList& list) {
    for (const QString& d : desktops)
      if (list.contains(d, Qt::CaseInsensitive)) return true;
    return false;
  };
  if (!entry.onlyShowIn.isEmpty() && !here(entry.onlyShowIn)) return false;
  if (here(entry.notShowIn)) return false;
  if (!entry.tryExec.isEmpty()) {
    const bool found = QDir::isAbsolutePath(entry.tryExec)
                           ? IsExecutableFile(entry.tryExec)
                           : !QStandardPaths::findExecutable(entry.tryExec).isEmpty();
    if (!found) return false;
  }
  return true;
}

// The order is the precedence that FindDesktopGames and DesktopFileId rely on: the user's data
// folder, the system's, then the flatpak exports. A folder reached through two variables is listed
// once, at its first place.
QStringList DesktopApplicationFolders() {
  QStringList bases{DataHome()};
  bases << DataDirs();
  bases << DataHome() + QStringLiteral("/flatpak/exports/share")
        << QStringLiteral("/var/lib/flatpak/exports/share");
  QStringList folders;
  for (const QString& b : bases) {
    const QString f = QDir::cleanPath(b + QStringLiteral("/applications"));
    if (!folders.contains(f) && QFileInfo(f).isDir()) folders << f;
  }
  return folders;
}

std::vector<DesktopEntry> FindDesktopGames(const QStringList& skip) {
  std::map<QString, DesktopEntry> byId;
  QStringList seen;  // ids met in an earlier folder, shown or not
  for (const QString& folder : DesktopApplicationFolders()) {
    QStringList here;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QString id = QDir(folder).relativeFilePath(file);
      // The id is the path below the folder with slashes made dashes: "games/foo.desktop" becomes
      // "games-foo.desktop". DesktopFileId must form it in the same way for ids to match.
      id.replace(QLatin1Char('/'), QLatin1Char('-'));
      if (seen.contains(id)) continue;
      // The id is noted before the entry is read or filtered, so a user's copy with Hidden=true
      // also masks the system's entry of that id in a later folder.
      here << id;
      DesktopEntry e;
      if (!ReadDesktopEntry(file, &e)) continue;
      e.id = id;
      if (skip.contains(id) || !IsDesktopEntryShown(e)) continue;
      if (!e.categories.contains(QLatin1String("Game"))) continue;
      if (e.exec.isEmpty() || e.name.isEmpty()) continue;
      byId.emplace(id, e);
    }
    // Merged only after the whole folder is done: two files of one folder that share an id,
    // "a-b.desktop" and "a/b.desktop", are both looked at, and the first one that passes the
    // filters is kept.
    seen << here;
  }
  std::vector<DesktopEntry> out;
  for (auto& [id, e] : byId) out.push_back(std::move(e));
  return out;
}

namespace {

// One folder of an icon theme: its path below the theme and the device pixels its
// pictures have (a scalable folder's pictures can be drawn at any size).
struct ThemeFolder {
  QString path;
  // The largest size the folder serves times its scale. It may be 0 for a "scalable" folder found
  // without an index.theme.
  int pixels = 0;
  bool scalable = false;
};

struct ThemeIndex {
  QStringList inherits;
  std::vector<ThemeFolder> folders;
};

// The groups of an index.theme: "key=value" lines under "[group]" headers.
std::map<QString, std::map<QString, QString>> ReadIniGroups(const QString& file) {
  std::map<QString, std::map<QString, QString>> groups;
  QFile f(file);
  if (f.size() > kMaxIndexBytes || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
  QString group;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A repeated key keeps its last value here, unlike in ReadDesktopEntry, where the first
    // counts. Lines before the first header belong to no group and are dropped.
    if (eq > 0 && !group.isEmpty()) groups[group][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
  }
  return groups;
}

QStringList CommaList(const QString& value) {
  QStringList items;
  for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!item.trimmed().isEmpty()) items << item.trimmed();
  return items;
}

// The theme's folders from the first index.theme among the bases; without one,
// the folders named by their size ("48x48", "48x48@2", "scalable") and their
// context folders, as far as they exist.
ThemeIndex ReadThemeIndex(const QString& theme, const QStringList& bases) {
  ThemeIndex index;
  for (const QString& base : bases) {
    const QString file = base + u'/' + theme + QStringLiteral("/index.theme");
    if (!QFileInfo(file).isFile()) continue;
    auto groups = ReadIniGroups(file);
    const auto head = groups.find(QStringLiteral("Icon Theme"));
    // An index.theme without this group does not count, and the search goes on in the next base.
    if (head == groups.end()) continue;
    index.inherits = CommaList(head->second[QStringLiteral("Inherits")]);
    QStringList names = CommaList(head->second[QStringLiteral("Directories")]);
    names << CommaList(head->second[QStringLiteral("ScaledDirectories")]);
    for (const QString& name : names) {
      const auto g = groups.find(name);
      if (g == groups.end()) continue;
      auto& keys = g->second;
      const int size = keys[QStringLiteral("Size")].toInt();
      // A missing Scale reads as 0 and is raised to 1, since the size is multiplied by it below.
      const int scale = std::max(1, keys[QStringLiteral("Scale")].toInt());
      const bool scalable = keys[QStringLiteral("Type")] == QLatin1String("Scalable");
      const int largest = scalable && keys.count(QStringLiteral("MaxSize"))
                              ? keys[QStringLiteral("MaxSize")].toInt()
                              : size;
      // Size 48 with Scale 2 gives 96 pixels; a Scalable folder with Size 48 and MaxSize 256 gives
      // 256. A folder without a positive Size is left out.
      if (size > 0) index.folders.push_back({name, std::max(size, largest) * scale, scalable});
    }
    return index;
  }
  // Reached only when no base has a usable index. The folders of all bases are then merged, each
  // path once, because FindIconFile tries every path below every base anyway.
  for (const QString& base : bases) {
    const QDir themeDir(base + u'/' + theme);
    for (const QString& sizeFolder : themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const bool scalable = sizeFolder == QLatin1String("scalable");
      const int pixels = FolderSize(sizeFolder);
      if (!scalable && pixels <= 0) continue;
      const QDir sizeDir(themeDir.filePath(sizeFolder));
      for (const QString& context : sizeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = sizeFolder + u'/' + context;
        const bool known = std::any_of(index.folders.begin(), index.folders.end(),
                                       [&](const ThemeFolder& f) { return f.path == path; });
        if (!known) index.folders.push_back({path, pixels, scalable});
      }
    }
  }
  return index;
}

QStringList IconBases() {
  QStringList bases{QDir::homePath() + QStringLiteral("/.icons"), DataHome() + QStringLiteral("/icons")};
  for (const QString& d : DataDirs()) bases << d + QStringLiteral("/icons");
  return bases;
}

// The themes asked for, the themes they inherit from (each once, in the order
// met), then hicolor.
QStringList ThemeChain(const QStringList& themes, const QStringList& bases,
                       std::map<QString, ThemeIndex>* indexes) {
  QStringList chain;
  QStringList pending = themes;
  while (!pending.isEmpty() && chain.size() < kMaxThemes) {
    const QString theme = pending.takeFirst();
    // A name with a slash would lead out of the theme's place below the base. hicolor is skipped
    // wherever it is met, so that it comes last, as the common fallback.
    if (theme.isEmpty() || theme.contains(QLatin1Char('/')) || chain.contains(theme) ||
        theme == QLatin1String("hicolor"))
      continue;
    chain << theme;
    const ThemeIndex& index = (*indexes)[theme] = ReadThemeIndex(theme, bases);
    // Parents go to the front of the queue: for the themes A and B, where A inherits C, the order
    // is A, C, B, hicolor.
    pending = index.inherits + pending;
  }
  chain << QStringLiteral("hicolor");
  (*indexes)[QStringLiteral("hicolor")] = ReadThemeIndex(QStringLiteral("hicolor"), bases);
  return chain;
}

}  // namespace

// An absolute path is returned as it is if the file exists; other names with a slash give nothing.
// Themes are tried in order and the first with a match ends the search, even if a later theme has
// a better size. The pixmaps folders come after all themes.
QString FindIconFile(const QString& icon, int size, const QStringList& themes, bool scalable) {
  if (icon.isEmpty()) return {};
  if (QDir::isAbsolutePath(icon)) return QFileInfo(icon).isFile() ? icon : QString();
  if (icon.contains(QLatin1Char('/'))) return {};
  const QStringList bases = IconBases();
  std::map<QString, ThemeIndex> indexes;
  QStringList exts{QStringLiteral(".png"), QStringLiteral(".webp"), QStringLiteral(".jpg"),
                   QStringLiteral(".xpm")};
  if (scalable) exts.prepend(QStringLiteral(".svg"));
  for (const QString& theme : ThemeChain(themes, bases, &indexes)) {
    QString best, vector;
    int bestPixels = 0, vectorRank = -1;
    for (const ThemeFolder& folder : indexes[theme].folders) {
      for (const QString& base : bases) {
        for (const QString& ext : exts) {
          const QString candidate = base + u'/' + theme + u'/' + folder.path + u'/' + icon + ext;
          if (!QFileInfo(candidate).isFile()) continue;
          if (ext == QLatin1String(".svg")) {
            // Drawn at any size: a scalable folder's first, else the one of the
            // largest folder (its details are drawn for a large picture).
            const int rank = folder.scalable ? INT_MAX : folder.pixels;
            if (rank > vectorRank) {
              vector = candidate;
              vectorRank = rank;
            }
            continue;
          }
          // The smallest that is large enough, else the largest there is.
          const int s = folder.pixels;
          // For size 48 and folders of 32, 128, 64 and 24 pixels, in that order: 32 is taken as
          // the first, 128 replaces it as large enough, 64 replaces 128 as smaller but still
          // enough, and 24 changes nothing. Equal sizes keep the earlier find, so an earlier base
          // and an earlier extension win.
          const bool better = best.isEmpty() || (bestPixels < size && s > bestPixels) ||
                              (s >= size && s < bestPixels);
          if (better) {
            best = candidate;
            bestPixels = s;
          }
        }
      }
    }
    // Within one theme a vector picture beats any bitmap; it can be set only when the caller
    // allowed scalable pictures.
    if (!vector.isEmpty()) return vector;
    if (!best.isEmpty()) return best;
  }
  for (const QString& base : DataDirs()) {
    for (const QString& ext : exts) {
      const QString candidate = base + QStringLiteral("/pixmaps/") + icon + ext;
      if (QFileInfo(candidate).isFile()) return candidate;
    }
  }
  // An icon named with its extension.
  if (IsPictureFile(icon))
    for (const QString& base : DataDirs())
      if (QFileInfo(base + QStringLiteral("/pixmaps/") + icon).isFile())
        return base + QStringLiteral("/pixmaps/") + icon;
  return {};
}

// The reverse of FindIconFile: "<base>/T/48x48/apps/foo.png" gives theme T and icon foo. The
// outputs are set only on success, and either pointer may be null.
bool ThemeIconOfFile(const QString& hostPath, QString* theme, QString* icon) {
  const QString file = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
  for (const QString& base : IconBases()) {
    const QString prefix = QDir::cleanPath(base) + u'/';
    if (!file.startsWith(prefix)) continue;
    const QString rest = file.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const qsizetype last = rest.lastIndexOf(QLatin1Char('/'));
    // At least a theme and a folder must stand before the file name; a picture directly in the
    // theme's own folder does not count.
    if (slash <= 0 || last <= slash) continue;
    const QString themeName = rest.left(slash);
    const QString folder = rest.mid(slash + 1, last - slash - 1);
    const ThemeIndex index = ReadThemeIndex(themeName, IconBases());
    const bool listed = std::any_of(index.folders.begin(), index.folders.end(),
                                    [&](const ThemeFolder& f) { return f.path == folder; });
    // FindIconFile looks only into the theme's listed folders, so a name from any other folder
    // could not be found again.
    if (!listed) continue;
    const QString name = QFileInfo(rest.mid(last + 1)).completeBaseName();
    if (name.isEmpty()) continue;
    if (theme) *theme = themeName;
    if (icon) *icon = name;
    return true;
  }
  return false;
}

}  // namespace platform

namespace platform {

bool IsLinuxExecutable(const QString& hostPath) {
  const QFileInfo info(hostPath);
  if (!info.isFile() || ::access(QFile::encodeName(hostPath).constData(), X_OK) != 0) return false;
  QFile f(hostPath);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the \x escape. A file shorter than four bytes can still match as a script.
  return head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!");
}

QString DesktopFileId(const QString& hostPath) {
  const QString file = QFileInfo(hostPath).absoluteFilePath();
  for (const QString& folder : DesktopApplicationFolders()) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Each folder is compared both as configured and with its links resolved, since the given path
    // may use either spelling. An empty result means the file lies in none of the application
    // folders.
    for (const QString& f : {folder, canonical}) {
      if (f.isEmpty() || !file.startsWith(f + u'/')) continue;
      QString id = file.mid(f.size() + 1);
      id.replace(QLatin1Char('/'), QLatin1Char('-'));
      return id;
    }
  }
  return {};
}

}  // namespace platform
