// The update merge: folds the update file vlmerge.mdb into the catalogue. New
// titles are added, known titles that are not installed are refreshed, installed
// titles stay as they are; identity is the pair of title and publisher, compared
// by their folded keys.
//
// The entries are read and written with prepared statements on the two open
// databases of the record sets (the same connections, conditions and columns as the
// record sets use), so that a large update file costs little more than the writes
// themselves.
//
// Writes go in batched transactions. Each entry is written whole or not at all (its
// writes are single statements, and a new row whose numbering fails is taken back),
// so a failed entry leaves nothing behind and the others go on; a batch is committed
// every many thousand entries or a fraction of a second, and before the merge ends
// for any reason (Cancel included). A process killed mid-batch loses only that
// uncommitted batch: the update file then stays and the next merge writes those
// entries again, finding any that were committed by title.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <iterator>
#include <string_view>

#include "catalogue/catalogueui.h"
#include "catalogue/cataloguefile.h"
#include "res/resource.h"
#include "catalogue/dataexecute.h"
#include "catalogue/executecolumns.h"

namespace {

constexpr long kBatchEntries = 100000;
constexpr qint64 kBatchMs = 2000;

// The update file is damaged when its pages do not check out, even if its first
// page opened; the merge then asks before it reads a single entry.
void CheckUpdateFile(CDataMerge* merge) {
  // The quick check: the merge runs at start-up, before the window is up.
  const QString result = catalogue::CheckDatabase(merge->Database(), catalogue::CheckDepth::Quick);
  if (result != QLatin1String("ok"))
    throw CDaoException(QStringLiteral("The update file is damaged: ") + result);
}

// The columns an update row gives a catalogue row, from the column table, in table
// order, with how the record sets read them (Long, Text, Bool) and whether the table
// keeps a folded key of them.
struct MergedColumn {
  const char* name;
  char type;
  bool keyed;
};

#define VL_MERGE_TYPE_Auto 'L'
#define VL_MERGE_TYPE_Long 'L'
#define VL_MERGE_TYPE_Bool 'B'
#define VL_MERGE_TYPE_Text 'T'
#define VL_MERGE_ROW(member, column, kind, dflt, item, install, merge, key) \
  VL_EXEC_IF_##merge(MergedColumn{column, VL_MERGE_TYPE_##kind, VL_EXEC_IF_##key(true) VL_EXEC_IF_N##key(false)},)
constexpr MergedColumn kMerged[] = {VL_EXECUTE_COLUMNS(VL_MERGE_ROW)};
#undef VL_MERGE_ROW

constexpr int IndexOf(const char* name) {
  for (int c = 0; c < static_cast<int>(std::size(kMerged)); ++c)
    if (std::string_view(kMerged[c].name) == name) return c;
  return -1;
}
constexpr int kTitleColumn = IndexOf("Title");
constexpr int kPublisherColumn = IndexOf("Publisher");
static_assert(kTitleColumn >= 0 && kPublisherColumn >= 0, "the merge matches on title and publisher");
constexpr int kMergedCount = static_cast<int>(std::size(kMerged));

QString ColumnList() {
  QStringList cols;
  for (const MergedColumn& c : kMerged) cols << QStringLiteral("[%1]").arg(QLatin1String(c.name));
  return cols.join(u',');
}

// The folded key columns the merged columns carry ("[TitleKey]", ...), in order.
QStringList KeyColumns() {
  QStringList keys;
  for (const MergedColumn& c : kMerged)
    if (c.keyed) keys << QStringLiteral("[%1]").arg(catalogue::FoldedKeyColumn(c.name));
  return keys;
}

QString TextOf(sqlite3_stmt* row, int c) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, c)));
}

// Binds the folded keys of the update row's keyed columns from parameter `first` on.
void BindKeys(sqlite3_stmt* to, int first, sqlite3_stmt* row) {
  int param = first;
  for (int c = 0; c < kMergedCount; ++c) {
    if (!kMerged[c].keyed) continue;
    const QByteArray folded = CDaoDatabase::FoldText(TextOf(row, c)).toUtf8();
    sqlite3_bind_text(to, param++, folded.constData(), static_cast<int>(folded.size()),
                      SQLITE_TRANSIENT);
  }
}

// Binds column c of `row` as the record sets read a text column (NULL as empty).
void BindAsText(sqlite3_stmt* to, int param, sqlite3_stmt* row, int c) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
  sqlite3_bind_text(to, param, text ? text : "", text ? sqlite3_column_bytes(row, c) : 0,
                    SQLITE_TRANSIENT);
}

// Binds the update row's merged columns to parameters 1..17 of `to`, as the record
// sets would carry them: text (NULL as empty), a Yes/No as 0 or 1, a Long as 32 bits.
void BindMerged(sqlite3_stmt* to, sqlite3_stmt* row) {
  for (int c = 0; c < kMergedCount; ++c) {
    switch (kMerged[c].type) {
      case 'T':
        BindAsText(to, c + 1, row, c);
        break;
      case 'B':
        sqlite3_bind_int(to, c + 1, sqlite3_column_int64(row, c) != 0 ? 1 : 0);
        break;
      default:
        sqlite3_bind_int64(to, c + 1, static_cast<LONG>(sqlite3_column_int64(row, c)));
        break;
    }
  }
}

// A statement of the merge's own, outside the database's statement cache (whose
// eviction must not finalize a statement the merge still holds).
sqlite3_stmt* PrepareOwn(CDaoDatabase& db, const QString& sql) {
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db.Handle(), text.constData(), static_cast<int>(text.size()),
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    db.Throw(rc);
  }
  return stmt;
}

}  // namespace

// Marks the set as merging for the lifetime of the object.
class MergingScope {
 public:
  MergingScope(bool& flag, std::function<void()> end) : m_flag(flag), m_end(std::move(end)) {
    m_flag = true;
  }
  ~MergingScope() {
    m_flag = false;
    m_end();
  }
  MergingScope(const MergingScope&) = delete;
  MergingScope& operator=(const MergingScope&) = delete;

 private:
  bool& m_flag;
  std::function<void()> m_end;
};

void CDataExecute::CallWhenNotMerging(QObject* context, std::function<void()> fn) {
  if (!m_bMerging) {
    fn();
    return;
  }
  m_afterMerge.emplace_back(context, std::move(fn));
}

void CDataExecute::EndMerging() {
  auto calls = std::move(m_afterMerge);
  m_afterMerge.clear();
  for (auto& [context, fn] : calls)
    if (context) QMetaObject::invokeMethod(context.data(), std::move(fn), Qt::QueuedConnection);
}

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
    const int answer = catalogue::MessageBox(IDS_MERGE_OPEN_FAILED, catalogue::kMbYesNo);
    CloseUpdateFile(merge, answer == IDYES);
    return TRUE;
  }
  const long failures = MergeRows(merge);
  merge->Close();
  if (failures != 0) {
    catalogue::MessageBox(IDS_MERGE_INCOMPLETE, catalogue::kMbOk);
    CloseUpdateFile(merge, FALSE);
    return FALSE;
  }
  CloseUpdateFile(merge, TRUE);
  return TRUE;
}

long CDataExecute::MergeRows(CDataMerge* merge) {
  MergingScope merging(m_bMerging, [this] { EndMerging(); });
  catalogue::ICatalogueUi& ui = catalogue::Ui();
  ui.BeginProgress(merge->MoveToEnd());

  CDaoDatabase& db = Database();
  CDaoDatabase& source = merge->Database();
  long failures = 0;
  long pending = 0;  // entries written since the last commit
  QElapsedTimer batchClock;
  auto commit = [&] {
    if (db.InTransaction()) db.CommitTrans();
    pending = 0;
  };
  const QString cols = ColumnList();
  const QStringList keys = KeyColumns();
  const int keyCount = static_cast<int>(keys.size());
  QString params = QStringLiteral("?");
  for (int c = 1; c < kMergedCount + keyCount; ++c) params += QStringLiteral(",?");
  QString set;
  for (int c = 0; c < kMergedCount; ++c)
    set += QStringLiteral("%1[%2] = ?").arg(c ? QStringLiteral(",") : QString(),
                                            QLatin1String(kMerged[c].name));
  for (const QString& key : keys) set += QStringLiteral(",%1 = ?").arg(key);
  // The first row found is the first of the set's own order.
  const QString order =
      m_strSort.isEmpty() ? QStringLiteral("rowid") : m_strSort + QStringLiteral(", rowid");
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* number = nullptr;
  sqlite3_stmt* refresh = nullptr;
  QString lastTitle, lastPublisher;
  try {
    // One read transaction over the update file: its rows are then read without
    // taking and dropping the file lock for each of them.
    source.BeginTrans();
    read = PrepareOwn(source, QStringLiteral("SELECT %1 FROM [Execute] ORDER BY rowid").arg(cols));
    // Titles and publishers compare by their folded keys, as every lookup does.
    find = PrepareOwn(db, QStringLiteral("SELECT rowid, [Installed] FROM [Execute] WHERE "
                                         "[Execute].[TitleKey] = ? And [Execute].[PublisherKey] = ? "
                                         "ORDER BY %1 LIMIT 1")
                              .arg(order));
    insert = PrepareOwn(db, QStringLiteral("INSERT INTO [Execute] (%1,%2) VALUES (%3)")
                                .arg(cols, keys.join(u','), params));
    number =
        PrepareOwn(db, QStringLiteral("UPDATE [Execute] SET [User Order] = rowid WHERE rowid = ?"));
    refresh = PrepareOwn(db, QStringLiteral("UPDATE [Execute] SET %1 WHERE rowid = ?").arg(set));
    while (source.Step(read)) {
      if (!db.InTransaction()) {
        db.BeginTrans();
        batchClock.start();
      }
      long failed = 0;
      try {
        sqlite3_reset(find);
        const QByteArray titleKey = CDaoDatabase::FoldText(TextOf(read, kTitleColumn)).toUtf8();
        const QByteArray publisherKey =
            CDaoDatabase::FoldText(TextOf(read, kPublisherColumn)).toUtf8();
        sqlite3_bind_text(find, 1, titleKey.constData(), static_cast<int>(titleKey.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(find, 2, publisherKey.constData(), static_cast<int>(publisherKey.size()),
                          SQLITE_TRANSIENT);
        if (db.Step(find)) {
          const sqlite3_int64 row = sqlite3_column_int64(find, 0);
          const bool installed = sqlite3_column_int64(find, 1) != 0;
          sqlite3_reset(find);
          if (!installed) {
            sqlite3_reset(refresh);
            BindMerged(refresh, read);
            BindKeys(refresh, kMergedCount + 1, read);
            sqlite3_bind_int64(refresh, kMergedCount + keyCount + 1, row);
            db.Step(refresh);
          }
        } else {
          // A new title: added with the update's data and the column defaults for
          // [Category] and [Installed], then numbered last in the user order.
          sqlite3_reset(find);
          sqlite3_reset(insert);
          BindMerged(insert, read);
          BindKeys(insert, kMergedCount + 1, read);
          db.Step(insert);
          const sqlite3_int64 added = sqlite3_last_insert_rowid(db.Handle());
          try {
            sqlite3_reset(number);
            sqlite3_bind_int64(number, 1, added);
            db.Step(number);
          } catch (const CDaoException&) {
            // An entry is written whole or not at all: take the new row back.
            sqlite3_reset(number);
            db.Execute(QStringLiteral("DELETE FROM [Execute] WHERE rowid = ?"),
                       {QVariant(qint64(added))});
            throw;
          }
        }
      } catch (const CDaoException&) {
        for (sqlite3_stmt* s : {find, insert, number, refresh}) sqlite3_reset(s);
        failed = 1;
      }
      if (failed && !db.InTransaction()) {
        // The engine gave up the whole transaction: the batch is lost.
        failures += pending;
        pending = 0;
      }
      failures += failed;
      if (!failed) ++pending;
      lastTitle = TextOf(read, kTitleColumn);
      lastPublisher = TextOf(read, kPublisherColumn);
      if (pending >= kBatchEntries || batchClock.elapsed() >= kBatchMs) commit();
      ui.StepProgress();
      if (ui.ProgressCancelled()) {
        failures = 1;
        break;
      }
    }
    commit();
  } catch (const CDaoException&) {
    // Reading the update file or committing failed: keep what was committed.
    failures += pending + 1;
    try {
      if (db.InTransaction()) db.Rollback();
    } catch (const CDaoException&) {
    }
  }
  for (sqlite3_stmt* s : {read, find, insert, number, refresh}) sqlite3_finalize(s);
  try {
    if (source.InTransaction()) source.Rollback();
  } catch (const CDaoException&) {
  }
  // The set is left on the last title, as a merge through its rows would leave it;
  // the document's first category selection replaces the filter.
  try {
    FilterByTitle(lastTitle, lastPublisher);
    Requery();
  } catch (const CDaoException&) {
  }
  ui.EndProgress();
  return failures;
}

void CDataExecute::CloseUpdateFile(CDataMerge* merge, BOOL deleteFile) {
  if (merge->IsOpen()) merge->Close();
  const QString path = merge->GetDatabaseHostPath();
  delete merge;
  if (!deleteFile || path.isEmpty()) return;
  QFile file(path);
  if (!file.remove() && QFileInfo::exists(path)) {
    catalogue::MessageBox(IDS_MERGE_DELETE_FAILED, catalogue::kMbOk);
    return;
  }
  // A journal left by an interrupted writer belongs to the deleted file; it must
  // not be applied to a later update file of the same name.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const QString side = path + QLatin1String(suffix);
    if (QFileInfo(side).isFile()) QFile::remove(side);
  }
}
