#pragma once
// The desktop's application entries: reading a ".desktop" file, splitting its Exec
// key into a program and its arguments, finding the entries of the XDG application
// folders and the icon an entry names.
//
// Reading: the group [Desktop Entry] only; "key=value" lines, '#' comments, the
// value escapes \s \n \t \r \\ (and \; inside lists, which are split on unescaped
// ';'). A localised key Name[xx] is taken by the locale as the desktop does:
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the plain key.
//
// Exec: words separated by blanks; a double-quoted stretch belongs to its word, and
// inside it a backslash takes the next of " ` $ \ literally. Field codes are then
// expanded in each word: %f %F %u %U (no files are passed) and the deprecated %d %D
// %n %N %v %m are dropped (a word that was only the code disappears), %i becomes
// "--icon" and the icon when there is one, %c the entry's name, %k the entry's file,
// %% a percent sign.
//
// Desktop file ids: the path of the file below an "applications" folder with '/'
// replaced by '-'; an id found in an earlier folder hides the same id in later
// ones.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct DesktopEntry {
  QString id;        // desktop file id ("org.example.Game.desktop"); empty when not from a scan
  QString file;      // host path of the file
  QString type;      // Type
  QString name;      // Name, localised
  QString exec;      // Exec, as written (value escapes decoded)
  QString tryExec;   // TryExec
  QString path;      // Path: the working folder
  QString icon;      // Icon: a theme icon name or an absolute path
  QStringList categories, onlyShowIn, notShowIn;
  bool noDisplay = false;
  bool hidden = false;
};

// Reads the file; false when it cannot be read or has no [Desktop Entry] group.
// locale as "de_DE.UTF-8@euro" (encoding ignored); empty means the process's
// LC_ALL / LC_MESSAGES / LANG.
bool ReadDesktopEntry(const QString& file, DesktopEntry* entry, const QString& locale = {});

// The Exec key's words before field codes are expanded; false when a quote is left
// open or a backslash ends the text.
bool SplitDesktopExec(const QString& exec, QStringList* words);
// The words of an Exec text with the field codes expanded for this entry (name for
// %c, file for %k, icon for %i); false as for SplitDesktopExec.
bool ExpandDesktopExec(const QString& exec, const QString& name, const QString& file,
                       const QString& icon, QStringList* words);
// One argument quoted, when it needs it, so that SplitDesktopExec gives it back.
QString QuoteDesktopExecWord(const QString& word);

// Whether the entry is shown on this desktop: an application, not Hidden, not
// NoDisplay, OnlyShowIn/NotShowIn against the desktops named in
// XDG_CURRENT_DESKTOP (':'-separated, compared without regard to case), and a
// TryExec that is found (an absolute path that may be run, or a name on PATH).
bool IsDesktopEntryShown(const DesktopEntry& entry);

// The folders searched for entries, in order: $XDG_DATA_HOME/applications (default
// ~/.local/share), each of $XDG_DATA_DIRS/applications (default /usr/local/share and
// /usr/share), then Flatpak's exported folders of the user and of the system when
// they are not among them already. Folders that do not exist are left out.
QStringList DesktopApplicationFolders();

// Every shown entry of those folders whose Categories hold "Game", one per desktop
// file id (the first folder's), without the ids listed in `skip`, sorted by id.
std::vector<DesktopEntry> FindDesktopGames(const QStringList& skip = {});

// The host path of the picture an Icon value names: an absolute path as it is
// (when the file exists); a name is looked up in the icon themes of ~/.icons,
// $XDG_DATA_HOME/icons and each $XDG_DATA_DIRS/icons: the themes named, the themes
// they inherit from (index.theme's Inherits), then hicolor; the first theme that
// has the icon gives it. A theme's folders and their sizes come from its
// index.theme (Size times Scale is the pictures' device pixels; a Scalable
// folder's MaxSize counts); a theme without one is read by its folders' names
// ("48x48", "48x48@2", "scalable"). With `scalable` (the caller can draw SVG) an
// SVG picture is taken first; else the smallest PNG, WebP, JPEG or XPM picture of at
// least `size` device pixels, else the largest. Then /usr/share/pixmaps. Empty when
// none is found.
QString FindIconFile(const QString& icon, int size = 256, const QStringList& themes = {},
                     bool scalable = false);
// Whether the file is one picture of an icon theme (below a theme of the folders
// above, in one of its icon folders): then the theme and the icon's name, so that
// the icon can be looked up again at another size.
bool ThemeIconOfFile(const QString& hostPath, QString* theme, QString* icon);

}  // namespace platform

namespace platform {
// A file Linux runs directly: an ELF program or a "#!" script, with the execute
// permission for this user.
bool IsLinuxExecutable(const QString& hostPath);
// The desktop file id of an entry file below one of DesktopApplicationFolders(),
// else empty.
QString DesktopFileId(const QString& hostPath);
}  // namespace platform
