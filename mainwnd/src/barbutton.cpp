/*
 * Draws a push button from up to four bitmaps, one per state, and shares typed characters with the
 * window it sits in. LoadBitmaps fills the slots once, SizeToContent takes the size from the
 * normal bitmap, and paintEvent draws whichever bitmap CurrentBitmap picks. The button owns the
 * bitmaps until its destructor.
 */
#include "mainwnd/barbutton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"

CBarButton::CBarButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CBarButton::~CBarButton() {
  delete m_pNormal;
  delete m_pPressed;
  delete m_pFocused;
  delete m_pDisabled;
}

BOOL CBarButton::LoadBitmaps(UINT normal, UINT pressed, UINT focused, UINT disabled) {
  if (m_pNormal) return FALSE;
  m_pNormal = new CDIB;
  if (!m_pNormal->Load(&vlplay::Module(), normal)) return FALSE;
  BOOL all = TRUE;
  auto load = [&all](CDIB*& slot, UINT id) {
    // Id 0 means the state has no bitmap of its own: the slot stays null and CurrentBitmap falls
    // through to the normal one.
    if (!id) return;
    slot = new CDIB;
    if (!slot->Load(&vlplay::Module(), id)) all = FALSE;
  };
  load(m_pPressed, pressed);
  load(m_pFocused, focused);
  load(m_pDisabled, disabled);
  update();
  return all;
}

void CBarButton::SizeToContent() {
  if (m_pNormal && m_pNormal->GetWidth() > 0) resize(m_pNormal->GetWidth(), m_pNormal->GetHeight());
}

CDIB* CBarButton::CurrentBitmap() const {
  if (!m_pNormal) return nullptr;
  // The order decides when states overlap: pressed wins over focused, and focused over disabled.
  if (isDown() && m_pPressed) return m_pPressed;
  if (hasFocus() && m_pFocused) return m_pFocused;
  if (!isEnabled() && m_pDisabled) return m_pDisabled;
  return m_pNormal;
}

void CBarButton::paintEvent(QPaintEvent*) {
  CDIB* bitmap = CurrentBitmap();
  if (!bitmap) return;
  QPainter dc(this);
  QelActivatePalette(&dc);
  bitmap->Draw(&dc, 0, 0, SRCCOPY);
}

void CBarButton::keyPressEvent(QKeyEvent* event) {
  QWidget* top = window();
  if (top && top != this && !event->text().isEmpty()) {
    // A copy is sent so that the window's accept or ignore does not alter the event the button
    // handles next.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(top, &copy);
    QPushButton::keyPressEvent(event);
    // The main window has had the character: it must not come back up to it.
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}
