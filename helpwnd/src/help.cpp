/*
 * Turns a help topic number into an installed HTML page and shows it in the help window.
 * OpenHelpTopic gets the path from HelpPagePath, which tries the topic's file name in each of
 * HelpFolders, and passes it to CHelpWindow. The folder override and the page opener are
 * function-local statics handed out by reference, so a replacement holds for the whole process.
 */
#include "helpwnd/help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "helpwnd/helpwindow.h"
#include "tessel41/msgbox.h"

namespace vlplay {
namespace {
// Topic 12 gives "12.html"; zero and negative numbers both give the contents.
QString PageName(int topic) {
  return topic > 0 ? QStringLiteral("%1.html").arg(topic) : QStringLiteral("index.html");
}

QStringList& FolderOverride() {
  static QStringList folders;
  return folders;
}

}  // namespace

QStringList HelpFolders() {
  if (!FolderOverride().isEmpty()) return FolderOverride();
  // The installed tree (and the build tree, laid out alike): bin/ next to
  // share/playmoor/help/; then the desktop's data folders.
  QStringList folders{QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/../share/playmoor/help"))};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    folders << QDir(data).filePath(QStringLiteral("playmoor/help"));
  return folders;
}

void SetHelpFolders(const QStringList& folders) { FolderOverride() = folders; }

QString HelpPagePath(int topic) {
  const QString name = PageName(topic);
  // Folder order decides: a page in an earlier folder hides its namesake in later ones.
  for (const QString& folder : HelpFolders()) {
    const QString page = QDir(folder).filePath(name);
    if (QFileInfo(page).isFile()) return QDir::cleanPath(page);
  }
  return QString();
}

std::function<bool(const QUrl&)>& HelpPageOpener() {
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

BOOL OpenHelpTopic(int topic, QWidget* parent) {
  const QString page = HelpPagePath(topic);
  if (page.isEmpty()) {
    QelMessageBox(QStringLiteral("The help page for this topic (%1) is not installed.").arg(PageName(topic)),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Over the window in front (a dialog that asked for its topic, or the frame).
  if (!parent) parent = QApplication::activeModalWidget();
  // Parent may still be null here; CHelpWindow then skips the centring. A help window already open
  // is reused and ignores parent.
  if (!parent) parent = QApplication::activeWindow();
  return CHelpWindow::Open(page, parent) ? TRUE : FALSE;
}

}  // namespace vlplay
