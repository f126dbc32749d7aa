/*
 * Redraws a QSlider with a tiled background and a flat, bevelled thumb. Attach registers this
 * object on the slider and installs it as event filter, and eventFilter replaces each Paint of
 * that slider with OnPaint. That works in layers: background, the platform's own slider, then the
 * new thumb over the platform's. Detach gives the slider back and repaints it.
 */
#include "tessel41/sliderctrlex.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"

CSliderCtrlEx::~CSliderCtrlEx() { Detach(); }

QSlider* CSliderCtrlEx::GetSafeHwnd() const { return m_hWnd.data(); }

BOOL CSliderCtrlEx::CreateFromDlgItem(UINT nID, QWidget* pParent) {
  return Attach(qobject_cast<QSlider*>(tessel41::GetDlgItem(pParent, static_cast<int>(nID))));
}

BOOL CSliderCtrlEx::Attach(QSlider* pSlider) {
  if (!pSlider) return FALSE;
  Detach();
  if (QObject* other = tessel41::GetAttachedObject(pSlider); other && other != this) {
    if (auto* slider = dynamic_cast<CSliderCtrlEx*>(other)) slider->Detach();
    pSlider->removeEventFilter(other);
  }
  m_hWnd = pSlider;
  tessel41::SetAttachedObject(pSlider, this);
  pSlider->installEventFilter(this);
  pSlider->update();
  return TRUE;
}

void CSliderCtrlEx::Detach() {
  if (!m_hWnd) return;
  m_hWnd->removeEventFilter(this);
  if (tessel41::GetAttachedObject(m_hWnd) == this) tessel41::SetAttachedObject(m_hWnd, nullptr);
  m_hWnd->update();
  m_hWnd = nullptr;
}

void CSliderCtrlEx::SetBkResource(platform::HINSTANCE, UINT) {}

BOOL CSliderCtrlEx::FillBackground(QPainter* pDC) {
  if (!m_pBackGndDIB || !m_hWnd) return FALSE;
  m_pBackGndDIB->BitBltTile(pDC, m_hWnd->rect());
  return TRUE;
}

// Rebuilds the slider's style option and asks the style for the handle, so the result follows the
// current position and style. Empty when no slider is attached.
QRect CSliderCtrlEx::GetThumbRect() const {
  if (!m_hWnd) return {};
  // The option the slider itself paints with.
  QStyleOptionSlider opt;
  opt.initFrom(m_hWnd);
  opt.subControls = QStyle::SC_None;
  opt.activeSubControls = QStyle::SC_None;
  opt.orientation = m_hWnd->orientation();
  opt.maximum = m_hWnd->maximum();
  opt.minimum = m_hWnd->minimum();
  opt.tickPosition = m_hWnd->tickPosition();
  opt.tickInterval = m_hWnd->tickInterval();
  // A plain left-to-right horizontal slider gives false, and right-to-left layout flips it. A
  // vertical one gives true unless inverted, which puts its maximum at the top.
  opt.upsideDown = (m_hWnd->orientation() == Qt::Horizontal)
                       ? (m_hWnd->invertedAppearance() != (opt.direction == Qt::RightToLeft))
                       : (!m_hWnd->invertedAppearance());
  opt.sliderPosition = m_hWnd->sliderPosition();
  opt.sliderValue = m_hWnd->value();
  opt.singleStep = m_hWnd->singleStep();
  opt.pageStep = m_hWnd->pageStep();
  if (m_hWnd->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return m_hWnd->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, m_hWnd);
}

void CSliderCtrlEx::OnPaint(QEvent* event) {
  QSlider* slider = m_hWnd;
  {
    // This painter must end before the slider opens its own during the platform's painting.
    QPainter dc(slider);
    CPalette* old = QelActivatePalette(&dc);
    OnEraseBkgnd(&dc);
    SelectPalette(&dc, old, FALSE);
  }
  // The platform paints the trackbar (the event goes straight to the slider, past
  // this filter).
  static_cast<QObject*>(slider)->event(event);

  QPainter dc(slider);
  CPalette* old = QelActivatePalette(&dc);
  const QRect t = GetThumbRect();
  // Covers the platform's thumb, so that just the edges below mark it. Without a DIB the edges go
  // over the platform's thumb.
  if (m_pBackGndDIB) m_pBackGndDIB->BitBltTile(&dc, t);
  // Exclusive edges, as a RECT has them; each line leaves out its end point.
  const int L = t.x(), T = t.y(), R = t.x() + t.width(), B = t.y() + t.height();
  const QColor black(0, 0, 0), white(255, 255, 255);
  dc.fillRect(QRect(L, B - 1, R - 1 - L, 1), black);      // bottom, left to right
  dc.fillRect(QRect(R - 1, T + 1, 1, B - 1 - T), black);  // right, bottom to top
  dc.fillRect(QRect(L + 1, T + 2, 1, B - 2 - (T + 1)), white);  // left, bottom to top
  dc.fillRect(QRect(L + 1, T + 1, R - 2 - (L + 1), 1), white);  // top, left to right
  SelectPalette(&dc, old, FALSE);
}

bool CSliderCtrlEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hWnd && event->type() == QEvent::Paint) {
    OnPaint(event);
    return true;
  }
  return QObject::eventFilter(watched, event);
}
