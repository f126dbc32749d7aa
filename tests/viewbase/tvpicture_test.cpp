// Pictures made for a television on a program card: PNG, JPEG and WebP files made
// here, drawn at 1x and 2x and compared pixel for pixel with Qt's own smooth scaling
// of the same image; damaged and oversized files (a decompression bomb, a very wide
// PNG) refused before they are decoded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>
#include <QPainter>
#include <QtEndian>
#include <memory>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/test_env.h"
#include "support/view_fixture.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "viewbase/gameexec.h"
#include "viewbase/pictureimage.h"
#include "viewbase/programicon.h"
#include "views/drag_events.h"

namespace {

// Box art of its own: colour bands and a diagonal, so that any resampling shows.
QImage BoxArt(QSize size) {
  // The pixels start undefined; the bands below cover the whole image, so no stray value is left
  // in it.
  QImage art(size, QImage::Format_RGB32);
  QPainter p(&art);
  // Each 50-pixel band moves the hue on by 37 degrees, so neighbours differ clearly: band 9 has
  // hue 333 and band 10 has 370 % 360 = 10. A last band that runs over the bottom is clipped by
  // the painter.
  for (int y = 0; y < size.height(); y += 50)
    p.fillRect(0, y, size.width(), 50, QColor::fromHsv((y / 50 * 37) % 360, 200, 230));
  p.setPen(QPen(Qt::black, 9));
  p.drawLine(0, 0, size.width(), size.height());
  // The ellipse fills only the top left quarter, so the art has no symmetry and a mirrored or
  // turned drawing would differ as well.
  p.drawEllipse(QRect(QPoint(0, 0), size / 2));
  return art;
}

// Takes a DOS path, writes to the host path it maps to and hands the DOS path back, so that the
// result can go straight into a catalogue row.
QString WriteImage(const QString& dosPath, const QImage& image, const char* format) {
  const QString host = platform::DosToHostPath(dosPath);
  QDir().mkpath(QFileInfo(host).absolutePath());
  QImageWriter writer(host, format);
  writer.setQuality(90);
  // EXPECT and not ASSERT, because Google Test's ASSERT macros return without a value and so need
  // a void function.
  EXPECT_TRUE(writer.write(image)) << format << " " << writer.errorString().toStdString();
  return dosPath;
}

// The bit-by-bit CRC-32 that PNG chunks carry. The term 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is mixed in without a branch. Empty input gives
// 0, as the final inversion undoes the starting value.
quint32 Crc32(const QByteArray& data) {
  quint32 crc = 0xffffffffu;
  for (const char ch : data) {
    crc ^= quint8(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// A real grey PNG of that size whose rows are all zero: a few kilobytes of file for
// width x height pixels.
QByteArray ZeroPng(quint32 width, quint32 height) {
  // One PNG chunk: length, type, body, checksum. The length counts the body alone, while the
  // checksum covers type and body together; mixing these up makes a file that readers reject. With
  // an empty body, as for IEND, the chunk is 12 bytes long with a length of 0.
  auto chunk = [](const char* type, const QByteArray& body) {
    QByteArray c(4, 0);
    qToBigEndian(quint32(body.size()), c.data());
    const QByteArray typed = QByteArray(type) + body;
    QByteArray crc(4, 0);
    qToBigEndian(Crc32(typed), crc.data());
    return c + typed + crc;
  };
  // The header's 13 bytes are width, height, bit depth, colour type, compression, filter and
  // interlace. The first three are set below; the zeros left in the others mean grey, deflate, the
  // standard filters and no interlacing.
  QByteArray ihdr(13, 0);
  qToBigEndian(width, ihdr.data());
  qToBigEndian(height, ihdr.data() + 4);
  ihdr[8] = 1;  // one bit a pixel, grey
  // Each row is a filter byte and then one bit a pixel, rounded up to whole bytes. For a width of
  // 16000 that is 1 + 2000 = 2001 bytes, and 16000 such rows make 32,016,000 bytes before
  // compression.
  const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), 0);
  const QByteArray zlib = qCompress(rows, 9).mid(4);  // without Qt's length prefix
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) +
         chunk("IEND", {});
}

// The common ground of the picture tests. Cards are handed doc.get() and the address of
// background, so both must outlive them; the tests keep their cards as locals, which go before the
// fixture's members.
struct TvPicture : ::testing::Test {
  vltest::FakeFrame frame;
  std::unique_ptr<CVlplayDoc> doc;
  CDIB background;
  QWidget parent;

  void SetUp() override {
    // A fatal failure in SetUp makes Google Test skip the test's body, so no card is drawn on a
    // background that did not load.
    ASSERT_TRUE(background.Load(&vlplay::Module(), IDB_PANEL));
    parent.resize(400, 320);
  }
  // Makes a catalogue of one title with this picture and a card for it. The catalogue comes first,
  // then the document over it, then the category, because the title and picture at index 0 are
  // asked of the document. Each call replaces doc, so a card from an earlier call must be gone by
  // then, as it is at the end of each loop pass in the tests.
  std::unique_ptr<CGameExec> Card(const QString& picture) {
    cattest::MakeCatalogue({{"Boxed", "Pub", 0, 1, 0, picture}});
    doc = std::make_unique<CVlplayDoc>();
    EXPECT_TRUE(doc->SelectCategory(0));
    auto card = std::make_unique<CGameExec>(0, doc->GetProgramTitle(0), doc->GetProgramBitmap(0),
                                            IDB_KEY_RED, doc.get(), frame, &background, CGameExec::kProgramMode);
    EXPECT_TRUE(card->Create(&parent, 0));
    card->show();
    return card;
  }
  // The card as painted on a screen of that scale, in device pixels.
  static QImage Render(QWidget* w, qreal scale) {
    // With the pixel ratio set, the widget paints in its own units onto scale times as many pixels
    // each way: at 2 a widget of 100x80 gives an image of 200x160. Afterwards the ratio goes back
    // to 1, and callers address the image in device pixels.
    QImage out(w->size() * scale, QImage::Format_RGB32);
    out.setDevicePixelRatio(scale);
    // A pixel that nothing paints stays magenta and so shows up as a mismatch.
    out.fill(Qt::magenta);
    w->render(&out);
    out.setDevicePixelRatio(1);
    return out;
  }
};

}  // namespace

// Draws the same art from three file formats at two scales. A card that scaled once for 1x and
// enlarged the result for 2x would fail the pixel comparison at 2x.
TEST_F(TvPicture, BoxArtIsDrawnFromItsOwnPixelsAtEachScale) {
  const QImage art = BoxArt(QSize(1000, 1500));
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  ASSERT_TRUE(formats.contains("webp")) << "the image plugins (qt6-image-formats-plugins)";
  for (const char* format : {"png", "jpg", "webp"}) {
    const QString path = WriteImage(QStringLiteral("C:\\ART\\BOX.") + format, art, format);
    auto card = Card(path);
    // The expected picture comes from the file and not from art: JPEG is lossy, so its decoded
    // pixels can differ from what was written. Reading the file back leaves the scaling as the
    // thing compared.
    const QImage decoded = QImage(platform::DosToHostPath(path)).convertToFormat(QImage::Format_RGB32);
    for (const qreal scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(format) + " at " + std::to_string(int(scale)) + "x");
      const QImage shot = Render(card.get(), scale);
      const QRect area(card->GetPictureRect().topLeft() * scale, card->GetPictureRect().size() * scale);
      const QImage want =
          decoded.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      ASSERT_EQ(want.height(), area.height());  // tall art: the height fills the area
      // The picture is centred across the area. In an area 248x312, for example, the 1000x1500 art
      // becomes 208x312 and starts (248 - 208) / 2 = 20 pixels in, which leaves the strip at the
      // side that is checked below.
      const QPoint at(area.left() + (area.width() - want.width()) / 2, area.top());
      // Mismatches are counted and reported once; a check for each pixel could print tens of
      // thousands of failures.
      int wrong = 0;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
          if (shot.pixel(at + QPoint(x, y)) != want.pixel(x, y)) ++wrong;
      EXPECT_EQ(wrong, 0) << "pixels unlike Qt's own smooth scaling";
      // Beside it, the frame's dark brown; the card keeps its 8-bit frame around it.
      EXPECT_EQ(shot.pixel(area.left(), area.top() + area.height() / 2),
                QelResolveColor(PALETTERGB(42, 31, 0)).rgb());
      EXPECT_FALSE(card->HasNoPicture());
      EXPECT_EQ(card->GetImage().size(), want.size()) << "kept only at the size drawn";
    }
  }
}

// Every bad file is tried twice, straight through LoadFittedPicture and then on a card, which must
// fall back to its default picture. A good file at the end shows that the loader does not simply
// refuse everything.
TEST_F(TvPicture, DamagedAndOversizedPicturesAreRefusedBeforeTheyAreDecoded) {
  const QString dir = platform::DosToHostPath("C:\\ART");
  QDir().mkpath(dir);
  // Writes raw bytes and returns the DOS path. The QFile closes when the lambda returns, so the
  // bytes are on disk before anything reads the path.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return "C:\\ART\\" + name;
  };
  // A valid PNG in memory, used twice: its first third makes the damaged file and all of it the
  // whole one, so only the cut can explain the different results.
  QByteArray good;
  {
    QBuffer buffer(&good);
    buffer.open(QIODevice::WriteOnly);
    BoxArt(QSize(200, 300)).save(&buffer, "PNG");
  }
  // The bad files fail for different reasons. The bomb has 16000 x 16000 = 256 million pixels. The
  // wide one has only 30000 x 2 = 60,000, fewer than ordinary box art, so a limit on the number of
  // pixels would not catch it. The last one has a picture's extension but no picture's content.
  struct Case {
    const char* name;
    QString path;
  } cases[] = {
      {"a decompression bomb", write("bomb.png", ZeroPng(16000, 16000))},
      {"thirty thousand pixels wide", write("wide.png", ZeroPng(30000, 2))},
      {"cut short", write("short.png", good.left(good.size() / 3))},
      {"no picture at all", write("noise.jpg", QByteArray(4000, 'x'))},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // All the files are small on disk, the bomb too, so a limit on file size of 2 MB or more would
    // let them through; the refusal has to come from somewhere else.
    EXPECT_LT(QFileInfo(platform::DosToHostPath(t.path)).size(), 2 * 1024 * 1024);
    EXPECT_TRUE(vlplay::LoadFittedPicture(t.path, QSize(248, 312)).isNull());
    auto card = Card(t.path);
    // The card is painted before it is asked, so the answers cover what it does when it has to
    // draw the file.
    Render(card.get(), 2);
    EXPECT_TRUE(card->HasNoPicture()) << "the default picture stands in";
    EXPECT_TRUE(card->GetImage().isNull());
  }
  // The same file whole is shown.
  const QString whole = write("whole.png", good);
  // The 200x300 picture could grow by 248 / 200 = 1.24 across and 312 / 300 = 1.04 down. The
  // smaller factor wins, which gives 208x312, so small pictures are enlarged to fit.
  EXPECT_EQ(vlplay::LoadFittedPicture(whole, QSize(248, 312)).size(), QSize(208, 312));
}

// The refused drops come before the accepted one: the title starts without a picture, and an empty
// path after each refusal shows that nothing was stored.
TEST_F(TvPicture, APictureDroppedOnACardBecomesItsTitlesOwnCopy) {
  auto card = Card(QString());
  const QString outside = vltest::MakeTempDir("downloads");
  ASSERT_TRUE(BoxArt(QSize(600, 900)).save(outside + "/cover.png"));
  ASSERT_TRUE(vltest::WriteFile(outside + "/notes.txt", "text"));
  ASSERT_TRUE(vltest::WriteFile(outside + "/bomb.png", ZeroPng(16000, 16000)));
  // Drops files from the outside folder on the middle of the card's picture. Both copy and move
  // are offered, so the card has a real choice of action.
  auto drop = [&](const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(outside + "/" + f);
    data.setUrls(urls);
    return vwtest::DragAndDrop(card.get(), card->GetPictureRect().center(), &data,
                               Qt::CopyAction | Qt::MoveAction);
  };
  // The last case names a picture that would be accepted alone, so it is the number of files that
  // gets it refused.
  for (const QStringList& refused : {QStringList{"notes.txt"}, QStringList{"bomb.png"},
                                     QStringList{"cover.png", "cover.png"}}) {
    SCOPED_TRACE(refused.join(',').toStdString());
    EXPECT_FALSE(drop(refused).enterAccepted);
    EXPECT_EQ(doc->GetProgramBitmap(0), QString());
  }
  const vwtest::DropAnswer a = drop({"cover.png"});
  EXPECT_TRUE(a.dropAccepted);
  EXPECT_EQ(a.dropAction, Qt::CopyAction) << "the user's file is never moved";
  // The copy is named after the title's unique number and not after the dropped file: for the
  // number 7 it would be P7.png.
  const QString kept = QString("C:\\VELMORA\\PICTURES\\P%1.png").arg(doc->GetProgramUnique(0));
  EXPECT_EQ(doc->GetProgramBitmap(0), kept);
  // The bytes are equal, so the file is copied as it is and not encoded again.
  EXPECT_EQ(vltest::ReadFile(platform::DosToHostPath(kept)), vltest::ReadFile(outside + "/cover.png"));
  ASSERT_TRUE(QFile::remove(outside + "/cover.png"));
  Render(card.get(), 2);
  EXPECT_FALSE(card->HasNoPicture()) << "the copy is shown when the original has gone";
  // 600x900 has the proportions 2:3 and fills the height: 312 / 900 of 600 is 208.
  EXPECT_EQ(card->GetImage().size(), QSize(208, 312));
}

// The second title's file is damaged on purpose: one bad picture must leave its own cell blank and
// not disturb the good one.
TEST_F(TvPicture, ACategoryCardsCollageShowsBoxArtAtTheScreensScale) {
  const QString art = WriteImage("C:\\ART\\FIRST.png", BoxArt(QSize(400, 600)), "png");
  const QString damaged = "C:\\ART\\DAMAGED.png";
  ASSERT_TRUE(vltest::WriteFile(platform::DosToHostPath(damaged), "not a picture"));
  cattest::MakeCatalogue({{"First", "Pub", 0, 1, 0, art}, {"Second", "Pub", 0, 1, 0, damaged}});
  doc = std::make_unique<CVlplayDoc>();
  auto card = std::make_unique<CGameExec>(0, doc->GetCategoryName(0), doc->GetCategoryPicture(0), IDB_KEY_RED,
                                          doc.get(), frame, &background, CGameExec::kCategoryMode);
  ASSERT_TRUE(card->Create(&parent, 0));
  card->show();
  const QImage shot = Render(card.get(), 2);
  const QRect c = card->GetCollageCell(0);
  const QRect area(c.topLeft() * 2, c.size() * 2);
  const QImage want = QImage(platform::DosToHostPath(art))
                          .convertToFormat(QImage::Format_RGB32)
                          .scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  EXPECT_EQ(card->GetCollageImage(0).size(), want.size());
  // The first cell lies on top: its picture's middle row is Qt's own scaling.
  const int y = want.height() / 2;
  // The picture is centred both ways in its cell; the side that fills the cell gets an offset of
  // 0.
  const QPoint at(area.left() + (area.width() - want.width()) / 2, area.top() + (area.height() - want.height()) / 2);
  int wrong = 0;
  for (int x = 1; x < want.width() - 1; ++x)
    if (shot.pixel(at + QPoint(x, y)) != want.pixel(x, y)) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(card->GetCollageImage(1).isNull()) << "the damaged file shows the blank card";
}

// The title names a 48-pixel icon file inside a theme, yet the card must find the theme's better
// file for the size it draws. The second half repeats this with a scalable drawing.
TEST_F(TvPicture, AThemeIconIsTakenAtTheSizeTheScaleNeeds) {
  // Points the shared data folders at a temporary one, so that icon themes installed on the
  // machine do not take part.
  qputenv("XDG_DATA_DIRS", vltest::MakeTempDir("share").toLocal8Bit());
  const QString den = qEnvironmentVariable("XDG_DATA_HOME") + "/icons/Den";
  ASSERT_TRUE(vltest::WriteFile(den + "/index.theme",
                                "[Icon Theme]\nName=Den\n"
                                "Directories=48x48/apps,128x128/apps,256x256/apps,256x256@2/apps\n"
                                "[48x48/apps]\nSize=48\n[128x128/apps]\nSize=128\n"
                                "[256x256/apps]\nSize=256\n[256x256@2/apps]\nSize=256\nScale=2\n"));
  // Each size its own colour, with a ring that any resampling shows.
  auto icon = [&](const QString& folder, int pixels, QColor colour) {
    // Pen and ring are in proportion to the size, so the files differ only in colour and
    // resolution: the pen is 3 pixels wide at 48 and 16 at 256.
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, pixels / 16.0));
    p.drawEllipse(QRectF(pixels / 8.0, pixels / 8.0, pixels * 0.75, pixels * 0.75));
    p.end();
    const QString file = den + "/" + folder + "/apps/harbour.png";
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(image.save(file));
    return file;
  };
  const QString small = icon("48x48", 48, Qt::red);
  // The expected file is the smallest that is at least as large as the drawing: 124 takes 128, 248
  // takes 256, and 496 takes the 512 pixels of the folder with Size=256 and Scale=2. Calling icon
  // here also writes the files, before the card is made.
  struct Case {
    qreal scale;
    QString file;
  } cases[] = {
      {1, icon("128x128", 128, Qt::green)},      // 124 device pixels drawn
      {2, icon("256x256", 256, Qt::blue)},       // 248
      {4, icon("256x256@2", 512, Qt::yellow)},   // 496
  };
  // The title's picture is the theme's small one, as a desktop entry's icon gives.
  auto card = Card(platform::HostToDosPath(small));
  // The card was given the red 48-pixel file. Had it just enlarged that one, both the image and
  // the colour in the middle would be wrong.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.scale)) + "x");
    const QImage shot = Render(card.get(), c.scale);
    const QSize box = vlplay::DevicePixels(card->GetPictureRect(), c.scale);
    // QImage's comparison also looks at the pixel format, so the expected image is converted to
    // the one the card keeps, and before scaling.
    const QImage want = QImage(c.file)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(card->GetImage().size(), want.size());
    EXPECT_EQ(card->GetImage(), want) << "the theme's picture for this size, scaled as Qt scales it";
    // The middle lies well inside the ring, on plain colour, so a point rounded by one pixel still
    // gives the same answer.
    const QPoint middle = card->GetPictureRect().center() * c.scale;
    EXPECT_EQ(QColor(shot.pixel(middle)), QColor(want.pixel(want.width() / 2, want.height() / 2)));
  }

  // With a drawing of the icon, the drawing at every scale, drawn at the size itself.
  ASSERT_TRUE(tessel41::CanDecodeVector()) << "the SVG image plugin (libqt6svg6)";
  const QString svg = den + "/scalable/apps/harbour.svg";
  // The new index drops the larger fixed sizes and adds a drawing good for 8 to 1024, a range that
  // holds 124, 248 and 496 alike.
  ASSERT_TRUE(vltest::WriteFile(den + "/index.theme",
                                "[Icon Theme]\nName=Den\nDirectories=48x48/apps,scalable/apps\n"
                                "[48x48/apps]\nSize=48\n"
                                "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=1024\nType=Scalable\n"));
  ASSERT_TRUE(vltest::WriteFile(svg,
                                "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
                                "<rect width='64' height='64' fill='#208040'/>"
                                "<circle cx='32' cy='32' r='20' fill='none' stroke='#000' stroke-width='3'/></svg>"));
  // The theme has changed since the last paint, so the kept pictures are dropped, and the card is
  // reloaded before each paint below.
  vlplay::ForgetPictures();
  for (const qreal scale : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE(std::to_string(int(scale)) + "x, drawn");
    card->Reload(0, FALSE);
    Render(card.get(), scale);
    const QSize box = vlplay::DevicePixels(card->GetPictureRect(), scale);
    QImageReader reader(svg);
    // Setting the size before reading makes the SVG plugin draw at that size, so the expected
    // image is not a resampled one. The square drawing in a box of 248x312 becomes 248x248.
    reader.setScaledSize(QSize(64, 64).scaled(box, Qt::KeepAspectRatio));
    const QImage want = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(card->GetImage(), want);
  }
}

TEST_F(TvPicture, ALinuxTitleShowsItsOwnIconWhereOthersShowTheirKind) {
  qputenv("XDG_DATA_DIRS", vltest::MakeTempDir("share").toLocal8Bit());
  const QString icons = qEnvironmentVariable("XDG_DATA_HOME") + "/icons";
  // Each icon is one flat colour, so a single pixel tells which file was used.
  const QColor small(200, 40, 40), large(40, 40, 200), generic(30, 160, 90);
  auto icon = [&](const QString& file, int pixels, QColor colour) {
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(image.save(file));
    return file;
  };
  const QString theme32 = icon(icons + "/hicolor/32x32/apps/harbour.png", 32, small);
  icon(icons + "/hicolor/64x64/apps/harbour.png", 64, large);
  const QString bomb = platform::DosToHostPath("C:\\ART\\BOMB.PNG");
  QDir().mkpath(QFileInfo(bomb).absolutePath());
  ASSERT_TRUE(vltest::WriteFile(bomb, ZeroPng(16000, 16000)));
  // Harbour and Windows have the very same picture; only the Linux flag set below parts them, so
  // any difference in their icons comes from that flag.
  cattest::MakeCatalogue({{"Harbour", "Pub", 0, 1, 0, platform::HostToDosPath(theme32)},
                          {"Plain", "Pub", 0, 1, 0},
                          {"Refused", "Pub", 0, 1, 0, "C:\\ART\\BOMB.PNG"},
                          {"Windows", "Pub", 0, 1, 0, platform::HostToDosPath(theme32)}});
  doc = std::make_unique<CVlplayDoc>();
  ASSERT_TRUE(doc->SelectCategory(0));
  // The whole item is read, one flag changed and the item written back, so its other fields keep
  // their values. Positions are looked up by title, which keeps the test free of the order in
  // which the document lists them.
  for (const char* title : {"Harbour", "Plain", "Refused"}) {
    CExecItem item;
    const int at = doc->FindProgramByTitle(title);
    ASSERT_TRUE(doc->GetProgram(at, item));
    item.m_Linux.m_bLinux = TRUE;
    ASSERT_TRUE(doc->UpdateProgram(at, item));
  }
  auto image = [](const QIcon& i, int pixels) { return i.pixmap(QSize(pixels, pixels)).toImage(); };
  const QImage genericIcon = image(vlplay::GenericProgramIcon(), 32);
  ASSERT_FALSE(genericIcon.isNull());
  // If these two icons were alike, the comparisons with genericIcon below could not tell the right
  // icon from the application's own.
  ASSERT_NE(genericIcon, image(vlplay::ApplicationIcon(), 32));

  // The theme's icon at each size; without a usable picture the desktop's icon for
  // a program, else the generic one: never the program's own or a Windows icon.
  const QIcon harbour = LoadProgramIcon(*doc, doc->FindProgramByTitle("Harbour"));
  EXPECT_EQ(image(harbour, 32).pixelColor(16, 16), small);
  EXPECT_EQ(image(harbour, 64).pixelColor(32, 32), large);
  for (const char* title : {"Plain", "Refused"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(image(LoadProgramIcon(*doc, doc->FindProgramByTitle(title)), 32), genericIcon);
  }
  // QIcon's theme settings hold for the whole process, so they are kept here and put back after
  // the check; other tests would otherwise see the Den theme.
  const QStringList paths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  icon(icons + "/Den/32x32/mimetypes/application-x-executable.png", 32, generic);
  ASSERT_TRUE(vltest::WriteFile(icons + "/Den/index.theme",
                                "[Icon Theme]\nName=Den\nDirectories=32x32/mimetypes\n"
                                "[32x32/mimetypes]\nSize=32\nType=Fixed\n"));
  QIcon::setThemeSearchPaths({icons});
  QIcon::setThemeName("Den");
  // The same title gave the generic icon above; now that the theme has one for executables, that
  // one comes first.
  EXPECT_EQ(image(LoadProgramIcon(*doc, doc->FindProgramByTitle("Plain")), 32).pixelColor(16, 16), generic);
  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(paths);

  // On the card: the title's own icon at the screen's scale in the kind's corner.
  for (const char* title : {"Harbour", "Windows"}) {
    const int at = doc->FindProgramByTitle(title);
    CGameExec card(at, title, doc->GetProgramBitmap(at), IDB_KEY_RED, doc.get(), frame, &background,
                   CGameExec::kProgramMode);
    ASSERT_TRUE(card.Create(&parent, at));
    card.show();
    EXPECT_EQ(card.IsLinux(), QString(title) == "Harbour");
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(std::string(title) + " at " + std::to_string(scale) + "x");
      // Samples the point 16 units into the icon each way, pixel 16 at 1x and 32 at 2x. The colour
      // then shows whether the 32-pixel or the 64-pixel file was drawn.
      const QColor corner = QColor(Render(&card, scale).pixel(card.GetIconRect().topLeft() * scale +
                                                              QPoint(16, 16) * scale));
      if (card.IsLinux())
        EXPECT_EQ(corner, scale == 1 ? small : large);
      else
        EXPECT_TRUE(corner != small && corner != large) << "a Windows program keeps its kind's icon";
    }
  }
}

// A category card's collage shows a Linux title without a picture it can draw by
// the Linux title's own icon (here the desktop's icon for a program), as its card
// and grid cell do; a Windows title there keeps its own kind of icon.
TEST_F(TvPicture, ACategoryCollageShowsALinuxTitlesOwnIcon) {
  qputenv("XDG_DATA_DIRS", vltest::MakeTempDir("share").toLocal8Bit());
  const QString den = qEnvironmentVariable("XDG_DATA_HOME") + "/icons/Den";
  const QColor generic(30, 160, 90);
  // A stand-alone theme with one icon, for executables. Its flat colour marks the cells where the
  // desktop's icon was drawn.
  QImage executable(32, 32, QImage::Format_ARGB32);
  executable.fill(generic);
  QDir().mkpath(den + "/32x32/mimetypes");
  ASSERT_TRUE(executable.save(den + "/32x32/mimetypes/application-x-executable.png"));
  ASSERT_TRUE(vltest::WriteFile(den + "/index.theme",
                                "[Icon Theme]\nName=Den\nDirectories=32x32/mimetypes\n"
                                "[32x32/mimetypes]\nSize=32\nType=Fixed\n"));
  const QStringList paths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({QFileInfo(den).absolutePath()});
  QIcon::setThemeName("Den");
  // One title a category, each the first cell of its card.
  cattest::MakeCatalogue({{"Plain", "Pub", 0, 1, 0},
                          {"Moved", "Pub", 1, 1, 0, "C:\\ART\\GONE.PNG"},
                          {"Windows", "Pub", 2, 1, 0}});
  doc = std::make_unique<CVlplayDoc>();
  // Both ways of having no picture are made Linux titles: Plain names no file, and Moved names one
  // that was never written. Each category is selected before its title is looked up and changed.
  for (const auto& [category, title] : {std::pair{0u, "Plain"}, std::pair{1u, "Moved"}}) {
    ASSERT_TRUE(doc->SelectCategory(category));
    CExecItem item;
    const int at = doc->FindProgramByTitle(title);
    ASSERT_TRUE(doc->GetProgram(at, item));
    item.m_Linux.m_bLinux = TRUE;
    ASSERT_TRUE(doc->UpdateProgram(at, item));
  }
  for (const auto& [category, linuxIcon] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    CGameExec card(category, doc->GetCategoryName(category), doc->GetCategoryPicture(category), IDB_KEY_RED,
                   doc.get(), frame, &background, CGameExec::kCategoryMode);
    ASSERT_TRUE(card.Create(&parent, category));
    card.show();
    for (const int scale : {1, 2}) {
      SCOPED_TRACE("category " + std::to_string(category) + " at " + std::to_string(scale) + "x");
      // The icon is one flat colour, so the middle of the cell keeps that colour even if the
      // 32-pixel file is drawn larger.
      const QColor middle = Render(&card, scale).pixelColor(card.GetCollageCell(0).center() * scale);
      if (linuxIcon)
        EXPECT_EQ(middle, generic);
      else
        EXPECT_NE(middle, generic) << "a Windows title keeps its kind's icon";
    }
  }
  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(paths);
}
