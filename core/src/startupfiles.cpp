#include "core/startupfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/atomicfile.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "core/settings.h"

using namespace platform;

namespace vlplay::startup {

namespace {

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr char kJournalName[] = "startup-files.json";

QString Dos(const char* s) { return QString::fromLatin1(s); }

bool DosFileExists(const QString& dosPath) {
  FileStatus st;
  return GetFileStatus(dosPath, &st) && !(st.attribute & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes bytes over a live file, atomically, as an ordinary file.
BOOL WriteDosFile(const QString& dosPath, const QByteArray& data) {
  const QString host = DosToHostPath(dosPath);
  if (host.isEmpty()) return FALSE;
  if (DosFileExists(dosPath)) SetFileAttributes(dosPath, FILE_ATTRIBUTE_NORMAL);
  return WriteFileAtomically(host, data) ? TRUE : FALSE;
}

// Removes a backup: ordinary first, as it may carry the live file's attributes.
BOOL DeleteBackup(const QString& backup) {
  SetFileAttributes(backup, FILE_ATTRIBUTE_NORMAL);
  return DeleteFile(backup);
}

// Removes what a replacement stopped half way leaves beside the files it replaces:
// "<name>.XXXXXX" of the start-up files, their backups, the journal and the batch
// file, and the scratch copy of MSDOS.SYS that earlier versions made.
void RemoveLeftovers(const QString& stateFolder) {
  auto sweep = [](const QString& folder, const QStringList& targets) {
    if (folder.isEmpty()) return;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
      for (const QString& target : targets)
        if (IsTemporaryOf(name, target)) {
          FileStep("remove", dir.filePath(name));
          dir.remove(name);
        }
  };
  QStringList names;
  for (const StartupFile& f : kStartupFiles)
    names << QFileInfo(DosToHostPath(Dos(f.live))).fileName() << QFileInfo(DosToHostPath(Dos(f.backup))).fileName();
  sweep(QFileInfo(DosToHostPath(Dos(kAutoexec.live))).absolutePath(), names);
  sweep(stateFolder, {QLatin1String(kJournalName)});
  const QString scratch = stateFolder + QStringLiteral("/msdos.sys.new");
  if (QFileInfo::exists(scratch)) {
    FileStep("remove", scratch);
    QFile::remove(scratch);
  }
  const QString script = DosToHostPath(vlplay::settings::GameScriptFile.Get());
  if (!script.isEmpty()) sweep(QFileInfo(script).absolutePath(), {QFileInfo(script).fileName()});
}

QString StateFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
  const QString folder = QDir::cleanPath(base + QStringLiteral("/playmoor"));
  if (QDir().mkpath(folder) && QFileInfo(folder).isWritable()) return folder;
  // The data folder holds drive C: as a subfolder, so it is outside C: as well.
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  const QString fallback = QDir::cleanPath(data + QStringLiteral("/playmoor"));
  QDir().mkpath(fallback);
  return fallback;
}

}  // namespace

BOOL ReadDosFile(const QString& dosPath, QByteArray* data) {
  const QString host = DosToHostPath(dosPath);
  if (host.isEmpty()) return FALSE;
  QFile f(host);
  if (!f.open(QIODevice::ReadOnly)) return FALSE;
  *data = f.readAll();
  return f.error() == QFileDevice::NoError ? TRUE : FALSE;
}

// ---- the journal ------------------------------------------------------------------

QString CStartupJournal::Path() { return StateFolder() + QLatin1Char('/') + QLatin1String(kJournalName); }

bool CStartupJournal::Exists() { return QFileInfo::exists(Path()); }

BOOL CStartupJournal::Load() {
  entries.clear();
  QFile f(Path());
  if (!f.open(QIODevice::ReadOnly)) return FALSE;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return FALSE;
  for (const QJsonValue& v : doc.object().value(QStringLiteral("files")).toArray()) {
    const QJsonObject o = v.toObject();
    JournalEntry e;
    e.live = o.value(QStringLiteral("live")).toString();
    e.original = QByteArray::fromBase64(o.value(QStringLiteral("original")).toString().toLatin1());
    for (const QJsonValue& s : o.value(QStringLiteral("swapped")).toArray())
      e.swapped << QByteArray::fromBase64(s.toString().toLatin1());
    if (!e.live.isEmpty()) entries << e;
  }
  return TRUE;
}

BOOL CStartupJournal::Save() const {
  QJsonArray files;
  for (const JournalEntry& e : entries) {
    QJsonArray swapped;
    for (const QByteArray& s : e.swapped) swapped << QString::fromLatin1(s.toBase64());
    files << QJsonObject{{QStringLiteral("live"), e.live},
                         {QStringLiteral("original"), QString::fromLatin1(e.original.toBase64())},
                         {QStringLiteral("swapped"), swapped}};
  }
  const QByteArray bytes =
      QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("files"), files}}).toJson();
  return WriteFileAtomically(Path(), bytes) ? TRUE : FALSE;
}

BOOL CStartupJournal::Remove() {
  const QString path = Path();
  if (!QFileInfo::exists(path)) return TRUE;
  FileStep("remove", path);
  return QFile::remove(path) ? TRUE : FALSE;
}

JournalEntry* CStartupJournal::Find(const QString& live) {
  for (JournalEntry& e : entries)
    if (e.live.compare(live, Qt::CaseInsensitive) == 0) return &e;
  return nullptr;
}

const JournalEntry* CStartupJournal::Find(const QString& live) const {
  return const_cast<CStartupJournal*>(this)->Find(live);
}

JournalEntry& CStartupJournal::Entry(const QString& live) {
  if (JournalEntry* e = Find(live)) return *e;
  entries << JournalEntry{live, {}, {}};
  return entries.last();
}

// ---- recovery ---------------------------------------------------------------------

bool AnyBackupExists() {
  for (const StartupFile& f : kStartupFiles)
    if (DosFileExists(Dos(f.backup))) return true;
  return false;
}

RecoveryResult RecoverStartupFiles(const std::function<void(const QString& live)>& onRestored) {
  RecoveryResult result;
  CStartupJournal journal;
  const bool haveJournal = journal.Load();
  bool journalNeeded = false;

  for (const StartupFile& f : kStartupFiles) {
    const QString live = Dos(f.live), backup = Dos(f.backup);
    const bool isMsdos = &f == &kStartupFiles[2];
    const JournalEntry* entry = haveJournal ? journal.Find(live) : nullptr;
    QByteArray liveText;
    const bool liveExists = DosFileExists(live) && ReadDosFile(live, &liveText);
    // Ours: the live file holds what the swap put there, or is gone. Without a
    // journal entry a backup is put back as the batch file itself would.
    const bool ours = !liveExists || !entry || entry->swapped.contains(liveText);

    if (DosFileExists(backup)) {
      QByteArray backupText;
      if (!ReadDosFile(backup, &backupText)) {
        result.kept << backup;
        journalNeeded = true;
        continue;
      }
      if (liveExists && liveText == backupText) {
        // Already as it was: the backup is no longer needed. MSDOS.SYS gets its
        // attributes back, as the batch file gives them.
        if (isMsdos) SetFileAttributes(live, kHiddenSystem);
        if (!DeleteBackup(backup)) {
          result.kept << backup;
          journalNeeded = true;
        }
        continue;
      }
      if (!ours) {
        // Someone changed the file since the swap: neither it nor the backup is ours
        // to throw away.
        result.kept << backup;
        journalNeeded = true;
        continue;
      }
      if (liveExists) SetFileAttributes(live, FILE_ATTRIBUTE_NORMAL);
      // The backup itself takes the live file's place, in one step that needs no
      // room on the disk: at any moment one of the two names holds the original.
      // (Where it cannot be moved, a copy does it, and the backup goes after.)
      SetFileAttributes(backup, FILE_ATTRIBUTE_NORMAL);
      const bool moved = MoveFileEx(backup, live, MOVEFILE_REPLACE_EXISTING);
      if (!moved && !CopyFile(backup, live, FALSE)) {
        result.kept << backup;
        journalNeeded = true;
        if (isMsdos && liveExists) SetFileAttributes(live, kHiddenSystem);
        continue;
      }
      SetFileAttributes(live, isMsdos ? kHiddenSystem : FILE_ATTRIBUTE_NORMAL);
      result.restored << live;
      if (onRestored) onRestored(live);
      if (!moved && !DeleteBackup(backup)) {
        result.kept << backup;
        journalNeeded = true;
      }
      continue;
    }

    // No backup: the journal's original goes back when the live file still holds a
    // swapped-in text (a batch that deleted the backups before it got to copy them).
    if (entry && !entry->swapped.isEmpty() && ours && (!liveExists || liveText != entry->original)) {
      if (WriteDosFile(live, entry->original)) {
        if (isMsdos) SetFileAttributes(live, kHiddenSystem);
        result.restored << live;
        if (onRestored) onRestored(live);
      } else {
        journalNeeded = true;
        result.kept << live;
      }
    } else if (entry && isMsdos && liveExists && liveText == entry->original) {
      // Put back by a recovery that stopped before it gave the attributes back.
      SetFileAttributes(live, kHiddenSystem);
    }
  }
  if (!journalNeeded) CStartupJournal::Remove();
  RemoveLeftovers(QFileInfo(CStartupJournal::Path()).absolutePath());
  return result;
}

// ---- a new swap -------------------------------------------------------------------

BOOL BackupStartupFiles(QString* failedPath) {
  auto fail = [failedPath](const QString& path) {
    if (failedPath) *failedPath = path;
    return FALSE;
  };
  // Leftovers of an interrupted swap hold the user's originals: they go back first,
  // so that the new backups are of the originals and not of the swapped files.
  if (AnyBackupExists() || CStartupJournal::Exists()) {
    const RecoveryResult r = RecoverStartupFiles();
    if (!r.Clean()) return fail(r.kept.first());
  }

  CStartupJournal journal;
  QStringList made;
  auto undo = [&made] {
    for (const QString& b : made) DeleteBackup(b);
  };
  for (const StartupFile& f : kStartupFiles) {
    const QString live = Dos(f.live), backup = Dos(f.backup);
    QByteArray original;
    // failIfExists: a backup that is still there is never overwritten.
    if (!ReadDosFile(live, &original) || !CopyFile(live, backup, TRUE)) {
      undo();
      return fail(live);
    }
    made << backup;
    journal.Entry(live).original = original;
  }
  if (!journal.Save()) {
    undo();
    return fail(CStartupJournal::Path());
  }
  return TRUE;
}

BOOL RecordSwappedIn(const QString& live, const QByteArray& text) {
  CStartupJournal journal;
  journal.Load();
  JournalEntry& e = journal.Entry(live);
  if (!e.swapped.contains(text)) e.swapped << text;
  return journal.Save();
}

}  // namespace vlplay::startup
