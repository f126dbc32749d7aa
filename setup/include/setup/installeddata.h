#pragma once
// What the first-run installer lays out: drive C: with its start-up files, the
// MS-DOS mode templates and the settings that point at them, the catalogue, and the
// picture control's registration. Every step leaves what is already there and sound
// alone, so running it again changes nothing: a catalogue that is not one is moved
// aside and laid out again, and the picture control is registered again on every run
// and its registration read back.
#include <QString>
#include <QStringList>

namespace vlplay {

struct InstallOptions {
  // Host path of libvelimage (made absolute); empty = skip the registration.
  QString velimageLibrary;
  // Lay down the shell's autorun mask (95 00 00 00) when it is missing. The
  // installer does; the program's own first start never does: it only switches
  // AutoPlay off where the mask is there.
  bool autoRunMask = true;
};

// The picture control module for a program in programDir: where an installed tree
// keeps it (beside the libraries, in their playmoor folder), else where the build
// tree puts it (beside the libraries). The first that exists, or empty; *tried gets
// every path looked at.
QString FindPictureControlModule(const QString& programDir, QStringList* tried = nullptr);

struct InstallReport {
  bool ok = true;
  QStringList done;    // what was made this time
  QStringList errors;  // what failed, in plain words
};

InstallReport InstallDefaultData(const InstallOptions& options);

// DOS paths of what InstallDefaultData makes.
extern const char* const kAutoexecTemplate;  // C:\Velmora\DEFAULT.PMA
extern const char* const kConfigTemplate;    // C:\Velmora\DEFAULT.PMC
extern const char* const kGameScript;        // C:\Velmora\PMGM.BAT
extern const char* const kRestartCommand;    // last line of the game script
extern const char* const kCatalogue;         // C:\Velmora\Data\vlplay.mdb

}  // namespace vlplay
