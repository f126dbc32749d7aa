/*
 * Manages a row of panels: creates them, points them at programs or categories, lays them out and
 * moves the keyboard focus between them. A slot is a panel's place in the order of adding, while
 * its index says which document entry it shows; ShowFrom changes the indexes and leaves the slots
 * alone. Layout and focus movement work with four slots.
 */
#include "viewbase/game.h"

#include <QWidget>

#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "viewbase/appview.h"
#include "viewbase/gameexec.h"

CGame::CGame(IAppFrame& frame) : m_frame(frame) {}

// The panels are also children of the widget they were created in, so this must run before that
// parent deletes them.
CGame::~CGame() {
  for (CGameExec* panel : m_panels) delete panel;
}

// A panel that cannot be built or created is not added, so the next successful one takes its slot.
BOOL CGame::AddPanel(int index, const QString& caption, const QString& pictureFile,
                     QWidget* parent, UINT keyBitmapId, CVlplayDoc* document, CDIB* background,
                     int mode) {
  CGameExec* panel = nullptr;
  try {
    panel = new CGameExec(index, caption, pictureFile, keyBitmapId, document, m_frame, background, mode);
  } catch (...) {
    return FALSE;
  }
  if (!panel->Create(parent, index)) {
    delete panel;
    return FALSE;
  }
  m_panels.push_back(panel);
  return TRUE;
}

BOOL CGame::AddProgramPanel(int position, QWidget* parent, UINT keyBitmapId,
                            CVlplayDoc* document, CDIB* background, int mode) {
  if (!document) return FALSE;
  return AddPanel(position, document->GetProgramTitle(position),
                  document->GetProgramBitmap(position), parent, keyBitmapId, document, background,
                  mode);
}

void CGame::ActivatePanel(int slot) {
  try {
    if (CGameExec* panel = GetPanel(slot)) panel->Activate();
  } catch (...) {
  }
}

// Pages the row: with first = 4, slots 0 to 3 show entries 4 to 7.
void CGame::ShowFrom(int first) {
  for (int i = 0; i < GetCount(); ++i) {
    m_panels[std::size_t(i)]->Reload(first + i, TRUE);
    m_panels[std::size_t(i)]->RedrawParts();
  }
}

void CGame::ReloadPanels() {
  for (CGameExec* panel : m_panels) {
    // FALSE keeps each panel's own index; the 0 is ignored.
    panel->Reload(0, FALSE);
    panel->RedrawParts();
  }
}

void CGame::RefreshCollages() {
  for (CGameExec* panel : m_panels) panel->RefreshCollage();
}

void CGame::EnablePanels(BOOL enable) {
  for (CGameExec* panel : m_panels) panel->setEnabled(enable != FALSE);
}

// The rectangle is in each panel's own coordinates, so the same area is repainted in all of them.
void CGame::InvalidatePanels(const QRect* rect, BOOL) {
  for (CGameExec* panel : m_panels) {
    if (rect) panel->update(*rect);
    else panel->update();
  }
}

CGameExec* CGame::GetPanel(int slot) const {
  return slot >= 0 && slot < GetCount() ? m_panels[std::size_t(slot)] : nullptr;
}

QRect CGame::GetPanelRect(int slot) const {
  const CGameExec* panel = GetPanel(slot);
  return panel ? panel->rect() : QRect();
}

int CGame::GetFocusedPanel() const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_panels[std::size_t(i)]->hasFocus()) return i;
  return -1;
}

void CGame::FocusPanel(int slot) {
  if (CGameExec* panel = GetPanel(slot)) panel->setFocus(Qt::OtherFocusReason);
}

void CGame::Arrange(const QSize& client) {
  const CGameExec* first = GetPanel(0);
  if (!first) return;
  const int w = first->width(), h = first->height();
  // Four panels leave five equal gaps. A client 1000 wide with panels of 220 gives a gap of 24 and
  // left edges at 24, 268, 512 and 756. All slots use the size of the first panel.
  const int gap = (client.width() - 4 * w) / 5;
  const int y = std::max(0, (client.height() - h) / 2);
  CWindowPosBatch batch(4);
  for (int slot = 3; slot >= 0; --slot)
    CAppView::MoveChild(&batch, GetPanel(slot), (slot + 1) * gap + slot * w, y);
  batch.Apply();
}

// With a panel focused, Left and Right are taken even at the ends of the row, and other keys are
// left to the caller. With none focused, any of these keys just focuses the first visible, enabled
// panel.
BOOL CGame::HandleViewKey(int key) {
  const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
  const bool firstKey = horizontal || key == Qt::Key_Up || key == Qt::Key_Down ||
                        key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!firstKey) return FALSE;
  if (GetFocusedPanel() >= 0) {
    if (!horizontal) return FALSE;
    MoveFocus(key == Qt::Key_Right);
    return TRUE;
  }
  for (CGameExec* panel : m_panels) {
    if (panel->isVisible() && panel->isEnabled()) {
      panel->setFocus(Qt::TabFocusReason);
      return TRUE;
    }
  }
  return FALSE;
}

// Focus stops at slots 0 and 3 and does not wrap.
void CGame::MoveFocus(bool right) {
  const int focused = GetFocusedPanel();
  if (focused < 0) return;
  if (right && focused < 3) FocusPanel(focused + 1);
  if (!right && focused > 0) FocusPanel(focused - 1);
}
