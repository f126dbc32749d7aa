#pragma once
// The start-up files of drive C: and their swap for an MS-DOS mode run.
//
// Before an MS-DOS program runs, C:\AUTOEXEC.BAT, C:\CONFIG.SYS and C:\MSDOS.SYS are
// backed up as C:\AUTOEXEC.VPM, C:\CONFIG.VPM and C:\MSDOS.VPM and the program's own
// files take their place; the program's batch file puts them back. So that they
// always come back, also when that batch never runs to its end (a session that was
// killed, a power cut, a swap that stopped half way), a journal kept outside drive
// C: holds each file's original text and every text the swap put or is about to put
// in its place. It is replaced atomically at each step.
//
// RecoverStartupFiles is the one routine that puts the files back: the launcher's
// rollback, the session program after its run and the application's start call it.
// A file is put back only while it still holds a text the swap put there (or is
// missing); a file changed since by someone else is left alone and so is its backup.
// A backup goes back by taking the live file's place in one step (no room on the
// disk needed), so at any moment one of the two names holds the original.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "platform/win32.h"

namespace vlplay::startup {

struct StartupFile {
  const char* live;    // "C:\AUTOEXEC.BAT"
  const char* backup;  // "C:\AUTOEXEC.VPM"
};

inline constexpr StartupFile kAutoexec{"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.VPM"};
inline constexpr StartupFile kConfig{"C:\\CONFIG.SYS", "C:\\CONFIG.VPM"};
inline constexpr StartupFile kMsdos{"C:\\MSDOS.SYS", "C:\\MSDOS.VPM"};
// In the order they are backed up and put back.
inline constexpr std::array<StartupFile, 3> kStartupFiles{kAutoexec, kConfig, kMsdos};

// What the journal knows of one file.
struct JournalEntry {
  QString live;              // the live file's DOS path
  QByteArray original;       // its text before the swap
  QList<QByteArray> swapped; // every text the swap put (or was about to put) there
};

// The journal: $XDG_STATE_HOME/playmoor/startup-files.json (~/.local/state when the
// variable is not set), or playmoor/ in the data folder when that cannot be made.
class CStartupJournal {
 public:
  static QString Path();

  // FALSE when there is no journal or it cannot be read (entries then empty).
  BOOL Load();
  // Replaces the file atomically; FALSE when it cannot be written.
  BOOL Save() const;
  // Removes the file; TRUE also when there was none.
  static BOOL Remove();
  static bool Exists();

  JournalEntry* Find(const QString& live);
  const JournalEntry* Find(const QString& live) const;
  JournalEntry& Entry(const QString& live);

  QList<JournalEntry> entries;
};

// What a recovery did.
struct RecoveryResult {
  QStringList restored;  // live files put back (DOS paths)
  QStringList kept;      // backups left on disk: their copy back failed, or the live
                         // file was changed by someone else since the swap
  // TRUE when no backup is left.
  bool Clean() const { return kept.isEmpty(); }
};

// Puts every swapped start-up file back from its backup (or from the journal when
// the backup is gone), deletes the backups that were copied back (or that hold what
// the live file holds anyway) and, when none is left, the journal. C:\MSDOS.SYS
// ends read-only, hidden and system when it was put back. The temporary files that
// a replacement stopped half way leaves beside these files are removed. onRestored,
// when given, hears of each live file as soon as it is back.
RecoveryResult RecoverStartupFiles(const std::function<void(const QString& live)>& onRestored = {});

// Whether any of the three backups exists.
bool AnyBackupExists();

// Makes the three backups for a new swap and starts the journal with the originals.
// Leftover backups of an earlier swap are recovered first; a backup that is still
// there afterwards is never overwritten, and the call fails. On any failure the
// backups this call made are removed again (and only those); FALSE then, with the
// failing path in *failedPath when given.
BOOL BackupStartupFiles(QString* failedPath = nullptr);

// Notes in the journal that text is about to be put into a live file (before it
// is). FALSE when the journal cannot be written.
BOOL RecordSwappedIn(const QString& live, const QByteArray& text);

// The bytes of a file named by DOS path; FALSE when it cannot be read.
BOOL ReadDosFile(const QString& dosPath, QByteArray* data);

}  // namespace vlplay::startup
