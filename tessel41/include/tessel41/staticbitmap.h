#pragma once
// A bitmap, optionally drawn through a mask, either shown in a static control of a
// dialog or drawn by hand into any device context (the theme's coloured discs are
// such objects without a window).
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/win32.h"
#include "tessel41/dib.h"

class CDIBPalEx;
class QPainter;

class CStaticBitmap : public QObject {
 public:
  CStaticBitmap();
  ~CStaticBitmap() override;

  // Loads the image (and the mask when maskId is not 0) from the current module's
  // bitmaps, then attaches this object to the dialog item: it paints that control.
  BOOL CreateFromDlgItem(UINT nID, QWidget* pParent, UINT imageId, UINT maskId);
  // The same loads without a window; always TRUE (a missing bitmap stays blank).
  BOOL CreateVirtual(UINT imageId, UINT maskId);
  // Picture with its top-left at the point: mask with SRCAND then image with SRCPAINT,
  // or the image with SRCCOPY when there is no mask.
  void Draw(QPoint point, QPainter* pDC);
  void SetBackGndColor(COLORREF cr) { m_crBackGnd = cr; }
  void SetPalette(CDIBPalEx* pPalette) { m_pPalette = pPalette; }
  int GetWidth() const { return m_image.GetWidth(); }
  int GetHeight() const { return m_image.GetHeight(); }

  // Attaches to an existing control window (what CreateFromDlgItem does once it has
  // found the item); FALSE for a null window.
  BOOL Attach(QWidget* pWnd);
  QWidget* GetSafeHwnd() const { return m_pWnd.data(); }

  CDIB* GetImage() { return &m_image; }
  CDIB* GetMask() { return &m_mask; }
  BOOL IsMasked() const { return m_bMasked; }  // for tests
  COLORREF GetBackGndColor() const { return m_crBackGnd; }  // for tests

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(QPainter* pDC);
  bool eventFilter(QObject* watched, QEvent* event) override;

  CDIB m_image;
  CDIB m_mask;
  COLORREF m_crBackGnd = PALETTERGB(192, 192, 192);
  CDIBPalEx* m_pPalette = nullptr;
  BOOL m_bMasked = FALSE;

 private:
  // The masked draw as one blit, when the pictures and the painter allow it; null for
  // the two raster-op blits.
  const QImage* OneBlit(QPainter* pDC);

  QPointer<QWidget> m_pWnd;
  QImage m_oneBlit;
  qint64 m_maskKey = 0, m_imageKey = 0;
  // The mask draw's background and text colours resolved through the product palette,
  // kept while that palette stays as it was.
  QColor m_maskBack, m_maskText;
  std::uint64_t m_nMaskStamp = 0;
};

// The control of a dialog with that id: a child (at any depth) whose "controlId"
// property equals it, else one whose object name is the decimal id; null if none.
QWidget* QelFindDlgItem(QWidget* pParent, int nID);
