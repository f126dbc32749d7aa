#pragma once
// The program's only document: the open catalogue, served to the views as four
// categories and, for the current category, programs addressed by their 0-based
// position in the current order. [Unique] is a program's stable identity.
//
// Every change of the catalogue goes through a method of the document, and every
// one of them works the same way: nothing is written while the catalogue cannot be
// (not open, damaged, its check still to come is awaited first); a change that
// fails is taken back, a full disk is said in the catalogue's message box, and the
// method returns FALSE; a change that was made is announced to every view with its
// hint (HINT_PROGRAMS_CHANGED for a program of the current category, HINT_CATEGORY_NAMES
// for a category's name, HINT_CATALOGUE_CHANGED for the install wizard's mark).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/categories.h"
#include "platform/document.h"
#include "platform/win32.h"
#include "res/resource.h"

class CDataContents;
class CDataExecute;
class CExecItem;
struct CLinuxProgram;
class CPublisherSet;
class QObject;
namespace catalogue {
class CBackgroundCheck;
}


class CVlplayDoc : public platform::CDocument {
 public:
  // Opens the catalogue; m_bDatabaseOpen tells whether that worked. The file is
  // checked as it is opened: a good one is copied (see cataloguefile.h), a damaged
  // one is offered to be replaced by the newest good copy (message 161) and, when
  // it stays, is read but never written (m_bDamaged).
  //
  // With CheckTiming::AfterStart the open only opens: the check (and the good copy)
  // runs on a thread of its own once StartCheck is called, after the window is up.
  // Until its result is in, every write waits for it, so nothing reaches a damaged
  // file; a damaged file found then is offered to be replaced as a posted call, a
  // moment later, and the views are told when it was.
  enum class CheckTiming { AtOpen, AfterStart };
  explicit CVlplayDoc(CheckTiming timing = CheckTiming::AtOpen);
  ~CVlplayDoc() override;

  // Starts the check that AfterStart put off; nothing when it runs or ran already.
  void StartCheck();
  // True while the catalogue's check has not given its result yet.
  BOOL IsCheckPending() const { return m_bCheckPending; }
  // Waits for the check's result (starting it when it has not started). A damaged
  // file is then read only; its question comes as a posted call.
  void AwaitCheck();
  // Whether the catalogue is damaged and kept read only; waits for the check first.
  BOOL IsDamaged();

  // Merges a pending update file into the catalogue (once, at start-up).
  bool OnNewDocument() override;

  // Programs of the current category.
  int GetProgramCount() const;
  BOOL HasProgram(int index);
  QString GetProgramTitle(int index);
  QString GetProgramPath(int index);
  QString GetProgramBitmap(int index);
  QString GetProgramIconFile(int index);
  // The icon itself is made on the window side: LoadProgramIcon(doc, index) in
  // viewbase/programicon.h, from the icon file and the program file.
  BOOL IsProgramInstalled(int index);
  BOOL IsWindowsProgram(int index);
  // Whether the title there is a Linux program (it has its row of [Linux Program]).
  BOOL IsLinuxProgram(int index);
  // Whether any category holds an installed title that runs as a Windows program
  // (neither an MS-DOS title nor a Linux program). One statement on the document's
  // connection; FALSE when the catalogue is not open or cannot be read.
  BOOL HasInstalledWindowsProgram();
  LONG GetProgramUnique(int index);
  LONG GetProgramUserOrder(int index);
  BOOL SetProgramUserOrder(int index, LONG value);
  BOOL GetProgram(int index, CExecItem& item);
  BOOL UpdateProgram(int index, const CExecItem& item);
  BOOL AddProgram(const CExecItem& item);
  BOOL DeleteProgram(int index);
  // The disc images of the title with that [Unique] (catalogue/discimages.h), disc 1
  // first: GetProgram fills CExecItem::m_DiscImages with them, UpdateProgram and
  // AddProgram store the item's, DeleteProgram removes them. SetDiscImages replaces
  // them alone (FALSE when the catalogue cannot be written).
  QStringList GetDiscImages(LONG unique);
  BOOL SetDiscImages(LONG unique, const QStringList& images);
  BOOL RenameProgram(int index, const QString& title);
  BOOL SetProgramCategory(int index, UINT category);
  // Puts the program at `moved` in front of the one at `target` in the user order
  // (at the end when there is none).
  BOOL MoveProgram(int target, int moved);
  // The install wizard's mark on the title with that [Unique] (in any category):
  // installed or not, and filed in category when it is one of the four. FALSE when
  // there is no such title.
  BOOL SetInstalled(LONG unique, BOOL installed, int category = -1);
  int FindProgramByTitle(const QString& title);
  int FindProgramByUnique(LONG unique);
  void Refresh();
  // The desktop file ids of the titles filed from the desktop, in every category.
  QStringList GetDesktopIds();

  // Categories and order.
  BOOL SelectCategory(UINT category);
  UINT GetCurrentCategory() const;
  QString GetCategoryName(UINT category);
  QString GetCategoryPicture(UINT category);
  // The picture and program of each of the category's first four programs in its
  // stored order, and whether it is a Linux program: the collage of its card. One
  // statement on the document's own connection, which finds the four without
  // walking the category. Empty when the catalogue is not open or cannot be read.
  struct CollageCell {
    QString bitmap;
    QString execPath;
    bool linuxProgram = false;
  };
  std::vector<CollageCell> GetCollage(UINT category);
  BOOL RenameCategory(UINT category, const QString& name);
  BOOL SortByTitle();
  BOOL SortByUserOrder();
  BOOL GetSortMode() const;
  int GetStoredSortMode(UINT category) const;
  void StoreSortMode(UINT category, int mode);

  // Publishers for the install wizard: ends with one empty name, then FALSE.
  // Throw CDaoException when the list cannot be read.
  BOOL GetFirstPublisher(QString& name);
  BOOL GetNextPublisher(QString& name);

  CDataExecute* Execute() const { return m_pExecute; }

  // An object that lives exactly as long as the document: a guard for calls that
  // may come when it is gone (the end of a program started from it).
  QObject* LifetimeContext();

  // True while the update merge holds the catalogue's record sets: nothing may call
  // the document then (see docs/architecture.md, "One thing at a time").
  BOOL IsBusy() const;  // for tests
  // Runs fn now when the document is not busy, else as a posted call on context once
  // it is no longer busy. Requests that reach the document from outside (the bus
  // objects, a second copy, posted calls) go through it.
  void CallWhenIdle(QObject* context, std::function<void()> fn);

  CPublisherSet* m_pPublishers = nullptr;
  BOOL m_bSortByTitle[kCategoryCount] = {FALSE, FALSE, FALSE, FALSE};
  BOOL m_bDatabaseOpen = FALSE;
  CDataContents* m_pContents = nullptr;
  CDataExecute* m_pExecute = nullptr;
  // The catalogue opened but did not check out, and was not replaced: it is read,
  // and every operation that would write it fails.
  BOOL m_bDamaged = FALSE;

 private:
  void OpenCatalogue();
  void CloseCatalogue();
  BOOL CanWrite() {
    if (m_bCheckPending) AwaitCheck();
    return m_pExecute && !m_bDamaged ? TRUE : FALSE;
  }
  // The one way a change reaches the catalogue (see the top of this file): change
  // runs when the catalogue can be written and says whether it found what to change;
  // what it throws runs undo and is reported. The views hear hint after a change.
  BOOL Write(long hint, const std::function<BOOL()>& change, const std::function<void()>& undo = {});
  // Edits the row of the program at index with change; false when there is none or
  // it cannot be updated. Throws what the update throws.
  BOOL EditRow(int index, const std::function<void()>& change);
  // The undo of a row edit that failed.
  std::function<void()> CancelRowEdit();
  // Takes the result of the check under way; when the file is damaged, asks now
  // (askNow) or as a posted call.
  void TakeCheckResult(BOOL askNow);
  // The question of a damaged file (message 161) when a good copy exists, and the
  // restore on Yes; true when the copy took the damaged file's place.
  BOOL OfferRestore();
  // OfferRestore after the views exist: they are told when the catalogue changed.
  void OfferRestoreAfterStart();
  // Moves m_pExecute to the program at index; FALSE when there is none.
  BOOL Position(int index);
  BOOL PositionContents(UINT category);
  BOOL SetSort(int mode);
  // The Linux program part of the row with this [Unique] (none: m_bLinux 0).
  CLinuxProgram ReadLinuxProgram(LONG unique);
  // Writes it for the row (a row that is no Linux program loses its entry); throws
  // CDaoException.
  void WriteLinuxProgram(LONG unique, const CLinuxProgram& program);

  QString m_strPath;  // the catalogue file
  BOOL m_bCheckPending = FALSE;
  std::unique_ptr<catalogue::CBackgroundCheck> m_pCheck;
  // Where the check's result and a later question are posted; lives as long as the document.
  std::unique_ptr<QObject> m_pCheckContext;
};
