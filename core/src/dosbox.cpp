/*
 * Resolves the DOSBox command to an executable file: the stored command text is split into words,
 * or the bare name "dosbox" stands in when no value can be read. The setter writes the same
 * registry value, and nothing is cached, so a change counts from the next lookup.
 */
#include "core/dosbox.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/instance.h"
#include "platform/process.h"
#include "platform/registry.h"

using namespace platform;

namespace vlplay::dos {
namespace {

const char kProgramsKey[] = "Software\\Playmoor\\Programs";
const char kDosBoxValue[] = "DosBoxCommand";

bool Configured(QString* text) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kProgramsKey), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  const LONG rc = RegQueryStringValue(key, QString::fromLatin1(kDosBoxValue), text);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace

bool FindDosBox(DosBoxCommand* command) {
  QString text;
  // A stored value wins even when it is empty; only a failed read falls back to "dosbox".
  QStringList words = Configured(&text) ? SplitCommandLine(text) : QStringList{QStringLiteral("dosbox")};
  if (words.isEmpty() || words.first().isEmpty()) return false;
  QString program = words.takeFirst();
  // A word with a slash skips the PATH search, so a relative one such as "bin/dosbox" stays
  // relative and is refused by the isAbsolute test.
  if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
  const QFileInfo info(program);
  if (program.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable()) return false;
  if (command) *command = DosBoxCommand{info.absoluteFilePath(), words};
  return true;
}

bool SetDosBoxCommand(const QString& text) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kProgramsKey), 0, nullptr, 0, KEY_SET_VALUE,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = text.isNull() ? RegDeleteValue(key, QString::fromLatin1(kDosBoxValue))
                                : RegSetStringValue(key, QString::fromLatin1(kDosBoxValue), text);
  RegCloseKey(key);
  // Removing a value that was not there counts as success.
  return rc == ERROR_SUCCESS || (text.isNull() && rc == ERROR_FILE_NOT_FOUND);
}

bool SessionRunning() {
  return NamedInstance::Answers(QString::fromLatin1(kSessionName));
}

}  // namespace vlplay::dos
