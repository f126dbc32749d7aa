// The update merge: folds the update file vlmerge.mdb into the catalogue. New
// titles are added, known titles that are not installed are refreshed, installed
// titles stay as they are; identity is the pair of title and publisher.
//
// Writes go in batched transactions for speed. Each entry is written whole or not
// at all (its writes are single statements, and a new row whose numbering fails is
// taken back), so a failed entry leaves nothing behind and the others go on; a batch is
// committed every few hundred entries or a fraction of a second, and before the
// merge ends for any reason (Cancel included). A process killed mid-batch loses
// only that uncommitted batch: the update file then stays and the next merge
// writes those entries again, finding any that were committed by title.
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "catalogue/catmsgbox.h"
#include "catalogue/dataexecute.h"
#include "catalogue/updateprogressdlg.h"

namespace {

constexpr int kBatchEntries = 4096;
constexpr qint64 kBatchMs = 400;

// The update file is damaged when its pages do not check out, even if its first
// page opened; the merge then asks before it reads a single entry.
void CheckUpdateFile(CDataMerge* merge) {
  CDaoDatabase& db = merge->Database();
  sqlite3_stmt* s = db.Prepare(QStringLiteral("PRAGMA quick_check"));
  QString result;
  try {
    if (db.Step(s))
      result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
  if (result != QLatin1String("ok"))
    throw CDaoException(QStringLiteral("The update file is damaged: ") + result);
}

}  // namespace

BOOL CDataExecute::MergeUpdateFile() {
  auto* merge = new CDataMerge;
  const QString path = merge->GetDatabaseHostPath();
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    delete merge;
    return TRUE;
  }
  try {
    merge->Open();
    CheckUpdateFile(merge);
  } catch (const CDaoException&) {
    const int answer = catalogue::MessageBox(124, catalogue::kMbYesNo);
    CloseUpdateFile(merge, answer == IDYES);
    return TRUE;
  }
  const long failures = MergeRows(merge);
  merge->Close();
  if (failures != 0) {
    catalogue::MessageBox(121, catalogue::kMbOk);
    CloseUpdateFile(merge, FALSE);
    return FALSE;
  }
  CloseUpdateFile(merge, TRUE);
  return TRUE;
}

long CDataExecute::MergeRows(CDataMerge* merge) {
  CUpdateProgressDlg dlg(merge->MoveToEnd());
  dlg.Create();

  CDaoDatabase& db = Database();
  long failures = 0;
  long pending = 0;  // entries written since the last commit
  QElapsedTimer batchClock;
  auto commit = [&] {
    if (db.InTransaction()) db.CommitTrans();
    pending = 0;
  };
  try {
    // One read transaction over the update file: its rows are then read without
    // taking and dropping the file lock for each of them.
    merge->Database().BeginTrans();
    merge->MoveFirst();
    while (!merge->IsEOF()) {
      if (!db.InTransaction()) {
        db.BeginTrans();
        batchClock.start();
      }
      const long failed = MergeOneRow(merge);
      if (failed && !db.InTransaction()) {
        // The engine gave up the whole transaction: the batch is lost.
        failures += pending;
        pending = 0;
      }
      failures += failed;
      if (!failed) ++pending;
      if (pending >= kBatchEntries || batchClock.elapsed() >= kBatchMs) commit();
      dlg.PumpMessages();
      if (dlg.m_bCancelled) {
        failures = 1;
        break;
      }
      merge->MoveNext();
      dlg.Step();
    }
    commit();
    merge->Database().Rollback();
  } catch (const CDaoException&) {
    // Reading the update file or committing failed: keep what was committed.
    failures += pending + 1;
    try {
      db.Rollback();
      merge->Database().Rollback();
    } catch (const CDaoException&) {
    }
  }
  dlg.DestroyWindow();
  return failures;
}

long CDataExecute::MergeOneRow(CDataMerge* merge) {
  try {
    FilterByTitle(merge->m_Title, merge->m_Publisher);
    Requery();
    if (IsBOF() && IsEOF()) {
      // A new title: added with the update's data and the column defaults for
      // [Category] and [Installed], then numbered last in the user order.
      AddNew();
      if (CopyFromMergeRow(merge) != 0) return 1;
      const std::int64_t added = GetLastModifiedBookmark();
      try {
        SetBookmark(added);
        Edit();
        m_User_Order = m_Unique;
        Update();
      } catch (...) {
        // An entry is written whole or not at all: take the new row back.
        CancelUpdate();
        Database().Execute(QStringLiteral("DELETE FROM [Execute] WHERE rowid = ?"),
                           {QVariant(qint64(added))});
        return 1;
      }
      return 0;
    }
    if (!m_Installed) {
      Edit();
      return CopyFromMergeRow(merge);
    }
    return 0;
  } catch (...) {
    CancelUpdate();
    return 1;
  }
}

long CDataExecute::CopyFromMergeRow(CDataMerge* merge) {
  try {
    CopyMergeColumns(*merge);
    Update();
    return 0;
  } catch (...) {
    CancelUpdate();
    return 1;
  }
}

void CDataExecute::CloseUpdateFile(CDataMerge* merge, BOOL deleteFile) {
  if (merge->IsOpen()) merge->Close();
  const QString path = merge->GetDatabaseHostPath();
  delete merge;
  if (!deleteFile || path.isEmpty()) return;
  QFile file(path);
  if (!file.remove() && QFileInfo::exists(path)) {
    catalogue::MessageBox(123, catalogue::kMbOk);
    return;
  }
  // A journal left by an interrupted writer belongs to the deleted file; it must
  // not be applied to a later update file of the same name.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const QString side = path + QLatin1String(suffix);
    if (QFileInfo(side).isFile()) QFile::remove(side);
  }
}
