#pragma once
// The open-file dialog behind the Browse buttons of the property pages: filters from
// the string table ("Name|*.a;*.b|...||"), a starting folder and file taken from the
// field's DOS path, a default extension, and the chosen file as a DOS path.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "platform/win32.h"

class QWidget;

namespace vlplay {

// The string table's filter form as the file dialog's name filters: "Programs|*.exe;
// *.bat||" gives "Programs (*.exe *.bat)". "*.*" matches every file, as it does on
// the platform, so it becomes "*". A description that already ends with its
// patterns in parentheses is not given them a second time.
QStringList FileDialogFilters(const QString& filter);

// Runs the open-file dialog for a field that holds startPath (a DOS path): the text
// before its last backslash becomes the current directory and the dialog opens
// there, the text after it is the initial file name (a text without backslash is all
// name and leaves the current directory alone). A name typed without extension gets
// defaultExtension when no file of that name exists. On OK, *chosen is the file's DOS
// path and the result TRUE; on Cancel FALSE and *chosen untouched.
BOOL BrowseForFile(QWidget* parent, const QString& startPath, UINT filterId,
                   const QString& defaultExtension, QString* chosen);
// The same with the filters of several string table entries, in their order.
BOOL BrowseForFile(QWidget* parent, const QString& startPath, std::initializer_list<UINT> filterIds,
                   const QString& defaultExtension, QString* chosen);

// The options every Browse dialog is run with (none by default: the desktop's own
// dialog where there is one).
QFileDialog::Options& FileDialogOptions();

}  // namespace vlplay
