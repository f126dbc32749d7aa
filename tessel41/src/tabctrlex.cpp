/*
 * Takes over the look of a QTabBar: an event filter swallows its paint events and redraws tabs,
 * labels, coloured discs and page frame with the theme's textures and colours. CreateFromCTabCtrl
 * attaches the object to a tab bar and Detach releases it. OnPaint lays down the background, has
 * DrawItem fill each tab, then adds the edges and the frame. CalcSize belongs after the tabs have
 * been added, since it pads only the labels present; it also sets the style sheet whose left
 * padding ShowBlips later adjusts.
 */
#include "tessel41/tabctrlex.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QTabBar>

#include "tessel41/dib.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

namespace {

constexpr int kLabelMax = 100;
constexpr int kDisc = 15;
// With discs shown, a label's area starts 1.5 disc widths further right.
constexpr int kBlipIndent = 3 * kDisc / 2;

// Lines as the platform draws them: each segment from its start point up to, but
// not including, its end point. Axis-parallel segments only.
void PolyLine(QPainter* dc, const QColor& c, std::initializer_list<QPoint> points) {
  // prev points into the initializer list, which lives until the call returns. Going from x 10 to
  // x 4 gives n = 6 and x0 = 5, so pixels 5 to 10 are filled and the end point 4 is left out.
  const QPoint* prev = nullptr;
  for (const QPoint& p : points) {
    if (prev) {
      const int dx = (p.x() > prev->x()) - (p.x() < prev->x());
      const int dy = (p.y() > prev->y()) - (p.y() < prev->y());
      const int n = std::max(std::abs(p.x() - prev->x()), std::abs(p.y() - prev->y()));
      if (dx == 0 || dy == 0) {
        const int x0 = dx < 0 ? prev->x() - n + 1 : prev->x();
        const int y0 = dy < 0 ? prev->y() - n + 1 : prev->y();
        if (n > 0) dc->fillRect(QRect(x0, y0, dx ? n : 1, dy ? n : 1), c);
      }
    }
    prev = &p;
  }
}

// Exclusive edges of a QRect, as a RECT has them.
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

CStaticBitmap* DiscFor(quint32 value) {
  switch (value) {
    case 1: return QelGetRedNipple();
    case 2: return QelGetGreenNipple();
    case 3: return QelGetYellowNipple();
    case 4: return QelGetBlueNipple();
    default: return nullptr;
  }
}

}  // namespace

CTabCtrlEx::CTabCtrlEx()
    : m_pBackGndDIB(QelGetLightDIB()),
      m_pFaceDIB(QelGetLightDIB()),
      m_pPalette(QelGetPalette()),
      m_crShadow(QelGet3DShading()->crShadow),
      m_crHighlight(QelGet3DShading()->crHighlight),
      m_crFocus(PALETTERGB(132, 99, 48)) {}

CTabCtrlEx::~CTabCtrlEx() { Detach(); }

QTabBar* CTabCtrlEx::GetSafeHwnd() const { return m_hWnd.data(); }

BOOL CTabCtrlEx::CreateFromDlgItem(UINT nID, QWidget* pParent) {
  return CreateFromCTabCtrl(qobject_cast<QTabBar*>(tessel41::GetDlgItem(pParent, static_cast<int>(nID))));
}

BOOL CTabCtrlEx::CreateFromCTabCtrl(QTabBar* pTabCtrl) {
  if (!pTabCtrl) return FALSE;
  // Detaching first also clears this object's own entry, so attaching to the same tab bar again
  // starts afresh.
  Detach();
  m_bPadded = false;
  // Another CTabCtrlEx gives the bar up through its own Detach, so that its pointer is cleared
  // too. An object of another type only loses its event filter.
  if (QObject* other = tessel41::GetAttachedObject(pTabCtrl); other && other != this) {
    if (auto* tab = dynamic_cast<CTabCtrlEx*>(other)) tab->Detach();
    pTabCtrl->removeEventFilter(other);
  }
  m_hWnd = pTabCtrl;
  tessel41::SetAttachedObject(pTabCtrl, this);
  pTabCtrl->installEventFilter(this);
  pTabCtrl->update();
  return TRUE;
}

void CTabCtrlEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  m_hWnd->update();
  m_hWnd = nullptr;
}

// Only the pointers are kept, so both bitmaps must live as long as they are painted with. A null
// bitmap leaves its texture out.
BOOL CTabCtrlEx::SetDIBs(CDIB* pBackGnd, CDIB* pFace, CDIBPalEx* pPalette, COLORREF crShadow,
                         COLORREF crHighlight) {
  m_pBackGndDIB = pBackGnd;
  m_pFaceDIB = pFace;
  m_pPalette = pPalette;
  m_crShadow = crShadow;
  m_crHighlight = crHighlight;
  return TRUE;
}

void CTabCtrlEx::ShowBlips(BOOL bShow) {
  const bool changed = (m_bShowBlips != 0) != (bShow != 0);
  m_bShowBlips = bShow;
  if (changed && m_bPadded) ApplyPadding();
  if (m_hWnd) m_hWnd->update();
}

void CTabCtrlEx::ApplyPadding() {
  if (!m_hWnd) return;
  // kBlipIndent is 3 * 15 / 2 = 22, so the left padding is 30 pixels with discs and 8 without.
  // DrawItem moves the label's area by the same 22.
  const int left = 8 + (m_bShowBlips ? kBlipIndent : 0);
  m_hWnd->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 4px 8px 4px %1px; margin: 0px; border: none; }")
          .arg(left));
}

void CTabCtrlEx::CalcSize() {
  if (!m_hWnd) return;
  for (int i = 0; i < m_hWnd->count(); ++i)
    m_hWnd->setTabText(i, QStringLiteral("   ") + m_hWnd->tabText(i).left(kLabelMax));
  // The tabs are measured with the label font, so that the padded labels fit the
  // tabs they are drawn in, and with the style sheet's padding: 8 across, 4 down.
  if (m_hFont) m_hWnd->setFont(*m_hFont);
  m_bPadded = true;
  ApplyPadding();
  m_hWnd->update();
  tessel41::SendNotify(m_hWnd, TCN_SELCHANGE);
}

// Keeps a copy of the font; after a null, OnPaint uses the system's general font. The tab bar
// itself gets the font only in CalcSize, so the tab sizes do not follow until then.
LONG CTabCtrlEx::OnWMSetFont(const QFont* hFont, BOOL bRedraw) {
  if (hFont)
    m_hFont = *hFont;
  else
    m_hFont.reset();
  if (bRedraw == 1 && m_hWnd) m_hWnd->update();
  return 0;
}

int CTabCtrlEx::TabsBottom() const {
  int b = 0;
  if (m_hWnd)
    for (int i = 0; i < m_hWnd->count(); ++i) b = std::max(b, Bottom(m_hWnd->tabRect(i)));
  return b;
}

void CTabCtrlEx::AdjustRect(BOOL bLarger, QRect* pRect) const {
  if (!pRect) return;
  // The page area leaves the tabs and 2 pixels inside the frame on every side.
  const int top = TabsBottom() + 2;
  // With tabs ending at 24, top is 26: a 200 x 100 rectangle at 0,0 shrinks to 196 x 72 at 2,26.
  // bLarger does the exact reverse.
  if (bLarger)
    pRect->adjust(-2, -top, 2, 2);
  else
    pRect->adjust(2, top, -2, -2);
}

BOOL CTabCtrlEx::OnEraseBkgnd(QPainter* pDC) {
  CPalette* old = QelActivatePalette(pDC);
  if (m_pBackGndDIB) m_pBackGndDIB->BitBltTile(pDC, m_hWnd->rect());
  SelectPalette(pDC, old, FALSE);
  return TRUE;
}

void CTabCtrlEx::OnPaint() {
  QTabBar* bar = m_hWnd;
  CPaintDCEx dc(bar);
  OnEraseBkgnd(&dc);
  CPalette* oldPalette = QelActivatePalette(&dc);
  dc.setFont(m_hFont ? *m_hFont : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  const QColor shadow = QelResolveColor(m_crShadow);
  const QColor highlight = QelResolveColor(m_crHighlight);

  const int B = TabsBottom();
  const int S = bar->currentIndex();
  const int F = bar->hasFocus() ? bar->currentIndex() : -1;
  for (int i = 0; i < bar->count(); ++i) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_TAB;
    dis.CtlID = static_cast<UINT>(tessel41::GetDlgCtrlID(bar));
    dis.itemID = static_cast<UINT>(i);
    dis.hwndItem = bar;
    dis.hDC = &dc;
    if (i == S) dis.itemState |= ODS_SELECTED;
    if (i == F) dis.itemState |= ODS_FOCUS;
    dis.itemData = static_cast<quintptr>(bar->tabData(i).toUInt());

    // A tab at x 50, 80 wide, spans 48 to 130 when selected; the others keep their left edge and
    // start 2 pixels lower. rcItem then leaves 2 pixels free at each side, here 50 to 128.
    QRect o = bar->tabRect(i);
    if (i == S)
      o.setLeft(o.left() - 2);
    else
      o.setTop(o.top() + 2);
    dis.rcItem = o.adjusted(2, 0, -2, 0);
    DrawItem(&dis);

    const int L = o.left(), T = o.top(), R = Right(o), Bo = Bottom(o);
    // The top line lies inside the rectangle DrawItem has just filled, so the edges must come
    // after it.
    PolyLine(&dc, highlight, {QPoint(L, i == S ? Bo : Bo - 2), QPoint(L, T), QPoint(R - 1, T)});
    PolyLine(&dc, shadow, {QPoint(R - 2, T + 2), QPoint(R - 2, Bo - 1)});
    if (i != S && Bo == B) PolyLine(&dc, highlight, {QPoint(L, Bo), QPoint(R, Bo)});
  }

  QelActivatePalette(&dc);
  const QRect k = bar->rect();
  if (m_pFaceDIB && Bottom(k) > B) m_pFaceDIB->BitBltTile(&dc, QRect(0, B, k.width(), Bottom(k) - B));

  // Page frame, open under the selected tab.
  const QRect q = bar->count() > 0 ? bar->tabRect(S >= 0 ? S : 0) : QRect();
  // For a selected tab at x 50, 80 wide, the top line runs up to 49 and goes on from 128, which
  // leaves the tab's foot open. Without tabs q is empty and the line has no gap.
  const int T = B;
  PolyLine(&dc, highlight, {QPoint(k.left(), Bottom(k)), QPoint(k.left(), T), QPoint(q.left(), T)});
  PolyLine(&dc, highlight, {QPoint(Right(q) - 2, T), QPoint(Right(k), T)});
  PolyLine(&dc, shadow,
           {QPoint(Right(k) - 1, T), QPoint(Right(k) - 1, Bottom(k) - 1), QPoint(k.left(), Bottom(k) - 1)});
  SelectPalette(&dc, oldPalette, FALSE);
}

void CTabCtrlEx::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  QPainter* dc = lpDIS ? lpDIS->hDC : nullptr;
  if (!dc || !m_hWnd) return;
  dc->save();
  dc->setClipping(false);
  CPalette* oldPalette = QelActivatePalette(dc);
  QRect r = lpDIS->rcItem;
  dc->setClipRect(r);
  // The texture starts at the control's left edge so that it lines up across tabs.
  if (m_pFaceDIB) m_pFaceDIB->BitBltTile(dc, QRect(0, r.top(), Right(r), r.height()));

  // The clip set above stays where it was; only the focus frame, label and disc move 2 pixels left
  // with the selected tab.
  if (lpDIS->itemState & ODS_SELECTED) r.translate(-2, 0);
  if (lpDIS->itemState & ODS_FOCUS) {
    const QRect f = r.adjusted(4, 4, -4, -4);
    const QColor c = QelResolveColor(m_crFocus);
    if (f.width() > 0 && f.height() > 0) {
      dc->fillRect(QRect(f.left(), f.top(), f.width(), 1), c);
      dc->fillRect(QRect(f.left(), Bottom(f) - 1, f.width(), 1), c);
      dc->fillRect(QRect(f.left(), f.top(), 1, f.height()), c);
      dc->fillRect(QRect(Right(f) - 1, f.top(), 1, f.height()), c);
    }
  }

  dc->setPen(QelResolveColor(PALETTERGB(0, 0, 0)));
  dc->setBackgroundMode(Qt::TransparentMode);
  const int item = static_cast<int>(lpDIS->itemID);
  QString label = m_hWnd->tabText(item).left(kLabelMax);
  const quint32 value = m_hWnd->tabData(item).toUInt();
  // Drops the spaces CalcSize put in front to widen the tab; left in, they would push the centred
  // text to the right.
  int skip = 0;
  while (skip < label.size() && label.at(skip) == QLatin1Char(' ')) ++skip;
  label = label.mid(skip);

  QRect text = r;
  if (m_bShowBlips) text.setLeft(text.left() + kBlipIndent);
  dc->drawText(text, Qt::AlignCenter | Qt::TextSingleLine, label);

  if (m_bShowBlips) {
    // The disc starts 7 pixels in and is 15 wide, so it ends at 22, just where the label's area
    // begins. A tab whose value has no disc keeps the indent.
    if (CStaticBitmap* disc = DiscFor(value))
      disc->Draw(QPoint(r.left() + kDisc / 2, r.top() + (r.height() - disc->GetHeight()) / 2), dc);
  }
  SelectPalette(dc, oldPalette, FALSE);
  dc->restore();
}

bool CTabCtrlEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hWnd && event->type() == QEvent::Paint) {
    OnPaint();
    // Returning true keeps the tab bar's own paint code from running.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
