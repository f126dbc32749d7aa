#include "views/viewcontents.h"

#include "catalogue/categories.h"
#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "tessel41/msgbox.h"
#include "viewbase/game.h"
#include "viewbase/viewmsgbox.h"

// Category i is panel i, with the disc of the remote's key that opens it.
static_assert(kCategoryCount == CPanelView::kPanelCount);

CViewContents::CViewContents(IAppFrame& frame, QWidget* parent)
    : CPanelView(frame, IDR_CATEGORY_MENU, parent) {
  Init();
}

CViewContents::CViewContents(IAppFrame& frame, QWidget* parent, CDIB* backdrop)
    : CPanelView(frame, IDR_CATEGORY_MENU, parent, backdrop) {
  Init();
}

void CViewContents::Init() {
  m_commands.Add(ID_PROGRAM_RUN, {[this] { OnOpenCategory(); }, {}, {}});
  m_commands.Add(ID_PROGRAM_PROPERTIES, {[this] { OnRenameCategory(); }, {}, {}});
}

BOOL CViewContents::Create(CVlplayDoc* document) {
  if (!document || m_pPanels) return FALSE;
  if (!document->m_bDatabaseOpen) {
    vlplay::ViewMessageBox(IDS_DATABASE_OPEN_FAILED, MB_OK, true);
    return FALSE;
  }
  if (!BeginPanels(document)) return FALSE;
  for (int i = 0; i < kCategoryCount; ++i) {
    if (!m_pPanels->AddPanel(i, document->GetCategoryName(UINT(i)),
                             document->GetCategoryPicture(UINT(i)), this, kPanelKeys[i],
                             document, PanelBackground(), CGameExec::kCategoryMode)) {
      // "Window creation failed": the view is not made.
      m_pPanels.reset();
      return FALSE;
    }
  }
  m_pPanels->Arrange(size());
  return TRUE;
}

void CViewContents::OnUpdate(platform::CView*, long hint, void*) {
  if (!m_pPanels) return;
  if (hint == HINT_PROGRAMS_CHANGED) {
    m_pPanels->RefreshCollages();
  } else if (hint == HINT_CATEGORY_NAMES) {
    // A category renamed in another view: the captions follow it.
    m_pPanels->ReloadPanels();
  }
}

BOOL CViewContents::OnChar(QChar ch) { return OnPanelChar(ch.toLower()); }

void CViewContents::OnOpenCategory() { ActivateMenuPanel(); }

void CViewContents::OnRenameCategory() {
  CVlplayDoc* doc = GetDoc();
  const int menuCategory = GetMenuCategory();
  if (!doc || menuCategory < 0 || menuCategory >= kCategoryCount) return;
  const UINT category = UINT(menuCategory);
  QString title = doc->GetCategoryName(category);
  const int result = Frame().EditCategoryName(title);
  // An empty name would leave the card without a caption: no change, as in the
  // panel's own editor.
  if (result != IDOK || title.trimmed().isEmpty()) return;
  // Refused, the name stays; renamed, every view hears it from the document.
  doc->RenameCategory(category, title);
  if (CGameExec* panel = GetMenuPanel()) panel->SetCaption(doc->GetCategoryName(category));
}
