/*
 * Shows one category of the catalogue as a page of title cells below a strip of category tabs, and
 * turns commands, keys, grid messages and drops into calls on the document. The grid speaks in
 * cells and the document in positions; a position is the grid's first position plus the cell. A
 * handler usually finds the position, changes the document, then has the grid reload and the frame
 * refresh its bar buttons. Create must succeed before there is a grid to act on. Handlers that
 * open a message box or dialog hold a QPointer to the view, because it may be destroyed while the
 * box is open.
 */
#include "views/viewall.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <vector>

#include "catalogue/categories.h"
#include "catalogue/desktopimport.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "platform/discimage.h"
#include "platform/drivemap.h"
#include "res/menus.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"
#include "viewbase/discimagefile.h"
#include "viewbase/pathutil.h"
#include "viewbase/pictureimage.h"
#include "viewbase/programedit.h"
#include "viewbase/viewmsgbox.h"
#include "views/categorytabctrl.h"
#include "views/titlegrid.h"

namespace {

constexpr UINT kGridId = 1;
constexpr UINT kTabsId = 2;
// A text column of the catalogue holds at most this many characters.
constexpr int kColumnLength = 255;

// "Arial", bold, whose character cell is height pixels high.
QFont TabFont(int height) {
  QFont font(QStringLiteral("Arial"));
  font.setWeight(QFont::Bold);
  font.setStyleStrategy(QFont::PreferOutline);
  // The largest pixel size whose character cell is not higher than height.
  int size = height;
  // The first guess is only shrunk if its cell is too high. If it was shrunk, the growing loop
  // below stops at its first step, since that size has just been rejected. Growth happens when a
  // pixel size equal to height already fits.
  font.setPixelSize(size);
  while (size > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--size);
  for (int larger = size + 1; larger <= 2 * height; ++larger) {
    QFont next = font;
    next.setPixelSize(larger);
    if (QFontMetrics(next).height() > height) break;
    font = next;
  }
  return font;
}

}  // namespace

CViewAll::CViewAll(IAppFrame& frame, QWidget* parent) : CAppView(frame, parent) { Init(); }

CViewAll::CViewAll(IAppFrame& frame, QWidget* parent, CDIB* backdrop)
    : CAppView(frame, parent, backdrop) { Init(); }

CViewAll::~CViewAll() {
  // The tabs were given the addresses of m_tabFont and m_pUnselectedTabFace, so they go here,
  // while those members still exist, whatever order the header declares them in.
  m_pGrid.reset();
  m_pTabs.reset();
}

// Runs from both constructors, before Create, so the enable functions must cope with a missing
// grid or document. GetSelectedPosition gives -1 in that case, which keeps the GetDoc() calls
// behind it from being reached.
void CViewAll::Init() {
  setFocusPolicy(Qt::StrongFocus);
  m_tabFont = TabFont(18);
  // With 12 cells a page and 30 titles, first position 12 allows another page (24 < 30) and first
  // position 24 does not (36).
  m_commands.Add(ID_NEXT_PAGE, {[this] { OnNextPage(); }, [this] {
                                  return BOOL(!GetBusy() && m_pGrid &&
                                              m_pGrid->GetFirstPosition() + PageSize() < Count());
                                }, {}});
  m_commands.Add(ID_PREV_PAGE, {[this] { OnPrevPage(); }, [this] {
                                  return BOOL(!GetBusy() && m_pGrid && m_pGrid->GetFirstPosition() != 0);
                                }, {}});
  // Only this enable test asks whether the title is installed. A double click or WM_GRID_RUN goes
  // straight to OnProgramRun, which leaves that question to the launcher.
  m_commands.Add(ID_PROGRAM_RUN, {[this] { OnProgramRun(); }, [this] {
                                    const int p = GetSelectedPosition();
                                    return BOOL(p >= 0 && GetDoc()->IsProgramInstalled(p));
                                  }, {}});
  m_commands.Add(ID_PROGRAM_DELETE,
                 {[this] { OnProgramDelete(); }, [this] { return BOOL(GetSelectedPosition() >= 0); }, {}});
  m_commands.Add(ID_PROGRAM_PROPERTIES, {[this] { OnProgramProperties(); },
                                         [this] { return BOOL(GetSelectedPosition() >= 0); }, {}});
  m_commands.Add(ID_PROGRAM_NEW, {[this] { OnProgramNew(); }, {}, {}});
  // The third function reports sort mode 1, the mode in which OnAutoArrange goes back to the
  // user's order.
  m_commands.Add(ID_AUTO_ARRANGE, {[this] { OnAutoArrange(); }, {},
                                   [this] { return BOOL(GetDoc() && GetDoc()->GetSortMode() == 1); }});
  m_commands.Add(ID_IMPORT_DESKTOP_GAMES, {[this] { OnImportDesktopGames(); },
                                           [this] { return BOOL(GetDoc() != nullptr); }, {}});
  m_commands.Add(ID_MOVE_EARLIER, {[this] { OnMoveEarlier(); }, [this] { return BOOL(GetSelectedPosition() > 0); }, {}});
  m_commands.Add(ID_MOVE_LATER, {[this] { OnMoveLater(); }, [this] {
                                   const int p = GetSelectedPosition();
                                   return BOOL(p >= 0 && p + 1 < Count());
                                 }, {}});
  // The ids run on from ID_MOVE_TO_CATEGORY, so kCategoryCount ids from there must stay free for
  // these commands. Each pair of functions captures i by value and so keeps its own category.
  for (UINT i = 0; i < kCategoryCount; ++i)
    m_commands.Add(ID_MOVE_TO_CATEGORY + i, {[this, i] { OnMoveToCategory(i); }, [this, i] {
                                               return BOOL(GetSelectedPosition() >= 0 &&
                                                           GetDoc()->GetCurrentCategory() != i);
                                             }, {}});
  // The menus built in OpenTitleMenu are given m_route, and it is through this entry that they
  // find the commands above.
  m_route.Append(&m_commands);
}

// The cast is not checked at run time: the view must only be attached to a CVlplayDoc, the type
// that Create accepts.
CVlplayDoc* CViewAll::GetDoc() const { return static_cast<CVlplayDoc*>(GetDocument()); }

int CViewAll::Count() const { return GetDoc() ? GetDoc()->GetProgramCount() : 0; }

// Follows the grid's present rows and columns, so it may change with each Fit. Without a grid it
// is 0, which callers that step by pages must allow for.
int CViewAll::PageSize() const { return m_pGrid ? m_pGrid->GetRows() * m_pGrid->GetColumns() : 0; }

// Turns the chosen cell into a catalogue position, or -1 when there is none. With 12 cells a page
// and first position 12, cell 5 is position 17; if the category holds 15 titles that cell is empty
// and the answer is -1. A result of 0 or more also proves that the grid and the document exist,
// and callers rely on this.
int CViewAll::GetSelectedPosition() const {
  if (!m_pGrid || !GetDoc()) return -1;
  const int cell = m_pGrid->GetSelection();
  if (cell < 0 || cell >= PageSize()) return -1;
  const int position = m_pGrid->GetFirstPosition() + cell;
  return position < Count() ? position : -1;
}

// ---- creation and layout ------------------------------------------------------------

BOOL CViewAll::Create(CVlplayDoc* document) {
  // An existing grid means the view has been created already; a second run would attach it to the
  // document twice.
  if (!document || m_pGrid) return FALSE;
  document->AddView(this);

  m_pTabs = std::make_unique<CCategoryTabCtrl>();
  m_pTabs->Init(QelGetLightDIB(), QelGetToolbarDIB(), QelGetPalette(), PALETTERGB(42, 31, 0),
                PALETTERGB(206, 186, 127));
  m_pUnselectedTabFace = std::make_unique<CDIB>();
  // The picture is optional: if it does not load, the tabs are simply not given a face. It is kept
  // in a member because the tabs receive a bare pointer to it.
  if (m_pUnselectedTabFace->Load(&vlplay::Module(), IDB_BUTTON_BAR))
    m_pTabs->SetUnselectedFace(m_pUnselectedTabFace.get());
  m_bTabs = m_pTabs->Create(QRect(10, 10, 490, 32), this, kTabsId);
  if (m_bTabs) {
    m_pTabs->SetTabFont(&m_tabFont, TRUE);
    // Tabs go in by category number, so a tab's index is its category. OnSelChange, OnTabDrop and
    // OnUpdate depend on this.
    for (UINT i = 0; i < kCategoryCount; ++i)
      m_pTabs->InsertTab(int(i), document->GetCategoryName(i));
    m_pTabs->SizeTabs();
    // Layout reads this rectangle later: its height as that of one row of tabs, its width as the
    // widest the strip may become, and its left and top as space kept from the grid.
    m_rcTab = QRect(QPoint(10, 10), m_pTabs->size());
    m_pTabs->SetCurSel(0);
    m_pTabs->setGeometry(m_rcTab);
    m_pTabs->raise();
    m_pTabs->show();
    // Connected after SetCurSel(0), so that choosing the first tab does not run OnSelChange during
    // creation.
    connect(m_pTabs.get(), &CCategoryTabCtrl::selChange, this, &CViewAll::OnSelChange);
    m_pTabs->SetDropHandler([this](int tab, const QMimeData* data) { return OnTabDrop(tab, data); });
  } else {
    // The view carries on without tabs; the code for the strip tests GetTabs() first.
    m_pTabs.reset();
  }

  m_pGrid = std::make_unique<CTitleGrid>();
  QRect r(0, 0, width(), height());
  // Fit adjusts r in place to a size that suits the grid, and the grid is then created with it.
  m_pGrid->Fit(r);
  if (!m_pGrid->Create(this, r, kGridId, document)) {
    // A null m_pGrid is how the other methods recognise a view that has no grid, so a failed one
    // must not stay behind.
    m_pGrid.reset();
    return FALSE;
  }
  m_pGrid->move(m_rcTab.left(), m_rcTab.top() + m_rcTab.height());
  m_pGrid->lower();
  m_pGrid->show();
  // The keyboard belongs to the grid: the keys it does not use come on to the view.
  setFocusProxy(m_pGrid.get());
  connect(m_pGrid.get(), &CTitleGrid::gridMessage, this, &CViewAll::OnGridMessage);
  m_pGrid->SetDropHandler([this](int target, const QMimeData* data) { return OnGridDrop(target, data); });
  // The cell number in the signal is ignored: OnProgramRun works from the grid's selection.
  connect(m_pGrid.get(), &CTitleGrid::doubleClicked, this, [this](int) { OnProgramRun(); });
  // The first page with no cell chosen yet: the commands that act on a program wait
  // for the user to pick one.
  m_pGrid->Reload();
  m_pGrid->update();
  // The position given to the grid above is provisional; this call centres the strip and the grid
  // in the view.
  Layout(width(), height());
  return TRUE;
}

void CViewAll::resizeEvent(QResizeEvent* event) {
  CAppView::resizeEvent(event);
  Layout(event->size().width(), event->size().height());
}

// Centres the strip and the grid as one block. Say the view is 800 by 600, m_rcTab is 490 by 32 at
// (10, 10) and there is one row of tabs: the grid is offered 790 by 558. If Fit makes that 760 by
// 540, x is 20 and y is 14, the strip is 490 wide, and the grid starts at 14 + 32 - 1 = 45.
void CViewAll::Layout(int cx, int cy) {
  const int rowHeight = m_rcTab.height();
  const int rows = GetTabs() ? m_pTabs->GetRowCount() : 0;
  int stripHeight = rows * rowHeight;
  if (!m_pGrid) return;

  QRect fitted(0, 0, cx - m_rcTab.left(), cy - m_rcTab.top() - stripHeight);
  m_pGrid->Fit(fitted);
  // A grid that already has the right size is only moved, not given a new geometry.
  const bool sameSize = m_pGrid->size() == fitted.size();
  int y = (cy - fitted.height() - stripHeight) / 2;
  int x = (cx - fitted.width()) / 2;
  const int stripWidth = std::min(m_rcTab.width(), fitted.width());

  // Captures by reference, so the second call below uses the recalculated x, y, stripHeight and
  // fitted.
  auto place = [&](bool applySize) {
    // The strip and the grid move together; the grid's top row of pixels lies under
    // the strip's last one.
    if (GetTabs()) {
      m_pTabs->setGeometry(x, y, stripWidth, stripHeight);
      m_pTabs->show();
    }
    if (applySize) m_pGrid->setGeometry(QRect(QPoint(x, y + stripHeight - 1), fitted.size()));
    else m_pGrid->move(x, y + stripHeight - 1);
  };
  place(!sameSize);

  // The strip's new width may wrap its tabs into another number of rows: once more
  // with the strip's new height.
  if (GetTabs() && m_pTabs->GetRowCount() != rows) {
    // A second row of 32 pixels leaves the grid 32 fewer to fit into, so its size and the centring
    // are worked out again. The strip keeps its width in this pass.
    stripHeight = m_pTabs->GetRowCount() * rowHeight;
    fitted = QRect(0, 0, cx - m_rcTab.left(), cy - m_rcTab.top() - stripHeight);
    m_pGrid->Fit(fitted);
    y = (cy - fitted.height() - stripHeight) / 2;
    x = (cx - fitted.width()) / 2;
    place(true);
  }
}

// ---- paging, keys, menu -------------------------------------------------------------

void CViewAll::NextPage() {
  // The end of the catalogue is not tested here; the enable function of ID_NEXT_PAGE does that.
  if (m_pGrid) m_pGrid->SetTop(m_pGrid->GetFirstPosition() + PageSize());
  Frame().UpdateBarButtons();
}

void CViewAll::PrevPage() {
  // The first position need not be a multiple of the page size, so it is held at 0: from 5 with 12
  // cells a page, the step would otherwise lead to -7.
  if (m_pGrid) m_pGrid->SetTop(std::max(0, m_pGrid->GetFirstPosition() - PageSize()));
  Frame().UpdateBarButtons();
}

BOOL CViewAll::OnChar(QChar ch) {
  IAppFrame* frame = &Frame();
  const QChar c = ch.toLower();
  // The page keys are tried first, and the letter is already in lower case, so S and s do the
  // same. FALSE at the end tells the caller that the key was not used.
  if (OnPageChar(c, m_commands)) return TRUE;
  if (c == QLatin1Char('s')) {
    frame->GoBack();
    return TRUE;
  }
  return FALSE;
}

BOOL CViewAll::OpenContextMenu(QWidget* window, const QPoint& screenPos) {
  // The menu keys (from the view or passed on by the grid): the title menu at the
  // view's corner. Of the clicks, only one on the grid has a menu.
  if (!window) {
    OpenTitleMenu(screenPos);
    return TRUE;
  }
  // Climbs from the clicked widget, so a click on a child of the grid counts as one on the grid.
  // Reaching the view first means the click was elsewhere; it is still reported as handled, but
  // opens no menu.
  for (QWidget* w = window; w; w = w->parentWidget()) {
    if (w == m_pGrid.get()) {
      OpenTitleMenu(screenPos);
      break;
    }
    if (w == this) break;
  }
  return TRUE;
}

void CViewAll::OpenTitleMenu(const QPoint& screenPos) {
  // The program menu, and below it the view's own commands: the moves a drag makes,
  // for a remote, and the desktop's games.
  static const std::vector<vlplay::MenuItemResource> items = [] {
    std::vector<vlplay::MenuItemResource> list;
    if (const vlplay::MenuResource* program = vlplay::FindMenuResource(IDR_PROGRAM_MENU))
      list.assign(program->items.begin(), program->items.end());
    list.push_back({0, nullptr});
    list.push_back({ID_MOVE_EARLIER, "Move &Earlier"});
    list.push_back({ID_MOVE_LATER, "Move &Later"});
    list.push_back({0, nullptr});
    list.push_back({ID_IMPORT_DESKTOP_GAMES, "&Import Games from the Program Menu..."});
    return list;
  }();
  QMenu* menu = CreateCommandMenu(vlplay::MenuResource{IDR_PROGRAM_MENU, items}, &m_route, this);
  if (CVlplayDoc* doc = GetDoc(); doc && menu) {
    // "Move to": the other categories by their names now, above Move Earlier.
    std::vector<QByteArray> names;
    std::vector<vlplay::MenuItemResource> others;
    names.reserve(kCategoryCount);
    for (UINT i = 0; i < kCategoryCount; ++i) {
      if (i == doc->GetCurrentCategory()) continue;
      QString name = doc->GetCategoryName(i);
      // Qt takes a single ampersand as the mark of a shortcut letter. Doubled, it is shown: "Cards
      // & Dice" becomes "Cards && Dice".
      names.push_back(name.replace(QLatin1Char('&'), QLatin1String("&&")).toUtf8());
      others.push_back({ID_MOVE_TO_CATEGORY + i, names.back().constData()});
    }
    QMenu* moveTo = CreateCommandMenu(vlplay::MenuResource{0, others}, &m_route, menu);
    moveTo->setTitle(QStringLiteral("&Move to"));
    // If Move Earlier is not found this stays null, and insertMenu then adds the submenu at the
    // end.
    QAction* before = nullptr;
    for (QAction* action : menu->actions())
      if (CommandIdOf(action) == ID_MOVE_EARLIER) before = action;
    menu->insertMenu(before, moveTo);
    // The submenu's own entry is not made from a command id, so its enabled state is set by hand,
    // now and again each time the menu is about to show. With moveTo as context, the connection
    // ends with the submenu.
    const auto update = [this, moveTo] { moveTo->menuAction()->setEnabled(GetSelectedPosition() >= 0); };
    connect(menu, &QMenu::aboutToShow, moveTo, update);
    update();
  }
  PopupMenu(menu, screenPos);
}

// ---- document updates -----------------------------------------------------------------

void CViewAll::OnUpdate(platform::CView*, long hint, void*) {
  if (!m_pGrid) return;
  if (hint == HINT_CATEGORY_NAMES) {
    if (CVlplayDoc* doc = GetDoc(); doc && GetTabs())
      for (UINT i = 0; i < kCategoryCount; ++i) m_pTabs->SetTab(int(i), doc->GetCategoryName(i));
    // New names can change the widths of the tabs and so the number of rows they wrap into.
    Layout(width(), height());
  } else if (hint == HINT_CATALOGUE_CHANGED) {
    m_pGrid->Reload();
    m_pGrid->update();
  } else if (hint == HINT_VIEW_ALL) {
    OnActivateView();
  }
  // A change of the catalogue may add or take away a page.
  Frame().UpdateBarButtons();
}

// The category may have been changed while another view was in use, so the tab is set from the
// document, not the other way round.
void CViewAll::OnActivateView() {
  if (!m_pGrid || !GetDoc()) return;
  m_pGrid->ActivateToolTip(TRUE);
  if (GetTabs()) m_pTabs->SetCurSel(int(GetDoc()->GetCurrentCategory()));
  // The list may have become shorter than the place where the page starts: with first position 24
  // and 10 titles left, the grid goes back to the start.
  if (Count() < m_pGrid->GetFirstPosition()) {
    m_pGrid->SetTop(0);
  } else {
    m_pGrid->Reload();
    m_pGrid->update();
  }
}

void CViewAll::OnSelChange() {
  CVlplayDoc* doc = GetDoc();
  if (!doc || !GetTabs() || !m_pGrid) return;
  const int tab = m_pTabs->GetCurSel();
  if (tab < 0) return;
  // The document must change category before the grid reloads, or the grid would read the old one
  // again. Cell 0 is then chosen; in an empty category GetSelectedPosition still gives -1.
  doc->SelectCategory(UINT(tab));
  m_pGrid->Reload();
  m_pGrid->update();
  m_pGrid->SetSelection(0);
  Frame().UpdateBarButtons();
}

// ---- commands ------------------------------------------------------------------------

void CViewAll::FocusGrid() {
  if (m_pGrid) m_pGrid->setFocus(Qt::OtherFocusReason);
}

void CViewAll::RepaintGrid() {
  if (!m_pGrid) return;
  m_pGrid->Reload();
  m_pGrid->update();
  Frame().UpdateBarButtons();
}

// The grid's own keys and clicks end in the same handlers as the menu commands, so both meet the
// same checks. Unknown messages are ignored.
void CViewAll::OnGridMessage(UINT message) {
  switch (message) {
    case WM_GRID_RUN: OnProgramRun(); break;
    case WM_GRID_NEW: OnProgramNew(); break;
    case WM_GRID_DELETE: OnProgramDelete(); break;
    case WM_GRID_PROPERTIES: OnProgramProperties(); break;
    default: break;
  }
}

void CViewAll::OnProgramRun() {
  CVlplayDoc* doc = GetDoc();
  const int position = GetSelectedPosition();
  // A position of 0 or more means there is a document, so doc needs no test of its own. The same
  // holds in OnProgramDelete and OnProgramProperties.
  if (position < 0) return;
  CExecItem item;
  if (!doc->GetProgram(position, item)) return;
  // The launcher deals with programs that are not installed.
  Frame().RunProgram(item);
}

void CViewAll::OnProgramDelete() {
  CVlplayDoc* doc = GetDoc();
  const int position = GetSelectedPosition();
  if (position < 0) return;
  // Positions shift when titles come or go: if the one at 3 disappears while the question is open,
  // a title at 7 moves to 6. The unique number still finds it.
  const LONG unique = doc->GetProgramUnique(position);
  QString text = vlplay::Module().LoadString(IDS_CONFIRM_DELETE);
  text.replace(QLatin1String("%1"), doc->GetProgramTitle(position));
  // The message box runs its own event loop, in which the view can be destroyed. The pointer then
  // becomes null, and no member may be touched after that.
  QPointer<CViewAll> self(this);
  const int answer = vlplay::ViewMessageBox(text, MB_YESNO);
  if (!self) return;
  if (answer == IDYES) {
    // Found again: the catalogue may have changed while the question was open.
    const int now = doc->FindProgramByUnique(unique);
    if (now >= 0) {
      if (doc->DeleteProgram(now)) RepaintGrid();
      else vlplay::ViewMessageBox(IDS_DELETE_FAILED, MB_OK);
    }
  }
  // Tested again because the failure message above may have opened a second box.
  if (self) FocusGrid();
}

void CViewAll::OnProgramNew() {
  CVlplayDoc* doc = GetDoc();
  if (!doc || !m_pGrid) return;
  QPointer<CViewAll> self(this);
  const int position = vlplay::AddNewProgram(this, Frame(), *doc).position;
  if (!self) return;
  if (position != -1 && m_pGrid) {
    m_pGrid->Reload();
    // The document answers with a position but the grid wants a cell: position 14 on a page that
    // starts at 12 is cell 2.
    const int cell = position - m_pGrid->GetFirstPosition();
    m_pGrid->SetSelection(cell);
    m_pGrid->InvalidateCell(cell);
  }
  FocusGrid();
}

void CViewAll::OnProgramProperties() {
  CVlplayDoc* doc = GetDoc();
  const int position = GetSelectedPosition();
  if (position < 0) return;
  // Noted before the dialog opens, so that the same cell can be chosen again after the reload.
  const int cell = m_pGrid->GetSelection();
  QPointer<CViewAll> self(this);
  const bool confirmed = vlplay::EditProgram(this, Frame(), *doc, position).confirmed;
  if (!self) return;
  if (confirmed && m_pGrid) {
    m_pGrid->Reload();
    m_pGrid->SetSelection(cell);
    m_pGrid->InvalidateCell(cell);
  }
  FocusGrid();
}

void CViewAll::OnAutoArrange() {
  CVlplayDoc* doc = GetDoc();
  if (!doc) return;
  if (doc->GetSortMode() == 1) doc->SortByUserOrder();
  else doc->SortByTitle();
  RepaintGrid();
}

void CViewAll::OnImportDesktopGames() {
  CVlplayDoc* doc = GetDoc();
  if (!doc) return;
  // Category and name are fixed before the question, so the import goes where the user was told it
  // would, even if another tab is chosen meanwhile.
  const UINT category = doc->GetCurrentCategory();
  if (category >= kCategoryCount) return;
  const QString name = doc->GetCategoryName(category);
  QPointer<CViewAll> self(this);
  if (vlplay::ViewMessageBox(vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_ASK).arg(name),
                             MB_YESNO | MB_ICONQUESTION) != IDYES || !self)
    return;
  const catalogue::DesktopImportResult result = catalogue::ImportDesktopGames(*doc, category);
  if (!self) return;
  RepaintGrid();
  // Up to two messages follow. With 3 added and 1 failed both counts are reported; with none added
  // and 2 failed only the failure; with neither, that there was nothing to import. The first arg
  // fills the lowest numbered marker, so the count comes before the name.
  if (result.added > 0)
    vlplay::ViewMessageBox(
        vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_DONE).arg(result.added).arg(name), MB_OK);
  else if (result.failed == 0)
    vlplay::ViewMessageBox(IDS_IMPORT_DESKTOP_NONE, MB_OK);
  if (result.failed > 0 && self)
    vlplay::ViewMessageBox(vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_FAILED).arg(result.failed),
                           MB_OK | MB_ICONEXCLAMATION);
  if (self) FocusGrid();
}

// ---- moves ---------------------------------------------------------------------------

BOOL CViewAll::MoveToCategory(int position, UINT category) {
  CVlplayDoc* doc = GetDoc();
  const BOOL moved = doc->SetProgramCategory(position, category);
  doc->Refresh();
  RepaintGrid();
  return moved;
}

// Puts the title at moved in front of the one at target. A refused move leaves the grid as it is.
// The number of titles stays the same, so the bar buttons are not refreshed here.
BOOL CViewAll::MoveInOrder(int target, int moved) {
  CVlplayDoc* doc = GetDoc();
  if (!doc->MoveProgram(target, moved)) return FALSE;
  doc->Refresh();
  m_pGrid->Reload();
  m_pGrid->update();
  return TRUE;
}

void CViewAll::SelectProgram(LONG unique) {
  const int position = GetDoc()->FindProgramByUnique(unique);
  const int page = PageSize();
  // A page size of 0 must stop here, because the loops below would then never get any further.
  if (position < 0 || page <= 0) return;
  // Turns whole pages until the title is in view. With 12 cells and top 12, position 11 gives top
  // 0 and cell 11, while position 24 gives top 24 and cell 0.
  int top = m_pGrid->GetFirstPosition();
  while (position < top) top = std::max(0, top - page);
  while (position >= top + page) top += page;
  if (top != m_pGrid->GetFirstPosition()) m_pGrid->SetTop(top);
  const int cell = position - top;
  m_pGrid->SetSelection(cell);
  m_pGrid->InvalidateCell(cell);
  Frame().UpdateBarButtons();
}

void CViewAll::OnMoveEarlier() {
  const int position = GetSelectedPosition();
  if (position <= 0) return;
  // Taken before the move, which changes the title's position; SelectProgram finds it again by
  // this number.
  const LONG unique = GetDoc()->GetProgramUnique(position);
  // Dropped on the cell before it: in front of the title there.
  if (MoveInOrder(position - 1, position)) SelectProgram(unique);
  FocusGrid();
}

// In A B C D, moving A from 0 uses target 2, in front of C, and gives B A C D. Target 1 would put
// A in front of B, where it already is.
void CViewAll::OnMoveLater() {
  const int position = GetSelectedPosition();
  if (position < 0 || position + 1 >= Count()) return;
  const LONG unique = GetDoc()->GetProgramUnique(position);
  // Dropped on the cell after the next one: in front of the title there, or last
  // when there is none.
  if (MoveInOrder(position + 2, position)) SelectProgram(unique);
  FocusGrid();
}

void CViewAll::OnMoveToCategory(UINT category) {
  const int position = GetSelectedPosition();
  // MoveToCategory makes no checks of its own, so a missing selection, a bad number and the
  // current category are all turned away here.
  if (position < 0 || category >= kCategoryCount || category == GetDoc()->GetCurrentCategory()) return;
  MoveToCategory(position, category);
  FocusGrid();
}

// ---- drops ---------------------------------------------------------------------------

BOOL CViewAll::DraggedPosition(const QMimeData* data, int* position) {
  if (!vlplay::IsReadableProgramDrag(data)) return FALSE;
  qint32 dragged = 0, unique = 0;
  vlplay::ReadDragInt(data, vlplay::kProgramDragFormat, &dragged);
  // The unique number is preferred because it still holds if the list has changed since the drag
  // began. The bare position is used only when there is no such number, and must lie within the
  // list.
  if (vlplay::ReadDragInt(data, vlplay::kProgramUniqueFormat, &unique)) {
    *position = GetDoc()->FindProgramByUnique(LONG(unique));
    return TRUE;
  }
  *position = dragged >= 0 && dragged < Count() ? int(dragged) : -1;
  return TRUE;
}

Qt::DropAction CViewAll::OnTabDrop(int tab, const QMimeData* data) {
  CVlplayDoc* doc = GetDoc();
  if (!doc || !vlplay::HasProgramDragFormat(data)) return Qt::IgnoreAction;
  // Drop handlers are called from within Qt's event handling, which exceptions must not pass
  // through, so any failure becomes an ignored drop.
  try {
    int position = -1;
    // Data that cannot be read, or a program that has gone meanwhile: nothing moves.
    if (!DraggedPosition(data, &position) || position < 0) return Qt::IgnoreAction;
    if (!GetTabs() || tab < 0 || tab >= m_pTabs->GetItemCount()) return Qt::IgnoreAction;
    return MoveToCategory(position, UINT(tab)) ? Qt::MoveAction : Qt::IgnoreAction;
  } catch (...) {
    return Qt::IgnoreAction;
  }
}

Qt::DropAction CViewAll::OnGridDrop(int target, const QMimeData* data) {
  CVlplayDoc* doc = GetDoc();
  if (!doc || !m_pGrid) return Qt::IgnoreAction;
  try {
    // Program drags are dealt with first and always end in this block; one that cannot be read is
    // ignored, not tried as a list of files. The target is passed on without a range test, since a
    // place after the last title means the end.
    if (vlplay::HasProgramDragFormat(data)) {
      int dragged = -1;
      if (!DraggedPosition(data, &dragged) || dragged < 0) return Qt::IgnoreAction;
      if (!MoveInOrder(target, dragged)) return Qt::IgnoreAction;
      m_pGrid->SetSelection(-1);  // the focus frame hidden, the selection kept
      return Qt::MoveAction;
    }
    if (vlplay::HasShellFileList(data)) {
      // One picture dropped on a title's cell becomes its picture.
      const QList<QUrl> urls = data->urls();
      // Only a single file is taken as a picture or disc image. Several go to AddDroppedFiles,
      // whatever they are. A lone picture on an empty cell is ignored.
      if (urls.size() == 1 && urls[0].isLocalFile() && vlplay::IsPictureFile(urls[0].toLocalFile())) {
        if (target < 0 || target >= Count() ||
            !vlplay::SetProgramPictureFromFile(*doc, target, urls[0].toLocalFile()))
          return Qt::IgnoreAction;
        m_pGrid->Reload();
        m_pGrid->update();
        return Qt::CopyAction;
      }
      // One disc image, its title's disc; a bad one is said and changes nothing.
      if (urls.size() == 1 && urls[0].isLocalFile() && platform::IsDiscImageName(urls[0].toLocalFile())) {
        if (target < 0 || target >= Count()) return Qt::IgnoreAction;
        // The view may be gone by the time a message about a bad image is closed; the drop then
        // counts as ignored.
        QPointer<CViewAll> self(this);
        const BOOL set = vlplay::SetProgramDiscImageFromFile(*doc, target, urls[0].toLocalFile());
        return self && set ? Qt::CopyAction : Qt::IgnoreAction;
      }
      return AddDroppedFiles(urls) > 0 ? Qt::CopyAction : Qt::IgnoreAction;
    }
    return Qt::IgnoreAction;
  } catch (...) {
    return Qt::IgnoreAction;
  }
}

// Returns the path unchanged if it names a DOS program, otherwise a null string. Control
// characters rule a path out. "C:/GAMES/Maze.EXE" is compared as "maze.exe" and returned with its
// capitals.
QString CViewAll::ProgramPathFromDrop(const QString& name) {
  for (QChar ch : name)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return QString();
  // Only the last component's extension counts: "shortcut to maze.exe.lnk" and a
  // folder named "x.exe" in the path are not programs. The extension is compared
  // in lower case; the path keeps the case it has.
  const QString file =
      name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1).toLower();
  for (const char* ext : {".exe", ".com", ".bat"})
    if (file.endsWith(QLatin1String(ext))) return name;
  return QString();
}

// Takes the files one by one and returns how many became titles; a file that fails does not stop
// the rest. The caller must have made sure that there is a document and a grid.
int CViewAll::AddDroppedFiles(const QList<QUrl>& urls) {
  CVlplayDoc* doc = GetDoc();
  int added = 0;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString host = url.toLocalFile();
    const QFileInfo info(host);
    if (!info.isFile()) continue;  // a folder is never a program, whatever its name
    const QString path = ProgramPathFromDrop(platform::HostToDosPath(info.absoluteFilePath()));
    // A desktop entry or a Linux program becomes a title that starts directly.
    if (path.isEmpty()) {
      CExecItem linuxItem;
      if (catalogue::ItemFromLinuxFile(info.absoluteFilePath(), &linuxItem) && doc->AddProgram(linuxItem))
        ++added;
      continue;
    }
    // A name the catalogue cannot hold whole is skipped, never cut; so is one that
    // does not lead back to the file as a DOS path (characters no DOS name holds).
    if (path.isEmpty() || path.size() > kColumnLength) continue;
    if (platform::DosToHostPath(path).isEmpty()) continue;
    CExecItem item;
    const QString name = SplitFileName(path, FALSE);
    // Only the last dot counts, so MAZE.V2.EXE gets the title MAZE.V2.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    item.m_Title = dot >= 0 ? name.left(dot) : QString();
    item.m_Exec_Path = path;
    item.m_Publisher = vlplay::Module().LoadString(IDS_UNKNOWN_PUBLISHER);
    item.m_Installed = 1;
    item.m_DOS_Game = 0;
    if (doc->AddProgram(item)) ++added;  // a file that cannot be added is passed over
  }
  // Runs even when nothing was added, so the selection goes to the first cell after any such drop.
  m_pGrid->Reload();
  m_pGrid->update();
  m_pGrid->SetSelection(0);
  return added;
}
