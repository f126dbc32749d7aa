// Palette objects, device-context palette selection and the product palette's
// colour look-ups.
#include "tessel41/dibpal.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "tessel41/dib.h"
#include "tessel41/theme.h"

namespace {
// Which palette each device context has selected (user-interface thread only). Never
// destroyed: palettes that live until the library unloads still look it up then.
std::unordered_map<const QPainter*, CPalette*>& Selected() {
  static auto* map = new std::unordered_map<const QPainter*, CPalette*>;
  return *map;
}
}  // namespace

// One palette may be selected in several contexts, so the whole map is scanned; an entry left
// behind would let SelectPalette or GetCurrentPalette return a dangling pointer.
CPalette::~CPalette() {
  auto& map = Selected();
  for (auto it = map.begin(); it != map.end();) {
    if (it->second == this)
      it = map.erase(it);
    else
      ++it;
  }
}

// The counter is shared by all palettes, so a new stamp differs from those given earlier to this
// or another palette. Code that alters m_entries has to call this afterwards.
void CPalette::Changed() {
  static std::uint64_t s_last = 0;  // user-interface thread only
  m_nStamp = ++s_last;
}

// A rejected call leaves the current entries as they were. The caller's block must really hold
// palNumEntries entries, since they are copied straight out of it.
BOOL CPalette::CreatePalette(const LOGPALETTE* pLogPalette) {
  if (!pLogPalette || pLogPalette->palNumEntries == 0) return FALSE;
  m_entries.assign(pLogPalette->palPalEntry, pLogPalette->palPalEntry + pLogPalette->palNumEntries);
  m_bCreated = true;
  Changed();
  return TRUE;
}

// The object can be created again afterwards. Contexts keep it selected, since only the destructor
// clears the selection map.
BOOL CPalette::DeleteObject() {
  if (!m_bCreated) return FALSE;
  m_bCreated = false;
  m_entries.clear();
  Changed();
  return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* pEntries) const {
  if (!m_bCreated || !pEntries || start >= m_entries.size()) return 0;
  // The start check above keeps this subtraction from wrapping below zero. With 256 entries, start
  // 250 and count 10, n is 6.
  const UINT n = std::min<UINT>(count, UINT(m_entries.size()) - start);
  std::copy_n(m_entries.begin() + start, n, pEntries);
  return n;
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* pEntries) {
  if (!m_bCreated || !pEntries || start >= m_entries.size()) return 0;
  const UINT n = std::min<UINT>(count, UINT(m_entries.size()) - start);
  std::copy_n(pEntries, n, m_entries.begin() + start);
  Changed();
  return n;
}

BOOL CPalette::ResizePalette(UINT count) {
  if (!m_bCreated || count == 0 || count > 1024) return FALSE;
  // Shrinking drops the entries at the end; growing keeps the old ones and appends black.
  m_entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  Changed();
  return TRUE;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF cr) const {
  if (!m_bCreated || m_entries.empty()) return 0xFFFFFFFFu;
  const int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
  UINT best = 0;
  int bestDist = 0x7FFFFFFF;
  for (UINT i = 0; i < m_entries.size(); ++i) {
    const int dr = m_entries[i].peRed - r, dg = m_entries[i].peGreen - g,
              db = m_entries[i].peBlue - b;
    // Squared distance ranks colours as the true distance would, without a root, and its maximum
    // of 3 x 255 x 255 = 195075 fits an int. For mid-grey 128 in a black and white palette, black
    // scores 49152 and white 48387, so white wins. On a tie the lower index stays.
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

// Hands back the earlier selection so that the caller can restore it later, as CDIBPal::Draw does.
// A null palette removes the entry, so passing back a null result returns the context to having
// none. The map does not own the palettes.
CPalette* SelectPalette(QPainter* pDC, CPalette* pPalette, BOOL /*bForceBackground*/) {
  if (!pDC) return nullptr;
  auto& map = Selected();
  CPalette* previous = nullptr;
  auto it = map.find(pDC);
  if (it != map.end()) previous = it->second;
  if (pPalette)
    map[pDC] = pPalette;
  else if (it != map.end())
    map.erase(it);
  return previous;
}

// A true-colour display maps no entries: realizing is a no-op.
UINT RealizePalette(QPainter* /*pDC*/) { return 0; }

CPalette* GetCurrentPalette(const QPainter* pDC) {
  auto& map = Selected();
  auto it = map.find(pDC);
  return it == map.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------

CDIBPal::~CDIBPal() = default;

BOOL CDIBPal::Create(CDIB* pDIB) {
  if (!pDIB) return FALSE;
  const int n = std::min(pDIB->GetNumClrEntries(), 256);
  const RGBQUAD* table = static_cast<const CDIB*>(pDIB)->GetClrTabAddress();
  if (n <= 0 || !table) return FALSE;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size_t(n));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = WORD(n);
  for (int i = 0; i < n; ++i)
    log->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  // The old palette goes only now that the colour table has passed its checks, so a DIB without
  // one leaves it intact.
  DeleteObject();
  return CreatePalette(log);
}

int CDIBPal::GetNumColors() const { return GetEntryCount(); }

void CDIBPal::Draw(QPainter* pDC, const QRect* pRect, BOOL bBkgnd) {
  if (!pDC || !pRect) return;
  CPalette* old = SelectPalette(pDC, this, bBkgnd);
  RealizePalette(pDC);
  // Cell ends in 64 bits: right x 16 overflows an int for large rectangles.
  const qint64 right = qint64(pRect->right()) + 1, bottom = qint64(pRect->bottom()) + 1;
  // Entries fill a 16 by 16 grid row by row. A palette of 20 colours paints the first row and four
  // cells of the second; the remaining cells are not drawn.
  const int count = std::min(GetNumColors(), 256);
  pDC->save();
  pDC->setRenderHint(QPainter::Antialiasing, false);
  constexpr qint64 kFar = qint64(1) << 30;  // no device reaches further
  int cell = 0;
  int top = -1;
  for (int r = 0; r < 16 && cell < count; ++r) {
    const int rowEnd = int(std::clamp<qint64>(bottom * (r + 1) / 16 + 1, -kFar, kFar));
    int left = -1;
    for (int c = 0; c < 16 && cell < count; ++c, ++cell) {
      // Dividing the scaled edge, rather than adding up a rounded cell width, spreads the
      // remainder over the grid. With right = 160 the first colEnd is 11 and the outline runs from
      // -1 to 10; the next cell starts at 10, so neighbours share one line.
      const int colEnd = int(std::clamp<qint64>(right * (c + 1) / 16 + 1, -kFar, kFar));
      PALETTEENTRY e{};
      GetPaletteEntries(UINT(cell), 1, &e);
      pDC->setBrush(QColor(e.peRed, e.peGreen, e.peBlue));
      // The platform's rectangle: outline on its first and last pixels, fill inside.
      pDC->drawRect(QRect(left, top, colEnd - left - 1, rowEnd - top - 1));
      left = colEnd - 1;
    }
    top = rowEnd - 1;
  }
  pDC->restore();
  // old may be null, which clears the selection made above.
  SelectPalette(pDC, old, FALSE);
}

// The display here is never palette-based, so there is no system palette to mirror.
BOOL CDIBPal::SetSysPalColors() { return FALSE; }

// ---------------------------------------------------------------------------------

void CDIBPalEx::Get3DColors(CDIB* pStrip, _COLORRANGE3D* pColors) {
  if (!pColors) return;
  BYTE px[4] = {};
  // The order matters: the pixels are read only once the strip is known to exist and to be
  // uncompressed. One failed read rejects the whole strip, so the four colours never mix both
  // sources.
  const bool usable = pStrip && pStrip->GetCompressionType() == BI_RGB &&
                      pStrip->GetBitColorIndex(0, &px[0]) && pStrip->GetBitColorIndex(1, &px[1]) &&
                      pStrip->GetBitColorIndex(2, &px[2]) && pStrip->GetBitColorIndex(3, &px[3]);
  if (!usable) {
    // These are plain RGB values matched to the palette, whereas the strip's pixels give palette
    // index references. Without a created palette the greys come back unchanged.
    pColors->crShadow = GetNearestColor(RGB(96, 96, 96));
    pColors->crDarkShadow = GetNearestColor(RGB(0, 0, 0));
    pColors->crHighlight = GetNearestColor(RGB(223, 223, 223));
    pColors->crLight = GetNearestColor(RGB(192, 192, 192));
    return;
  }
  pColors->crShadow = PALETTEINDEX(px[2]);
  pColors->crDarkShadow = PALETTEINDEX(px[3]);
  pColors->crHighlight = PALETTEINDEX(px[1]);
  pColors->crLight = PALETTEINDEX(px[0]);
}

COLORREF CDIBPalEx::GetNearestColor(COLORREF cr) const {
  // The mask removes the flag byte of a COLORREF before matching. If there is no palette, cr is
  // returned with that byte still in place.
  const UINT i = GetNearestPaletteIndex(cr & 0x00FFFFFFu);
  PALETTEENTRY e{};
  if (i == 0xFFFFFFFFu || GetPaletteEntries(i, 1, &e) != 1) return cr;
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

COLORREF CDIBPalEx::GetColorFromIndex(int index) const {
  PALETTEENTRY e{};
  // A bad index yields 0, which is also black, so the caller cannot tell the two apart.
  if (index < 0 || GetPaletteEntries(UINT(index), 1, &e) != 1) return 0;
  return RGB(e.peRed, e.peGreen, e.peBlue);
}
