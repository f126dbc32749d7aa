#pragma once
// Titles that are Linux programs: made from a desktop entry or an executable file,
// and the import of the desktop's games into a category.
//
// A desktop entry's title is its Name (localised, at most 64 characters), its
// program the first word of Exec (a name found on PATH becomes the DOS path of what
// was found; one that is not found stays a name, looked up again at the start), its
// command line the rest of Exec as written there (field codes are filled in when it
// starts), its picture the Icon's file through the icon themes, its working folder
// Path. The title remembers the entry's desktop file id and file.
#include <QString>
#include <QStringList>

#include "platform/win32.h"

class CExecItem;
class CVlplayDoc;
namespace platform {
struct DesktopEntry;
}

namespace catalogue {

// The desktop file id of Playmoor's own entry, which is never imported.
inline constexpr char kOwnDesktopId[] = "com.velmora.Playmoor.desktop";

// FALSE when the entry's Exec cannot be split, or a field would not fit the
// catalogue's columns.
BOOL ItemFromDesktopEntry(const platform::DesktopEntry& entry, CExecItem* item);
// A dropped or chosen file as a Linux title: a desktop entry for an application
// (the rules above; its id when it lies in one of the application folders) or a
// Linux executable (title: the file name up to its last '.', working folder: its
// own). FALSE for anything else.
BOOL ItemFromLinuxFile(const QString& hostPath, CExecItem* item);

struct DesktopImportResult {
  int added = 0;   // titles filed
  int failed = 0;  // entries the catalogue refused or that could not be made titles
};
// Files every game of the desktop's application folders that no title came from
// yet (by desktop file id) into the category; the document's current category is
// as before afterwards.
DesktopImportResult ImportDesktopGames(CVlplayDoc& doc, UINT category);

}  // namespace catalogue
