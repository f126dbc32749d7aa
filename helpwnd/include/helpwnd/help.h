#pragma once
// The program's help: one installed HTML page per topic, shown in the program's own
// help window (the desktop's browser is one button away there). Topic 0 is the
// contents.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "platform/win32.h"

class QWidget;

namespace vlplay {

// The page of a topic ("<n>.html", the contents "index.html") in the first help
// folder that has it: share/playmoor/help of the installed tree the program runs
// from, then playmoor/help in the desktop's data folders. Empty when none has it.
QString HelpPagePath(int topic);

// The folders searched, in order; SetHelpFolders replaces them (an empty list goes
// back to the two above), for a program laid out elsewhere and for tests.
QStringList HelpFolders();
void SetHelpFolders(const QStringList& folders);

// Opens the page of a topic (0: the contents) in the help window over parent (null:
// the window in front). When the page is not installed, says so in
// the product message box and returns FALSE.
BOOL OpenHelpTopic(int topic, QWidget* parent = nullptr);

// How the help window's "Open in Browser" hands a page to the desktop
// (QDesktopServices::openUrl unless replaced); true when the desktop took it.
std::function<bool(const QUrl&)>& HelpPageOpener();

}  // namespace vlplay
