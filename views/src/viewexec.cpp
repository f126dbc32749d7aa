/*
 * Shows the document's programs four at a time and runs the commands that page through, start,
 * edit, add, delete and sort them. The state behind it all is m_nFirst, the position of the
 * program in the first panel. Handlers that change the page or the order set m_nFirst if need be
 * and then call ShowPage(), which hands it to the panels and refreshes the bar buttons. The panels
 * exist only after Create() has succeeded, so updates that arrive earlier are ignored.
 */
#include "views/viewexec.h"

#include <QMenu>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "viewbase/programedit.h"
#include "viewbase/viewmsgbox.h"

namespace {
// A page shows four programs, one panel each: slot i shows position first + i.
constexpr int kPanelsPerPage = CPanelView::kPanelCount;
}  // namespace

CViewExec::CViewExec(IAppFrame& frame, QWidget* parent)
    : CPanelView(frame, IDR_PROGRAM_MENU, parent) {
  Init();
}

CViewExec::CViewExec(IAppFrame& frame, QWidget* parent, CDIB* backdrop)
    : CPanelView(frame, IDR_PROGRAM_MENU, parent, backdrop) {
  Init();
}

void CViewExec::Init() {
  // With 9 programs the limit is 9 - 4 = 5: pages starting at 0 and 4 have a next one, the page
  // starting at 8 does not.
  m_commands.Add(ID_NEXT_PAGE,
                 {[this] { OnNextPage(); },
                  [this] { return BOOL(!GetBusy() && m_nFirst < Count() - kPanelsPerPage); },
                  {}});
  m_commands.Add(ID_PREV_PAGE,
                 {[this] { OnPrevPage(); }, [this] { return BOOL(!GetBusy() && m_nFirst != 0); }, {}});
  // MenuProgramValid() has to come first: it makes sure there is a document and an index in range
  // before the document is asked about that program.
  m_commands.Add(ID_PROGRAM_RUN, {[this] { OnProgramRun(); }, [this] {
                                    return BOOL(MenuProgramValid() &&
                                                GetDoc()->IsProgramInstalled(GetMenuIndex()));
                                  }, {}});
  m_commands.Add(ID_PROGRAM_DELETE,
                 {[this] { OnProgramDelete(); }, [this] { return BOOL(MenuProgramValid()); }, {}});
  m_commands.Add(ID_PROGRAM_PROPERTIES,
                 {[this] { OnProgramProperties(); }, [this] { return BOOL(MenuProgramValid()); }, {}});
  m_commands.Add(ID_PROGRAM_NEW, {[this] { OnProgramNew(); }, {}, {}});
  m_commands.Add(ID_AUTO_ARRANGE,
                 {[this] { OnAutoArrange(); }, {},
                  [this] { return BOOL(GetDoc() && GetDoc()->GetSortMode() == 1); }});
}

int CViewExec::Count() const { return GetDoc() ? GetDoc()->GetProgramCount() : 0; }

// Without a document Count() is 0 too, so no index can pass. The handlers below ask this again
// themselves before they use the menu's index.
bool CViewExec::MenuProgramValid() const {
  return GetDoc() && GetMenuIndex() >= 0 && GetMenuIndex() < Count();
}

// Succeeds once at most: a view that has its panels refuses a second call. On failure no panels
// are kept.
BOOL CViewExec::Create(CVlplayDoc* document) {
  if (!document || m_pPanels) return FALSE;
  if (!BeginPanels(document)) {
    vlplay::ViewMessageBox(IDS_BACKDROP_LOAD_FAILED, MB_OK);
    return FALSE;
  }
  // All four panels are made even when the catalogue has fewer programs, so a slot's position may
  // lie past the last one.
  for (int slot = 0; slot < kPanelsPerPage; ++slot) {
    if (!m_pPanels->AddProgramPanel(m_nFirst + slot, this, kPanelKeys[slot], document,
                                    PanelBackground(), CGameExec::kProgramMode)) {
      // A partial set is dropped, because the other methods take a non-null m_pPanels to mean that
      // all the panels are there.
      m_pPanels.reset();
      return FALSE;
    }
  }
  m_pPanels->Arrange(size());
  return TRUE;
}

// Brings m_nFirst back to the start of the last page when its page would run past the end. With 8
// programs and m_nFirst 8 it becomes (7 / 4) * 4 = 4; the count - 1 avoids an empty page when the
// count is a multiple of four.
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
    Frame().UpdateBarButtons();  // the count may have changed
    return;
  }
  if (hint == HINT_CATALOGUE_CHANGED) {
    m_pPanels->ReloadPanels();
    Frame().UpdateBarButtons();
    return;
  }
  // The frame switched to a view: a category's programs, first brought into range.
  ClampFirst();
  ShowPage();
}

// m_nFirst must be final before this call, since the conditions of the page buttons are worked out
// from it.
void CViewExec::ShowPage() {
  if (m_pPanels) m_pPanels->ShowFrom(m_nFirst);
  Frame().UpdateBarButtons();
}

void CViewExec::NextPage() {
  // Asked again here: a burst of requests never pages past the last program.
  if (m_nFirst >= Count() - kPanelsPerPage) return;
  m_nFirst += kPanelsPerPage;
  setFocus(Qt::OtherFocusReason);
  ShowPage();
}

void CViewExec::PrevPage() {
  // Never goes below zero: from 8 to 4, from 4 or less to 0.
  m_nFirst = m_nFirst <= kPanelsPerPage ? 0 : m_nFirst - kPanelsPerPage;
  setFocus(Qt::OtherFocusReason);
  ShowPage();
}

void CViewExec::OnRemoteVisible(BOOL visible) {
  CPanelView::OnRemoteVisible(visible);
  // Busy turns the conditions of both page commands false, so it has to be set before the buttons
  // are refreshed.
  SetBusy(visible);
  Frame().UpdateBarButtons();  // the page commands wait while it shows
}

BOOL CViewExec::OnChar(QChar ch) {
  const QChar c = ch.toLower();
  return OnPageChar(c, m_commands) || OnPanelChar(c);
}

// ---- the menu's commands -------------------------------------------------------------

void CViewExec::OnProgramRun() { ActivateMenuPanel(); }

void CViewExec::OnProgramProperties() {
  if (!MenuProgramValid()) return;
  const int index = vlplay::EditProgram(this, Frame(), *GetDoc(), GetMenuIndex()).position;
  CGameExec* panel = GetMenuPanel();
  // Reloads in place only when the edited program still has the position the menu was opened for.
  if (index >= 0 && panel && index == GetMenuIndex()) {
    panel->Reload(index, TRUE);
    panel->RedrawParts();
  }
}

void CViewExec::OnProgramDelete() {
  CVlplayDoc* doc = GetDoc();
  if (!MenuProgramValid()) return;
  QString text = vlplay::Module().LoadString(IDS_CONFIRM_DELETE);
  // The title is put in by replace(), which does not scan inserted text again, so a title
  // containing "%1" stays as it is.
  text.replace(QLatin1String("%1"), doc->GetProgramTitle(GetMenuIndex()));
  if (vlplay::ViewMessageBox(text, MB_YESNO) != IDYES) return;
  if (!doc->DeleteProgram(GetMenuIndex())) {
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
  const int position = vlplay::AddNewProgram(this, Frame(), *doc).position;
  if (position != -1) {
    // Turns to the page that holds the new program: position 6 gives (6 / 4) * 4 = 4.
    m_nFirst = (position / kPanelsPerPage) * kPanelsPerPage;
    ShowPage();
  }
}

void CViewExec::OnAutoArrange() {
  CVlplayDoc* doc = GetDoc();
  if (!doc) return;
  // Works as a switch: title order goes back to the user's order, anything else becomes title
  // order. m_nFirst stays, so the same page may now show other programs.
  if (doc->GetSortMode() == 1) doc->SortByUserOrder();
  else doc->SortByTitle();
  ShowPage();
}
