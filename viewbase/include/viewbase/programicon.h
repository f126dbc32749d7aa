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
// Every image of the .ico file read from device, as one icon; null when none decodes.
QIcon IconFromIcoDevice(QIODevice* device);
// Every image of an .ico file in bytes, as one icon; null when none decodes.
QIcon IconFromIcoData(const QByteArray& ico);
}  // namespace vlplay
