/*
 * Runs a view that hosts a set of panels. Both constructors end in Init, which loads the panel
 * background and completes the command route. The panels exist only after BeginPanels succeeds, so
 * the resize, remote and key handlers test for them first. Opening a context menu stores the panel
 * it belongs to, and ActivateMenuPanel acts on that stored panel later.
 */
#include "viewbase/panelview.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include "catalogue/vlplaydoc.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "viewbase/game.h"

namespace {
// Climbs from window through its parents, so a click on a panel's child widget still finds the
// panel; null when no ancestor is one.
CGameExec* PanelOf(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (auto* panel = qobject_cast<CGameExec*>(w)) return panel;
  return nullptr;
}
}  // namespace

CPanelView::CPanelView(IAppFrame& frame, UINT menuId, QWidget* parent)
    : CAppView(frame, parent), m_nMenuId(menuId) {
  Init();
}

CPanelView::CPanelView(IAppFrame& frame, UINT menuId, QWidget* parent, CDIB* backdrop)
    : CAppView(frame, parent, backdrop), m_nMenuId(menuId) {
  Init();
}

CPanelView::~CPanelView() {
  m_pPanels.reset();  // the panels go before the background they draw
}

void CPanelView::Init() {
  setFocusPolicy(Qt::StrongFocus);
  // A failed load, a zero-width bitmap or an exception clears the flag, and construction goes on
  // without a panel background.
  try {
    m_pPanelBackground = std::make_unique<CDIB>();
    m_bPanelBackground = m_pPanelBackground->Load(&vlplay::Module(), IDB_PANEL) &&
                         m_pPanelBackground->GetWidth() > 0;
  } catch (...) {
    m_bPanelBackground = FALSE;
  }
  m_route.Append(&m_commands);
}

CVlplayDoc* CPanelView::GetDoc() const { return static_cast<CVlplayDoc*>(GetDocument()); }

BOOL CPanelView::BeginPanels(CVlplayDoc* document) {
  // The view joins the document before the readiness test, so it stays attached even when FALSE is
  // returned.
  document->AddView(this);
  if (!IsReady()) return FALSE;
  m_pPanels = std::make_unique<CGame>(Frame());
  return TRUE;
}

void CPanelView::resizeEvent(QResizeEvent* event) {
  CAppView::resizeEvent(event);
  if (m_pPanels) m_pPanels->Arrange(event->size());
}

void CPanelView::OnRemoteVisible(BOOL blocked) {
  if (m_pPanels) m_pPanels->EnablePanels(!blocked);
}

BOOL CPanelView::OnPanelChar(QChar c) {
  // The position in the string is the panel slot: 'r' is 0, 'g' 1, 'y' 2, 'b' 3. Capitals do not
  // match.
  const int slot = QStringLiteral("rgyb").indexOf(c);
  if (slot >= 0) {
    // Without a remote or panels the letter does nothing, yet it still counts as handled.
    if (Frame().IsRemotePresent() && m_pPanels) m_pPanels->ActivatePanel(slot);
    return TRUE;
  }
  if (c == QLatin1Char('s')) {
    Frame().ShowAllTitles();
    return TRUE;
  }
  return FALSE;
}

void CPanelView::keyPressEvent(QKeyEvent* event) {
  if (m_pPanels && m_pPanels->HandleViewKey(event->key())) {
    event->accept();
    return;
  }
  // The menu keys (also when a panel passes them on), the character.
  CAppView::keyPressEvent(event);
}

BOOL CPanelView::OpenContextMenu(QWidget* window, const QPoint& screenPos) {
  OpenPanelMenu(window, screenPos);
  return TRUE;
}

QWidget* CPanelView::MenuKeyWindow() const {
  return m_pPanels ? m_pPanels->GetPanel(m_pPanels->GetFocusedPanel()) : nullptr;
}

void CPanelView::OpenPanelMenu(QWidget* window, const QPoint& screenPos) {
  CGameExec* panel = PanelOf(window);
  m_pMenuPanel = panel;
  // -1 marks a menu opened outside the panels.
  m_nMenuIndex = panel ? panel->GetIndex() : -1;
  PopupMenu(CreateCommandMenu(m_nMenuId, &m_route, this), screenPos);
}

void CPanelView::ActivateMenuPanel() {
  if (m_pMenuPanel) m_pMenuPanel->Activate();
}
