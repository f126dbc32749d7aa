#pragma once
// The program's help: one installed HTML page per topic, shown by the desktop's
// browser. Topic 0 is the contents.
#include <QString>
#include <QUrl>
#include <functional>

#include "platform/win32.h"

namespace vlplay {

// The page of a topic ("<n>.html", the contents "index.html") in the first help
// folder that has it: share/playmoor/help of the installed tree the program runs
// from, then playmoor/help in the desktop's data folders. Empty when none has it.
QString HelpPagePath(int topic);

// Opens the page of a topic (0: the contents). When the page is not installed or
// the desktop cannot show it, says so in the product message box and returns FALSE.
BOOL OpenHelpTopic(int topic);

// How a page is opened (QDesktopServices::openUrl unless replaced); true when the
// desktop took it.
std::function<bool(const QUrl&)>& HelpPageOpener();

}  // namespace vlplay
