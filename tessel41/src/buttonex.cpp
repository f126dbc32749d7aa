#include "tessel41/buttonex.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <QFontMetrics>

#include "tessel41/dib.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

UINT CButtonEx::m_UseCount = 0;
QFont* CButtonEx::m_pDefaultCustomFont = nullptr;

CButtonEx::CButtonEx()
    : m_crFocus(PALETTERGB(132, 99, 48)),
      m_crText(PALETTERGB(0, 0, 0)),
      // The desktop's grey for a disabled caption all but vanishes on the tan face: a
      // dark brown reads on it (about 4.7 to 1 against the face's mean colour) and, with
      // the light etch DrawItem gives it, stays apart from the black of an enabled one.
      m_crDisabledText(RGB(56, 40, 24)),
      m_pBackGndDIB(QelGetDarkDIB()) {
  ++m_UseCount;
}

// The last wrapper to go frees the shared font. Clearing the pointer lets a button created
// afterwards make a new one.
CButtonEx::~CButtonEx() {
  Detach();
  if (--m_UseCount == 0) {
    delete m_pDefaultCustomFont;
    m_pDefaultCustomFont = nullptr;
  }
}

// Detaching first keeps a wrapper to one button at a time, and deletes the previous one if it was
// owned. The new button must not be null.
void CButtonEx::Attach(QPushButton* button, bool owned) {
  Detach();
  m_hWnd = button;
  m_bOwnsWindow = owned;
  tessel41::SetAttachedObject(button, this);
  button->installEventFilter(this);
}

void CButtonEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  // The back link is cleared only while it still names this wrapper, since another object may have
  // taken the button over.
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  // m_hWnd is emptied before the delete, so code that runs during the button's destruction already
  // finds this wrapper detached.
  QPushButton* w = m_hWnd;
  m_hWnd = nullptr;
  if (m_bOwnsWindow) delete w;
  m_bOwnsWindow = false;
}

BOOL CButtonEx::Create(QString caption, const QRect& rect, QWidget* parent, UINT nID,
                       IRButtonType type) {
  m_IRButtonType = type;
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(rect);
  tessel41::SetDlgCtrlID(button, static_cast<int>(nID));
  // The low four bits are 0xB, the owner-draw type, so IsDefault asks the widget instead of
  // reading the style bit.
  tessel41::SetWindowStyle(button, 0x5000000Bu);
  Attach(button, true);
  button->show();
  return TRUE;
}

BOOL CButtonEx::CreateFromDlgItem(UINT nID, QWidget* parent, IRButtonType type) {
  m_IRButtonType = type;
  auto* button = qobject_cast<QPushButton*>(tessel41::GetDlgItem(parent, static_cast<int>(nID)));
  if (!button) return FALSE;
  // A control has one attached object. A previous CButtonEx is detached so that it does not keep a
  // pointer to a button it no longer draws.
  if (QObject* other = tessel41::GetAttachedObject(button); other && other != this) {
    if (auto* otherButton = dynamic_cast<CButtonEx*>(other)) otherButton->Detach();
    button->removeEventFilter(other);
    tessel41::SetAttachedObject(button, nullptr);
  }
  Attach(button, false);
  // Push button types 0 and 1 (default) both become 0xB here, so the style no longer tells them
  // apart.
  tessel41::SetWindowStyle(button, tessel41::GetWindowStyle(button) | BS_OWNERDRAW);
  return TRUE;
}

BOOL CButtonEx::IsDefault() const {
  // The owner-draw type (0xB) replaces the push button's type and has the default bit
  // set for every button: an owner-drawn button is the default one when its push
  // button is.
  if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) return m_hWnd && m_hWnd->isDefault();
  return (GetStyle() & BS_DEFPUSHBUTTON) != 0;
}

QPushButton* CButtonEx::GetButton() const { return m_hWnd.data(); }

QWidget* CButtonEx::GetSafeHwnd() const { return m_hWnd.data(); }

UINT CButtonEx::GetDlgCtrlID() const {
  return static_cast<UINT>(tessel41::GetDlgCtrlID(m_hWnd.data()));
}

DWORD CButtonEx::GetStyle() const { return tessel41::GetWindowStyle(m_hWnd.data()); }

UINT CButtonEx::GetState() const {
  if (!m_hWnd) return 0;
  UINT state = 0;
  if (m_hWnd->isDown()) state |= BST_PUSHED;
  if (m_hWnd->hasFocus()) state |= BST_FOCUS;
  return state;
}

void CButtonEx::ShowBlips(BOOL bShow) {
  m_bShowBlips = bShow;
  Invalidate(TRUE);
}

// update() only schedules a repaint through the event loop. The erase flag is ignored because
// DrawItem repaints the face anyway.
void CButtonEx::Invalidate(BOOL) {
  if (m_hWnd) m_hWnd->update();
}

// The result borrows the caller's painter and must not outlive it. Without a button, the rectangle
// and state keep their initial values.
DRAWITEMSTRUCT CButtonEx::MakeDrawItem(QPainter* pDC) const {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = GetDlgCtrlID();
  dis.hwndItem = m_hWnd.data();
  dis.hDC = pDC;
  if (m_hWnd) {
    dis.rcItem = m_hWnd->rect();
    if (m_hWnd->isDown()) dis.itemState |= ODS_SELECTED;
    if (!m_hWnd->isEnabled()) dis.itemState |= ODS_DISABLED;
    if (m_hWnd->hasFocus()) dis.itemState |= ODS_FOCUS;
  }
  return dis;
}

bool CButtonEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hWnd && event->type() == QEvent::Paint) {
    QPainter painter(m_hWnd);
    DRAWITEMSTRUCT dis = MakeDrawItem(&painter);
    DrawItem(&dis);
    // Returning true swallows the paint event; otherwise Qt would draw its own button over this
    // one.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Arial with a cell height of 16 pixels (the font height the platform was given):
// the largest pixel size whose line height fits in 16.
QFont* CButtonEx::GetCustomFont() {
  // After this, m_pFont may alias the shared font, so it must not be deleted per button. This
  // wrapper's own count keeps the font alive.
  if (!m_pFont && !m_pDefaultCustomFont) m_pDefaultCustomFont = new QFont(tessel41::MakeArial16());
  if (!m_pFont) m_pFont = m_pDefaultCustomFont;
  return m_pFont;
}

// Unless blips are permanent, the disc shows only while the button's top-level window is the
// active one.
bool CButtonEx::BlipVisible() const {
  if (m_IRButtonType == irNone || !m_bShowBlips || !m_hWnd) return false;
  if (m_bPermanentBlips) return true;
  QWidget* top = m_hWnd->window();
  QWidget* foreground = QApplication::activeWindow();
  if (top == m_hWnd) return foreground == nullptr;  // no top-level owner
  return foreground == top;
}

CStaticBitmap* CButtonEx::Blip(IRButtonType type) {
  switch (type) {
    case irRed: return QelGetRedNipple();
    case irGreen: return QelGetGreenNipple();
    case irYellow: return QelGetYellowNipple();
    case irBlue: return QelGetBlueNipple();
    default: return nullptr;
  }
}

void CButtonEx::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  QPainter* dc = lpDIS ? lpDIS->hDC : nullptr;
  if (!dc || !m_hWnd) return;
  dc->save();
  const QString caption = m_hWnd->text();
  const QRect client = m_hWnd->rect();
  QRect r = lpDIS->rcItem;
  CPalette* oldPalette = QelActivatePalette(dc);
  _COLORRANGE3D* shading = QelGet3DShading();
  const bool pushed = (lpDIS->itemState & ODS_SELECTED) != 0;

  // Face.
  if (m_pBackGndDIB && !pushed) {
    m_pBackGndDIB->BitBltTile(dc, r);
    CPaintDCEx::DrawColorEdge(dc, &r, EDGE_RAISED, 1, shading, FALSE);
  } else if (m_pBackGndDIB) {
    r.translate(1, 1);
    m_pBackGndDIB->BitBltTile(dc, r);
    r.translate(-1, -1);
    CPaintDCEx::DrawColorEdge(dc, &r, EDGE_SUNKEN, 1, shading, FALSE);
    r.translate(1, 1);  // picture and caption go one pixel right and down
  } else {
    dc->fillRect(client, QelResolveColor(m_crBackGnd));
    CPaintDCEx::DrawColorEdge(dc, &r, pushed ? EDGE_RAISED : EDGE_SUNKEN, 2, shading, FALSE);
  }

  // Picture.
  if (m_pImage && m_pImage->GetWidth() > 0) {
    const int pw = m_pImage->GetWidth(), ph = m_pImage->GetHeight();
    QPoint p;
    if (!caption.isEmpty())
      p = QPoint(r.left() + 6, r.top() + (client.height() - ph) / 2);
    else
      p = QPoint(r.left() + (client.width() - pw) / 2, r.top() + (client.height() - ph) / 2);
    if (m_pMask) {
      dc->setBackground(QelResolveColor(PALETTERGB(255, 255, 255)));
      dc->setPen(QelResolveColor(PALETTERGB(0, 0, 0)));
      m_pMask->Draw(dc, p.x(), p.y(), SRCAND);
    }
    m_pImage->Draw(dc, p.x(), p.y(), SRCPAINT);
    r.setLeft(r.left() + pw + 2);
  }

  if (!caption.isEmpty()) {
    // Focus frame, one pixel wide, 3 pixels inside.
    if (lpDIS->itemState & ODS_FOCUS) {
      const QRect f = r.adjusted(3, 3, -3, -3);
      if (f.width() > 0 && f.height() > 0) {
        const QColor c = QelResolveColor(m_crFocus);
        dc->fillRect(QRect(f.left(), f.top(), f.width(), 1), c);
        dc->fillRect(QRect(f.left(), f.bottom(), f.width(), 1), c);
        dc->fillRect(QRect(f.left(), f.top(), 1, f.height()), c);
        dc->fillRect(QRect(f.right(), f.top(), 1, f.height()), c);
      }
    }

    // The remote key's disc; the caption area starts at its right edge.
    if (BlipVisible()) {
      if (CStaticBitmap* disc = Blip(m_IRButtonType)) {
        CStaticBitmap* red = QelGetRedNipple();
        const int w = red->GetWidth(), h = red->GetHeight();
        const int x = r.left() + (3 * w) / 4;
        const int y = r.top() + (r.height() - h) / 2;
        disc->Draw(QPoint(x, y), dc);
        r.setLeft(x + w);
      }
    }

    dc->setBackgroundMode(Qt::TransparentMode);
    if (m_bUseCustomFont == 1) dc->setFont(*GetCustomFont());
    constexpr int kFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    if (disabled) {
      // Engraved: the letters' light etch one pixel right and down, in the light of
      // the button's own edges.
      dc->setPen(QelResolveColor(shading ? shading->crHighlight : PALETTERGB(255, 255, 255)));
      dc->drawText(r.translated(1, 1), kFlags, caption);
    }
    dc->setPen(QelResolveColor(disabled ? m_crDisabledText : m_crText));
    dc->drawText(r, kFlags, caption);
  }

  SelectPalette(dc, oldPalette, FALSE);
  dc->restore();
}

namespace tessel41 {
QFont MakeArial16() {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  // Shrinks from 16 until the line height fits, but stops at 8 and accepts that size even if it is
  // still too tall.
  int px = 16;
  font.setPixelSize(px);
  while (px > 8 && QFontMetrics(font).height() > 16) font.setPixelSize(--px);
  return font;
}

// Must match the layout in DrawItem. A 16-pixel disc and a 40-pixel caption give 28 + 40 + 12 =
// 80. The red disc is measured even when bBlip is false, so it has to be available.
int ButtonWidthFor(const QString& caption, bool bBlip) {
  constexpr int kMargin = 6;
  const int disc = QelGetRedNipple()->GetWidth();
  // The disc stands 3/4 of its width in from the left; the caption starts at its edge.
  const int discRoom = bBlip ? (3 * disc) / 4 + disc : 0;
  QString text = caption;
  // A mnemonic ampersand is not drawn, so it must not add width.
  text.remove(QLatin1Char('&'));
  return discRoom + QFontMetrics(MakeArial16()).horizontalAdvance(text) + 2 * kMargin;
}
}  // namespace tessel41
