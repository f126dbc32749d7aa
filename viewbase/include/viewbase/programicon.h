#pragma once
// The icon that stands for a catalogue entry.
#include <QIcon>
#include <QString>

class QIODevice;

// The icon for a program, both files given as DOS paths (resolved through the drive
// map):
// 1. iconFile, when it is not empty and holds an .ico file with at least one image;
// 2. else the first icon group of programFile when that is a PE or NE program;
// 3. else the desktop theme's icon for programFile's type;
// 4. else the program's own icon (icon resource 128).
// Results read from files are kept per file and modification time, so a changed
// file is read again. A null icon only when even icon 128 cannot be read.
QIcon GetProgramIcon(const QString& iconFile, const QString& programFile);

namespace vlplay {
// The program's own icon, icon resource 128; null when the resource is missing.
QIcon ApplicationIcon();
// A program without an icon of its own, icon resource 275; null when it is missing.
QIcon GenericProgramIcon();
// The icon of a title that is a Linux program, its picture given as a DOS path:
// 1. the picture, when it is one size of an icon theme's icon: every size the theme
//    has of it (its drawing when there is one and SVG can be drawn);
// 2. else the picture itself, when it is a PNG, JPEG, WebP or SVG file the readers
//    accept (tessel41/fittedimage.h), made 256 pixels at most;
// 3. else the desktop theme's icon for a program ("application-x-executable");
// 4. else GenericProgramIcon(). Never a Windows or MS-DOS program's icon.
QIcon LinuxProgramIcon(const QString& pictureFile);
// Every image of the .ico file read from device, as one icon; null when none decodes.
QIcon IconFromIcoDevice(QIODevice* device);
// Every image of an .ico file in bytes, as one icon; null when none decodes.
QIcon IconFromIcoData(const QByteArray& ico);
}  // namespace vlplay

class CVlplayDoc;

// The icon the views show for the program at index of the document's current
// category: LinuxProgramIcon of its picture for a Linux program, else GetProgramIcon
// of its icon file and program file; never null while icon 128 can be read (also
// for an index with no program).
QIcon LoadProgramIcon(CVlplayDoc& doc, int index);
