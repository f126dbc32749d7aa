/*
 * Finds the HTML page of a help topic and has the desktop show it. OpenHelpTopic gets the path
 * from HelpPagePath, passes it to the function held by HelpPageOpener and reports a failure of
 * either step in a message box.
 */
#include "properties/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "tessel41/msgbox.h"

namespace vlplay {
namespace {
// Topic 3 gives "3.html"; zero and negative topics share the contents page.
QString PageName(int topic) {
  return topic > 0 ? QStringLiteral("%1.html").arg(topic) : QStringLiteral("index.html");
}
}  // namespace

QString HelpPagePath(int topic) {
  const QString name = PageName(topic);
  // The installed tree: bin/ next to share/playmoor/help/.
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/playmoor/help/") + name);
  // Takes the ".." out of the path: "/opt/bin/../share" becomes "/opt/share".
  if (QFileInfo(installed).isFile()) return QDir::cleanPath(installed);
  return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("playmoor/help/") + name);
}

std::function<bool(const QUrl&)>& HelpPageOpener() {
  // Made on first use and returned by reference, so a replacement stays in force for later calls.
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

BOOL OpenHelpTopic(int topic) {
  const QString page = HelpPagePath(topic);
  if (page.isEmpty()) {
    QelMessageBox(QStringLiteral("The help page for this topic (%1) is not installed.").arg(PageName(topic)),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const auto& open = HelpPageOpener();
  // An empty function would throw when called, so it counts as a failure to show the page.
  if (!open || !open(QUrl::fromLocalFile(page))) {
    QelMessageBox(QStringLiteral("The help page %1 could not be shown: no program to show it was found.")
                      .arg(PageName(topic)),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

}  // namespace vlplay
