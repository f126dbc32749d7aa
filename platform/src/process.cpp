#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <vector>

#include "platform/drivemap.h"
#include "platform/registry.h"

namespace platform {
namespace {

struct Word {
  QString text;
  bool quoted = false;
  qsizetype start = 0;
  qsizetype end = 0;  // one past the last character of the raw word
};

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

std::vector<Word> Tokenize(const QString& s) {
  std::vector<Word> words;
  const qsizetype n = s.size();
  qsizetype i = 0;
  for (;;) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n) break;
    Word w;
    w.start = i;
    bool inQuote = false;
    while (i < n) {
      const QChar c = s[i];
      if (inQuote) {
        if (c == QLatin1Char('"')) {
          if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
            w.text += QLatin1Char('"');
            i += 2;
            continue;
          }
          inQuote = false;
        } else {
          w.text += c;
        }
        ++i;
        continue;
      }
      if (IsBlank(c)) break;
      if (c == QLatin1Char('"')) {
        inQuote = true;
        w.quoted = true;
      } else {
        w.text += c;
      }
      ++i;
    }
    w.end = i;
    words.push_back(w);
  }
  return words;
}

bool IsWindowsProgram(const QString& host) {
  const QString ext = QFileInfo(host).suffix().toLower();
  return ext == QLatin1String("exe") || ext == QLatin1String("com") || ext == QLatin1String("bat");
}

// The existing file a DOS name stands for, trying the Windows extensions; empty and
// *error set when there is none.
QString ResolveDos(const QString& dos, DWORD* error) {
  DWORD err = 0;
  const QString host = DosToHostPath(dos, &err);
  if (host.isEmpty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return {};
  }
  const QFileInfo info(host);
  if (info.exists() && !info.isDir()) return host;
  // A folder of the same name does not hide GAME.EXE beside it.
  if (info.suffix().isEmpty()) {
    for (const char* ext : {".exe", ".com", ".bat"}) {
      const QString withExt = DosToHostPath(dos + QLatin1String(ext));
      if (!withExt.isEmpty() && QFileInfo(withExt).isFile()) return withExt;
    }
  }
  if (info.exists()) return host;  // a folder: the caller refuses it
  *error = QFileInfo(QFileInfo(host).absolutePath()).isDir() ? ERROR_FILE_NOT_FOUND
                                                             : ERROR_PATH_NOT_FOUND;
  return {};
}

QString ResolveProgram(const QString& word, DWORD* error) {
  if (word.isEmpty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  const bool isPath = word.contains(QLatin1Char(':')) || word.contains(QLatin1Char('\\')) ||
                      word.contains(QLatin1Char('/'));
  QString host = ResolveDos(word, error);
  if (host.isEmpty() && !isPath) {
    host = QStandardPaths::findExecutable(word);
    if (host.isEmpty()) *error = ERROR_FILE_NOT_FOUND;
  }
  return host;
}

// The runner's words (program first), or empty when there is none.
QStringList WindowsRunner() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0,
                   KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    QString text;
    const LONG rc = RegQueryStringValue(key, QStringLiteral("WindowsRunner"), &text);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS) {
      QStringList words = SplitCommandLine(text);
      if (words.isEmpty()) return {};
      if (!words[0].contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(words[0]);
        if (found.isEmpty()) return {};
        words[0] = found;
      }
      return words;
    }
  }
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  return wine.isEmpty() ? QStringList() : QStringList{wine};
}

}  // namespace

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList out;
  for (const Word& w : Tokenize(commandLine)) out << w.text;
  return out;
}

BOOL ResolveProgramStart(const QString& commandLine, ProgramStart* start, DWORD* error) {
  DWORD dummy = 0;
  DWORD& err = error ? *error : dummy;
  const std::vector<Word> words = Tokenize(commandLine);
  if (words.empty()) {
    err = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  QString host = ResolveProgram(words[0].text, &err);
  size_t used = 1;
  auto isFile = [](const QString& h) { return !h.isEmpty() && !QFileInfo(h).isDir(); };
  if (!isFile(host) && !words[0].quoted) {
    // An unquoted program path with blanks: try the longer prefixes (a folder named
    // like the first part does not stop the search).
    for (size_t j = 1; j < words.size() && !words[j].quoted; ++j) {
      const QString candidate = commandLine.mid(words[0].start, words[j].end - words[0].start);
      DWORD e = 0;
      const QString longer = ResolveProgram(candidate, &e);
      if (isFile(longer)) {
        host = longer;
        used = j + 1;
        break;
      }
    }
  }
  if (host.isEmpty()) return FALSE;
  if (QFileInfo(host).isDir()) {
    err = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  QStringList args;
  for (size_t i = used; i < words.size(); ++i) args << words[i].text;
  ProgramStart s;
  s.workingFolder = QDir::currentPath();
  if (IsWindowsProgram(host)) {
    QStringList runner = WindowsRunner();
    if (runner.isEmpty()) {
      err = ERROR_BAD_FORMAT;
      return FALSE;
    }
    s.program = runner.takeFirst();
    s.arguments = runner;
    s.arguments << host << args;
  } else {
    if (::access(QFile::encodeName(host).constData(), X_OK) != 0) {
      err = ERROR_ACCESS_DENIED;
      return FALSE;
    }
    s.program = host;
    s.arguments = args;
  }
  if (start) *start = s;
  err = ERROR_SUCCESS;
  return TRUE;
}

BOOL StartProgram(const QString& commandLine, qint64* pid) {
  ProgramStart s;
  DWORD err = 0;
  if (!ResolveProgramStart(commandLine, &s, &err)) {
    SetLastError(err);
    return FALSE;
  }
  QProcess proc;
  proc.setProgram(s.program);
  proc.setArguments(s.arguments);
  proc.setWorkingDirectory(s.workingFolder);
  qint64 started = 0;
  if (!proc.startDetached(&started)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (pid) *pid = started;
  return TRUE;
}

UINT WinExec(const QString& commandLine, UINT cmdShow) {
  if (StartProgram(commandLine)) return 33;
  const DWORD err = GetLastError();
  return err ? err : ERROR_FILE_NOT_FOUND;
}

}  // namespace platform
