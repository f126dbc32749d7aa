/*
 * A push button drawn entirely from up to four bitmaps, one per state, which it owns and deletes.
 * Each paint turns the widget's current state into ODS flags, picks a bitmap by them and draws it
 * at the top-left corner. Until LoadBitmaps has run nothing is drawn.
 */
#include "viewbase/dibbutton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"

CDIBButton::CDIBButton(QWidget* parent) : QPushButton(parent) {
  // Nothing is painted where the bitmap does not reach: the bar shows through.
  setFlat(true);
}

CDIBButton::CDIBButton(const QString& caption, QWidget* parent) : CDIBButton(parent) {
  setText(caption);
}

CDIBButton::~CDIBButton() {
  delete m_pNormal;
  delete m_pPressed;
  delete m_pFocused;
  delete m_pDisabled;
}

// The slots are filled at most once: a later call returns FALSE and changes nothing. The normal
// bitmap is required, the others are optional.
BOOL CDIBButton::LoadBitmaps(UINT normal, UINT pressed, UINT focused, UINT disabled) {
  if (m_pNormal) return FALSE;
  const platform::HINSTANCE module = &vlplay::Module();
  if (normal == 0) return FALSE;
  m_pNormal = new CDIB;
  if (!m_pNormal->Load(module, normal)) {
    update();
    return FALSE;
  }
  BOOL ok = TRUE;
  const auto load = [&](CDIB*& slot, UINT id) {
    // Id 0 leaves the slot null, and ChooseBitmap passes over it.
    if (id == 0) return;
    slot = new CDIB;
    if (!slot->Load(module, id)) ok = FALSE;
  };
  load(m_pPressed, pressed);
  load(m_pFocused, focused);
  load(m_pDisabled, disabled);
  update();
  return ok;
}

void CDIBButton::SizeToContent() {
  if (m_pNormal) resize(m_pNormal->GetWidth(), m_pNormal->GetHeight());
}

UINT CDIBButton::ItemState() const {
  UINT state = 0;
  if (isDown()) state |= ODS_SELECTED;
  if (hasFocus()) state |= ODS_FOCUS;
  if (!isEnabled()) state |= ODS_DISABLED;
  return state;
}

// Pressed goes before focused, focused before disabled. A button both pressed and focused but
// without a pressed bitmap shows the focused one.
CDIB* CDIBButton::ChooseBitmap(UINT itemState) const {
  if ((itemState & ODS_SELECTED) && m_pPressed) return m_pPressed;
  if ((itemState & ODS_FOCUS) && m_pFocused) return m_pFocused;
  if ((itemState & ODS_DISABLED) && m_pDisabled) return m_pDisabled;
  return m_pNormal;
}

void CDIBButton::DrawItem(QPainter* dc, UINT itemState) {
  CDIB* dib = ChooseBitmap(itemState);
  if (!dib) return;
  CPalette* old = QelActivatePalette(dc);
  dib->Draw(dc, 0, 0, SRCCOPY);
  SelectPalette(dc, old, FALSE);
}

void CDIBButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawItem(&painter, ItemState());
}

// A key that produces text goes to the top-level window first, as a copy, then to the button's
// normal handling. Keys without text skip the window.
void CDIBButton::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty()) {
    QWidget* target = window();
    if (target && target != this) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                     event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                     event->isAutoRepeat(), quint16(event->count()));
      // sendEvent returns after delivery, so the copy can live on the stack.
      QCoreApplication::sendEvent(target, &copy);
    }
  }
  QPushButton::keyPressEvent(event);
  // The main window has had the character: it must not come back to it by way of
  // the parents.
  if (!event->text().isEmpty()) event->accept();
}
