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
// The program starts detached, in the current directory (SetCurrentDirectory,
// fileops.h), and the call returns at once without waiting for it.
#include <QString>
#include <QStringList>

#include "platform/win32.h"
#include "platform/winerror.h"

namespace platform {

// The words of a command text by the rules above.
QStringList SplitCommandLine(const QString& commandLine);

struct ProgramStart {
  QString program;        // host path of what is executed (the runner for Windows programs)
  QStringList arguments;  // as passed to it
  QString workingFolder;  // host path
};

// Works out what WinExec would start, without starting it. FALSE with *error set to
// ERROR_FILE_NOT_FOUND (no such program), ERROR_PATH_NOT_FOUND (its folder or drive
// is missing, or the path is refused by the drive map), ERROR_ACCESS_DENIED (a
// folder, or a file that may not be executed) or ERROR_BAD_FORMAT (a Windows
// program and no runner).
BOOL ResolveProgramStart(const QString& commandLine, ProgramStart* start, DWORD* error);

// Starts the program; the process id goes to *pid when given. FALSE with the last
// error set as above (ERROR_ACCESS_DENIED too when the system refuses to start it).
BOOL StartProgram(const QString& commandLine, qint64* pid = nullptr);

// As Win32: greater than 31 on success, else the error code (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, ...). cmdShow is accepted for the caller's
// sake; the started program chooses its own window state.
UINT WinExec(const QString& commandLine, UINT cmdShow);

}  // namespace platform
