#pragma once
// What the MS-DOS mode run needs of the machine: the DOSBox emulator and the name
// that the session program holds while a session runs.
//
// DOSBox: the REG_SZ value "DosBoxCommand" of the key
// HKEY_CURRENT_USER\Software\Playmoor\Programs when it is set (a host command text,
// split as platform's process start splits one: its first word a host path with a
// slash or a name looked up on PATH, the rest arguments put before the session's
// own), else "dosbox" on PATH. An empty value means there is none.
#include <QString>
#include <QStringList>

namespace vlplay::dos {

// The session's name (platform/instance.h): held by the session program from before
// it touches anything until it has put the start-up files back.
inline constexpr char kSessionName[] = "playmoor-dos-session";

struct DosBoxCommand {
  QString program;        // absolute host path, executable
  QStringList arguments;  // the configured ones
};

// The DOSBox to run; FALSE when there is none (not configured, not on PATH, not an
// executable file).
bool FindDosBox(DosBoxCommand* command);
// Sets the configured command (an empty text: there is no DOSBox); a null string
// removes the value, so that "dosbox" on PATH is looked for again.
bool SetDosBoxCommand(const QString& text);  // for tests

// Whether a session program holds the session's name now: its owner answers. The
// name is not taken for the look (a session that is just starting would refuse).
bool SessionRunning();

// How the session program ends. A session that was started always ends with
// kSessionDone, whatever DOSBox did; the others mean nothing was started and nothing
// on drive C: was touched by it.
inline constexpr int kSessionDone = 0;
inline constexpr int kSessionUsage = 2;       // bad command line
inline constexpr int kSessionNoDosBox = 3;    // no DOSBox
inline constexpr int kSessionBusy = 4;        // another session holds the name
inline constexpr int kSessionNotStarted = 5;  // the snapshot, the configuration or DOSBox's start failed
// What the session program writes into its status file once DOSBox runs.
inline constexpr char kStatusStarted[] = "started\n";

}  // namespace vlplay::dos
