/*
 * Lays a row of bitmap buttons over a tiled background, with each button bound to a command
 * through the route given at construction. Create must succeed first, because the background's
 * height fixes the height of the bar and centres the buttons. SetButton then fills or replaces a
 * slot and lays the row out again, as does each resize.
 */
#include "mainwnd/buttonbar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "viewbase/dibbutton.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dibpal.h"
#include "tessel41/theme.h"
#include "viewbase/commandtable.h"

CButtonBar::CButtonBar(CCommandRoute* route) : m_pRoute(route) {
  setProperty("controlId", kControlId);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CButtonBar::~CButtonBar() = default;

BOOL CButtonBar::Create(QWidget* parent, UINT templateId) {
  Q_UNUSED(templateId);
  // The parent is set only after the background has loaded, so a bar that failed stays without
  // one; the main frame's layout tests for that.
  if (!m_background.Load(&vlplay::Module(), IDB_BUTTON_BAR) || m_background.GetHeight() <= 0)
    return FALSE;
  setParent(parent);
  setFixedHeight(m_background.GetHeight());
  return TRUE;
}

void CButtonBar::SetButton(int slot, UINT command, UINT captionId, UINT normal, UINT pressed,
                           UINT focused, UINT disabled) {
  if (slot < 0 || slot >= kSlots) return;
  // Asking again for the command a slot already has keeps the existing button, its state and its
  // visibility.
  if (m_pButtons[slot] && m_commands[slot] == command) return;
  QRect oldRect;
  if (CDIBButton* old = m_pButtons[slot]) {
    oldRect = old->geometry();
    // The old button may be the one whose click is being handled: it goes away
    // once that is over.
    old->hide();
    old->deleteLater();
  }
  // Emptied before the new button is built, so a failed load leaves a vacant slot with command 0.
  m_pButtons[slot] = nullptr;
  m_commands[slot] = 0;

  auto* button = new CDIBButton(vlplay::Module().LoadString(captionId), this);
  button->hide();
  button->resize(10, 10);
  if (!button->LoadBitmaps(normal, pressed, focused, disabled) && !button->GetNormalBitmap()) {
    delete button;
    return;
  }
  button->SizeToContent();
  // A replacement takes over the old button's place and size, not its visibility: it stays hidden
  // until ShowButton.
  if (oldRect.isValid()) button->setGeometry(oldRect);
  BindCommandButton(button, command, m_pRoute);
  m_pButtons[slot] = button;
  m_commands[slot] = command;
  PlaceButtons();
}

void CButtonBar::ShowButton(int slot, BOOL show) {
  if (CDIBButton* button = GetButton(slot)) button->setVisible(show != FALSE);
}

BOOL CButtonBar::IsButtonEnabled(int slot) const {
  CDIBButton* button = GetButton(slot);
  if (!button) return FALSE;
  // The state is brought up to date first, so the answer does not rest on an earlier refresh.
  UpdateCommandButtons(button);
  return button->isEnabled() ? TRUE : FALSE;
}

CDIBButton* CButtonBar::GetButton(int slot) const {
  return slot >= 0 && slot < kSlots ? m_pButtons[slot].data() : nullptr;
}

UINT CButtonBar::GetCommand(int slot) const { return GetButton(slot) ? m_commands[slot] : 0; }

QSize CButtonBar::sizeHint() const { return QSize(m_background.GetWidth(), m_background.GetHeight()); }

void CButtonBar::PlaceButtons() {
  const int barWidth = width();
  const int bgHeight = m_background.GetHeight();
  for (int slot = 0; slot < kSlots; ++slot) {
    CDIBButton* button = m_pButtons[slot];
    if (!button) continue;
    const int w = button->width(), h = button->height();
    int x = 0;
    // With a bar 640 wide and buttons of 100 by 40, x is 10, 200, 340 and 520. The middle pair
    // stands one button height apart around the centre: 300 to 340.
    switch (slot) {
      case 0: x = h / 4; break;
      case 1: x = barWidth / 2 - w - h / 2; break;
      case 2: x = barWidth / 2 + h / 2; break;
      default: x = barWidth - w - h / 2; break;
    }
    button->move(x, (bgHeight - h) / 2 + 2);
  }
}

void CButtonBar::resizeEvent(QResizeEvent* event) {
  PlaceButtons();
  QWidget::resizeEvent(event);
}

void CButtonBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  CPalette* old = QelActivatePalette(&dc);
  m_background.BitBltTile(&dc, QRect(0, 0, width(), m_background.GetHeight()));
  SelectPalette(&dc, old, FALSE);
}
