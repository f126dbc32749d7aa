// CDIB: loading, creating, editing and drawing palette-indexed bitmaps.
//
// Choices where the bitmap's rules leave room:
// - Files: a colour count above 256 is rejected; a size field minus pixel offset that
//   is smaller than the uncompressed rows need is recomputed from the header; more
//   than the rows need is not read. RLE data takes the size field, or the header's
//   image size when the size field gives nothing. Zero widths and heights, and
//   dimensions beyond kMaxDibDimension or kMaxDibPixels, are rejected.
// - Only layouts the blit draws load at all (file or resource): 1/4/8/16/24/32-bit
//   uncompressed, RLE8 at 8 bits, RLE4 at 4 bits, and 16/32-bit with masks. Anything
//   else (other compressions, bit counts that do not match them, masks that are
//   empty, not contiguous or wider than the pixel) is refused.
// - Header sizes 12, 40, 108 and 124. The two long headers are kept as the 40-byte
//   header plus their red, green and blue masks; their alpha mask and colour-space
//   fields are not used. A 16/32-bit image with masks keeps them where the colour table
//   would be and keeps no colour table (its colours-used field reads 0).
// - A top-down file (negative height) is turned bottom-up at load, so every pixel
//   operation sees bottom-up rows; compressed top-down data is refused. Resources are
//   used in place and must be bottom-up.
// - The pixel offset may not point into the headers.
// - Pixel operations clip their rectangles to both images and do nothing on images
//   that are not 8 bits per pixel and uncompressed.
// - MapColorsToPalette with a palette of fewer than 256 entries sets the remaining
//   colour-table entries to black.
// - GetBitColorIndex refuses offsets past the pixel buffer.
// - Mask fields narrower than 8 bits are widened by repeating their bits (5-bit 31 is
//   255, 16 is 132); wider ones keep their top 8 bits. Pixels that RLE deltas or line
//   ends skip take colour-table entry 0; an index past the colour count is black.
#include "tessel41/dib.h"

#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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

bool IsRle(const BITMAPINFOHEADER& h) {
  return h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
}

// A mask is usable when it is one run of set bits inside the pixel.
bool MaskOk(DWORD mask, int bitCount) {
  if (mask == 0) return false;
  if (bitCount == 16 && (mask & 0xFFFF0000u)) return false;
  const DWORD run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

// The layouts the blit draws; masks (three, red green blue) only for BI_BITFIELDS.
bool Drawable(const BITMAPINFOHEADER& h, const DWORD* masks) {
  const int b = h.biBitCount;
  switch (h.biCompression) {
    case BI_RGB:
      return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
    case BI_RLE8:
      return b == 8;
    case BI_RLE4:
      return b == 4;
    case BI_BITFIELDS:
      return (b == 16 || b == 32) && masks && MaskOk(masks[0], b) && MaskOk(masks[1], b) &&
             MaskOk(masks[2], b);
    default:
      return false;
  }
}

// Bytes between the 40-byte header and the pixels of a header block: the masks of a
// BI_BITFIELDS image, else the colour table.
std::size_t TableBytes(const BITMAPINFOHEADER& h) {
  if (h.biCompression == BI_BITFIELDS) return 12;
  return std::size_t(std::clamp(ColorCount(h), 0, 256)) * 4;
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
  // Only the mode and the smoothing hint change, and only they are put back: a full
  // save() and restore() of the painter's state costs more than a small blit.
  const QPainter::CompositionMode oldMode = p->compositionMode();
  const bool smooth = p->testRenderHint(QPainter::SmoothPixmapTransform);
  if (oldMode != mode) p->setCompositionMode(mode);
  if (smooth) p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (sw == dw && sh == dh) {
    p->drawImage(QPoint(int(dstL), int(dstT)), img,
                 QRect(int(srcL), int(srcT), int(srcR - srcL), int(srcB - srcT)));
  } else {
    // Nearest-pixel stretch, as the colour-on-colour stretch mode of the platform.
    p->drawImage(QRectF(QPointF(std::round(dstL), std::round(dstT)),
                        QPointF(std::round(dstR), std::round(dstB))),
                 img, QRectF(QPointF(srcL, srcT), QPointF(srcR, srcB)));
  }
  if (oldMode != mode) p->setCompositionMode(oldMode);
  if (smooth) p->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// One colour field of a 16/32-bit pixel: where it sits and what each of its values
// draws as. Fields wider than 8 bits are cut to their top 8 bits first.
struct Channel {
  int shift = 0;
  DWORD mask = 0;  // after the shift
  BYTE value[256] = {};

  explicit Channel(DWORD m) {
    shift = std::countr_zero(m);
    int bits = std::popcount(m);
    if (bits > 8) {
      shift += bits - 8;
      bits = 8;
    }
    mask = (DWORD(1) << bits) - 1;
    for (DWORD v = 0; v <= mask; ++v) {
      int out = 0;  // the field's bits repeated down to the lowest of 8
      for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? int(v << at) : int(v >> -at);
      value[v] = BYTE(out & 0xFF);
    }
  }
  BYTE operator()(DWORD px) const { return value[(px >> shift) & mask]; }
};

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
  return UseResource(res);
}

BOOL CDIB::UseResource(const platform::ResourceBytes& res) {
  FreeImage();
  if (!res) return FALSE;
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
  DWORD masks[3] = {};
  if (h.biCompression == BI_BITFIELDS) {
    // The masks sit where the colour table would; a table behind them is not kept.
    if (size < 52 || h.biClrUsed != 0) return FALSE;
    std::memcpy(masks, data + 40, 12);
  }
  if (!Drawable(h, masks)) return FALSE;
  if (ColorCount(h) > 256) return FALSE;
  const std::size_t offset = 40 + TableBytes(h);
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
  // 40 bytes are read before the header's size is known, whatever that size is.
  BYTE hb[124] = {};
  if (!ReadExact(pFile, hb, 40)) return FALSE;
  const DWORD headerSize = ReadLE<DWORD>(hb);
  BITMAPINFOHEADER h{};
  DWORD masks[3] = {};
  bool core = false;
  std::int64_t tableAt = 14 + std::int64_t(headerSize);  // from the file's start
  if (headerSize == 12) {
    h.biSize = 40;
    h.biWidth = ReadLE<WORD>(hb + 4);
    h.biHeight = ReadLE<WORD>(hb + 6);
    h.biPlanes = ReadLE<WORD>(hb + 8);
    h.biBitCount = ReadLE<WORD>(hb + 10);
    core = true;
  } else if (headerSize == 40 || headerSize == 108 || headerSize == 124) {
    if (headerSize > 40 && !ReadExact(pFile, hb + 40, qint64(headerSize) - 40)) return FALSE;
    std::memcpy(&h, hb, 40);
    h.biSize = 40;
    if (h.biCompression == BI_BITFIELDS) {
      if (headerSize == 40) {  // the masks follow the short header
        if (!ReadExact(pFile, masks, 12)) return FALSE;
        tableAt += 12;
      } else {  // red, green and blue masks inside the long header
        std::memcpy(masks, hb + 40, 12);
      }
      h.biClrUsed = 0;  // an optional table behind the masks is not used for drawing
    }
  } else {
    return FALSE;
  }
  // A top-down file: its rows are turned over below, the header says bottom-up.
  bool topDown = false;
  if (h.biHeight < 0 && h.biHeight != std::numeric_limits<LONG>::min() && !IsRle(h)) {
    h.biHeight = -h.biHeight;
    topDown = true;
  }
  if (!DimensionsOk(h) || !Drawable(h, masks)) return FALSE;
  const int n = h.biCompression == BI_BITFIELDS ? 0 : ColorCount(h);
  if (n > 256) return FALSE;
  // Pixels never start inside the headers; a header that says otherwise is damaged.
  if (std::int64_t(offBits) < tableAt) return FALSE;

  std::int64_t bitsSize = std::int64_t(fileSize) - std::int64_t(offBits);
  const std::int64_t needed = NeededBytes(h);
  if (IsRle(h)) {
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
  auto seekTo = [&](std::int64_t at) { return pFile->pos() == start + at || pFile->seek(start + at); };
  bool ok = true;
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(table, masks, 12);
  } else if (n > 0) {
    ok = seekTo(tableAt);
    if (ok && !core) {
      ok = ReadExact(pFile, table, qint64(n) * 4);
    } else if (ok) {
      BYTE rgb[256 * 3];
      ok = ReadExact(pFile, rgb, qint64(n) * 3);
      for (int i = 0; ok && i < n; ++i)
        table[i] = RGBQUAD{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
    }
  }
  BYTE* bits = nullptr;
  if (ok) {
    bits = static_cast<BYTE*>(std::malloc(bitsSize ? std::size_t(bitsSize) : 1));
    ok = bits && seekTo(offBits) && (bitsSize == 0 || ReadExact(pFile, bits, bitsSize));
  }
  if (!ok) {
    std::free(info);
    std::free(bits);
    return FALSE;
  }
  if (topDown) {  // bitsSize is exactly height rows here
    const std::size_t stride = std::size_t(StrideFor(h.biWidth, h.biBitCount));
    std::vector<BYTE> tmp(stride);
    for (LONG r = 0, k = h.biHeight - 1; r < k; ++r, --k) {
      BYTE* a = bits + std::size_t(r) * stride;
      BYTE* b = bits + std::size_t(k) * stride;
      std::memcpy(tmp.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, tmp.data(), stride);
    }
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
  std::memcpy(info, m_pBitmapInfo, 40 + TableBytes(m_pBitmapInfo->bmiHeader));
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
  if (!DimensionsOk(h) || !Drawable(h, reinterpret_cast<const DWORD*>(GetClrTabAddress())))
    return *m_pImage;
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
  } else if (comp == BI_RGB || comp == BI_BITFIELDS) {
    DWORD m[3] = {0x7C00, 0x03E0, 0x001F};  // 16-bit without masks: 5-5-5
    if (comp == BI_BITFIELDS)
      std::memcpy(m, table, 12);
    else if (bpp == 32)
      m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
    const Channel cr(m[0]), cg(m[1]), cb(m[2]);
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
            const DWORD v = DWORD(s[2 * x]) | (DWORD(s[2 * x + 1]) << 8);
            d[x] = qRgb(cr(v), cg(v), cb(v));
          }
          break;
        case 24:
          for (int x = 0; x < w; ++x) d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
          break;
        case 32:
          if (comp == BI_RGB) {
            for (int x = 0; x < w; ++x) d[x] = qRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
          } else {
            for (int x = 0; x < w; ++x) {
              const DWORD v = ReadLE<DWORD>(s + 4 * x);
              d[x] = qRgb(cr(v), cg(v), cb(v));
            }
          }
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

namespace {

// Tiles from `start` in steps of `step` up to `end` (exclusive): the first and one past
// the last tile index that can touch [lo, hi). Without a window every tile counts.
struct TileRange {
  qint64 first = 0, last = 0;
};
TileRange Tiles(qint64 start, qint64 end, qint64 step, bool bounded, qint64 lo, qint64 hi) {
  TileRange t{0, end > start ? (end - start + step - 1) / step : 0};
  if (!bounded) return t;
  if (lo > start) t.first = std::min(t.last, (lo - start) / step);  // tiles ending by lo
  if (hi <= start) t.last = 0;
  else t.last = std::min(t.last, (hi - start + step - 1) / step);
  if (t.first > t.last) t.first = t.last;
  return t;
}

// The part of the painter's coordinates that reaches its device (and its clip), when
// the painter only translates; false when that cannot be said, so everything is drawn.
bool VisibleArea(const QPainter* p, QRect* area) {
  if (!p || !p->isActive() || !p->device() || p->transform().type() > QTransform::TxTranslate)
    return false;
  const QPaintDevice* d = p->device();
  QRectF r(0, 0, d->width(), d->height());
  r.translate(-p->transform().dx(), -p->transform().dy());
  if (p->hasClipping()) r &= p->clipBoundingRect();
  *area = r.toAlignedRect();
  return true;
}

}  // namespace

void CDIB::BitBltTile(QPainter* pDC, const QRect& rect) {
  const int W = GetWidth(), H = GetHeight();
  if (W <= 0 || H <= 0) return;
  // 64-bit steps: the last tile of a rectangle near the end of the int range would
  // otherwise step past it. Tiles that would land wholly outside the device are not
  // blitted, so a huge rectangle costs only the tiles that show.
  const qint64 left = rect.x(), top = rect.y();
  // right() + 1 rather than x + width(): width() overflows for rectangles spanning the int range.
  const qint64 right = qint64(rect.right()) + 1, bottom = qint64(rect.bottom()) + 1;
  QRect area;
  const bool bounded = VisibleArea(pDC, &area);
  const qint64 aL = area.x(), aT = area.y(), aR = aL + area.width(), aB = aT + area.height();
  const TileRange cols = Tiles(left, right, W, bounded, aL, aR);
  const TileRange rows = Tiles(top, bottom, H, bounded, aT, aB);
  for (qint64 c = cols.first; c < cols.last; ++c) {
    const qint64 x = left + c * W;
    for (qint64 r = rows.first; r < rows.last; ++r) {
      const qint64 y = top + r * H;
      DrawRegion(pDC, int(x), int(y), int(std::min<qint64>(W, right - x)),
                 int(std::min<qint64>(H, bottom - y)), 0, 0, SRCCOPY);
    }
  }
}

// ---------------------------------------------------------------------------------

CDIBitmap::CDIBitmap() = default;
CDIBitmap::~CDIBitmap() = default;

BOOL CDIBitmap::LoadDIBitmap(HINSTANCE hInst, UINT nID) {
  // A failed load leaves the object not loaded: neither the picture nor the palette of
  // an earlier load is drawn or selected afterwards.
  m_bLoaded = FALSE;
  if (!m_dib.Load(hInst, nID) || !m_palette.Create(&m_dib)) {
    m_palette.DeleteObject();
    return FALSE;
  }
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
  const qint64 right = qint64(pRect->right()) + 1, bottom = qint64(pRect->bottom()) + 1;
  if (bottom <= 0 || W <= 0 || H <= 0) return;
  // Tiles from (0, 0), unclipped; those wholly outside the device are skipped.
  QRect area;
  const bool bounded = VisibleArea(pDC, &area);
  const qint64 aL = area.x(), aT = area.y(), aR = aL + area.width(), aB = aT + area.height();
  const TileRange rows = Tiles(0, bottom, H, bounded, aT, aB);
  const TileRange cols = Tiles(0, right, W, bounded, aL, aR);
  for (qint64 r = rows.first; r < rows.last; ++r)
    for (qint64 c = cols.first; c < cols.last; ++c)
      m_dib.Draw(pDC, int(c * W), int(r * H), rop);
}

void CDIBitmap::DrawRegion(QPainter* pDC, const QRect* pRect, const QPoint* pSrc, DWORD rop) {
  if (!m_bLoaded || !pRect || !pSrc) return;
  // Width and height in 64 bits: QRect's own overflow for rectangles spanning the int range.
  auto extent = [](int from, int to) {
    return int(std::clamp<qint64>(qint64(to) - from + 1, 0, std::numeric_limits<int>::max()));
  };
  m_dib.DrawRegion(pDC, pRect->x(), pRect->y(), extent(pRect->left(), pRect->right()),
                   extent(pRect->top(), pRect->bottom()), pSrc->x(),
                   pSrc->y(), rop);
}

CDIBPal* CDIBitmap::GetPalette() { return &m_palette; }
