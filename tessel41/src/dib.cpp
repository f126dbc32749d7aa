// CDIB: loading, creating, editing and drawing palette-indexed bitmaps.
//
// Choices where the bitmap's rules leave room:
// - Files: a colour count above 256 is rejected; a size field minus pixel offset that
//   is smaller than the uncompressed rows need is recomputed from the header; more
//   than the rows need is not read. RLE data takes the size field, or the header's
//   image size when the size field gives nothing. Zero or negative widths and heights
//   (top-down bitmaps) are rejected, since every pixel operation assumes bottom-up
//   rows, and so are dimensions beyond kMaxDibDimension or kMaxDibPixels.
// - Pixel operations clip their rectangles to both images and do nothing on images
//   that are not 8 bits per pixel and uncompressed.
// - MapColorsToPalette with a palette of fewer than 256 entries sets the remaining
//   colour-table entries to black.
// - GetBitColorIndex refuses offsets past the pixel buffer.
// - The blit decodes 1/4/8/16/24/32-bit and RLE4/RLE8 images; pixels that RLE deltas
//   or line ends skip take colour-table entry 0; an index past the colour count is black.
#include "tessel41/dib.h"

#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tessel41/dibpal.h"

namespace tessel41 {
namespace {
HINSTANCE g_currentModule = nullptr;
}
HINSTANCE CurrentResourceModule() { return g_currentModule; }
void SetCurrentResourceModule(HINSTANCE module) { g_currentModule = module; }
ResourceModuleScope::ResourceModuleScope(HINSTANCE module) : m_previous(g_currentModule) {
  g_currentModule = module;
}
ResourceModuleScope::~ResourceModuleScope() { g_currentModule = m_previous; }
}  // namespace tessel41

namespace {

constexpr std::size_t kHeaderBlockSize = 40 + 256 * 4;  // 1064
constexpr std::int64_t kMaxDibPixels = std::int64_t(1) << 24;

std::int64_t StrideFor(std::int64_t width, int bitCount) {
  return ((width * bitCount + 31) / 32) * 4;
}

int ColorCount(const BITMAPINFOHEADER& h) {
  int n = 0;
  switch (h.biBitCount) {
    case 1:
      n = 2;
      break;
    case 4:
      n = 16;
      break;
    case 8:
      n = 256;
      break;
    default:
      n = 0;
      break;
  }
  if (h.biSize == 40 && h.biClrUsed != 0)
    n = h.biClrUsed > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(h.biClrUsed);
  return n;
}

bool DimensionsOk(const BITMAPINFOHEADER& h) {
  return h.biWidth > 0 && h.biHeight > 0 && h.biWidth <= tessel41::kMaxDibDimension &&
         h.biHeight <= tessel41::kMaxDibDimension &&
         std::int64_t(h.biWidth) * h.biHeight <= kMaxDibPixels;
}

// Bytes of pixel rows an uncompressed image needs; 0 for compressed ones.
std::int64_t NeededBytes(const BITMAPINFOHEADER& h) {
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) return 0;
  return StrideFor(h.biWidth, h.biBitCount) * h.biHeight;
}

template <typename T>
T ReadLE(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool ReadExact(QIODevice* f, void* dst, qint64 n) {
  return f->read(static_cast<char*>(dst), n) == n;
}

QPainter::CompositionMode ModeFor(DWORD rop, bool* ok) {
  *ok = true;
  switch (rop) {
    case SRCCOPY:
      return QPainter::CompositionMode_Source;
    case SRCAND:
      return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
      return QPainter::RasterOp_SourceOrDestination;
    case 0x00660046:
      return QPainter::RasterOp_SourceXorDestination;  // SRCINVERT
    case 0x00330008:
      return QPainter::RasterOp_NotSource;  // NOTSRCCOPY
    default:
      *ok = false;
      return QPainter::CompositionMode_Source;
  }
}

// One blit: source rectangle in the DIB's own convention (origin at the lower-left
// corner of a bottom-up bitmap), clipped to the picture; the destination shrinks with it.
void Blit(QPainter* p, const QImage& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
          int sh, DWORD rop) {
  if (!p || img.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  bool ok = false;
  const QPainter::CompositionMode mode = ModeFor(rop, &ok);
  if (!ok) return;
  const int H = img.height();
  // Top-down source rectangle.
  double srcL = sx, srcT = double(H) - sy - sh, srcR = double(sx) + sw, srcB = double(H) - sy;
  const double scaleX = double(dw) / sw, scaleY = double(dh) / sh;
  double dstL = dx, dstT = dy, dstR = double(dx) + dw, dstB = double(dy) + dh;
  if (srcL < 0) {
    dstL += -srcL * scaleX;
    srcL = 0;
  }
  if (srcT < 0) {
    dstT += -srcT * scaleY;
    srcT = 0;
  }
  if (srcR > img.width()) {
    dstR -= (srcR - img.width()) * scaleX;
    srcR = img.width();
  }
  if (srcB > H) {
    dstB -= (srcB - H) * scaleY;
    srcB = H;
  }
  if (srcR <= srcL || srcB <= srcT || dstR <= dstL || dstB <= dstT) return;
  // A destination that starts this far out lands on no device; returning here also keeps
  // the conversions to int below inside their range.
  constexpr double kFar = double(1 << 30);
  if (dstL >= kFar || dstT >= kFar || dstR <= -kFar || dstB <= -kFar) return;
  p->save();
  p->setCompositionMode(mode);
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (sw == dw && sh == dh) {
    p->drawImage(QPoint(int(dstL), int(dstT)), img,
                 QRect(int(srcL), int(srcT), int(srcR - srcL), int(srcB - srcT)));
  } else {
    // Nearest-pixel stretch, as the colour-on-colour stretch mode of the platform.
    p->drawImage(QRectF(QPointF(std::round(dstL), std::round(dstT)),
                        QPointF(std::round(dstR), std::round(dstB))),
                 img, QRectF(QPointF(srcL, srcT), QPointF(srcR, srcB)));
  }
  p->restore();
}

// RLE decoding into top-down RGB32 rows; every write is inside the picture.
void DecodeRle(QImage& img, const BYTE* data, std::size_t size, const QRgb* lut, bool four) {
  const int w = img.width(), h = img.height();
  img.fill(lut[0]);
  int x = 0, y = 0;  // y counts from the bottom row
  auto put = [&](int index) {
    if (x < w && y < h) reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y))[x] = lut[index & 0xFF];
    if (x < w) ++x;
  };
  std::size_t i = 0;
  while (i + 1 < size && y < h) {
    const int n = data[i], c = data[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n && x < w; ++k) put(four ? ((k & 1) ? (c & 0x0F) : (c >> 4)) : c);
      continue;
    }
    if (c == 0) {  // end of line
      x = 0;
      ++y;
    } else if (c == 1) {  // end of bitmap
      break;
    } else if (c == 2) {  // delta
      if (i + 1 >= size) break;
      x = std::min(w, x + data[i]);
      y += data[i + 1];
      i += 2;
    } else {  // absolute run of c pixels, padded to a 16-bit boundary
      const std::size_t bytes = four ? (std::size_t(c) + 1) / 2 : std::size_t(c);
      for (int k = 0; k < c; ++k) {
        const std::size_t at = i + (four ? std::size_t(k) / 2 : std::size_t(k));
        if (at >= size) break;
        put(four ? ((k & 1) ? (data[at] & 0x0F) : (data[at] >> 4)) : data[at]);
      }
      i += bytes + (bytes & 1);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------

CDIB::CDIB() { Create(16, 16); }

CDIB::CDIB(const CDIB& src) {
  const int w = src.GetWidth(), h = src.GetHeight();
  if (w == 0 || h == 0) return;
  if (!Create(w, h)) return;
  // Only an uncompressed 8-bit source has one byte per pixel to copy.
  if (!src.IsPlain8Bit()) return;
  const int ss = src.GetStride(), ds = GetStride();
  for (int r = 0; r < h; ++r)
    std::memcpy(m_pBits + std::size_t(r) * ds, src.m_pBits + std::size_t(r) * ss, w);
}

CDIB::~CDIB() {
  FreeImage();
  delete m_pImage;
}

void CDIB::FreeImage() {
  if (!m_hResource) {
    std::free(m_pBitmapInfo);
    std::free(m_pBits);
  } else if (m_bInfoOwned) {
    std::free(m_pBitmapInfo);
  }
  m_bInfoOwned = false;
  m_pBitmapInfo = nullptr;
  m_pBits = nullptr;
  m_hResource = nullptr;
  m_nBitsSize = 0;
  m_bImageStale = true;
}

int CDIB::GetStride() const {
  if (!m_pBitmapInfo) return 0;
  const auto& h = m_pBitmapInfo->bmiHeader;
  return static_cast<int>(StrideFor(std::max<LONG>(h.biWidth, 0), h.biBitCount));
}

bool CDIB::IsPlain8Bit() const {
  if (!m_pBitmapInfo || !m_pBits) return false;
  const auto& h = m_pBitmapInfo->bmiHeader;
  return h.biBitCount == 8 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight > 0 &&
         m_nBitsSize >= std::size_t(GetStride()) * std::size_t(h.biHeight);
}

BOOL CDIB::Create(int width, int height) {
  FreeImage();
  if (width < 0 || height < 0 || width > tessel41::kMaxDibDimension ||
      height > tessel41::kMaxDibDimension || std::int64_t(width) * height > kMaxDibPixels)
    return FALSE;
  auto* info = static_cast<BITMAPINFO*>(std::calloc(1, kHeaderBlockSize));
  if (!info) return FALSE;
  const std::size_t bytes = std::size_t(StrideFor(width, 8)) * std::size_t(height);
  BYTE* bits = static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1));
  if (!bits) {
    std::free(info);
    return FALSE;
  }
  auto& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + 40);
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  m_pBitmapInfo = info;
  m_pBits = bits;
  m_nBitsSize = bytes;
  m_bImageStale = true;
  return TRUE;
}

BOOL CDIB::Load(HINSTANCE hInst, const QString& name) {
  if (m_hResource) {  // forget an image used in place
    if (m_bInfoOwned) std::free(m_pBitmapInfo);
    m_bInfoOwned = false;
    m_pBitmapInfo = nullptr;
    m_pBits = nullptr;
    m_nBitsSize = 0;
    m_bImageStale = true;
  }
  bool ok = false;
  const UINT id = (name.startsWith(QLatin1Char('#')) ? name.mid(1) : name).toUInt(&ok);
  platform::ResourceBytes res;
  if (ok && hInst) res = hInst->FindResource("bitmap", id);
  if (!res) {
    m_hResource = nullptr;
    return FALSE;
  }
  FreeImage();
  const BYTE* data = res.data;
  std::size_t size = res.size;
  // Our resource files are whole BMP files; the resource itself is what follows the
  // 14-byte file header.
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    data += 14;
    size -= 14;
  }
  if (size < 40) return FALSE;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, 40);
  if (h.biSize != 40 || !DimensionsOk(h)) return FALSE;
  const int n = ColorCount(h);
  if (n > 256) return FALSE;
  const std::size_t offset = 40 + std::size_t(n) * 4;
  if (offset > size) return FALSE;
  const std::size_t bitsSize = size - offset;
  if (std::int64_t(bitsSize) < NeededBytes(h)) return FALSE;
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(BITMAPINFO) == 0) {
    m_pBitmapInfo = reinterpret_cast<BITMAPINFO*>(const_cast<BYTE*>(data));
  } else {
    // The header is read through a struct, so a header that the resource file puts at
    // an odd address is copied (1064 bytes at most); the pixels stay in place.
    auto* info = static_cast<BITMAPINFO*>(std::calloc(1, kHeaderBlockSize));
    if (!info) return FALSE;
    std::memcpy(info, data, offset);
    m_pBitmapInfo = info;
    m_bInfoOwned = true;
  }
  m_pBits = const_cast<BYTE*>(data + offset);
  m_nBitsSize = bitsSize;
  m_hResource = res.data;
  m_bImageStale = true;
  return TRUE;
}

BOOL CDIB::Load(QIODevice* pFile) {
  if (!pFile || !pFile->isReadable()) return FALSE;
  const qint64 start = pFile->pos();
  BYTE fh[14];
  if (!ReadExact(pFile, fh, 14) || ReadLE<WORD>(fh) != 0x4D42) return FALSE;
  const DWORD fileSize = ReadLE<DWORD>(fh + 2);
  const DWORD offBits = ReadLE<DWORD>(fh + 10);
  BITMAPINFOHEADER h;
  if (!ReadExact(pFile, &h, 40)) return FALSE;
  bool core = false;
  if (h.biSize == 12) {
    BITMAPCOREHEADER c;
    if (!pFile->seek(start + 14) || !ReadExact(pFile, &c, 12)) return FALSE;
    std::memset(&h, 0, sizeof h);
    h.biSize = 40;
    h.biWidth = c.bcWidth;
    h.biHeight = c.bcHeight;
    h.biPlanes = c.bcPlanes;
    h.biBitCount = c.bcBitCount;
    core = true;
  } else if (h.biSize != 40) {
    return FALSE;
  }
  if (!DimensionsOk(h)) return FALSE;
  const int n = ColorCount(h);
  if (n > 256) return FALSE;

  std::int64_t bitsSize = std::int64_t(fileSize) - std::int64_t(offBits);
  const std::int64_t needed = NeededBytes(h);
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    if (bitsSize <= 0) bitsSize = h.biSizeImage;
    if (bitsSize <= 0) return FALSE;
  } else {
    bitsSize = needed;  // exactly the rows, whatever the size field says
  }
  if (bitsSize > std::int64_t(tessel41::kMaxDibBytes)) return FALSE;
  // On a device of known size, data that is not there fails before anything is allocated.
  if (!pFile->isSequential() && start + std::int64_t(offBits) + bitsSize > pFile->size())
    return FALSE;

  auto* info = static_cast<BITMAPINFO*>(std::calloc(1, kHeaderBlockSize));
  if (!info) return FALSE;
  std::memcpy(info, &h, 40);
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + 40);
  bool ok = true;
  if (!core) {
    ok = n == 0 || ReadExact(pFile, table, qint64(n) * 4);
  } else {
    BYTE rgb[256 * 3];
    ok = n == 0 || ReadExact(pFile, rgb, qint64(n) * 3);
    for (int i = 0; ok && i < n; ++i)
      table[i] = RGBQUAD{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  }
  BYTE* bits = nullptr;
  if (ok) {
    bits = static_cast<BYTE*>(std::malloc(bitsSize ? std::size_t(bitsSize) : 1));
    ok =
        bits && pFile->seek(start + offBits) && (bitsSize == 0 || ReadExact(pFile, bits, bitsSize));
  }
  if (!ok) {
    std::free(info);
    std::free(bits);
    return FALSE;
  }
  FreeImage();
  m_pBitmapInfo = info;
  m_pBits = bits;
  m_nBitsSize = std::size_t(bitsSize);
  m_bImageStale = true;
  return TRUE;
}

bool CDIB::MakeWritable() {
  if (!m_hResource) return m_pBitmapInfo != nullptr;
  auto* info = static_cast<BITMAPINFO*>(std::calloc(1, kHeaderBlockSize));
  BYTE* bits = static_cast<BYTE*>(std::malloc(m_nBitsSize ? m_nBitsSize : 1));
  if (!info || !bits) {
    std::free(info);
    std::free(bits);
    return false;
  }
  const int n = std::clamp(GetNumClrEntries(), 0, 256);
  std::memcpy(info, m_pBitmapInfo, 40 + std::size_t(n) * 4);
  std::memcpy(bits, m_pBits, m_nBitsSize);
  if (m_bInfoOwned) std::free(m_pBitmapInfo);
  m_bInfoOwned = false;
  m_pBitmapInfo = info;
  m_pBits = bits;
  m_hResource = nullptr;
  m_bImageStale = true;
  return true;
}

int CDIB::GetNumClrEntries() const {
  return m_pBitmapInfo ? ColorCount(m_pBitmapInfo->bmiHeader) : 0;
}

DWORD CDIB::GetCompressionType() const {
  return m_pBitmapInfo ? m_pBitmapInfo->bmiHeader.biCompression : 0;
}

BOOL CDIB::GetBitColorIndex(DWORD offset, BYTE* pIndex) const {
  if (!m_pBits || !pIndex || offset >= m_nBitsSize) return FALSE;
  *pIndex = m_pBits[offset];
  return TRUE;
}

BYTE* CDIB::GetPixelAddress(int x, int y) {
  if (!IsPlain8Bit()) return nullptr;
  const int w = GetWidth(), h = GetHeight();
  if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
  if (!MakeWritable()) return nullptr;
  m_bImageStale = true;
  return m_pBits + std::size_t(h - 1 - y) * GetStride() + x;
}

void CDIB::CopyBits(CDIB* pDest, int xd, int yd, int width, int height, int xs, int ys,
                    DWORD transparent) {
  if (width <= 0 || height <= 0 || !pDest || !IsPlain8Bit() || !pDest->IsPlain8Bit()) return;
  // Clip both rectangles to their images (same offsets on both sides), in 64 bits so
  // that far-out coordinates cannot overflow.
  const qint64 c0 = std::max({qint64(0), -qint64(xs), -qint64(xd)});
  const qint64 r0 = std::max({qint64(0), -qint64(ys), -qint64(yd)});
  const qint64 c1 = std::min({qint64(width), qint64(GetWidth()) - xs, qint64(pDest->GetWidth()) - xd});
  const qint64 r1 =
      std::min({qint64(height), qint64(GetHeight()) - ys, qint64(pDest->GetHeight()) - yd});
  if (c0 >= c1 || r0 >= r1) return;
  // A destination used in place from a resource gets its own memory first.
  if (!pDest->MakeWritable()) return;
  pDest->m_bImageStale = true;
  const int ss = GetStride(), ds = pDest->GetStride();
  const int sh = GetHeight(), dh = pDest->GetHeight();
  const bool all = transparent == 0xFFFFFFFFu;
  const BYTE t = BYTE(transparent & 0xFF);
  const std::size_t n = std::size_t(c1 - c0);
  for (qint64 r = r1 - 1; r >= r0; --r) {  // bottom row of the rectangles first
    const BYTE* s = m_pBits + std::size_t(sh - 1 - (ys + r)) * ss + std::size_t(xs + c0);
    BYTE* d = pDest->m_pBits + std::size_t(dh - 1 - (yd + r)) * ds + std::size_t(xd + c0);
    if (all) {
      std::memmove(d, s, n);
    } else {
      for (std::size_t c = 0; c < n; ++c)
        if (s[c] != t) d[c] = s[c];
    }
  }
}

void CDIB::ReplaceColor(BYTE oldIndex, BYTE newIndex) {
  if (!IsPlain8Bit() || !MakeWritable()) return;
  m_bImageStale = true;
  const int w = GetWidth(), h = GetHeight(), stride = GetStride();
  for (int r = 0; r < h; ++r) {
    BYTE* row = m_pBits + std::size_t(r) * stride;
    for (int c = 0; c < w; ++c)
      if (row[c] == oldIndex) row[c] = newIndex;
  }
}

BOOL CDIB::MapColorsToPalette(CPalette* pPal) {
  if (!pPal) return FALSE;
  if (!IsPlain8Bit() || pPal->GetEntryCount() == 0 || !MakeWritable()) return FALSE;
  m_bImageStale = true;
  RGBQUAD* table = GetClrTabAddress();
  // Only the palette's first 256 entries fit the colour table and a byte per pixel, so
  // the nearest colour is looked for among them (squared distance, first wins).
  PALETTEENTRY entries[256] = {};
  const UINT got = pPal->GetPaletteEntries(0, 256, entries);
  BYTE map[256];
  for (int i = 0; i < 256; ++i) {
    UINT best = 0;
    int bestDist = 0x7FFFFFFF;
    for (UINT k = 0; k < got && bestDist != 0; ++k) {
      const int dr = entries[k].peRed - table[i].rgbRed, dg = entries[k].peGreen - table[i].rgbGreen,
                db = entries[k].peBlue - table[i].rgbBlue;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDist) {
        bestDist = d;
        best = k;
      }
    }
    map[i] = BYTE(best);
  }
  const std::size_t bytes = std::size_t(GetStride()) * GetHeight();
  for (std::size_t i = 0; i < bytes; ++i) m_pBits[i] = map[m_pBits[i]];
  for (UINT i = 0; i < 256; ++i) {
    table[i] = i < got ? RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0}
                       : RGBQUAD{0, 0, 0, 0};
  }
  m_pBitmapInfo->bmiHeader.biClrUsed = 256;
  return TRUE;
}

const QImage& CDIB::GetImage() const {
  if (!m_pImage) m_pImage = new QImage;
  if (!m_bImageStale) return *m_pImage;
  m_bImageStale = false;
  *m_pImage = QImage();
  if (!m_pBitmapInfo || !m_pBits) return *m_pImage;
  const auto& h = m_pBitmapInfo->bmiHeader;
  if (!DimensionsOk(h)) return *m_pImage;
  const int w = h.biWidth, ht = h.biHeight, bpp = h.biBitCount;
  const DWORD comp = h.biCompression;
  QRgb lut[256];
  const int n = std::clamp(GetNumClrEntries(), 0, 256);
  const RGBQUAD* table = GetClrTabAddress();
  for (int i = 0; i < 256; ++i)
    lut[i] = i < n ? qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue) : qRgb(0, 0, 0);

  QImage img(w, ht, QImage::Format_RGB32);
  if (img.isNull()) return *m_pImage;
  if (comp == BI_RLE8 && bpp == 8) {
    DecodeRle(img, m_pBits, m_nBitsSize, lut, false);
  } else if (comp == BI_RLE4 && bpp == 4) {
    DecodeRle(img, m_pBits, m_nBitsSize, lut, true);
  } else if (comp == BI_RGB &&
             (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) {
    const std::size_t stride = std::size_t(StrideFor(w, bpp));
    if (m_nBitsSize < stride * std::size_t(ht)) return *m_pImage;
    for (int r = 0; r < ht; ++r) {
      const BYTE* s = m_pBits + std::size_t(r) * stride;
      auto* d = reinterpret_cast<QRgb*>(img.scanLine(ht - 1 - r));
      switch (bpp) {
        case 1:
          for (int x = 0; x < w; ++x) d[x] = lut[(s[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          for (int x = 0; x < w; ++x) d[x] = lut[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
          break;
        case 8:
          for (int x = 0; x < w; ++x) d[x] = lut[s[x]];
          break;
        case 16:
          for (int x = 0; x < w; ++x) {
            const int v = s[2 * x] | (s[2 * x + 1] << 8);
            const int r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
            d[x] = qRgb((r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2));
          }
          break;
        case 24:
          for (int x = 0; x < w; ++x) d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
          break;
        case 32:
          for (int x = 0; x < w; ++x) d[x] = qRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
          break;
      }
    }
  } else {
    return *m_pImage;  // a layout the blit does not draw
  }
  *m_pImage = std::move(img);
  return *m_pImage;
}

void CDIB::Draw(QPainter* pDC, int x, int y, DWORD rop) {
  const int w = GetWidth(), h = GetHeight();
  Blit(pDC, GetImage(), x, y, w, h, 0, 0, w, h, rop);
}

void CDIB::DrawRegion(QPainter* pDC, int x, int y, int width, int height, int xSrc, int ySrc,
                      DWORD rop) {
  Blit(pDC, GetImage(), x, y, width, height, xSrc, ySrc, width, height, rop);
}

void CDIB::StretchDraw(QPainter* pDC, int x, int y, int width, int height, int xSrc, int ySrc,
                       int widthSrc, int heightSrc, DWORD rop) {
  Blit(pDC, GetImage(), x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, rop);
}

void CDIB::BitBltTile(QPainter* pDC, const QRect& rect) {
  const int W = GetWidth(), H = GetHeight();
  if (W <= 0 || H <= 0) return;
  // 64-bit steps: the last tile of a rectangle near the end of the int range would
  // otherwise step past it.
  const qint64 right = qint64(rect.x()) + rect.width(), bottom = qint64(rect.y()) + rect.height();
  for (qint64 x = rect.x(); x < right; x += W)
    for (qint64 y = rect.y(); y < bottom; y += H)
      DrawRegion(pDC, int(x), int(y), int(std::min<qint64>(W, right - x)),
                 int(std::min<qint64>(H, bottom - y)), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------------

CDIBitmap::CDIBitmap() = default;
CDIBitmap::~CDIBitmap() = default;

BOOL CDIBitmap::LoadDIBitmap(HINSTANCE hInst, UINT nID) {
  if (!m_dib.Load(hInst, nID)) return FALSE;
  if (!m_palette.Create(&m_dib)) return FALSE;
  m_bLoaded = TRUE;
  return TRUE;
}

void CDIBitmap::ActivatePalette(QPainter* pDC) {
  m_pOldPalette = SelectPalette(pDC, &m_palette, FALSE);
  RealizePalette(pDC);
}

void CDIBitmap::DeactivatePalette(QPainter* pDC) { SelectPalette(pDC, m_pOldPalette, FALSE); }

void CDIBitmap::Draw(QPainter* pDC, const QRect* pRect, DWORD rop) {
  if (!m_bLoaded || !pRect) return;
  const int W = m_dib.GetWidth(), H = m_dib.GetHeight();
  const qint64 right = qint64(pRect->x()) + pRect->width(),
               bottom = qint64(pRect->y()) + pRect->height();
  if (bottom <= 0 || W <= 0 || H <= 0) return;
  for (qint64 y = 0; y < bottom; y += H)
    for (qint64 x = 0; x < right; x += W) m_dib.Draw(pDC, int(x), int(y), rop);
}

void CDIBitmap::DrawRegion(QPainter* pDC, const QRect* pRect, const QPoint* pSrc, DWORD rop) {
  if (!pRect || !pSrc) return;
  m_dib.DrawRegion(pDC, pRect->x(), pRect->y(), pRect->width(), pRect->height(), pSrc->x(),
                   pSrc->y(), rop);
}

CDIBPal* CDIBitmap::GetPalette() { return &m_palette; }
