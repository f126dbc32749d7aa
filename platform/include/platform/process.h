#pragma once
// Program start, the stand-in for WinExec: no shell is involved at any point.
//
// Splitting the command text into words:
// - blanks (spaces and tabs) separate words; several blanks count as one;
// - a double quote opens or closes a quoted stretch: inside it blanks belong to the
//   word, and the quote characters themselves are not part of it
//   ("C:\Program Files\Game.exe" is one word, a""b is ab, "" alone is an empty word);
// - inside a quoted stretch two double quotes in a row ("") give one literal quote;
// - backslashes are ordinary characters (DOS paths), never escapes;
// - nothing else is special: $, *, ?, ;, &, |, <, >, ` and ' reach the program as
//   they stand.
//
// The program: the first word. When it is not quoted and names no existing file,
// longer and longer prefixes of the text up to the next blanks are tried as well
// (so C:\Program Files\Game\GAME.EXE -x works unquoted); the rest of the text after
// the program is split into the arguments.
// - A word with a drive, a backslash or a slash is a DOS path (drivemap.h),
//   relative ones from the current directory. A bare name is looked up in the
//   current directory first, then on the host's PATH.
// - A name that does not exist as given is tried with ".exe", ".com" and ".bat".
// - .exe, .com and .bat files (any case) run through the Windows runner: the
//   REG_SZ value "WindowsRunner" of HKEY_CURRENT_USER\Software\Playmoor\Programs (a
//   host command text split by the rules above, its first word a host path with a
//   slash or a name looked up on PATH; the program's host path and then the
//   arguments are appended), by default "wine" when it is on PATH. An empty
//   configured runner means there is none.
// - Anything else runs directly and must be executable (native programs and
//   scripts with a "#!" line).
//
// Wine: when the runner is Wine (its file name starts with "wine"), Windows programs
// run in Playmoor's own prefix, never the user's default one: the REG_SZ value
// "WinePrefix" of HKEY_CURRENT_USER\Software\Playmoor\Programs when set, else
// $XDG_DATA_HOME/playmoor/wine. The prefix is made on first use (wineboot -i, no
// display needed) and before every start its drive letters are made those of the
// drive map (PrepareWinePrefix). The runner gets WINEPREFIX, WINEDEBUG=-all (unless
// set) and WINEDLLOVERRIDES="mscoree,mshtml=" (unless set).
//
// The program starts in the current directory (SetCurrentDirectory, fileops.h), and
// the call returns at once without waiting for it. It is not tied to this process:
// it goes on running when Playmoor ends. The end of the program can be watched: the
// callback runs in the event loop of the thread that started it.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QProcess;

#include "platform/win32.h"
#include "platform/winerror.h"

namespace platform {

// The words of a command text by the rules above.
QStringList SplitCommandLine(const QString& commandLine);

struct ProgramStart {
  QString program;        // host path of what is executed (the runner for Windows programs)
  QStringList arguments;  // as passed to it
  QString workingFolder;  // host path
  QStringList environment;  // NAME=value set for it on top of this process's environment
  QString winePrefix;       // the Wine prefix to prepare first; empty when the runner is not Wine
};

// How a started program ended.
struct ProgramEnd {
  qint64 pid = 0;
  int exitCode = 0;       // its exit status, or the signal that ended it
  bool crashed = false;   // ended by a signal
};
using ProgramEnded = std::function<void(const ProgramEnd&)>;

// Works out what WinExec would start, without starting it. FALSE with *error set to
// ERROR_FILE_NOT_FOUND (no such program), ERROR_PATH_NOT_FOUND (its folder or drive
// is missing, or the path is refused by the drive map), ERROR_ACCESS_DENIED (a
// folder, or a file that may not be executed), ERROR_BAD_ENVIRONMENT (a Windows
// program and no runner, or one that cannot be run) or ERROR_BAD_FORMAT (an .exe
// for Wine that does not begin with the "MZ" of a program, which Windows would
// refuse as well).
BOOL ResolveProgramStart(const QString& commandLine, ProgramStart* start, DWORD* error);

// Starts the program; the process id goes to *pid when given. FALSE with the last
// error set as above (ERROR_ACCESS_DENIED too when the system refuses to start it,
// ERROR_BAD_FORMAT when the system finds the file is no program,
// ERROR_BAD_ENVIRONMENT when the Wine prefix cannot be made): a program that did not
// start is never reported as started. onEnded, when given, is called once when the
// program ends (the calling thread needs a running event loop for it).
BOOL StartProgram(const QString& commandLine, qint64* pid = nullptr);
BOOL StartProgram(const QString& commandLine, ProgramEnded onEnded, qint64* pid = nullptr);

// Starts what ResolveProgramStart worked out (a Wine prefix is not prepared here).
BOOL StartProgram(const ProgramStart& start, ProgramEnded onEnded, qint64* pid = nullptr);

// Starts a Linux program directly, never through the Windows runner: program is a
// host path, or a name looked up on PATH; the arguments go to it as they are; it
// runs in workingFolder. FALSE with the last error ERROR_FILE_NOT_FOUND (no such
// program), ERROR_ACCESS_DENIED (a folder, or a file that may not be executed, or
// one the system refuses), ERROR_PATH_NOT_FOUND (no such working folder) or
// ERROR_BAD_FORMAT (the system finds it is no program). onEnded as for StartProgram.
BOOL StartNativeProgram(const QString& program, const QStringList& arguments,
                        const QString& workingFolder, ProgramEnded onEnded, qint64* pid = nullptr);

// As Win32: greater than 31 on success, else the error code (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_BAD_ENVIRONMENT, ERROR_BAD_FORMAT, ...). cmdShow is accepted for the caller's
// sake; the started program chooses its own window state. onEnded as for StartProgram.
UINT WinExec(const QString& commandLine, UINT cmdShow);
UINT WinExec(const QString& commandLine, UINT cmdShow, ProgramEnded onEnded);

// The folder of Playmoor's Wine prefix (see above).
QString WinePrefixFolder();
// Makes the prefix with the given Wine runner when it is not made yet (a
// CWinePrefixJob, wineprefix.h, waited for in an event loop of its own) and then
// synchronises its drives (SyncWineDrives). FALSE when wineboot fails or takes
// longer than two minutes. For callers that may wait; the launcher runs the job
// itself and keeps its window answering.
BOOL PrepareWinePrefix(const QString& wine, const QString& prefix);
// Starts making the prefix in the background (a CWinePrefixJob, wineprefix.h) when the
// Windows runner is Wine and the prefix is not made yet, for the application to call
// once its start screen is up: a launch that comes meanwhile joins the job. wanted,
// when given, is asked only then (the runner is Wine, the prefix not made, no job
// under way) and a FALSE from it begins nothing. TRUE when a job runs now.
BOOL BeginWinePrefix(const std::function<bool()>& wanted = {});
// Points the prefix's dosdevices at the drive map: one link per mapped drive ("c:"
// to drive C:'s folder, "z:" to "/", a CD-ROM drive to its disc's mount point or,
// while it is empty, to an empty folder of the prefix; "d::" to the optical drive's
// device when it has one), links of letters that are no longer mapped removed;
// other entries (com1, ...) are left alone. Wine keeps its own system on drive C:,
// so the folders of the prefix's own drive C: (windows, users, Program Files, ...)
// appear in ours as links, except where ours has a file or folder of that name.
// The drive types Wine cannot tell from a folder ("cdrom", "floppy") go into
// HKLM\Software\Wine\Drives when they differ: into system.reg when no Wine server
// runs on the prefix, else into the server's registry by "reg import" through the
// runner, started and not waited for (Wine's drive manager reads them when it
// starts). Only what differs is written. FALSE when the prefix's dosdevices cannot
// be written.
BOOL SyncWineDrives(const QString& prefix);

// Ties what process starts from now on to the calling process: the child is killed
// when this process ends, however it ends (for a helper that must not outlive the
// process that watches it). Call before QProcess::start.
void EndWithParent(QProcess* process);

// Replaces this process with a new start of its own program with these arguments
// (the first is the program's name as started); the process id stays. Returns only
// when that failed, with the reason.
QString StartAgainInPlace(const std::vector<std::string>& arguments);

}  // namespace platform
