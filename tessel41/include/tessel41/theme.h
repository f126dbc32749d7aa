#pragma once
// The product's shared theme: the one product palette, the three background
// textures, the bevel colours, the four coloured discs, the background colour and
// brush. Each getter makes its object from TESSEL41's own bitmaps on the first call
// and returns the same object afterwards; callers never free them.
//
// Also the four-colour bevel description and the paint device context that draws
// bevels with it.
#include <QColor>
#include <QPainter>

#include "platform/win32.h"
#include "tessel41/dib.h"
#include "tessel41/dibpal.h"

class QBrush;
class QWidget;
class CStaticBitmap;

struct _COLORRANGE3D {
  COLORREF crShadow;      // outer dark line: bottom/right raised, top/left sunken
  COLORREF crDarkShadow;  // inner dark line of a sunken edge (top and left)
  COLORREF crHighlight;   // outer light line: top/left raised, bottom/right sunken
  COLORREF crLight;       // inner light line of a sunken edge (bottom and right)
};
using COLORRANGE3D = _COLORRANGE3D;

// Edge codes understood by DrawColorEdge.
constexpr UINT EDGE_RAISED = 5;
constexpr UINT EDGE_SUNKEN = 10;
constexpr UINT EDGE_ETCHED = 6;

// Paint device context: begins painting on construction, ends on destruction.
class CPaintDCEx : public QPainter {
 public:
  explicit CPaintDCEx(QPaintDevice* pWnd) : QPainter(pWnd) {}

  BOOL DrawColorEdge(const QRect* pRect, UINT edgeType, int count, const _COLORRANGE3D* pColors,
                     BOOL bInner) {
    return DrawColorEdge(this, pRect, edgeType, count, pColors, bInner);
  }
  // The same on any device context (a button's draw-item painter, an image).
  static BOOL DrawColorEdge(QPainter* pDC, const QRect* pRect, UINT edgeType, int count,
                            const _COLORRANGE3D* pColors, BOOL bInner);
};

CDIB* QelGetLightDIB();      // light background texture, 646 x 121 (bitmap 131)
CDIB* QelGetDarkDIB();       // dark texture, default face of push buttons, 622 x 118 (132)
CDIB* QelGetToolbarDIB();    // toolbar texture, 630 x 84 (133)
CDIBPalEx* QelGetPalette();  // the product palette: the light texture's colour table
_COLORRANGE3D* QelGet3DShading();
CStaticBitmap* QelGetRedNipple();
CStaticBitmap* QelGetGreenNipple();
CStaticBitmap* QelGetYellowNipple();
CStaticBitmap* QelGetBlueNipple();
COLORREF QelGetBackGndColor();  // palette-relative RGB(222, 198, 148)
QBrush* QelGetBackGndBrush();
// Selects and realizes the product palette (foreground); returns the one it replaced.
CPalette* QelActivatePalette(QPainter* pDC);

// A colour reference as the display shows it: palette-index references (0x01......)
// take the product palette's entry, palette-relative ones (0x02......) its nearest
// entry, plain RGB stays as it is.
QColor QelResolveColor(COLORREF cr);
