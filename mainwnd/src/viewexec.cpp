#include "mainwnd/viewexec.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "viewbase/viewmsgbox.h"

namespace {
// A page shows four programs, one panel each.
constexpr int kPanelsPerPage = 4;
// Slot i shows position first + i with the key disc of the remote's key for it.
constexpr UINT kSlotKeys[kPanelsPerPage] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW,
                                            IDB_KEY_BLUE};

// The widget under the mouse may be a child inside a panel, so the parents are climbed until a
// CGameExec turns up; null when there is none.
CGameExec* PanelOf(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (auto* panel = qobject_cast<CGameExec*>(w)) return panel;
  return nullptr;
}
}  // namespace

CViewExec::CViewExec(QWidget* parent) : CAppView(parent) { Init(); }

CViewExec::CViewExec(QWidget* parent, CDIB* backdrop) : CAppView(parent, backdrop) { Init(); }

CViewExec::~CViewExec() {
  m_pPanels.reset();  // the panels go before the background they draw
}

void CViewExec::Init() {
  setFocusPolicy(Qt::StrongFocus);
  try {
    m_pPanelBackground = std::make_unique<CDIB>();
    m_bPanelBackground = m_pPanelBackground->Load(&vlplay::Module(), IDB_PANEL) &&
                         m_pPanelBackground->GetWidth() > 0;
  } catch (...) {
    m_bPanelBackground = FALSE;
  }

  m_commands.Add(ID_NEXT_PAGE,
                 {[this] { OnNextPage(); },
                  [this] { return BOOL(!GetBusy() && m_nFirst < Count() - kPanelsPerPage); },
                  {}});
  m_commands.Add(ID_PREV_PAGE,
                 {[this] { OnPrevPage(); }, [this] { return BOOL(!GetBusy() && m_nFirst != 0); }, {}});
  m_commands.Add(ID_PROGRAM_RUN, {[this] { OnProgramRun(); }, [this] {
                                    return BOOL(MenuProgramValid() &&
                                                GetDoc()->IsProgramInstalled(m_nMenuIndex));
                                  }, {}});
  m_commands.Add(ID_PROGRAM_DELETE,
                 {[this] { OnProgramDelete(); }, [this] { return BOOL(MenuProgramValid()); }, {}});
  m_commands.Add(ID_PROGRAM_PROPERTIES,
                 {[this] { OnProgramProperties(); }, [this] { return BOOL(MenuProgramValid()); }, {}});
  m_commands.Add(ID_PROGRAM_NEW, {[this] { OnProgramNew(); }, {}, {}});
  m_commands.Add(ID_AUTO_ARRANGE,
                 {[this] { OnAutoArrange(); }, {},
                  [this] { return BOOL(GetDoc() && GetDoc()->GetSortMode() == 1); }});
  m_route.Append(&m_commands);
}

CVlplayDoc* CViewExec::GetDoc() const { return static_cast<CVlplayDoc*>(GetDocument()); }

int CViewExec::Count() const { return GetDoc() ? GetDoc()->GetProgramCount() : 0; }

// The position was stored when the menu opened and is -1 without a panel; the list may have shrunk
// since, so the range is tested afresh.
bool CViewExec::MenuProgramValid() const {
  return GetDoc() && m_nMenuIndex >= 0 && m_nMenuIndex < Count();
}

BOOL CViewExec::Create(CVlplayDoc* document) {
  if (!document || m_pPanels) return FALSE;
  document->AddView(this);
  m_pPanels = std::make_unique<CGame>();
  if (!IsReady()) {
    vlplay::ViewMessageBox(IDS_BACKDROP_LOAD_FAILED, MB_OK);
    m_pPanels.reset();
    return FALSE;
  }
  for (int slot = 0; slot < kPanelsPerPage; ++slot) {
    if (!m_pPanels->AddProgramPanel(m_nFirst + slot, this, kSlotKeys[slot], document,
                                    m_pPanelBackground.get(), CGameExec::kProgramMode)) {
      m_pPanels.reset();
      return FALSE;
    }
  }
  m_pPanels->Arrange(size());
  return TRUE;
}

void CViewExec::resizeEvent(QResizeEvent* event) {
  CAppView::resizeEvent(event);
  // A resize can arrive before Create has made the panels.
  if (m_pPanels) m_pPanels->Arrange(event->size());
}

void CViewExec::ClampFirst() {
  const int count = Count();
  if (count <= kPanelsPerPage)
    m_nFirst = 0;
  else if (m_nFirst + kPanelsPerPage > count)
    m_nFirst = ((count - 1) / kPanelsPerPage) * kPanelsPerPage;
}

void CViewExec::OnUpdate(platform::CView*, long hint, void*) {
  if (!m_pPanels) return;
  if (hint == HINT_CATEGORY_NAMES) return;
  if (hint == HINT_PROGRAMS_CHANGED) {
    GetMainFrame()->UpdateBarButtons();  // the count may have changed
    return;
  }
  if (hint == HINT_CATALOGUE_CHANGED) {
    m_pPanels->ReloadPanels();
    GetMainFrame()->UpdateBarButtons();
    return;
  }
  // The frame switched to a view: a category's programs, first brought into range.
  ClampFirst();
  ShowPage();
}

void CViewExec::ShowPage() {
  if (m_pPanels) m_pPanels->ShowFrom(m_nFirst);
  GetMainFrame()->UpdateBarButtons();
}

void CViewExec::NextPage() {
  // Asked again here: a burst of requests never pages past the last program.
  if (m_nFirst >= Count() - kPanelsPerPage) return;
  m_nFirst += kPanelsPerPage;
  setFocus(Qt::OtherFocusReason);
  ShowPage();
}

void CViewExec::PrevPage() {
  m_nFirst = m_nFirst <= kPanelsPerPage ? 0 : m_nFirst - kPanelsPerPage;
  setFocus(Qt::OtherFocusReason);
  ShowPage();
}

void CViewExec::OnRemoteVisible(BOOL visible) {
  if (m_pPanels) m_pPanels->EnablePanels(!visible);
  SetBusy(visible);
  GetMainFrame()->UpdateBarButtons();  // the page commands wait while it shows
}

BOOL CViewExec::OnChar(QChar ch) {
  IAppFrame* frame = GetMainFrame();
  const QChar c = ch.toLower();
  if (OnPageChar(c, m_commands)) return TRUE;
  const int slot = QStringLiteral("rgyb").indexOf(c);
  if (slot >= 0) {
    if (frame->IsRemotePresent() && m_pPanels) m_pPanels->ActivatePanel(slot);
    return TRUE;
  }
  if (c == QLatin1Char('s')) {
    (void)frame->ShowAllTitles();
    return TRUE;
  }
  return FALSE;
}

void CViewExec::keyPressEvent(QKeyEvent* event) {
  // The arrows and Return while no card has the focus give it to the first card;
  // Left and Right move it between the cards.
  if (m_pPanels && m_pPanels->HandleViewKey(event->key())) {
    event->accept();
    return;
  }
  // The menu keys (also when a panel passes them on), the character.
  CAppView::keyPressEvent(event);
}

BOOL CViewExec::OpenContextMenu(QWidget* window, const QPoint& screenPos) {
  // From the keyboard (the Menu key, the remote's too) the menu is about the card
  // that has the focus; with none focused it is about no card.
  if (!window && m_pPanels) window = m_pPanels->GetPanel(m_pPanels->GetFocusedPanel());
  OpenProgramMenu(window, screenPos);
  return TRUE;
}

void CViewExec::OpenProgramMenu(QWidget* window, const QPoint& screenPos) {
  CGameExec* panel = PanelOf(window);
  m_pMenuPanel = panel;
  m_nMenuIndex = panel ? panel->GetIndex() : -1;
  PopupMenu(CreateCommandMenu(IDR_PROGRAM_MENU, &m_route, this), screenPos);
}

// ---- the menu's commands -------------------------------------------------------------

void CViewExec::OnProgramRun() {
  if (m_pMenuPanel) m_pMenuPanel->Activate();
}

void CViewExec::OnProgramProperties() {
  CVlplayDoc* doc = GetDoc();
  if (!MenuProgramValid()) return;
  CExecItem item;
  // The dialog edits this local item; the document changes only through UpdateProgram, so
  // cancelling needs no undo.
  if (!doc->GetProgram(m_nMenuIndex, item)) return;
  // The dialog runs its own event loop, in which the remote can switch the category
  // or the catalogue change: the program is found again by its [Unique] afterwards.
  const LONG unique = doc->GetProgramUnique(m_nMenuIndex);
  const FrameResult result = GetMainFrame()->EditProgramProperties(item);
  if (!result) {
    vlplay::ViewMessageBox(result.message, MB_OK);
    return;
  }
  if (result.value != IDOK) return;
  const int index = doc->FindProgramByUnique(unique);
  // A program that vanished while the dialog was open is reported as a failed save.
  if (index < 0 || !doc->UpdateProgram(index, item)) {
    vlplay::ViewMessageBox(IDS_SAVE_FAILED, MB_OK);
    return;
  }
  // If the program moved, say from position 5 to 7, the panel no longer stands for it and is not
  // reloaded here.
  if (m_pMenuPanel && index == m_nMenuIndex) {
    m_pMenuPanel->Reload(m_nMenuIndex, TRUE);
    m_pMenuPanel->RedrawParts();
  }
}

void CViewExec::OnProgramDelete() {
  CVlplayDoc* doc = GetDoc();
  if (!MenuProgramValid()) return;
  QString text = vlplay::Module().LoadString(IDS_CONFIRM_DELETE);
  text.replace(QLatin1String("%1"), doc->GetProgramTitle(m_nMenuIndex));
  if (vlplay::ViewMessageBox(text, MB_YESNO) != IDYES) return;
  if (!doc->DeleteProgram(m_nMenuIndex)) {
    vlplay::ViewMessageBox(IDS_DELETE_FAILED, MB_OK);
    return;
  }
  // The last program of the last page gone: the page before it.
  ClampFirst();
  ShowPage();
}

void CViewExec::OnProgramNew() {
  CVlplayDoc* doc = GetDoc();
  if (!doc) return;
  CExecItem item;
  const FrameResult result = GetMainFrame()->EditProgramProperties(item);
  if (!result) {
    vlplay::ViewMessageBox(result.message, MB_OK);
    return;
  }
  if (result.value != IDOK) return;
  if (!doc->AddProgram(item)) {
    vlplay::ViewMessageBox(IDS_SAVE_FAILED, MB_OK);
    return;
  }
  const int position = doc->FindProgramByTitle(item.m_Title);
  if (position != -1) {
    m_nFirst = (position / kPanelsPerPage) * kPanelsPerPage;
    ShowPage();
  }
}

void CViewExec::OnAutoArrange() {
  CVlplayDoc* doc = GetDoc();
  if (!doc) return;
  if (doc->GetSortMode() == 1) doc->SortByUserOrder();
  else doc->SortByTitle();
  ShowPage();
}
