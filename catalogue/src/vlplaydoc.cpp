#include "catalogue/vlplaydoc.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <exception>

#include "catalogue/catalogueui.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/dataexecute.h"
#include "catalogue/discimages.h"
#include "catalogue/execitem.h"
#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "platform/drivemap.h"
#include "core/settings.h"
#include "res/vlplay_module.h"

#include <sqlite3.h>

namespace {

QString ColumnText(sqlite3_stmt* statement, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           sqlite3_column_bytes(statement, column));
}

// A change that found no room on the disk is told as such (the engine has taken it
// back); the caller then says what was not saved.
void TellIfNoRoom(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CDaoException& e) {
    if (catalogue::IsDiskFullCode(e.m_nRetCode))
      catalogue::MessageBox(IDS_CATALOGUE_DISK_FULL, catalogue::kMbOk);
  } catch (...) {
  }
}

}  // namespace

CVlplayDoc::CVlplayDoc(CheckTiming timing)
    : m_strPath(platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName))) {
  int openError = 0;
  try {
    OpenCatalogue();
  } catch (const CDaoException& e) {
    openError = e.m_nRetCode;
  }
  if (m_bDatabaseOpen && timing == CheckTiming::AfterStart) {
    // The check reads the whole file: it waits for StartCheck, writes wait for it.
    m_bCheckPending = TRUE;
    return;
  }
  m_bDamaged = m_bDatabaseOpen &&
               catalogue::CheckDatabase(m_pExecute->Database()) != QLatin1String("ok");
  // A file that opens damaged, that the engine calls damaged when it is opened, or
  // that is empty (a write cut short by a full disk) may go back to its newest good
  // copy; the user decides, the damaged file is kept. A file the engine refuses is
  // known at once, whatever the timing.
  const QFileInfo file(m_strPath);
  const bool damaged =
      m_bDamaged || (!m_bDatabaseOpen && file.isFile() &&
                     (catalogue::IsDamageCode(openError) || file.size() == 0));
  const bool restored = damaged && OfferRestore();
  // A catalogue that checked out is the newest good copy; the update merge that
  // follows at start-up can always be taken back to it. (One just brought back is
  // that copy already: copying it again would only push an older one out.)
  if (m_bDatabaseOpen && !m_bDamaged && !restored)
    catalogue::KeepGoodCopy(m_pExecute->Database(), m_strPath);
}

BOOL CVlplayDoc::OfferRestore() {
  const QString copy = catalogue::NewestGoodCopy(m_strPath);
  if (copy.isEmpty() ||
      catalogue::MessageBox(IDS_CATALOGUE_DAMAGED, catalogue::kMbYesNo) != IDYES)
    return FALSE;
  const UINT category = m_pExecute ? static_cast<UINT>(m_pExecute->m_nCategory) : 100;
  CloseCatalogue();
  const bool restored = !catalogue::RestoreGoodCopy(m_strPath, copy).isEmpty();
  try {
    OpenCatalogue();
  } catch (const CDaoException&) {
  }
  m_bDamaged = m_bDatabaseOpen &&
               catalogue::CheckDatabase(m_pExecute->Database()) != QLatin1String("ok");
  // The views go on with the category they showed.
  if (category < kCategoryCount && m_pExecute) SelectCategory(category);
  return restored ? TRUE : FALSE;
}

QObject* CVlplayDoc::LifetimeContext() {
  if (!m_pCheckContext) m_pCheckContext = std::make_unique<QObject>();
  return m_pCheckContext.get();
}

void CVlplayDoc::StartCheck() {
  if (!m_bCheckPending || m_pCheck) return;
  if (!m_pCheckContext) m_pCheckContext = std::make_unique<QObject>();
  m_pCheck = std::make_unique<catalogue::CBackgroundCheck>(
      m_strPath, true, m_pCheckContext.get(), [this] { TakeCheckResult(false); });
}

void CVlplayDoc::AwaitCheck() { TakeCheckResult(false); }

BOOL CVlplayDoc::IsDamaged() {
  if (m_bCheckPending) AwaitCheck();
  return m_bDamaged;
}

void CVlplayDoc::TakeCheckResult(BOOL askNow) {
  if (!m_bCheckPending) return;
  StartCheck();
  const QString result = m_pCheck->Wait();
  m_pCheck.reset();
  m_bCheckPending = FALSE;
  if (result == QLatin1String("ok")) return;
  // Read only from now on; the question comes when nothing else is under way.
  m_bDamaged = TRUE;
  if (askNow) {
    OfferRestore();
    return;
  }
  QMetaObject::invokeMethod(
      m_pCheckContext.get(),
      [this] { CallWhenIdle(m_pCheckContext.get(), [this] { OfferRestoreAfterStart(); }); },
      Qt::QueuedConnection);
}

void CVlplayDoc::OfferRestoreAfterStart() {
  if (!m_bDamaged || !OfferRestore() || m_bDamaged) return;
  // Another file took the damaged one's place: every view reads it again.
  UpdateAllViews(nullptr, HINT_CATEGORY_NAMES);
  UpdateAllViews(nullptr, HINT_CATALOGUE_CHANGED);
  UpdateAllViews(nullptr, HINT_PROGRAMS_CHANGED);
}

void CVlplayDoc::OpenCatalogue() {
  m_bDatabaseOpen = FALSE;
  m_pContents = new CDataContents;
  try {
    m_pContents->Open();
  } catch (const CDaoException&) {
    delete m_pContents;
    m_pContents = nullptr;
    throw;
  }
  m_pExecute = new CDataExecute;
  try {
    m_pExecute->Open();
  } catch (const CDaoException&) {
    delete m_pExecute;
    m_pExecute = nullptr;
    delete m_pContents;
    m_pContents = nullptr;
    throw;
  }
  m_bDatabaseOpen = TRUE;
}

void CVlplayDoc::CloseCatalogue() {
  delete m_pContents;
  m_pContents = nullptr;
  delete m_pExecute;
  m_pExecute = nullptr;
  delete m_pPublishers;
  m_pPublishers = nullptr;
  m_bDatabaseOpen = FALSE;
}

CVlplayDoc::~CVlplayDoc() {
  // The check's thread ends before the catalogue closes and before its context goes.
  m_pCheck.reset();
  CloseCatalogue();
}

bool CVlplayDoc::OnNewDocument() {
  if (!platform::CDocument::OnNewDocument()) return false;
  if (m_bCheckPending) {
    // Without an update file nothing is written now, and the check can wait for the
    // window. With one, the check comes first, its question before the merge.
    if (!QFileInfo::exists(CDataMerge().GetDatabaseHostPath())) return true;
    TakeCheckResult(true);
  }
  // A damaged catalogue takes no update: the update file stays for a later start.
  if (CanWrite()) m_pExecute->MergeUpdateFile();
  return true;
}

BOOL CVlplayDoc::IsBusy() const { return m_pExecute && m_pExecute->IsMerging() ? TRUE : FALSE; }

void CVlplayDoc::CallWhenIdle(QObject* context, std::function<void()> fn) {
  if (m_pExecute)
    m_pExecute->CallWhenNotMerging(context, std::move(fn));
  else
    fn();
}

BOOL CVlplayDoc::Position(int index) {
  if (!m_pExecute || m_pExecute->m_nCount == 0 || index < 0) return FALSE;
  // The row index rows after the first, reached in one step.
  m_pExecute->SetAbsolutePosition(index);
  return m_pExecute->IsEOF() ? FALSE : TRUE;
}

int CVlplayDoc::GetProgramCount() const { return m_pExecute ? m_pExecute->m_nCount : 0; }

BOOL CVlplayDoc::HasProgram(int index) {
  try {
    return Position(index);
  } catch (const CDaoException&) {
    return FALSE;
  }
}

QString CVlplayDoc::GetProgramTitle(int index) {
  return HasProgram(index) ? m_pExecute->m_Title : QString();
}

QString CVlplayDoc::GetProgramPath(int index) {
  return HasProgram(index) ? m_pExecute->m_Exec_Path : QString();
}

QString CVlplayDoc::GetProgramBitmap(int index) {
  if (!HasProgram(index)) return QString();
  const QString& b = m_pExecute->m_Bitmap;
  if (b.contains(QLatin1String(".bmp"), Qt::CaseInsensitive)) return b;
  // Pictures made for a television: PNG, JPEG, WebP and SVG files, by the file's
  // own extension.
  const QString lower = b.toLower();
  for (const char* ext : {".png", ".jpg", ".jpeg", ".webp", ".svg", ".svgz"})
    if (lower.endsWith(QLatin1String(ext))) return b;
  return QString();
}

QString CVlplayDoc::GetProgramIconFile(int index) {
  if (!HasProgram(index)) return QString();
  const QString& b = m_pExecute->m_Bitmap;
  return b.contains(QLatin1String(".ico"), Qt::CaseInsensitive) ? b : QString();
}

BOOL CVlplayDoc::IsProgramInstalled(int index) {
  return HasProgram(index) ? m_pExecute->m_Installed : FALSE;
}

BOOL CVlplayDoc::IsWindowsProgram(int index) {
  return !HasProgram(index) || !m_pExecute->m_DOS_Game;
}

BOOL CVlplayDoc::IsLinuxProgram(int index) {
  return HasProgram(index) && ReadLinuxProgram(m_pExecute->m_Unique).m_bLinux;
}

LONG CVlplayDoc::GetProgramUnique(int index) {
  return HasProgram(index) ? m_pExecute->m_Unique : 0;
}

LONG CVlplayDoc::GetProgramUserOrder(int index) {
  return HasProgram(index) ? m_pExecute->m_User_Order : -1;
}

BOOL CVlplayDoc::Write(long hint, const std::function<BOOL()>& change,
                       const std::function<void()>& undo) {
  if (!CanWrite()) return FALSE;
  try {
    if (!change()) return FALSE;
  } catch (...) {
    if (undo) {
      try {
        undo();
      } catch (...) {
      }
    }
    TellIfNoRoom(std::current_exception());
    return FALSE;
  }
  UpdateAllViews(nullptr, hint);
  return TRUE;
}

std::function<void()> CVlplayDoc::CancelRowEdit() {
  return [this] {
    if (m_pExecute) m_pExecute->CancelUpdate();
  };
}

BOOL CVlplayDoc::EditRow(int index, const std::function<void()>& change) {
  if (!Position(index) || !m_pExecute->CanUpdate()) return FALSE;
  m_pExecute->Edit();
  change();
  m_pExecute->Update();
  return TRUE;
}

BOOL CVlplayDoc::SetProgramUserOrder(int index, LONG value) {
  return Write(HINT_PROGRAMS_CHANGED,
               [&] { return EditRow(index, [&] { m_pExecute->m_User_Order = value; }); },
               CancelRowEdit());
}

BOOL CVlplayDoc::GetProgram(int index, CExecItem& item) {
  if (!HasProgram(index)) return FALSE;
  m_pExecute->CopyToItem(item);
  if (m_pExecute->m_CD_Title.isEmpty()) item.m_CD_Title = m_pExecute->m_Title;
  try {
    item.m_DiscImages = catalogue::ReadDiscImages(m_pExecute->Database(), m_pExecute->m_Unique);
  } catch (const CDaoException&) {
    item.m_DiscImages.clear();  // the row is still there to start or edit
  }
  item.m_Linux = ReadLinuxProgram(m_pExecute->m_Unique);
  return TRUE;
}

QStringList CVlplayDoc::GetDiscImages(LONG unique) {
  if (!m_pExecute || !m_pExecute->IsOpen()) return {};
  try {
    return catalogue::ReadDiscImages(m_pExecute->Database(), unique);
  } catch (const CDaoException&) {
    return {};
  }
}

BOOL CVlplayDoc::SetDiscImages(LONG unique, const QStringList& images) {
  return Write(
      HINT_PROGRAMS_CHANGED,
      [&] {
        CDaoDatabase& db = m_pExecute->Database();
        db.BeginTrans();
        catalogue::WriteDiscImages(db, unique, images);
        db.CommitTrans();
        return true;
      },
      [this] { m_pExecute->Database().Rollback(); });
}

BOOL CVlplayDoc::UpdateProgram(int index, const CExecItem& item) {
  return Write(HINT_PROGRAMS_CHANGED, [&] {
    if (!Position(index) || !m_pExecute->CanUpdate()) return false;
    const LONG unique = m_pExecute->m_Unique;
    CDaoDatabase& db = m_pExecute->Database();
    // The row, its images and its kind are one change; images as stored are not
    // written again (a catalogue without images gets no table of them).
    const bool imagesChanged = catalogue::ReadDiscImages(db, unique) != item.m_DiscImages;
    db.BeginTrans();
    try {
      m_pExecute->Edit();
      m_pExecute->CopyFromItem(item);
      m_pExecute->Update();
      if (imagesChanged) catalogue::WriteDiscImages(db, unique, item.m_DiscImages);
      WriteLinuxProgram(unique, item.m_Linux);
      db.CommitTrans();
    } catch (...) {
      m_pExecute->CancelUpdate();
      db.Rollback();
      throw;
    }
    return true;
  }, CancelRowEdit());
}

BOOL CVlplayDoc::AddProgram(const CExecItem& item) {
  const auto undo = [this] {
    m_pExecute->CancelUpdate();
    m_pExecute->Database().Rollback();
    m_pExecute->Requery();
    m_pExecute->CountRows();
  };
  return Write(HINT_PROGRAMS_CHANGED, [&] {
    if (!m_pExecute->CanUpdate()) return false;
    CDaoDatabase& db = m_pExecute->Database();
    // The row and its user order are one change: a failure leaves no half-made row.
    db.BeginTrans();
    m_pExecute->AddNew();
    m_pExecute->CopyFromItem(item);
    m_pExecute->m_Installed = TRUE;
    m_pExecute->m_Category = static_cast<LONG>(GetCurrentCategory());
    m_pExecute->Update();
    m_pExecute->SetBookmark(m_pExecute->GetLastModifiedBookmark());
    m_pExecute->Edit();
    m_pExecute->m_User_Order = m_pExecute->m_Unique;
    m_pExecute->Update();
    catalogue::WriteDiscImages(db, m_pExecute->m_Unique, item.m_DiscImages);
    WriteLinuxProgram(m_pExecute->m_Unique, item.m_Linux);
    db.CommitTrans();
    m_pExecute->Requery();
    m_pExecute->CountRows();
    return true;
  }, undo);
}

BOOL CVlplayDoc::DeleteProgram(int index) {
  return Write(HINT_PROGRAMS_CHANGED, [&] {
    if (!Position(index) || !m_pExecute->CanUpdate()) return false;
    // The images go with the row: its [Unique] may be handed out again.
    CDaoDatabase& db = m_pExecute->Database();
    const LONG unique = m_pExecute->m_Unique;
    db.BeginTrans();
    try {
      catalogue::WriteDiscImages(db, unique, {});
      m_pExecute->Delete();
      db.CommitTrans();
    } catch (...) {
      db.Rollback();
      m_pExecute->Requery();  // the keyset may have let the row go already
      throw;
    }
    m_pExecute->CountRows();
    return true;
  });
}

BOOL CVlplayDoc::RenameProgram(int index, const QString& title) {
  return Write(HINT_PROGRAMS_CHANGED, [&] { return EditRow(index, [&] { m_pExecute->m_Title = title; }); },
               CancelRowEdit());
}

BOOL CVlplayDoc::SetProgramCategory(int index, UINT category) {
  return Write(HINT_PROGRAMS_CHANGED,
               [&] { return EditRow(index, [&] { m_pExecute->m_Category = static_cast<LONG>(category); }); },
               CancelRowEdit());
}

BOOL CVlplayDoc::MoveProgram(int target, int moved) {
  return Write(HINT_PROGRAMS_CHANGED, [&] {
    const LONG unique = GetProgramUnique(moved);
    const LONG order = GetProgramUserOrder(target);
    LONG place = order;
    if (order == -1) {
      LONG largest = 0;
      if (!(m_pExecute->IsBOF() && m_pExecute->IsEOF())) {
        for (m_pExecute->MoveFirst(); !m_pExecute->IsEOF(); m_pExecute->MoveNext())
          largest = std::max(largest, m_pExecute->m_User_Order);
      }
      place = largest + 1;
    } else {
      // Shifts the target and every program after it in the category up by one. (The
      // column set is named without its table: SQLite does not take it qualified.)
      m_pExecute->Database().Execute(
          QStringLiteral("UPDATE [Execute] SET [User Order] = [Execute].[User Order] + 1 "
                         "WHERE [Execute].[User Order] >= %1 And [Execute].[Category] = %2")
              .arg(order)
              .arg(GetCurrentCategory()));
    }
    const int pos = FindProgramByUnique(unique);
    if (pos >= 0) EditRow(pos, [&] { m_pExecute->m_User_Order = place; });
    return true;
  }, CancelRowEdit());
}

BOOL CVlplayDoc::SetInstalled(LONG unique, BOOL installed, int category) {
  return Write(HINT_CATALOGUE_CHANGED, [&] {
    CDaoDatabase& db = m_pExecute->Database();
    const QVariant id = QVariant::fromValue<qlonglong>(unique);
    const QVariant mark = QVariant(installed ? 1 : 0);
    if (category >= 0 && category < int(kCategoryCount))
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Installed] = ?, [Category] = ? WHERE [Unique] = ?"),
                 {mark, QVariant(category), id});
    else
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Installed] = ? WHERE [Unique] = ?"), {mark, id});
    return sqlite3_changes(db.Handle()) > 0;
  });
}

namespace {

// The table is made with the first Linux program; a trigger takes a title's entry
// away with its row, however the row is deleted.
const char kLinuxTableSql[] =
    "CREATE TABLE IF NOT EXISTS [Linux Program] (\n"
    "  [Unique] INTEGER PRIMARY KEY,\n"
    "  [Desktop Id] TEXT NOT NULL DEFAULT '',\n"
    "  [Desktop File] TEXT NOT NULL DEFAULT '',\n"
    "  [Working Folder] TEXT NOT NULL DEFAULT ''\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS [Linux Program Desktop Id] ON [Linux Program] ([Desktop Id]);\n"
    "CREATE TRIGGER IF NOT EXISTS [Linux Program Row Gone] AFTER DELETE ON [Execute]\n"
    "BEGIN DELETE FROM [Linux Program] WHERE [Unique] = old.[Unique]; END;\n";

bool HasLinuxTable(CDaoDatabase& db) {
  sqlite3_stmt* s = db.Prepare(QStringLiteral(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Linux Program'"));
  const bool found = db.Step(s) && sqlite3_column_int(s, 0) > 0;
  CDaoDatabase::Release(s);
  return found;
}

}  // namespace

BOOL CVlplayDoc::HasInstalledWindowsProgram() {
  if (!m_bDatabaseOpen || !m_pExecute || !m_pExecute->IsOpen()) return FALSE;
  try {
    CDaoDatabase& db = m_pExecute->Database();
    QString sql = QStringLiteral("SELECT 1 FROM [Execute] WHERE [Installed] <> 0 AND [DOS Game] = 0");
    if (HasLinuxTable(db))
      sql += QStringLiteral(" AND [Unique] NOT IN (SELECT [Unique] FROM [Linux Program])");
    sqlite3_stmt* s = db.Prepare(sql + QStringLiteral(" LIMIT 1"));
    BOOL found = FALSE;
    try {
      found = db.Step(s) ? TRUE : FALSE;
    } catch (...) {
      CDaoDatabase::Release(s);
      throw;
    }
    CDaoDatabase::Release(s);
    return found;
  } catch (const CDaoException&) {
    return FALSE;
  }
}

CLinuxProgram CVlplayDoc::ReadLinuxProgram(LONG unique) {
  CLinuxProgram lp;
  if (!m_pExecute) return lp;
  try {
    CDaoDatabase& db = m_pExecute->Database();
    if (!HasLinuxTable(db)) return lp;
    sqlite3_stmt* s = db.Prepare(
        QStringLiteral("SELECT [Desktop Id], [Desktop File], [Working Folder] FROM [Linux Program] "
                       "WHERE [Unique] = ?"),
        {QVariant::fromValue<qlonglong>(unique)});
    if (db.Step(s)) {
      lp.m_bLinux = TRUE;
      lp.m_strDesktopId = ColumnText(s, 0);
      lp.m_strDesktopFile = ColumnText(s, 1);
      lp.m_strWorkingFolder = ColumnText(s, 2);
    }
    CDaoDatabase::Release(s);
  } catch (const CDaoException&) {
  }
  return lp;
}

void CVlplayDoc::WriteLinuxProgram(LONG unique, const CLinuxProgram& lp) {
  CDaoDatabase& db = m_pExecute->Database();
  const bool has = HasLinuxTable(db);
  if (!lp.m_bLinux) {
    if (has)
      db.Execute(QStringLiteral("DELETE FROM [Linux Program] WHERE [Unique] = ?"),
                 {QVariant::fromValue<qlonglong>(unique)});
    return;
  }
  if (!has) catalogue::ExecuteScript(db, QString::fromLatin1(kLinuxTableSql));
  db.Execute(QStringLiteral("INSERT OR REPLACE INTO [Linux Program] "
                            "([Unique], [Desktop Id], [Desktop File], [Working Folder]) "
                            "VALUES (?, ?, ?, ?)"),
             {QVariant::fromValue<qlonglong>(unique), lp.m_strDesktopId, lp.m_strDesktopFile,
              lp.m_strWorkingFolder});
}

QStringList CVlplayDoc::GetDesktopIds() {
  QStringList ids;
  if (!m_pExecute) return ids;
  try {
    CDaoDatabase& db = m_pExecute->Database();
    if (!HasLinuxTable(db)) return ids;
    sqlite3_stmt* s = db.Prepare(QStringLiteral(
        "SELECT [Desktop Id] FROM [Linux Program] WHERE [Desktop Id] <> '' "
        "AND [Unique] IN (SELECT [Unique] FROM [Execute])"));
    while (db.Step(s)) ids << ColumnText(s, 0);
    CDaoDatabase::Release(s);
  } catch (const CDaoException&) {
  }
  return ids;
}

int CVlplayDoc::FindProgramByTitle(const QString& title) {
  if (!m_pExecute) return -1;
  try {
    if (!m_pExecute->FindFirstTitle(title)) return -1;
    return static_cast<int>(m_pExecute->GetAbsolutePosition());
  } catch (const CDaoException&) {
    return -1;
  }
}

int CVlplayDoc::FindProgramByUnique(LONG unique) {
  if (!m_pExecute) return -1;
  try {
    if (!m_pExecute->FindFirst(QStringLiteral("[Execute].[Unique] = %1").arg(unique))) return -1;
    return static_cast<int>(m_pExecute->GetAbsolutePosition());
  } catch (const CDaoException&) {
    return -1;
  }
}

void CVlplayDoc::Refresh() {
  if (!m_pExecute) return;
  try {
    m_pExecute->Requery();
    m_pExecute->CountRows();
  } catch (const CDaoException&) {
    m_pExecute->m_nCount = 0;
  }
}

BOOL CVlplayDoc::SelectCategory(UINT category) {
  if (!m_pExecute) return FALSE;
  try {
    // A number of 4 or more changes nothing: the current category also keeps its
    // order and its stored mode, which the mode read for that number would replace.
    if (!m_pExecute->SetCategory(category, TRUE)) return TRUE;
  } catch (const CDaoException&) {
    m_pExecute->m_nCount = 0;
  }
  if (GetStoredSortMode(category) == 1)
    SortByTitle();
  else
    SortByUserOrder();
  return TRUE;
}

UINT CVlplayDoc::GetCurrentCategory() const {
  return m_pExecute ? static_cast<UINT>(m_pExecute->m_nCategory) : 0;
}

BOOL CVlplayDoc::PositionContents(UINT category) {
  if (!m_pContents || (m_pContents->IsBOF() && m_pContents->IsEOF())) return FALSE;
  m_pContents->SetAbsolutePosition(static_cast<long>(std::min<UINT>(category, 1000)));
  return m_pContents->IsEOF() ? FALSE : TRUE;
}

QString CVlplayDoc::GetCategoryName(UINT category) {
  try {
    return PositionContents(category) ? m_pContents->m_Title : QString();
  } catch (const CDaoException&) {
    return QString();
  }
}

QString CVlplayDoc::GetCategoryPicture(UINT category) {
  try {
    return PositionContents(category) ? m_pContents->m_Bitmap : QString();
  } catch (const CDaoException&) {
    return QString();
  }
}

std::vector<CVlplayDoc::CollageCell> CVlplayDoc::GetCollage(UINT category) {
  std::vector<CollageCell> cells;
  if (!m_bDatabaseOpen || !m_pExecute || !m_pExecute->IsOpen() || category >= kCategoryCount)
    return cells;
  // The order of the category's own page (titles without regard to case). The four
  // are found by their [Unique] alone: a condition on the category beside it would
  // have the engine walk the whole category in that order to pick them out.
  const QString order = (GetStoredSortMode(category) == 1 ? m_pExecute->TextOrder("Title")
                                                          : QStringLiteral("[Execute].[User Order]")) +
                        QStringLiteral(", [Execute].rowid");
  CDaoDatabase& db = m_pExecute->Database();
  try {
    // The table of Linux programs is there once the first one is filed.
    const QString linuxColumn =
        HasLinuxTable(db) ? QStringLiteral("[Unique] IN (SELECT [Unique] FROM [Linux Program])")
                          : QStringLiteral("0");
    const QString sql = QStringLiteral(
                            "SELECT [Bitmap], [Exec Path], %2 FROM [Execute] WHERE [Unique] IN "
                            "(SELECT [Unique] FROM [Execute] WHERE [Category] = ? ORDER BY %1 "
                            "LIMIT 4) ORDER BY %1")
                            .arg(order, linuxColumn);
    sqlite3_stmt* statement = db.Prepare(sql, {int(category)});
    try {
      while (cells.size() < 4 && db.Step(statement))
        cells.push_back({ColumnText(statement, 0), ColumnText(statement, 1),
                         sqlite3_column_int(statement, 2) != 0});
    } catch (...) {
      CDaoDatabase::Release(statement);
      throw;
    }
    CDaoDatabase::Release(statement);
  } catch (const CDaoException&) {
    cells.clear();
  }
  return cells;
}

BOOL CVlplayDoc::RenameCategory(UINT category, const QString& name) {
  return Write(HINT_CATEGORY_NAMES, [&] {
    if (!PositionContents(category) || !m_pContents->CanUpdate()) return false;
    m_pContents->Edit();
    m_pContents->m_Title = name;
    m_pContents->Update();
    return true;
  }, [this] { m_pContents->CancelUpdate(); });
}

BOOL CVlplayDoc::SetSort(int mode) {
  if (!m_pExecute || !m_pExecute->SetSortOrder(mode)) return FALSE;
  const UINT category = GetCurrentCategory();
  // Before any category is chosen (100) there is no flag or stored mode to set.
  if (category < kCategoryCount) {
    m_bSortByTitle[category] = mode == 1;
    StoreSortMode(category, mode);
  }
  UpdateAllViews(nullptr, HINT_PROGRAMS_CHANGED);
  return TRUE;
}

BOOL CVlplayDoc::SortByTitle() { return SetSort(1); }
BOOL CVlplayDoc::SortByUserOrder() { return SetSort(0); }

BOOL CVlplayDoc::GetSortMode() const {
  const UINT category = GetCurrentCategory();
  return category < kCategoryCount ? m_bSortByTitle[category] : FALSE;
}

int CVlplayDoc::GetStoredSortMode(UINT category) const {
  return vlplay::settings::GetSortMode(category);
}

void CVlplayDoc::StoreSortMode(UINT category, int mode) {
  vlplay::settings::SetSortMode(category, mode);
}

BOOL CVlplayDoc::GetFirstPublisher(QString& name) {
  delete m_pPublishers;
  m_pPublishers = nullptr;
  auto* set = new CPublisherSet;
  try {
    set->Open();
  } catch (...) {
    delete set;
    throw;
  }
  if (set->IsBOF() && set->IsEOF()) {
    delete set;
    return FALSE;
  }
  m_pPublishers = set;
  m_pPublishers->MoveFirst();
  name = m_pPublishers->m_Publisher;
  return TRUE;
}

BOOL CVlplayDoc::GetNextPublisher(QString& name) {
  if (!m_pPublishers) return FALSE;
  if (m_pPublishers->IsEOF()) {
    delete m_pPublishers;
    m_pPublishers = nullptr;
    return FALSE;
  }
  m_pPublishers->MoveNext();
  name = m_pPublishers->m_Publisher;
  return TRUE;
}
