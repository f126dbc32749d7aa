// CStaticBitmap: a bitmap with an optional mask, drawn into any device context or
// painting the static control it is attached to.
#include "tessel41/staticbitmap.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>

#include "tessel41/dibpal.h"
#include "tessel41/theme.h"

CStaticBitmap::CStaticBitmap() = default;

CStaticBitmap::~CStaticBitmap() {
  if (m_pWnd) m_pWnd->removeEventFilter(this);
}

BOOL CStaticBitmap::CreateVirtual(UINT imageId, UINT maskId) {
  HINSTANCE module = tessel41::CurrentResourceModule();
  m_image.Load(module, imageId);
  if (maskId != 0) {
    m_mask.Load(module, maskId);
    m_bMasked = TRUE;
  }
  return TRUE;
}

BOOL CStaticBitmap::CreateFromDlgItem(UINT nID, QWidget* pParent, UINT imageId, UINT maskId) {
  CreateVirtual(imageId, maskId);
  return Attach(QelFindDlgItem(pParent, int(nID)));
}

BOOL CStaticBitmap::Attach(QWidget* pWnd) {
  if (!pWnd) return FALSE;
  if (m_pWnd) m_pWnd->removeEventFilter(this);
  m_pWnd = pWnd;
  pWnd->installEventFilter(this);
  pWnd->update();
  return TRUE;
}

void CStaticBitmap::Draw(QPoint point, QPainter* pDC) {
  if (!pDC) return;
  if (m_bMasked) {
    const std::uint64_t stamp = QelGetPalette()->GetStamp();
    if (stamp != m_nMaskStamp || stamp == 0) {
      m_maskBack = QelResolveColor(PALETTERGB(255, 255, 255));
      m_maskText = QelResolveColor(PALETTERGB(0, 0, 0));
      m_nMaskStamp = stamp;
    }
    pDC->setBackground(m_maskBack);
    pDC->setPen(m_maskText);
    m_mask.Draw(pDC, point.x(), point.y(), SRCAND);
    m_image.Draw(pDC, point.x(), point.y(), SRCPAINT);
  } else {
    m_image.Draw(pDC, point.x(), point.y(), SRCCOPY);
  }
}

void CStaticBitmap::OnPaint() {
  if (!m_pWnd) return;
  QPainter dc(m_pWnd);
  CPalette* old = SelectPalette(&dc, m_pPalette, FALSE);
  RealizePalette(&dc);
  const QRect client = m_pWnd->rect();
  Draw(QPoint((client.width() - GetWidth()) / 2, (client.height() - GetHeight()) / 2), &dc);
  SelectPalette(&dc, old, FALSE);
}

// The control's background stays as the parent drew it.
BOOL CStaticBitmap::OnEraseBkgnd(QPainter* /*pDC*/) { return TRUE; }

bool CStaticBitmap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pWnd && event->type() == QEvent::Paint) {
    OnPaint();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QWidget* QelFindDlgItem(QWidget* pParent, int nID) {
  if (!pParent) return nullptr;
  const QList<QWidget*> children = pParent->findChildren<QWidget*>();
  for (QWidget* w : children) {
    const QVariant v = w->property("controlId");
    if (v.isValid() && v.toInt() == nID) return w;
  }
  const QString name = QString::number(nID);
  for (QWidget* w : children)
    if (w->objectName() == name) return w;
  return nullptr;
}
