#pragma once
// The MS-DOS session program: runs the swapped start-up files of drive C: in DOSBox
// in place of a restart into MS-DOS mode, then puts back what the batch file did not
// and starts Playmoor again.
//
// In this order:
// 1. refuses, touching nothing, when there is no DOSBox (core/dosbox.h) or another
//    session holds the session's name; otherwise takes the name;
// 2. takes a snapshot of C:\AUTOEXEC.BAT as the swap left it;
// 3. writes a DOSBox configuration of its own outside drive C: (the cache folder):
//    no sound, C: and the drive map's CD-ROM and floppy letters mounted, then the
//    snapshot's lines, then "exit"; headless when SDL_VIDEODRIVER is "dummy";
// 4. runs DOSBox (killed with this program) and says so in the status file;
// 5. waits for it to end, however it ends;
// 6. puts back every start-up file the batch file did not (the journal knows the
//    originals) and makes C:\MSDOS.SYS read-only, hidden and system again;
// 7. lets the session's name go, waits (a while) until Playmoor's own name is free
//    and starts Playmoor again.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace vldos {

// A drive as DOSBox mounts it.
struct Mount {
  QChar letter;        // upper case
  QString hostFolder;  // absolute
  QString type;        // "" (a folder), "cdrom" or "floppy"
  // Disc images (host paths, disc 1 first) mounted with imgmount as the CD-ROM
  // drive instead of a folder; hostFolder is empty then.
  QStringList images{};
};

// C: and every CD-ROM and floppy letter of the drive map that has a folder now (an
// empty CD-ROM drive has none). A folder that DOSBox cannot be given (a double quote
// in its name) is left out and named in *skipped.
// With discLetter and images, that letter is the images (imgmount -t iso: a CUE
// sheet keeps its audio tracks) in place of any folder.
QList<Mount> SessionMounts(QStringList* skipped = nullptr, QChar discLetter = QChar(),
                           const QStringList& images = {});

// The lines of an AUTOEXEC.BAT as the [autoexec] section takes them: CR LF or LF
// ends, the text cut at an end-of-file mark (Ctrl-Z), blank lines left out, and a
// line that the configuration reader would take for a section, a comment or
// nothing ("[", "#", "%" first) made a silent command ("@" in front).
QList<QByteArray> AutoexecLines(const QByteArray& autoexec);

struct ConfigInput {
  QList<Mount> mounts;
  QByteArray autoexec;   // the snapshot
  bool headless = false;
  QString captureFolder;
};
QByteArray BuildDosBoxConfig(const ConfigInput& input);

// Where the configuration goes: playmoor/dosbox/ in $XDG_CACHE_HOME (~/.cache).
QString SessionFolder();

struct Options {
  QString gameScript;      // DOS path of the batch file
  bool installRun = false;
  QString statusFile;      // host path; "started" is written there once DOSBox runs
  QString restartCommand;  // command text (DOS paths); empty: vlplay beside this program
  QString waitForName;     // Playmoor's single-instance name; empty: no wait
  QChar discLetter;        // the letter of the title's disc images
  QStringList discImages;  // their DOS paths, disc 1 first
};

// Parses the command line (program name first):
//   vldos [--status FILE] [--install] [--restart COMMAND] [--wait-for NAME]
//         [--image LETTER: IMAGE]... [--] SCRIPT
// FALSE with *error set when it is not one.
bool ParseArguments(const QStringList& arguments, Options* options, QString* error);

// The whole session; the program's exit code (core/dosbox.h).
int RunSession(const Options& options);

// Test hook: the environment value VLDOS_STOP_AT names a step at which the program
// ends at once, as if it were killed there: "before-dosbox", "dosbox-started",
// "before-recovery", "during-recovery" (after the first file is put back),
// "before-restart". Unset in production.
inline constexpr char kStopAtVariable[] = "VLDOS_STOP_AT";
inline constexpr int kStoppedExitCode = 86;

}  // namespace vldos
