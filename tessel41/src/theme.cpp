// The shared theme objects. They are constructed empty when the library loads and
// each is made once, from TESSEL41's own bitmaps, on the first call of its getter.
// The made-flag is set before loading, so a missing bitmap is never retried and its
// object keeps the blank 16 x 16 picture.
#include "tessel41/theme.h"

#include <QBrush>

#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"

namespace {

constexpr UINT kLightTexture = 131;
constexpr UINT kDarkTexture = 132;
constexpr UINT kToolbarTexture = 133;
constexpr UINT kShadingStrip = 134;
constexpr UINT kBlueDisc = 135;
constexpr UINT kGreenDisc = 136;
constexpr UINT kDiscMask = 137;
constexpr UINT kRedDisc = 138;
constexpr UINT kYellowDisc = 139;

CDIB g_light, g_dark, g_toolbar, g_strip;
CDIBPalEx g_palette;
_COLORRANGE3D g_shading = {0, 0, 0, 0};
CStaticBitmap g_red, g_green, g_yellow, g_blue;
QBrush g_backBrush;

bool g_lightMade, g_darkMade, g_toolbarMade, g_stripMade, g_paletteMade, g_shadingMade;
bool g_redMade, g_greenMade, g_yellowMade, g_blueMade, g_brushMade;

HINSTANCE Own() { return &tessel41::Module(); }

CDIB* MakeDib(CDIB& dib, bool& made, UINT id) {
  if (!made) {
    made = true;
    tessel41::ResourceModuleScope scope(Own());
    dib.Load(Own(), id);
  }
  return &dib;
}

CStaticBitmap* MakeDisc(CStaticBitmap& disc, bool& made, UINT image) {
  if (!made) {
    made = true;
    tessel41::ResourceModuleScope scope(Own());
    disc.CreateVirtual(image, kDiscMask);
  }
  return &disc;
}

}  // namespace

CDIB* QelGetLightDIB() { return MakeDib(g_light, g_lightMade, kLightTexture); }
CDIB* QelGetDarkDIB() { return MakeDib(g_dark, g_darkMade, kDarkTexture); }
CDIB* QelGetToolbarDIB() { return MakeDib(g_toolbar, g_toolbarMade, kToolbarTexture); }

CDIBPalEx* QelGetPalette() {
  if (!g_paletteMade) {
    g_paletteMade = true;
    g_palette.Create(QelGetLightDIB());
  }
  return &g_palette;
}

_COLORRANGE3D* QelGet3DShading() {
  if (!g_shadingMade) {
    g_shadingMade = true;
    CDIB* strip = MakeDib(g_strip, g_stripMade, kShadingStrip);
    QelGetPalette()->Get3DColors(strip, &g_shading);
  }
  return &g_shading;
}

CStaticBitmap* QelGetRedNipple() { return MakeDisc(g_red, g_redMade, kRedDisc); }
CStaticBitmap* QelGetGreenNipple() { return MakeDisc(g_green, g_greenMade, kGreenDisc); }
CStaticBitmap* QelGetYellowNipple() { return MakeDisc(g_yellow, g_yellowMade, kYellowDisc); }
CStaticBitmap* QelGetBlueNipple() { return MakeDisc(g_blue, g_blueMade, kBlueDisc); }

COLORREF QelGetBackGndColor() { return PALETTERGB(222, 198, 148); }

QBrush* QelGetBackGndBrush() {
  if (!g_brushMade) {
    g_brushMade = true;
    g_backBrush = QBrush(QelResolveColor(QelGetBackGndColor()));
  }
  return &g_backBrush;
}

CPalette* QelActivatePalette(QPainter* pDC) {
  CPalette* old = SelectPalette(pDC, QelGetPalette(), FALSE);
  RealizePalette(pDC);
  return old;
}

QColor QelResolveColor(COLORREF cr) {
  const DWORD kind = cr >> 24;
  COLORREF rgb = cr & 0x00FFFFFFu;
  if (kind == 1) {
    const int index = int(cr & 0xFFFF);
    CDIBPalEx* pal = QelGetPalette();
    // An index past the palette shows its first entry, as the display does.
    rgb = pal->GetColorFromIndex(index < pal->GetNumColors() ? index : 0);
  } else if (kind == 2) {
    rgb = QelGetPalette()->GetNearestColor(rgb);
  }
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// ---------------------------------------------------------------------------------

namespace {
void Span(QPainter* p, const QColor& c, int x, int y, int w, int h) {
  if (w > 0 && h > 0) p->fillRect(QRect(x, y, w, h), c);
}
// One edge pass: P1 draws the left and top sides, P2 the right and bottom sides, with
// the platform's line rule (a line leaves out its end point).
void EdgePass(QPainter* p, int L, int T, int R, int B, const QColor& p1, const QColor& p2) {
  Span(p, p1, L, T, 1, B - T);
  Span(p, p1, L, T, R - 1 - L, 1);
  Span(p, p2, R - 1, T, 1, B - 1 - T);
  Span(p, p2, L + 1, B - 1, R - 1 - L, 1);
}
// The outline the platform's rectangle draws with a hollow brush.
void Outline(QPainter* p, int L, int T, int R, int B, const QColor& c) {
  Span(p, c, L, T, R - L, 1);
  Span(p, c, L, B - 1, R - L, 1);
  Span(p, c, L, T, 1, B - T);
  Span(p, c, R - 1, T, 1, B - T);
}
}  // namespace

BOOL CPaintDCEx::DrawColorEdge(QPainter* pDC, const QRect* pRect, UINT edgeType, int count,
                               const _COLORRANGE3D* pColors, BOOL bInner) {
  if (!pDC || !pRect || !pColors) return TRUE;
  const QColor S = QelResolveColor(pColors->crShadow), H = QelResolveColor(pColors->crHighlight);
  int L = pRect->x(), T = pRect->y(), R = pRect->x() + pRect->width(),
      B = pRect->y() + pRect->height();
  switch (edgeType) {
    case EDGE_RAISED:
      for (int i = 0; i < count; ++i, ++L, ++T, --R, --B) EdgePass(pDC, L, T, R, B, H, S);
      break;
    case EDGE_SUNKEN:
      for (int i = 0; i < count; ++i, ++L, ++T, --R, --B) EdgePass(pDC, L, T, R, B, S, H);
      if (bInner || count > 1)
        EdgePass(pDC, L, T, R, B, QelResolveColor(pColors->crDarkShadow),
                 QelResolveColor(pColors->crLight));
      break;
    case EDGE_ETCHED:
      Outline(pDC, L, T, R - 1, B - 1, S);
      Outline(pDC, L + 1, T + 1, R, B, H);
      break;
    default:
      break;
  }
  return TRUE;
}
