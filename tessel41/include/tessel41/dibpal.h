#pragma once
// Logical palettes: the framework-style palette object (CPalette), the palette made
// from a bitmap's colour table (CDIBPal) and the product palette's extras (CDIBPalEx).
//
// On this true-colour display selecting and realizing a palette changes no pixels;
// the device context (a QPainter) only remembers which palette is selected so that
// callers can put the previous one back.
#include <QRect>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

class QPainter;
class CDIB;
struct _COLORRANGE3D;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow
};

constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// A palette object: empty (no handle) until CreatePalette.
class CPalette {
 public:
  CPalette() = default;
  virtual ~CPalette();
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;

  BOOL CreatePalette(const LOGPALETTE* pLogPalette);
  BOOL DeleteObject();
  // Non-null while the palette exists (stands for the palette handle).
  const void* GetSafeHandle() const { return m_bCreated ? this : nullptr; }
  int GetEntryCount() const { return m_bCreated ? static_cast<int>(m_entries.size()) : 0; }
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* pEntries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* pEntries);
  BOOL ResizePalette(UINT count);
  // Index of the entry nearest to an RGB colour (squared distance; first wins);
  // 0xFFFFFFFF when the palette has no entries.
  UINT GetNearestPaletteIndex(COLORREF cr) const;
  // Changes with every change of the entries and differs between palettes, so that a
  // colour resolved through a palette can be kept until this stamp moves.
  std::uint64_t GetStamp() const { return m_nStamp; }

 protected:
  void Changed();

  bool m_bCreated = false;
  std::vector<PALETTEENTRY> m_entries;
  std::uint64_t m_nStamp = 0;
};

// Device-context palette selection. SelectPalette returns the palette selected
// before (null for the context's default palette); selecting null puts the default back.
CPalette* SelectPalette(QPainter* pDC, CPalette* pPalette, BOOL bForceBackground);
UINT RealizePalette(QPainter* pDC);
CPalette* GetCurrentPalette(const QPainter* pDC);  // for tests

class CDIBPal : public CPalette {
 public:
  CDIBPal() = default;
  ~CDIBPal() override;

  // One entry per colour of the bitmap's colour table.
  BOOL Create(CDIB* pDIB);
  int GetNumColors() const;
  // A 16 x 16 chart of the palette over 0 .. right, 0 .. bottom of the rectangle.
  void Draw(QPainter* pDC, const QRect* pRect, BOOL bBkgnd = FALSE);
  // Rebuilds the palette as an identity palette of a palette display; FALSE (and no
  // change) on a display without palettes, which is the case here.
  BOOL SetSysPalColors();
};

class CDIBPalEx : public CDIBPal {
 public:
  // The bevel colours from a shading strip (indices of its first four stored pixels).
  void Get3DColors(CDIB* pStrip, _COLORRANGE3D* pColors);
  // The palette's entry nearest to the colour, as plain RGB; the colour itself when
  // no entry can be read.
  COLORREF GetNearestColor(COLORREF cr) const;
  // The entry at the index as plain RGB; 0 when it cannot be read.
  COLORREF GetColorFromIndex(int index) const;
};
