#include "views/viewcontents.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include "catalogue/categories.h"
#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "viewbase/game.h"
#include "viewbase/viewmsgbox.h"

namespace {
// Category i shows the disc of the remote's key that opens it.
constexpr UINT kCategoryKeys[kCategoryCount] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW,
                                                IDB_KEY_BLUE};

// Climbs from window itself through its parents, because a click can land on a child inside a
// panel. Null in, or no panel on the way up, gives null.
CGameExec* PanelOf(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (auto* panel = qobject_cast<CGameExec*>(w)) return panel;
  return nullptr;
}
}  // namespace

CViewContents::CViewContents(QWidget* parent) : CAppView(parent) { Init(); }

CViewContents::CViewContents(QWidget* parent, CDIB* backdrop) : CAppView(parent, backdrop) {
  Init();
}

CViewContents::~CViewContents() {
  m_pPanels.reset();  // the panels go before the background they draw
}

void CViewContents::Init() {
  setFocusPolicy(Qt::StrongFocus);
  try {
    m_pPanelBackground = std::make_unique<CDIB>();
    // The width is asked for only after a successful load. An exception counts as a failed load
    // too, so the constructor still completes.
    m_bPanelBackground = m_pPanelBackground->Load(&vlplay::Module(), IDB_PANEL) &&
                         m_pPanelBackground->GetWidth() > 0;
  } catch (...) {
    m_bPanelBackground = FALSE;
  }
  m_commands.Add(ID_PROGRAM_RUN, {[this] { OnOpenCategory(); }, {}, {}});
  m_commands.Add(ID_PROGRAM_PROPERTIES, {[this] { OnRenameCategory(); }, {}, {}});
  m_route.Append(&m_commands);
}

CVlplayDoc* CViewContents::GetDoc() const { return static_cast<CVlplayDoc*>(GetDocument()); }

BOOL CViewContents::Create(CVlplayDoc* document) {
  if (!document || m_pPanels) return FALSE;
  if (!document->m_bDatabaseOpen) {
    vlplay::ViewMessageBox(IDS_DATABASE_OPEN_FAILED, MB_OK, true);
    return FALSE;
  }
  document->AddView(this);
  m_pPanels = std::make_unique<CGame>();
  if (!IsReady()) {
    m_pPanels.reset();
    return FALSE;
  }
  for (int i = 0; i < kCategoryCount; ++i) {
    if (!m_pPanels->AddPanel(i, document->GetCategoryName(UINT(i)),
                             document->GetCategoryPicture(UINT(i)), this, kCategoryKeys[i],
                             document, m_pPanelBackground.get(), CGameExec::kCategoryMode)) {
      // "Window creation failed": the view is not made.
      m_pPanels.reset();
      return FALSE;
    }
  }
  m_pPanels->Arrange(size());
  return TRUE;
}

void CViewContents::resizeEvent(QResizeEvent* event) {
  CAppView::resizeEvent(event);
  if (m_pPanels) m_pPanels->Arrange(event->size());
}

void CViewContents::OnRemoteVisible(BOOL blocked) {
  // The argument is inverted: TRUE disables the panels.
  if (m_pPanels) m_pPanels->EnablePanels(!blocked);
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

BOOL CViewContents::OnChar(QChar ch) {
  IAppFrame* frame = GetMainFrame();
  const QChar c = ch.toLower();
  // The position in the string is the category number and must keep the order of kCategoryKeys:
  // 'G' becomes 'g', index 1, the green key's category.
  const int category = QStringLiteral("rgyb").indexOf(c);
  if (category >= 0) {
    if (frame->IsRemotePresent() && m_pPanels) m_pPanels->ActivatePanel(category);
    // The letter counts as handled even when no remote is present and nothing was activated.
    return TRUE;
  }
  if (c == QLatin1Char('s')) {
    (void)frame->ShowAllTitles();
    return TRUE;
  }
  return FALSE;
}

void CViewContents::keyPressEvent(QKeyEvent* event) {
  // The arrows and Return while no card has the focus give it to the first card;
  // Left and Right move it between the cards.
  if (m_pPanels && m_pPanels->HandleViewKey(event->key())) {
    event->accept();
    return;
  }
  // The menu keys (also when a panel passes them on), the character.
  CAppView::keyPressEvent(event);
}

BOOL CViewContents::OpenContextMenu(QWidget* window, const QPoint& screenPos) {
  // From the keyboard (the Menu key, the remote's too) the menu is about the card
  // that has the focus; with none focused it is about no card.
  if (!window && m_pPanels) window = m_pPanels->GetPanel(m_pPanels->GetFocusedPanel());
  OpenCategoryMenu(window, screenPos);
  return TRUE;
}

void CViewContents::OpenCategoryMenu(QWidget* window, const QPoint& screenPos) {
  CGameExec* panel = PanelOf(window);
  m_pMenuPanel = panel;
  m_nMenuCategory = panel ? panel->GetIndex() : -1;
  PopupMenu(CreateCommandMenu(IDR_CATEGORY_MENU, &m_route, this), screenPos);
}

void CViewContents::OnOpenCategory() {
  if (m_pMenuPanel) m_pMenuPanel->Activate();
}

void CViewContents::OnRenameCategory() {
  CVlplayDoc* doc = GetDoc();
  if (!doc || m_nMenuCategory < 0 || m_nMenuCategory >= kCategoryCount) return;
  const UINT category = UINT(m_nMenuCategory);
  QString title = doc->GetCategoryName(category);
  const FrameResult result = GetMainFrame()->EditCategoryName(title);
  if (!result) {
    vlplay::ViewMessageBox(result.message, MB_OK);
    return;
  }
  // An empty name would leave the card without a caption: no change, as in the
  // panel's own editor.
  if (result.value != IDOK || title.trimmed().isEmpty()) return;
  bool renamed = true;
  try {
    doc->RenameCategory(category, title);
  } catch (...) {
    renamed = false;  // refused: nothing is reported, the name stays
  }
  if (m_pMenuPanel) m_pMenuPanel->SetCaption(doc->GetCategoryName(category));
  if (renamed) doc->UpdateAllViews(this, HINT_CATEGORY_NAMES);
}
