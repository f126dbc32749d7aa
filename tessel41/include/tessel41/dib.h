#pragma once
// Palette-indexed device-independent bitmaps in memory (CDIB) and a bitmap bundled
// with its own palette (CDIBitmap).
//
// A device context is a QPainter here; a null painter draws nothing. Rectangles are
// QRect; where the code speaks of a right or bottom edge it means x + width and
// y + height (exclusive), as the platform's RECT does.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/module.h"
#include "platform/win32.h"

class QIODevice;
class QImage;
class QPainter;
class QPoint;
class QRect;
class CPalette;

using platform::HINSTANCE;

// Raster operations of the DIB blit.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCPAINT = 0x00EE0086;

// Compression codes of a bitmap header.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// 16- or 32-bit pixels whose red, green and blue fields are given by three masks; in a
// header block the masks take the place of the colour table.
constexpr DWORD BI_BITFIELDS = 3;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {  // 14 bytes on disk
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {  // 40 bytes
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPCOREHEADER {  // 12 bytes, the older layout
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);

namespace tessel41 {

// The module whose resources "the current module" means (the calling program's own
// table, TESSEL41's while a theme getter runs). Null until the program sets it.
HINSTANCE CurrentResourceModule();
void SetCurrentResourceModule(HINSTANCE module);

// Makes a module current for the life of the object, then puts the previous back.
class ResourceModuleScope {
 public:
  explicit ResourceModuleScope(HINSTANCE module);
  ~ResourceModuleScope();
  ResourceModuleScope(const ResourceModuleScope&) = delete;
  ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;

 private:
  HINSTANCE m_previous;
};

// Largest width or height the library makes or loads, and the largest pixel buffer:
// a damaged header never leads to an unbounded allocation.
constexpr LONG kMaxDibDimension = 32768;
constexpr std::size_t kMaxDibBytes = std::size_t(256) << 20;

}  // namespace tessel41

class CDIB {
 public:
  CDIB();
  CDIB(const CDIB& src);
  CDIB& operator=(const CDIB&) = delete;
  virtual ~CDIB();

  virtual BOOL Create(int width, int height);
  BOOL Load(HINSTANCE hInst, UINT nID) {
    return Load(hInst, QString(QLatin1Char('#')) + QString::number(nID & 0xFFFFu));
  }
  // A resource name is "#<id>" or the decimal id; the module tables hold numeric ids only.
  virtual BOOL Load(HINSTANCE hInst, const QString& name);
  // Reads a BMP file from the device's current position.
  virtual BOOL Load(QIODevice* pFile);
  virtual void Draw(QPainter* pDC, int x, int y, DWORD rop = SRCCOPY);
  virtual void DrawRegion(QPainter* pDC, int x, int y, int width, int height, int xSrc, int ySrc,
                          DWORD rop = SRCCOPY);
  virtual void StretchDraw(QPainter* pDC, int x, int y, int width, int height, int xSrc, int ySrc,
                           int widthSrc, int heightSrc, DWORD rop = SRCCOPY);
  virtual void CopyBits(CDIB* pDest, int xd, int yd, int width, int height, int xs, int ys,
                        DWORD transparent = 0xFFFFFFFFu);
  virtual void ReplaceColor(BYTE oldIndex, BYTE newIndex);
  virtual BYTE* GetPixelAddress(int x, int y);
  virtual int GetWidth() const { return m_pBitmapInfo ? m_pBitmapInfo->bmiHeader.biWidth : 0; }
  virtual int GetHeight() const { return m_pBitmapInfo ? m_pBitmapInfo->bmiHeader.biHeight : 0; }

  void BitBltTile(QPainter* pDC, const QRect& rect);
  BOOL MapColorsToPalette(CPalette* pPal);
  BOOL GetBitColorIndex(DWORD offset, BYTE* pIndex) const;
  int GetNumClrEntries() const;
  DWORD GetCompressionType() const;

  // Raw access. The non-const forms let the caller change bits or colours, so the
  // cached drawing image is dropped; bitmaps used in place from a resource are
  // read-only memory and must not be written through these pointers.
  BITMAPINFO* GetBitmapInfoAddress() {
    m_bImageStale = true;
    return m_pBitmapInfo;
  }
  const BITMAPINFO* GetBitmapInfoAddress() const { return m_pBitmapInfo; }
  BYTE* GetBitsAddress() {
    m_bImageStale = true;
    return m_pBits;
  }
  const BYTE* GetBitsAddress() const { return m_pBits; }
  // The colour table; for a BI_BITFIELDS image its three masks (red, green, blue).
  RGBQUAD* GetClrTabAddress() {
    m_bImageStale = true;
    return m_pBitmapInfo ? reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pBitmapInfo) + 40)
                         : nullptr;
  }
  const RGBQUAD* GetClrTabAddress() const {
    return m_pBitmapInfo
               ? reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(m_pBitmapInfo) + 40)
               : nullptr;
  }

  // Not part of the bitmap's own interface: helpers for our blit and for tests.
  bool IsResourceBacked() const { return m_hResource != nullptr; }
  std::size_t GetBitsSize() const { return m_nBitsSize; }
  // Row stride in bytes for the header's width and bit count.
  int GetStride() const;
  // The picture as the blit draws it (top row first, RGB32), built on demand and kept
  // until the bits or the colour table change. A null image when there is nothing to draw.
  const QImage& GetImage() const;

 protected:
  // Takes a bitmap resource's bytes in place (the second half of the resource Load):
  // frees what was owned and checks the layout; FALSE leaves no image.
  BOOL UseResource(const platform::ResourceBytes& res);

  BITMAPINFO* m_pBitmapInfo = nullptr;
  BYTE* m_pBits = nullptr;
  const void* m_hResource = nullptr;

 private:
  void FreeImage();
  // Turns a resource-backed image into owned memory before it is changed in place.
  bool MakeWritable();
  bool IsPlain8Bit() const;

  std::size_t m_nBitsSize = 0;  // bytes valid at m_pBits
  bool m_bInfoOwned = false;    // a resource's header copied for alignment
  mutable bool m_bImageStale = true;
  mutable QImage* m_pImage = nullptr;
};

#include "tessel41/dibpal.h"

class CDIBitmap {
 public:
  CDIBitmap();
  virtual ~CDIBitmap();
  CDIBitmap(const CDIBitmap&) = delete;
  CDIBitmap& operator=(const CDIBitmap&) = delete;

  BOOL LoadDIBitmap(HINSTANCE hInst, UINT nID);
  void ActivatePalette(QPainter* pDC);
  void DeactivatePalette(QPainter* pDC);
  void Draw(QPainter* pDC, const QRect* pRect, DWORD rop = SRCCOPY);
  void DrawRegion(QPainter* pDC, const QRect* pRect, const QPoint* pSrc, DWORD rop = SRCCOPY);
  CDIBPal* GetPalette();
  CDIB* GetDIB() { return &m_dib; }
  BOOL IsLoaded() const { return m_bLoaded; }  // for tests

 protected:
  BOOL m_bLoaded = FALSE;
  CDIB m_dib;
  CDIBPal m_palette;
  CPalette* m_pOldPalette = nullptr;
};
