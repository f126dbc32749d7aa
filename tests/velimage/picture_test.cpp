// What the control shows: the pixels of the grabbed control for each SetImage case:
// bitmaps, icons, and PNG, JPEG and WebP pictures made here.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>
#include <QtEndian>
#include <memory>

#include "fixtures.h"
#include "platform/drivemap.h"
#include "support/test_env.h"
#include "viewbase/velimage.h"

namespace {

// None of these three is a shade of the sunken edge (greys, black and white), so counts and bounds
// over the whole grab are not disturbed by the border.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Box art of its own: colour bands and a diagonal, so that any resampling shows.
QImage BoxArt(QSize size) {
  QImage art(size, QImage::Format_RGB32);
  QPainter p(&art);
  // The image starts uninitialised, so the bands must cover every row: at height 450 the last one
  // starts at 440 and is clipped to 10 rows.
  for (int y = 0; y < size.height(); y += 20)
    p.fillRect(0, y, size.width(), 20, QColor::fromHsv((y / 20 * 37) % 360, 200, 230));
  p.setPen(QPen(Qt::black, 5));
  p.drawLine(0, 0, size.width(), size.height());
  return art;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(90);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void; after a failed
  // write the caller still gets whatever bytes there are.
  EXPECT_TRUE(writer.write(image)) << format;
  return bytes;
}

// A small real PNG whose header claims width x height pixels (its IHDR checksum
// made right again): a decompression bomb as its header tells it.
QByteArray ClaimedPng(quint32 width, quint32 height) {
  // Offsets into a PNG: 8 signature bytes, the 4-byte length of IHDR, its type at 12, then 13 data
  // bytes starting with width at 16 and height at 20, and the checksum at 29.
  QByteArray png = Encoded(QImage(4, 4, QImage::Format_RGB32), "png");
  qToBigEndian(width, png.data() + 16);
  qToBigEndian(height, png.data() + 20);
  quint32 crc = 0xffffffffu;
  // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
  // offset 12. It is computed after width and height are overwritten, or it would not match them.
  for (const char ch : png.mid(12, 17)) {
    crc ^= quint8(ch);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  qToBigEndian(crc ^ 0xffffffffu, png.data() + 29);
  return png;
}

// A 200 x 150 control in a dialog-sized parent, and a folder of picture files.
class Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vitest::RegisterModule());
    parent_.resize(260, 200);
    // Grabs are taken of the control itself, so expected positions in the tests count from its own
    // corner and not from (20, 20) in the parent.
    ASSERT_TRUE(image_.Create(QString(), 0x50000000, QRect(20, 20, 200, 150), &parent_, 1030));
    dir_ = vltest::MakeTempDir(QStringLiteral("pictures"));
  }
  QString File(const QString& name, const QByteArray& data) {
    const QString path = dir_ + QLatin1Char('/') + name;
    EXPECT_TRUE(vltest::WriteFile(path, data));
    return path;
  }
  QString Bmp(int w, int h, QColor c = kRed) {
    // The name carries only the size (100 by 80 gives P100X80.BMP), so two colours of one size
    // would share a path.
    return File(QStringLiteral("P%1X%2.BMP").arg(w).arg(h), vitest::MakeBmp(w, h, c));
  }
  QString Ico() {
    // A 16 x 16 blue and a 32 x 32 green image: the default size is the green one.
    return File(QStringLiteral("GAME.ICO"), vitest::MakeIco({{16, kBlue}, {32, kGreen}}));
  }
  QImage Shown() { return vitest::Grab(image_.GetSafeHwnd()); }

  // Declared before the control so that it is destroyed after it: members go in reverse order, and
  // the control's own destructor runs while the parent still exists.
  QWidget parent_;
  CVelImage image_;
  QString dir_;
};

}  // namespace

TEST_F(Picture, ANewControlShowsOnlyItsSunkenEdge) {
  const QImage shot = Shown();
  // Stops the test on a wrong size, since the reads below go up to column 199 and row 149.
  ASSERT_EQ(shot.size(), QSize(200, 150));
  // Outer border: shadow top and left, highlight bottom and right; inner: dark
  // shadow and light.
  EXPECT_EQ(QColor(shot.pixel(50, 0)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(shot.pixel(0, 70)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(shot.pixel(50, 149)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(shot.pixel(199, 70)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(shot.pixel(50, 1)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(1, 70)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(50, 148)), QColor(192, 192, 192));
  EXPECT_EQ(QColor(shot.pixel(198, 70)), QColor(192, 192, 192));
}

TEST_F(Picture, BitmapsAreCentredOneToOneOrStretchedTwoPixelsIn) {
  struct Case {
    int w, h;
    QRect shown;
  } cases[] = {
      {100, 80, QRect(50, 35, 100, 80)},   // smaller both ways: one to one, centred
      {101, 81, QRect(49, 34, 101, 81)},   // odd leftovers round down
      {300, 200, QRect(2, 2, 196, 146)},   // larger: stretched inside the edge
      {200, 50, QRect(2, 2, 196, 146)},    // as wide as the control: stretched
      {20, 150, QRect(2, 2, 196, 146)},    // as high as the control: stretched
  };
  // Centring halves the leftover: 100 x 80 gives (200 - 100) / 2 = 50 and (150 - 80) / 2 = 35,
  // while 101 x 81 leaves 99 and 69, halved to 49 and 34. Stretching fills 200 - 4 by 150 - 4 from
  // (2, 2). One side reaching the control's size is enough to stretch, as 20 x 150 shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    ASSERT_TRUE(image_.SetImage(Bmp(c.w, c.h)));
    const QImage shot = Shown();
    EXPECT_EQ(vitest::BoundsOfColour(shot, kRed), c.shown);
    // The bounds alone would also accept a rectangle with holes, so each pixel inside is checked
    // too.
    EXPECT_TRUE(vitest::AllColour(shot, c.shown, kRed));
  }
}

TEST_F(Picture, AnIconNamedInCapitalsShowsCentredAtThirtyTwoPixels) {
  ASSERT_TRUE(image_.SetImage(Ico()));
  QImage shot = Shown();
  // (200 - 32) / 2 = 84 and (150 - 32) / 2 = 59.
  EXPECT_EQ(vitest::BoundsOfColour(shot, kGreen), QRect(84, 59, 32, 32));
  EXPECT_TRUE(vitest::AllColour(shot, QRect(84, 59, 32, 32), kGreen));
  EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kBlue), 0);

  // A file without the default size: its nearest image, brought to 32 x 32.
  ASSERT_TRUE(image_.SetImage(File(QStringLiteral("BIG.ICO"), vitest::MakeIco({{48, kBlue}}))));
  shot = Shown();
  EXPECT_EQ(vitest::BoundsOfColour(shot, kBlue), QRect(84, 59, 32, 32));
  EXPECT_TRUE(vitest::AllColour(shot, QRect(84, 59, 32, 32), kBlue));
}

TEST_F(Picture, AFolderNamedLikeAnIconTakesTheIconPath) {
  const QString bmp = File(QStringLiteral("MY.ICONS/GAME.BMP"), vitest::MakeBmp(100, 80, kRed));
  // The file is a sound bitmap, yet it is refused because ".ICO" occurs in the folder's name: the
  // choice of path does not rest on the file's ending.
  EXPECT_FALSE(image_.SetImage(bmp));
  EXPECT_EQ(vitest::CountColour(Shown(), QRect(0, 0, 200, 150), kRed), 0);
}

TEST_F(Picture, EachOutcomeLeavesTheRightPictureShown) {
  const QString bmp = Bmp(100, 80);
  const QString ico = Ico();
  const QString notBmp = File(QStringLiteral("NOTES.BMP"), "just some text, not a bitmap");
  const QString missing = dir_ + QStringLiteral("/MISSING.BMP");
  const QString missingIco = dir_ + QStringLiteral("/MISSING.ICO");
  enum Shows { kNothing, kBitmap, kIcon };
  struct Case {
    const char* what;
    QString before;  // shown first (empty: nothing)
    QString path;
    bool result;
    Shows shows;
  } cases[] = {
      {"icon after bitmap", bmp, ico, true, kIcon},
      {"bitmap after icon", ico, bmp, true, kBitmap},
      {"missing file after bitmap", bmp, missing, false, kNothing},
      {"missing file after icon", ico, missing, false, kNothing},
      {"not a bitmap after bitmap", bmp, notBmp, false, kNothing},
      {"not a bitmap after icon", ico, notBmp, false, kNothing},
      {"missing icon after bitmap keeps the bitmap", bmp, missingIco, false, kBitmap},
      {"missing icon after icon", ico, missingIco, false, kNothing},
      {"bitmap file named .ico after icon", ico, File(QStringLiteral("PIC.ICO"), vitest::MakeBmp(8, 8, kRed)),
       false, kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The control is shared by all cases, so each one first puts up its own picture and does not
    // depend on what the previous case left.
    ASSERT_TRUE(image_.SetImage(c.before));
    EXPECT_EQ(image_.SetImage(c.path), c.result ? TRUE : FALSE);
    const QImage shot = Shown();
    // Comparing the count's match with the expected outcome checks both ways: 8000 red pixels must
    // be there when the bitmap should show, and must not be when it should not.
    EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kRed) == 100 * 80, c.shows == kBitmap);
    EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kGreen) == 32 * 32, c.shows == kIcon);
    // A partly erased picture would also miss the full counts above, so an empty control is held
    // to zero pixels of either colour.
    if (c.shows == kNothing) {
      EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kRed), 0);
      EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kGreen), 0);
    }
  }
}

TEST_F(Picture, DosPathsFindTheirFileWithoutRegardToCase) {
  const QString host = platform::DosToHostPath(QStringLiteral("C:\\"));
  // With an empty host path the file below would be written to /Pics at the root of the host's
  // file system.
  ASSERT_FALSE(host.isEmpty());
  ASSERT_TRUE(vltest::WriteFile(host + QStringLiteral("/Pics/game.bmp"), vitest::MakeBmp(100, 80, kRed)));
  EXPECT_TRUE(image_.SetImage(QStringLiteral("C:\\PICS\\GAME.BMP")));
  EXPECT_EQ(vitest::BoundsOfColour(Shown(), kRed), QRect(50, 35, 100, 80));
}

TEST_F(Picture, PngJpegAndWebPPicturesAreFittedInsideTheEdgeAtTheScreensScale) {
  const QImage art = BoxArt(QSize(300, 450));
  for (const char* format : {"png", "jpg", "webp"}) {
    const QString path = File(QStringLiteral("BOX.") + QLatin1String(format), Encoded(art, format));
    // The expected pixels come from the file read back, not from the art, because JPEG does not
    // return the exact colours it was given.
    const QImage decoded = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(image_.SetImage(path)) << format;
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(std::string(format) + " at " + std::to_string(scale) + "x");
      QWidget* w = image_.GetSafeHwnd();
      QImage shot(w->size() * scale, QImage::Format_RGB32);
      shot.setDevicePixelRatio(scale);
      // A colour to stand out wherever the control fails to paint.
      shot.fill(Qt::magenta);
      w->render(&shot);
      shot.setDevicePixelRatio(1);
      // Inside the two-pixel edge, tall art fills the height, centred across.
      const QSize inner = QSize(196, 146) * scale;
      // The height limits 300 x 450 art: at scale 1 it becomes 97 x 146 and starts at x = 2 + (196
      // - 97) / 2 = 51; at scale 2 it is 194 x 292 and starts at x = 4 + 99 = 103.
      const QImage want = decoded.scaled(inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      // The position below centres across only, which holds only when the height is filled.
      ASSERT_EQ(want.height(), inner.height());
      const QPoint at(2 * scale + (inner.width() - want.width()) / 2, 2 * scale);
      // Counted and reported once per picture, as a check per pixel could print thousands of
      // failures.
      int wrong = 0;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
          if (shot.pixel(at + QPoint(x, y)) != want.pixel(x, y)) ++wrong;
      EXPECT_EQ(wrong, 0) << "pixels unlike Qt's own smooth scaling";
    }
  }
}

TEST_F(Picture, DamagedAndOversizedPicturesAreRefusedAndLeaveNothingShown) {
  const QByteArray png = Encoded(BoxArt(QSize(100, 80)), "png");
  struct Case {
    const char* what;
    QString path;
  } cases[] = {
      {"a decompression bomb", File(QStringLiteral("BOMB.PNG"), ClaimedPng(16000, 16000))},
      {"thirty thousand pixels wide", File(QStringLiteral("WIDE.PNG"), ClaimedPng(30000, 2))},
      {"cut short", File(QStringLiteral("SHORT.PNG"), png.left(png.size() / 3))},
      {"no picture at all", File(QStringLiteral("NOISE.JPG"), QByteArray(4000, 'x'))},
      {"missing", dir_ + QStringLiteral("/GONE.WEBP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a visible red bitmap, so a refusal that merely left the old picture up
    // would be noticed.
    ASSERT_TRUE(image_.SetImage(Bmp(100, 80)));
    EXPECT_FALSE(image_.SetImage(c.path));
    const QImage shot = Shown();
    EXPECT_EQ(vitest::CountColour(shot, shot.rect(), kRed), 0) << "the bitmap before is gone";
    // Comparing with the centre pixel asks for one even colour inside the edge without fixing
    // which background colour that is.
    EXPECT_TRUE(vitest::AllColour(shot, QRect(2, 2, 196, 146), QColor(shot.pixel(100, 75))))
        << "an empty control";
  }
}
