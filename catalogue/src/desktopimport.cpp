/*
 * Turns Linux programs into catalogue items, from a desktop entry or from a file on disk. A
 * .desktop file is read and handed to the same conversion that the bulk import runs on each game
 * entry it finds, while a plain executable is converted directly. Both conversions fill a local
 * item and copy it out only on success, so a refusal leaves the caller's item unchanged; a null
 * item just tests whether conversion would work.
 */
#include "catalogue/desktopimport.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "catalogue/categories.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "platform/desktopentry.h"
#include "platform/drivemap.h"

namespace catalogue {
namespace {

constexpr qsizetype kTitleLength = 64;
constexpr qsizetype kColumnLength = 255;

// The DOS path of a host path, when it leads back to the same file.
QString DosPathOf(const QString& host) {
  const QString dos = platform::HostToDosPath(host);
  return !dos.isEmpty() && !platform::DosToHostPath(dos).isEmpty() ? dos : QString();
}

}  // namespace

BOOL ItemFromDesktopEntry(const platform::DesktopEntry& entry, CExecItem* item) {
  QStringList words;
  if (!platform::SplitDesktopExec(entry.exec, &words) || words.isEmpty()) return FALSE;
  QString program = words.takeFirst();
  // A bare command name is looked up on the PATH. If it isn't found, or has no DOS path, the word
  // from the entry is stored as it stands.
  QString host = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
  if (!host.isEmpty()) {
    const QString dos = DosPathOf(host);
    if (!dos.isEmpty()) program = dos;
  }
  // Splitting removed the quoting, so each argument is quoted again before joining; otherwise one
  // containing a space would later read as two.
  QStringList quoted;
  for (const QString& w : words) quoted << platform::QuoteDesktopExecWord(w);
  CExecItem made;
  made.m_Title = entry.name.left(kTitleLength);
  made.m_Exec_Path = program;
  made.m_Command_Line = quoted.join(QLatin1Char(' '));
  // A raster picture where the theme has one (any reader can draw it); the panels
  // take the theme's picture for the size they draw, an SVG one among them.
  QString icon = platform::FindIconFile(entry.icon);
  if (icon.isEmpty()) icon = platform::FindIconFile(entry.icon, 256, {}, true);
  if (!icon.isEmpty()) made.m_Bitmap = DosPathOf(icon);
  made.m_Installed = TRUE;
  made.m_DOS_Game = FALSE;
  made.m_Linux.m_bLinux = TRUE;
  made.m_Linux.m_strDesktopId = entry.id;
  made.m_Linux.m_strDesktopFile = entry.file;
  made.m_Linux.m_strWorkingFolder = entry.path;
  // Only the title is shortened: a 70-character name keeps its first 64, but a 256-character
  // command line refuses the entry, since a cut one would run something else.
  if (made.m_Title.isEmpty() || made.m_Exec_Path.size() > kColumnLength ||
      made.m_Command_Line.size() > kColumnLength || made.m_Bitmap.size() > kColumnLength)
    return FALSE;
  if (item) *item = made;
  return TRUE;
}

BOOL ItemFromLinuxFile(const QString& hostPath, CExecItem* item) {
  const QFileInfo info(hostPath);
  if (!info.isFile()) return FALSE;
  if (info.suffix().toLower() == QLatin1String("desktop")) {
    platform::DesktopEntry entry;
    if (!platform::ReadDesktopEntry(info.absoluteFilePath(), &entry) ||
        entry.type != QLatin1String("Application") || entry.exec.isEmpty())
      return FALSE;
    entry.id = platform::DesktopFileId(info.absoluteFilePath());
    return ItemFromDesktopEntry(entry, item);
  }
  if (!platform::IsLinuxExecutable(hostPath)) return FALSE;
  // Unlike a desktop entry's program, a file without a DOS path is refused here.
  const QString dos = DosPathOf(info.absoluteFilePath());
  if (dos.isEmpty() || dos.size() > kColumnLength) return FALSE;
  CExecItem made;
  const QString name = info.fileName();
  // "game-1.2.sh" becomes "game-1.2"; a leading dot is at index 0, so ".hidden" keeps its whole
  // name.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  made.m_Title = (dot > 0 ? name.left(dot) : name).left(kTitleLength);
  made.m_Exec_Path = dos;
  made.m_Installed = TRUE;
  made.m_DOS_Game = FALSE;
  made.m_Linux.m_bLinux = TRUE;
  if (item) *item = made;
  return TRUE;
}

DesktopImportResult ImportDesktopGames(CVlplayDoc& doc, UINT category) {
  DesktopImportResult result;
  if (category >= kCategoryCount) return result;
  QStringList skip = doc.GetDesktopIds();
  skip << QString::fromLatin1(kOwnDesktopId);
  const UINT before = doc.GetCurrentCategory();
  // AddProgram is given no category, so the target must be selected before the loop.
  if (before != category && !doc.SelectCategory(category)) return result;
  for (const platform::DesktopEntry& entry : platform::FindDesktopGames(skip)) {
    CExecItem item;
    // A failed entry is counted and the import carries on.
    if (ItemFromDesktopEntry(entry, &item) && doc.AddProgram(item))
      ++result.added;
    else
      ++result.failed;
  }
  if (before != category && before < kCategoryCount) doc.SelectCategory(before);
  return result;
}

}  // namespace catalogue
