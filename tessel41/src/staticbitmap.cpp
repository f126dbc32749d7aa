// CStaticBitmap: a bitmap with an optional mask, drawn into any device context or
// painting the static control it is attached to.
#include "tessel41/staticbitmap.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QVariant>
#include <cmath>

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
    if (const QImage* one = OneBlit(pDC)) {
      // The same pixels as the two raster-op blits below, in one blit.
      const QPainter::CompositionMode old = pDC->compositionMode();
      pDC->setCompositionMode(QPainter::CompositionMode_SourceOver);
      pDC->drawImage(point, *one);
      pDC->setCompositionMode(old);
      return;
    }
    m_mask.Draw(pDC, point.x(), point.y(), SRCAND);
    m_image.Draw(pDC, point.x(), point.y(), SRCPAINT);
  } else {
    m_image.Draw(pDC, point.x(), point.y(), SRCCOPY);
  }
}

// Mask with SRCAND then image with SRCPAINT gives the image where the mask is black
// and leaves the destination where the mask is white, provided the mask holds only
// black and white and the image is black wherever the mask is white. Such a pair is
// drawn as one image that is opaque inside and fully transparent outside; its blend
// gives exactly those pixels on an opaque (RGB32) raster device drawn one to one. Any
// other pair, device or painter state takes the two blits. The image is made again
// when either picture changes.
const QImage* CStaticBitmap::OneBlit(QPainter* pDC) {
  const QImage& mask = m_mask.GetImage();
  const QImage& image = m_image.GetImage();
  if (mask.isNull() || image.isNull()) return nullptr;
  if (mask.cacheKey() != m_maskKey || image.cacheKey() != m_imageKey) {
    m_maskKey = mask.cacheKey();
    m_imageKey = image.cacheKey();
    m_oneBlit = QImage();
    if (mask.size() == image.size()) {
      QImage one(image.size(), QImage::Format_ARGB32_Premultiplied);
      bool ok = !one.isNull();
      for (int y = 0; ok && y < one.height(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        const auto* i = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(one.scanLine(y));
        for (int x = 0; ok && x < one.width(); ++x) {
          const QRgb mv = m[x] & 0xFFFFFFu, iv = i[x] & 0xFFFFFFu;
          if (mv == 0)
            o[x] = 0xFF000000u | iv;
          else if (mv == 0xFFFFFFu && iv == 0)
            o[x] = 0;
          else
            ok = false;
        }
      }
      if (ok) m_oneBlit = std::move(one);
    }
  }
  if (m_oneBlit.isNull()) return nullptr;
  // Only where a transparent pixel leaves the destination as it was and an opaque one
  // replaces it: an RGB32 image under the raster engine, whole-pixel translation only,
  // full opacity, no clip of the painter's own (which may be soft-edged).
  QPaintEngine* engine = pDC->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || pDC->opacity() != 1.0 ||
      pDC->hasClipping())
    return nullptr;
  const QPaintDevice* target = engine->paintDevice();
  if (!target || target->devType() != QInternal::Image ||
      static_cast<const QImage*>(target)->format() != QImage::Format_RGB32)
    return nullptr;
  const QTransform& t = pDC->deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()))
    return nullptr;
  return &m_oneBlit;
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
