// The icon-file decoder against the toolkit's own reader: the program's icons and
// icons of every bit depth give the same pixels, except where the toolkit drops the
// mask (24 bits, 32 bits without alpha), where the mask rule of the format holds;
// damaged files and kinds it leaves to the toolkit give nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <functional>

#include "parsers/icodecode.h"
#include "res/resource.h"
#include "res/vlplay_module.h"

namespace {

// Appends, unlike the builder's function of the same name that takes an offset, so the order of
// the calls below is the layout of the file.
void Put16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Put32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// One-entry icon file: a w x h DIB of that depth whose pixels and mask bits come
// from the functions (palette index or 0xAARRGGBB, mask bit 1 = transparent).
QByteArray MakeIcon(int w, int h, int bpp, const std::function<std::uint32_t(int, int)>& pixel,
                    const std::function<bool(int, int)>& clear, bool withMask = true) {
  const int colours = bpp <= 8 ? 1 << bpp : 0;
  // Rows are padded to 4 bytes: 13 pixels at 4 bits are 52 bits and take 8 bytes, their mask row
  // 4.
  const int xorStride = (w * bpp + 31) / 32 * 4, andStride = (w + 31) / 32 * 4;
  QByteArray dib;
  Put32(dib, 40);
  Put32(dib, std::uint32_t(w));
  Put32(dib, std::uint32_t(2 * h));
  Put16(dib, 1);
  Put16(dib, bpp);
  // These 24 bytes complete the 40-byte header. Compression 0 means plain pixels, and a colour
  // count of 0 means the full palette for the depth.
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  // Entry 0 is 0x102030 and entry 15 wraps to 0x020300; the mask keeps the reserved top byte zero.
  for (int i = 0; i < colours; ++i) Put32(dib, std::uint32_t(0x102030 * (i + 1)) & 0xFFFFFF);
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(xorStride, 0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = pixel(x, y);
      auto* r = reinterpret_cast<uchar*>(row.data());
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. At 4 bits, likewise,
        // an even x takes the high half of the byte.
        case 1: r[x >> 3] |= uchar((v & 1) << (7 - (x & 7))); break;
        case 4: r[x >> 1] |= uchar((x & 1) ? (v & 0xF) : (v & 0xF) << 4); break;
        case 8: r[x] = uchar(v); break;
        case 24: r[3 * x] = uchar(v), r[3 * x + 1] = uchar(v >> 8), r[3 * x + 2] = uchar(v >> 16); break;
        default:
          r[4 * x] = uchar(v), r[4 * x + 1] = uchar(v >> 8), r[4 * x + 2] = uchar(v >> 16);
          r[4 * x + 3] = uchar(v >> 24);
      }
    }
    dib += row;
  }
  if (withMask) {
    for (int y = h - 1; y >= 0; --y) {
      QByteArray row(andStride, 0);
      for (int x = 0; x < w; ++x)
        if (clear(x, y)) row[x >> 3] = char(uchar(row[x >> 3]) | (1 << (7 - (x & 7))));
      dib += row;
    }
  }
  QByteArray ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  // Width and height have one byte each, so sides must stay below 256 to be stored as they are.
  ico.append(char(w)).append(char(h)).append(char(0)).append(char(0));
  Put16(ico, 1);
  Put16(ico, bpp);
  Put32(ico, std::uint32_t(dib.size()));
  // The image starts right after the 6-byte header and the single 16-byte entry.
  Put32(ico, 22);
  return ico + dib;
}

// Reads every image with Qt's own "ico" handler as the reference. The reader starts at image 0, so
// only later ones need a jump; a failed jump ends the list early, which the caller's comparison of
// counts then shows.
QList<QImage> ToolkitImages(const QByteArray& ico) {
  QByteArray bytes = ico;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QList<QImage> out;
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    out << reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return out;
}

// The same premultiplied pixels.
void ExpectSamePixels(const QImage& ours, const QImage& theirs) {
  // Premultiplying makes fully transparent pixels equal whatever colour they carried. A failed
  // ASSERT here leaves only this helper, not the calling test.
  const QImage a = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(a.size(), theirs.size());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      ASSERT_EQ(a.pixel(x, y), theirs.pixel(x, y)) << x << "," << y;
}

// Copies the resource into an array of its own; a missing one gives an empty array, which the
// caller must rule out before indexing into it.
QByteArray Resource(const char* type, UINT id) {
  const platform::ResourceBytes r = vlplay::Module().FindResource(type, id);
  return r ? QByteArray(reinterpret_cast<const char*>(r.data), qsizetype(r.size)) : QByteArray();
}

}  // namespace

TEST(IcoDecode, GivesTheToolkitsPixels) {
  QByteArray cursorAsIcon = Resource("cursor", IDC_PANEL_CURSOR);
  ASSERT_GE(cursorAsIcon.size(), 22);
  cursorAsIcon[2] = 1;  // the cursor's image data are an icon's
  const auto check = [](int x, int y) { return (x + y) % 3 == 0; };
  // Values run past the palette and MakeIcon keeps the low bits: at 4 bits, x = 12 and y = 6 give
  // 90, stored as index 10.
  const auto index = [](int x, int y) { return std::uint32_t(x * 7 + y); };
  struct Case {
    const char* name;
    QByteArray ico;
  } cases[] = {
      {"icon 128", Resource("icon", IDR_MAINFRAME)},
      {"cursor 210", cursorAsIcon},
      {"1 bit", MakeIcon(32, 32, 1, index, check)},
      {"4 bits, odd width", MakeIcon(13, 7, 4, index, check)},
      {"8 bits", MakeIcon(16, 16, 8, index, check)},
      {"32 bits with alpha",
       MakeIcon(8, 8, 32, [](int x, int y) { return std::uint32_t(((x * 30) << 24) | (y * 0x102030)); },
                check)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QImage> ours = vlplay::DecodeDibIconFile(c.ico);
    const QList<QImage> theirs = ToolkitImages(c.ico);
    ASSERT_FALSE(ours.isEmpty());
    ASSERT_EQ(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) ExpectSamePixels(ours[i], theirs[i]);
  }
  // Direct colour without alpha: opaque but where the mask is set.
  const auto colour = [](int x, int y) { return std::uint32_t(x * 0x0A0B0C + y * 0x30201) & 0xFFFFFF; };
  // The top byte of colour is zero, so at 32 bits no pixel has alpha and the mask must decide.
  // Pixel (1, 0) is expected as 0xFF0A0B0C, while (1, 2) is masked and expected as 0. Five pixels
  // at 24 bits also leave one padding byte in each row.
  for (int bpp : {24, 32}) {
    SCOPED_TRACE(bpp);
    const QList<QImage> ours = vlplay::DecodeDibIconFile(MakeIcon(5, 9, bpp, colour, check));
    ASSERT_EQ(ours.size(), 1);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(ours[0].pixel(x, y), check(x, y) ? 0u : 0xFF000000u | colour(x, y)) << x << "," << y;
  }
}

TEST(IcoDecode, LeavesDamagedAndOtherKindsAlone) {
  const auto none = [](int, int) { return false; };
  const auto zero = [](int, int) { return std::uint32_t(0); };
  const QByteArray good = MakeIcon(16, 16, 8, zero, none);
  // The undamaged file must decode, or the refusals below would prove nothing about the single
  // change in each.
  ASSERT_EQ(vlplay::DecodeDibIconFile(good).size(), 1);
  // Overwrites as many bytes as it is given, so the other fields keep their places. In the file,
  // 14 is the entry's byte size, 18 its image offset and 22 the start of the image header.
  auto with = [&](int at, const QByteArray& bytes) {
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  QByteArray png = good;
  png.replace(22, 4, QByteArray("\x89PNG", 4));
  // In the image header, width is at 4, doubled height at 8, depth at 14 and compression at 16.
  // The odd height is 33, which cannot be halved into colour and mask rows; the negative width is
  // -16; the header size of 4096 exceeds the 1384 bytes of the entry.
  struct Case {
    const char* name;
    QByteArray ico;
  } cases[] = {
      {"empty", {}},
      {"cut in the directory", good.left(10)},
      {"cut in the image", good.left(good.size() - 40)},
      {"no images", with(4, QByteArray("\0\0", 2))},
      {"a cursor file", with(2, QByteArray("\2\0", 2))},
      {"entry past the end", with(18, QByteArray("\xff\xff\0\0", 4))},
      {"entry size past the end", with(14, QByteArray("\xff\xff\xff\x7f", 4))},
      {"a PNG entry", png},
      {"compressed", with(22 + 16, QByteArray("\1\0\0\0", 4))},
      {"odd height", with(22 + 8, QByteArray("\x21\0\0\0", 4))},
      {"too wide", with(22 + 4, QByteArray("\0\x10\0\0", 4))},
      {"negative width", with(22 + 4, QByteArray("\xf0\xff\xff\xff", 4))},
      {"16 bits", with(22 + 14, QByteArray("\x10\0", 2))},
      {"header larger than the entry", with(22, QByteArray("\0\x10\0\0", 4))},
      {"8 bits without its mask", MakeIcon(16, 16, 8, zero, none, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(vlplay::DecodeDibIconFile(c.ico).isEmpty());
  }
  // A 32-bit entry may come without its mask.
  EXPECT_EQ(vlplay::DecodeDibIconFile(MakeIcon(4, 4, 32, zero, none, false)).size(), 1);
}
