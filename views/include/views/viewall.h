#pragma once
// CViewAll: the all-titles view (view type 3), where the catalogue is kept. The
// programs of one category as a grid of small picture cells under the strip of the
// four category tabs; Run, Delete, New, Auto Arrange and Properties from the title
// menu (menu 112) and the grid's keys; a program dragged onto another cell moves
// there in the user order, dragged onto another category's tab moves to that
// category; program files dropped from the desktop are added. The title menu's
// "Move to", Move Earlier and Move Later make the same moves without a mouse.
//
// A program is named by its [Unique] across every nested event loop (a message
// box, the properties dialog, a drag): afterwards it is found again by [Unique], and
// nothing happens when it is gone.
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <memory>

#include "platform/win32.h"
#include "viewbase/appview.h"
#include "viewbase/commandtable.h"

class CCategoryTabCtrl;
class CDIB;
class CTitleGrid;
class CVlplayDoc;
class QMimeData;

class CViewAll : public CAppView {
  Q_OBJECT

 public:
  // A view of frame (not owned; it outlives the view).
  explicit CViewAll(IAppFrame& frame, QWidget* parent = nullptr);
  // The same with a backdrop of the caller's (null: none).
  CViewAll(IAppFrame& frame, QWidget* parent, CDIB* backdrop);
  ~CViewAll() override;

  // Window creation: attaches the view to document, makes the tab strip (control 2)
  // and the grid (control 1) for the view's current size. FALSE without a document
  // or when the grid cannot be made; a strip that cannot be made leaves the view
  // without tabs.
  BOOL Create(CVlplayDoc* document);

  CVlplayDoc* GetDoc() const;
  CTitleGrid* GetGrid() const { return m_pGrid.get(); }
  // The strip, or null when it could not be made.
  CCategoryTabCtrl* GetTabs() const { return m_bTabs ? m_pTabs.get() : nullptr; }
  // The strip's rectangle at creation: left and top 10, its natural width, one row high.
  QRect GetTabRect() const { return m_rcTab; }  // for tests
  const QFont& GetTabFont() const { return m_tabFont; }

  // The position of the selected program, or -1: no selection, a cell off the page
  // or past the last program.
  int GetSelectedPosition() const;

  // The view's commands (pages, the title menu's items) for the frame's route.
  const CCommandTable& Commands() const { return m_commands; }
  // The title menu while it is open, else null.
  QMenu* GetMenu() const { return OpenMenu(); }  // for tests
  // Opens the title menu at a screen point.
  void OpenTitleMenu(const QPoint& screenPos);

  void NextPage() override;
  void PrevPage() override;
  // "," and "." page (while the frame's arrow is enabled), "p" the start screen,
  // "s" back to the view before this one.
  BOOL OnChar(QChar ch) override;
  // HINT_CATEGORY_NAMES: the tab captions again and the layout; HINT_CATALOGUE_CHANGED:
  // the page again; HINT_VIEW_ALL (the frame made this view active): OnActivateView.
  void OnUpdate(platform::CView* sender, long hint, void* hintObject) override;
  // The view became active: tool tips on, the current category's tab, the page read again.
  void OnActivateView();

  // The commands.
  void OnProgramRun();
  void OnProgramDelete();
  void OnProgramNew();
  void OnProgramProperties();
  void OnAutoArrange();
  // Files the games of the desktop's program menu that are not here yet into the
  // category of the selected tab, after asking; says how many were added.
  void OnImportDesktopGames();
  // The selected title one place earlier or later in its category, as a drag onto
  // the cell before it or onto the cell after its next does; the selection stays on
  // it (the page turns when it moves off the page).
  void OnMoveEarlier();
  void OnMoveLater();
  // The selected title to another category, as a drop on that category's tab does.
  void OnMoveToCategory(UINT category);
  // The strip's selection changed: its category is shown.
  void OnSelChange();
  // WM_TAB_DROP: the dragged program to the tab's category. Qt::MoveAction when it
  // moved; Qt::IgnoreAction when the data could not be read, the program has gone,
  // or the catalogue refused.
  Qt::DropAction OnTabDrop(int tab, const QMimeData* data);
  // WM_GRID_DROP: a dragged program to the target position (Qt::MoveAction when it
  // moved), or dropped files added (Qt::CopyAction when one was); Qt::IgnoreAction
  // when the data could not be read or nothing changed.
  Qt::DropAction OnGridDrop(int target, const QMimeData* data);
  // The grid's posted messages (WM_GRID_RUN, _NEW, _DELETE, _PROPERTIES).
  void OnGridMessage(UINT message);

  // The program path of a dropped file's name, its case kept: the name when its last
  // component ends in ".exe", ".com" or ".bat" (in any case), else empty; empty too
  // when the name holds a control character, which no DOS path may hold.
  static QString ProgramPathFromDrop(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  BOOL OpenContextMenu(QWidget* window, const QPoint& screenPos) override;

 private:
  void Init();
  int Count() const;
  int PageSize() const;
  void Layout(int cx, int cy);
  void FocusGrid();
  void RepaintGrid();
  // The dragged program's position now: by its [Unique] when the data carries it
  // (-1 when that program has gone), else the position it carries. FALSE when the
  // data cannot be read.
  BOOL DraggedPosition(const QMimeData* data, int* position);
  // What a drop on a tab and the title menu's "Move to" do: the program at position
  // to category, the page read again. FALSE when the catalogue refused.
  BOOL MoveToCategory(int position, UINT category);
  // What a drop on a cell and Move Earlier and Later do: MoveProgram(target, moved),
  // the page read again. FALSE when the catalogue refused.
  BOOL MoveInOrder(int target, int moved);
  // The selection on the program with that [Unique], the page turned to it.
  void SelectProgram(LONG unique);
  // The programs added.
  int AddDroppedFiles(const QList<QUrl>& urls);

  QRect m_rcTab{10, 10, 490, 32};
  std::unique_ptr<CCategoryTabCtrl> m_pTabs;
  BOOL m_bTabs = FALSE;
  QFont m_tabFont;
  // The face of the tabs that are not selected: the bars' dark wood, on which their
  // captions read from across the room.
  std::unique_ptr<CDIB> m_pUnselectedTabFace;
  std::unique_ptr<CTitleGrid> m_pGrid;
  CCommandTable m_commands;
  CCommandRoute m_route;
};
