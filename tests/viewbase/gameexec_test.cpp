// CGameExec on a real catalogue: the card's pixels for a program that is installed
// and one that is not, the key disc's rule, the collage of a category card, the
// default picture, clicks and double-clicks, the caption editor and renames, and the
// keys passed on to the view.
#include <gtest/gtest.h>


#include <QPointer>
#include <QTest>
#include <cmath>
#include <memory>

#include "catalogue/vlplaydoc.h"
#include "qt_print.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/view_fixture.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"
#include "viewbase/captionedit.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "widget_util.h"
#include "support/readability.h"

using vltest::DarkEdgeShare;

namespace {

// Tests of CGameExec and its container CGame that draw real panels and compare them pixel by
// pixel. Each test writes a catalogue through Open, which must come first because Panel reads
// captions, picture files and programs from the document it leaves behind. Panel then builds a
// child of the fixture's parent, and the test grabs its image and holds it against the background,
// a resource bitmap or computed colours. Behaviour is read from three recorders: the fake frame's
// requests, the keys that reach the parent, and the hints that reach a registered view.
constexpr QRgb kRed = 0xffc02020;
constexpr QRgb kGreen = 0xff20c020;

// The conversion to RGB32 makes every pixel opaque, so results compare directly with grabbed
// pixels and with constants that start with 0xff. A failed load is recorded without stopping the
// test, since a function that returns a value cannot use ASSERT.
QImage ResourceImage(UINT id) {
  CDIB dib;
  EXPECT_TRUE(dib.Load(&vlplay::Module(), id));
  return dib.GetImage().convertToFormat(QImage::Format_RGB32);
}

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so a PALETTERGB value must
// be converted before it can be compared with a pixel.
QRgb Resolved(COLORREF cr) { return QelResolveColor(cr).rgb(); }

// A parent that keeps the keys its panels pass on.
class KeySink : public QWidget {
 public:
  QStringList keys;

 protected:
  // Qt offers a key event to the parent when the focused widget ignores it, which is how the
  // panel's keys arrive here. The base handler is not called, so the event stays accepted and goes
  // no further up.
  void keyPressEvent(QKeyEvent* e) override { keys << QStringLiteral("down %1").arg(e->key()); }
  void keyReleaseEvent(QKeyEvent* e) override { keys << QStringLiteral("up %1").arg(e->key()); }
};

// Counts the hints the document sends.
struct HintLog : platform::CView {
  // Hints are kept in order of arrival, so comparing the whole vector also catches extra or
  // repeated ones. A log lives on the test's stack and must be taken off the document with
  // RemoveView before it goes out of scope.
  std::vector<long> hints;
  void OnUpdate(platform::CView*, long hint, void*) override { hints.push_back(hint); }
};

// Panels are handed the frame, the document and the background by reference or pointer, and have
// parent as their Qt parent. Tests keep them in local variables, so they are destroyed before
// these members; a child widget that is deleted first removes itself from its parent, so it is not
// deleted twice.
struct PanelTest : ::testing::Test {
  vltest::FakeFrame frame;
  std::unique_ptr<CVlplayDoc> doc;
  CDIB background;
  KeySink parent;
  // The overlay is static state shared by all panels. SetUp saves the pointer and TearDown puts it
  // back, so a test that replaces it does not change what later tests draw.
  CDIB* defaultOverlay = nullptr;

  void SetUp() override {
    ASSERT_TRUE(background.Load(&vlplay::Module(), IDB_PANEL));
    defaultOverlay = CGameExec::NotInstalledBitmap();
    parent.resize(400, 320);
  }
  void TearDown() override { CGameExec::SetNotInstalledBitmap(defaultOverlay); }

  // The catalogue has to exist before the document is constructed, because the constructor opens
  // it. Category 0 is selected, so program indices passed to Panel count within that category, in
  // the order of the rows.
  void Open(const std::vector<cattest::Row>& rows) {
    cattest::MakeCatalogue(rows);
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    ASSERT_TRUE(doc->SelectCategory(0));
  }

  // A panel of parent, created as CGame creates it.
  std::unique_ptr<CGameExec> Panel(int index, int mode, UINT key = IDB_KEY_RED) {
    // A non-zero mode makes index a program of the selected category; zero makes it a category.
    // The same index is also given to Create as the control ID. An index with no entry is allowed
    // and is used to get an empty card.
    const QString caption = mode ? doc->GetProgramTitle(index) : doc->GetCategoryName(index);
    const QString file = mode ? doc->GetProgramBitmap(index) : doc->GetCategoryPicture(index);
    auto panel = std::make_unique<CGameExec>(index, caption, file, key, doc.get(), frame, &background, mode);
    EXPECT_TRUE(panel->Create(&parent, index));
    // A child created after its parent is already visible stays hidden until it is shown, so tests
    // that activate the parent first depend on this call.
    panel->show();
    return panel;
  }
};

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
// comparisons: a 124 x 156 area counts up to 19344 pixels. The area must lie within the image, as
// nothing is clipped.
int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) ++n;
  return n;
}

// Both images are read at the same coordinates, which suits a panel grab against the full
// background. It stops at the first difference, and an empty area counts as equal.
bool SameArea(const QImage& a, const QImage& b, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

TEST_F(PanelTest, LayoutOfTheShippedBitmaps) {
  Open({{"Alpha"}});
  auto panel = Panel(0, CGameExec::kProgramMode);
  // The literal coordinates in the other tests follow from these rectangles. The picture covers x
  // 12 to 135 and y 46 to 201, and the key disc ends two pixels short of the right and bottom
  // edges: 128 + 18 = 146 of 148, 260 + 18 = 278 of 280.
  EXPECT_EQ(panel->size(), QSize(148, 280));
  EXPECT_EQ(panel->GetPictureRect(), QRect(12, 46, 124, 156));
  EXPECT_EQ(panel->GetKeyRect(), QRect(128, 260, 18, 18));
  EXPECT_EQ(panel->GetIconRect(), QRect(12, 1, 32, 32));
  EXPECT_EQ(panel->GetCaptionRect(), QRect(12, 220, 106, 54));
  EXPECT_EQ(panel->GetFocusRect(), QRect(4, 217, 142, 60));
  EXPECT_EQ(tessel41::GetDlgCtrlID(panel.get()), 0);
}

TEST_F(PanelTest, InstalledProgramCard) {
  Open({{"Alpha", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\ALPHA.bmp", kRed)}});
  // Without a remote an installed program shows no key disc, so the disc check at the end of this
  // test needs this.
  frame.remotePresent = true;
  auto panel = Panel(0, CGameExec::kProgramMode);
  ASSERT_TRUE(panel->IsInstalled());
  ASSERT_FALSE(panel->HasNoPicture());
  const QImage image = vbtest::Grab(panel.get());
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);

  // The picture, whole, inside its sunk frame.
  const QRect p = panel->GetPictureRect();
  EXPECT_EQ(CountColour(image, p, kRed), p.width() * p.height());
  // Two nested frames surround the picture. The inner one has its top left corner at (11, 45), one
  // pixel outside the picture, and the outer one at (10, 44). On the right and bottom the picture
  // covers the inner frame, so the outer frame's light sides at x 136 and y 202 touch the picture
  // directly.
  EXPECT_EQ(image.pixel(11, 45), Resolved(PALETTERGB(156, 107, 57)));
  EXPECT_EQ(image.pixel(11, 150), Resolved(PALETTERGB(156, 107, 57)));
  EXPECT_EQ(image.pixel(10, 44), Resolved(PALETTERGB(42, 31, 0)));
  EXPECT_EQ(image.pixel(60, 44), Resolved(PALETTERGB(42, 31, 0)));
  EXPECT_EQ(image.pixel(10, 120), Resolved(PALETTERGB(42, 31, 0)));
  EXPECT_EQ(image.pixel(60, 202), Resolved(PALETTERGB(206, 186, 127)));
  EXPECT_EQ(image.pixel(136, 120), Resolved(PALETTERGB(206, 186, 127)));
  // White caption over its black shadow two pixels down and right.
  EXPECT_GT(CountColour(image, panel->GetCaptionRect(), qRgb(255, 255, 255)), 20);
  // The caption area is shifted by the shadow's offset before black is counted. The threshold of
  // 20 is deliberately loose, because the exact number of solid pixels depends on the font and its
  // smoothing.
  EXPECT_GT(CountColour(image, panel->GetCaptionRect().translated(2, 2), qRgb(0, 0, 0)), 20);
  EXPECT_EQ(CountColour(image, panel->GetCaptionRect(), qRgb(128, 128, 128)), 0);
  // The Windows icon and the red key disc.
  EXPECT_FALSE(SameArea(image, back, panel->GetIconRect()));
  EXPECT_TRUE(vbtest::ShowsImage(image, ResourceImage(IDB_KEY_RED), panel->GetKeyRect().topLeft()));
  // Outside the parts: the panel background.
  EXPECT_EQ(image.pixel(2, 100), back.pixel(2, 100));
  EXPECT_EQ(image.pixel(140, 5), back.pixel(140, 5));
}

TEST_F(PanelTest, WindowsAndMsDosIcons) {
  Open({{"Win", "Pub", 0, 1}, {"Dos", "Pub", 0, 1}});
  // This changes the table behind the document's back, so Refresh must follow before the panels
  // are built. Rows keep their order, which leaves Win at index 0 and Dos at index 1.
  vltest::Exec(QStringLiteral("UPDATE [Execute] SET [DOS Game] = 1 WHERE [Title] = 'Dos'"));
  doc->Refresh();
  auto windows = Panel(0, CGameExec::kProgramMode);
  auto dos = Panel(1, CGameExec::kProgramMode);
  EXPECT_TRUE(windows->IsWindows());
  EXPECT_FALSE(dos->IsWindows());
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);
  const QImage a = vbtest::Grab(windows.get()), b = vbtest::Grab(dos.get());
  const QRect icon = windows->GetIconRect();
  EXPECT_FALSE(SameArea(a, back, icon));
  EXPECT_FALSE(SameArea(b, back, icon));
  // Differing from the background only proves that each card has some icon; this comparison proves
  // the two icons are not the same one. The captions differ too, but they lie outside the icon's
  // rectangle.
  EXPECT_FALSE(SameArea(a, b, icon)) << "icon 229 for Windows, 211 for MS-DOS";
}

TEST_F(PanelTest, NotInstalledProgramIsScreened) {
  Open({{"Beta", "Pub", 0, 0, 0, vltest::WriteBitmap("C:\\PICS\\BETA.bmp", kRed)}});
  frame.remotePresent = true;
  const QImage overlay = ResourceImage(IDB_NOT_INSTALLED);
  // The overlay must be exactly as large as the picture area, since the loop below reads both with
  // the same x and y and no scaling.
  ASSERT_EQ(overlay.size(), QSize(124, 156));
  auto panel = Panel(0, CGameExec::kProgramMode);
  ASSERT_FALSE(panel->IsInstalled());
  const QImage image = vbtest::Grab(panel.get());
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);
  const QRect p = panel->GetPictureRect();
  int wrong = 0;
  // The expected colour is a bitwise AND per pixel: white in the overlay (0xffffffff) keeps kRed
  // and black (0xff000000) turns it black. The OR keeps the result opaque. Mismatches are counted
  // so that a wrong overlay gives one failure instead of thousands.
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (image.pixel(p.left() + x, p.top() + y) != ((kRed & overlay.pixel(x, y)) | 0xff000000u))
        ++wrong;
  EXPECT_EQ(wrong, 0) << "the picture is ANDed with bitmap 271";
  // Grey caption, no icon, no key disc.
  EXPECT_GT(CountColour(image, panel->GetCaptionRect(), qRgb(128, 128, 128)), 20);
  EXPECT_EQ(CountColour(image, panel->GetCaptionRect(), qRgb(255, 255, 255)), 0);
  EXPECT_TRUE(SameArea(image, back, panel->GetIconRect()));
  // The remote is present here, so it is the program not being installed that keeps the disc away.
  EXPECT_TRUE(SameArea(image, back, panel->GetKeyRect()));
}

TEST_F(PanelTest, NotInstalledCaptionKeepsItsGreyOnADarkEdge) {
  // Both programs have the same title, so the letters have the same shapes and any difference in
  // their edges comes from how each state is drawn.
  Open({{"Harbour Lights", "Pub", 0, 0}, {"Harbour Lights", "Pub", 0, 1}});
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);
  const struct {
    int index;
    QRgb core;
    double least, most;  // the share of the letters' edge that is dark
  } cases[] = {
      {0, qRgb(128, 128, 128), 0.8, 1.0},  // grey letters: dark all round, as an outline makes them
      {1, qRgb(255, 255, 255), 0.2, 0.8},  // white ones keep their shadow only, down and right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto panel = Panel(c.index, CGameExec::kProgramMode);
    const QImage image = vbtest::Grab(panel.get());
    const QRect caption = panel->GetCaptionRect();
    // Checked first because the share of dark edge means something only when there are enough
    // letter pixels in the core colour to measure around.
    EXPECT_GT(CountColour(image, caption, c.core), 20) << "the caption's own colour";
    const double edge = DarkEdgeShare(image, back, caption, c.core);
    EXPECT_GE(edge, c.least);
    EXPECT_LE(edge, c.most);
  }
}

TEST_F(PanelTest, MissingOverlayLeavesThePictureAlone) {
  Open({{"Beta", "Pub", 0, 0, 0, vltest::WriteBitmap("C:\\PICS\\BETA.bmp", kRed)}});
  // A program whose resources lack bitmap 271: nothing to lay over the picture.
  const platform::Module bare("no-such-module");
  // The missing resource yields a null pointer, which is then installed as the shared overlay. The
  // program is not installed, so an overlay would have changed some red pixels; all 19344 staying
  // red shows that none was applied.
  const std::unique_ptr<CDIB> missing = CGameExec::LoadNotInstalledBitmap(&bare);
  EXPECT_EQ(missing, nullptr);
  CGameExec::SetNotInstalledBitmap(missing.get());
  auto panel = Panel(0, CGameExec::kProgramMode);
  const QImage image = vbtest::Grab(panel.get());
  const QRect p = panel->GetPictureRect();
  EXPECT_EQ(CountColour(image, p, kRed), p.width() * p.height());
}

TEST_F(PanelTest, KeyDiscRule) {
  // Each row after the first changes exactly one condition of the row that shows the disc, so each
  // condition is proved to be enough to hide it by itself.
  struct Case {
    const char* what;
    BOOL installed;
    bool remote;
    bool enabled;
    bool disc;
  } cases[] = {
      {"installed, remote, enabled", 1, true, true, true},
      {"no remote", 1, false, true, false},
      {"disabled", 1, true, false, false},
      {"not installed", 0, true, true, false},
  };
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  const QImage disc = ResourceImage(IDB_KEY_BLUE);
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.remotePresent = c.remote;
    // The installed flag picks the row: 0 is Alpha, installed, and 1 is Beta, not installed. The
    // blue disc differs from Panel's default red, so a match also proves that the key argument
    // chooses the bitmap.
    auto panel = Panel(c.installed ? 0 : 1, CGameExec::kProgramMode, IDB_KEY_BLUE);
    panel->setEnabled(c.enabled);
    const QImage image = vbtest::Grab(panel.get());
    const QRect k = panel->GetKeyRect();
    if (c.disc) EXPECT_TRUE(vbtest::ShowsImage(image, disc, k.topLeft()));
    else EXPECT_TRUE(SameArea(image, back, k));
  }
}

TEST_F(PanelTest, DefaultPictureWhenThePictureIsMissingOrNoBitmap) {
  // Three ways to end up without a picture: a file that does not exist, a file that is not a
  // bitmap, and no file name at all.
  Open({{"Gone", "Pub", 0, 1, 0, "C:\\PICS\\NONE.bmp"},
        {"Junk", "Pub", 0, 1, 0, vltest::WriteJunk("C:\\PICS\\JUNK.bmp")},
        {"Plain", "Pub", 0, 1, 0, ""}});
  const QImage def = ResourceImage(IDB_DEFAULT_PICTURE);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto panel = Panel(i, CGameExec::kProgramMode);
    EXPECT_TRUE(panel->HasNoPicture());
    const QImage image = vbtest::Grab(panel.get());
    // The default picture, and the program's icon over its middle.
    EXPECT_TRUE(vbtest::ShowsImage(image.copy(12, 46, 40, 40), def.copy(0, 0, 40, 40)));
    // A 32 x 32 icon centred on the 124 x 156 picture starts (124 - 32) / 2 = 46 and (156 - 32) /
    // 2 = 62 pixels in, which is (58, 108) on the panel. The 40 x 40 corner compared above ends
    // before that point, so the icon cannot disturb it.
    const QRect middle(12 + 46, 46 + 62, 32, 32);
    // The lambda paints the plain default picture over a copy of the grab, giving the card as it
    // would look without the icon. The middle must differ from that.
    EXPECT_FALSE(SameArea(image, [&] {
      QImage plain = image;
      QPainter(&plain).drawImage(12, 46, def);
      return plain;
    }(), middle));
  }
}

TEST_F(PanelTest, PositionPastTheEndShowsOnlyTheFrame) {
  Open({{"Alpha", "Pub", 0, 1}});
  frame.remotePresent = true;
  // Only index 0 exists. The remote is present, so the missing disc checked below comes from the
  // missing program and not from the remote.
  auto panel = Panel(5, CGameExec::kProgramMode);
  EXPECT_TRUE(panel->GetCaption().isEmpty());
  const QImage image = vbtest::Grab(panel.get());
  const QImage back = background.GetImage().convertToFormat(QImage::Format_RGB32);
  // Shrinking by one pixel leaves out x 135 and y 201, where the inner frame's right and bottom
  // sides show when no picture covers them.
  EXPECT_TRUE(SameArea(image, back, panel->GetPictureRect().adjusted(1, 1, -1, -1)));
  EXPECT_TRUE(SameArea(image, back, panel->GetCaptionRect()));
  EXPECT_TRUE(SameArea(image, back, panel->GetKeyRect()));
  // All four sides of the inner frame show, the picture no longer covering two.
  for (QPoint at : {QPoint(11, 100), QPoint(135, 100), QPoint(60, 45), QPoint(60, 201)})
    EXPECT_EQ(image.pixel(at), Resolved(PALETTERGB(156, 107, 57))) << at.x() << "," << at.y();

  // A click focuses it and does nothing else; nor does a double click.
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(70, 100));
  QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, QPoint(70, 100));
  // This point is in the caption area of a panel that already has the focus, where a click would
  // open the editor on a card with a program.
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(50, 240));
  // Requests can be posted and delivered after the click, so the queue is emptied before the frame
  // is checked for having received none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->hasFocus());
  EXPECT_FALSE(panel->IsFocused()) << "no focus rectangle without a caption";
  EXPECT_EQ(panel->GetCaptionEdit(), nullptr);
  EXPECT_TRUE(frame.requests.isEmpty());
}

// The panels' pointer is cursor 210 with the hot spot of its file.
TEST_F(PanelTest, PointerIsCursor210) {
  Open({{"A", "Pub", 0, 1}});
  auto panel = Panel(0, CGameExec::kProgramMode);
  const QCursor cursor = panel->cursor();
  ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_FALSE(cursor.pixmap().isNull());
  const platform::ResourceBytes file = vlplay::Module().FindResource("cursor", IDC_PANEL_CURSOR);
  ASSERT_TRUE(file);
  // A cursor file has a 6-byte header followed by its first directory entry, which holds the hot
  // spot's x at offset 10 and y at offset 12, low byte first. Bytes 3 and 1, for example, mean 3 +
  // 256 = 259.
  EXPECT_EQ(cursor.hotSpot(), QPoint(file.data[10] | file.data[11] << 8, file.data[12] | file.data[13] << 8));
}

TEST_F(PanelTest, CategoryCollage) {
  Open({{"A", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\A.bmp", kRed)},
        {"B", "Pub", 0, 1, 0, ""},
        {"C", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\C.bmp", kGreen)},
        {"D", "Pub", 0, 1, 0, vltest::WriteJunk("C:\\PICS\\D.bmp")},
        {"E", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\E.bmp", kGreen)},
        {"Elsewhere", "Pub", 1, 1, 0, vltest::WriteBitmap("C:\\PICS\\X.bmp", kGreen)}});
  auto panel = Panel(0, CGameExec::kCategoryMode);
  // Slots keep their program's position: B has no picture and leaves slot 1 null instead of moving
  // C up. The fifth program and the one in category 1 have bitmaps too, so either of them taking
  // slot 3 would show as a non-null pointer.
  EXPECT_NE(panel->GetCollagePicture(0), nullptr);
  EXPECT_EQ(panel->GetCollagePicture(1), nullptr);
  EXPECT_NE(panel->GetCollagePicture(2), nullptr);
  EXPECT_EQ(panel->GetCollagePicture(3), nullptr) << "a file that is no bitmap gives an icon";
  // Cells are half the picture's size in each direction, 62 x 78 for 124 x 156, and are stacked
  // with cell 0 on top and cell 3 at the bottom.
  EXPECT_EQ(panel->GetCollageCell(3), QRect(19, 75, 62, 78));
  EXPECT_EQ(panel->GetCollageCell(2), QRect(49, 56, 62, 78));
  EXPECT_EQ(panel->GetCollageCell(1), QRect(64, 94, 62, 78));
  EXPECT_EQ(panel->GetCollageCell(0), QRect(34, 113, 62, 78));

  const QImage image = vbtest::Grab(panel.get());
  const QImage card = ResourceImage(IDB_BLANK_CARD);
  // The first cell lies on top, red inside a black frame.
  EXPECT_EQ(image.pixel(60, 150), kRed);
  EXPECT_EQ(image.pixel(34, 113), qRgb(0, 0, 0));
  // The last pixel of cell 0: 34 + 62 - 1 = 95 and 113 + 78 - 1 = 190.
  EXPECT_EQ(image.pixel(95, 190), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(35, 114), kRed);
  // The third shows where the first two leave it; the second is a blank card.
  EXPECT_EQ(image.pixel(55, 60), kGreen);
  // Panel coordinates minus the cell's origin give the card's pixel: 120 - 64 = 56 and 100 - 94 =
  // 6. The match holds only if the card is drawn unscaled.
  EXPECT_EQ(image.pixel(120, 100), card.pixel(56, 6));
  // The fourth peeks out at the left.
  EXPECT_EQ(image.pixel(22, 90), card.pixel(3, 15));
}

TEST_F(PanelTest, CollageFollowsTheCategorysStoredOrder) {
  Open({{"Zed", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\z.bmp", kGreen)},
        {"Alpha", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\a.bmp", kRed)}});
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // Mode 0 keeps the rows' order, so Zed's green comes first; mode 1 sorts by title and puts
    // Alpha's red first. The mode is stored before the panel is built, and a new panel is made for
    // each pass.
    doc->StoreSortMode(0, mode);
    auto panel = Panel(0, CGameExec::kCategoryMode);
    ASSERT_NE(panel->GetCollagePicture(0), nullptr);
    EXPECT_EQ(vbtest::Grab(panel.get()).pixel(60, 150), mode == 1 ? kRed : kGreen);
    EXPECT_NE(panel->GetCollagePicture(1), nullptr);
    EXPECT_EQ(panel->GetCollagePicture(2), nullptr);
  }
}

TEST_F(PanelTest, ClicksAndDoubleClicks) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  // Beta is not installed, yet a double-click still sends RunProgram: the panel reports the
  // request and leaves the decision to the frame.
  auto program = Panel(1, CGameExec::kProgramMode);
  QTest::mouseClick(program.get(), Qt::LeftButton, {}, QPoint(70, 100));
  QCoreApplication::processEvents();
  EXPECT_TRUE(program->hasFocus());
  EXPECT_TRUE(frame.requests.isEmpty()) << "a single click on a program only focuses it";
  QTest::mouseDClick(program.get(), Qt::LeftButton, {}, QPoint(70, 100));
  EXPECT_EQ(frame.requests, QStringList{"RunProgram Beta"});
  frame.requests.clear();
  // y 30 is above the picture, which starts at 46. The list was cleared first so that the earlier
  // request cannot hide a new one.
  QTest::mouseDClick(program.get(), Qt::LeftButton, {}, QPoint(70, 30));
  EXPECT_TRUE(frame.requests.isEmpty()) << "outside the picture";

  auto category = Panel(2, CGameExec::kCategoryMode);
  QTest::mouseClick(category.get(), Qt::LeftButton, {}, QPoint(70, 100));
  // The document's category changes during the click itself, while the frame's request waits for
  // the event loop. Code that relies on both must let posted events run first.
  EXPECT_EQ(doc->GetCurrentCategory(), 2u);
  EXPECT_TRUE(frame.requests.isEmpty()) << "the frame hears of it once the click is handled";
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests, QStringList{"OpenCategory 2"});
}

TEST_F(PanelTest, KeysGoToTheView) {
  Open({{"Alpha"}});
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  auto panel = Panel(0, CGameExec::kProgramMode);
  panel->setFocus();
  QTest::keyClick(panel.get(), Qt::Key_Right);
  QTest::keyClick(panel.get(), Qt::Key_G);
  QCoreApplication::processEvents();
  EXPECT_EQ(parent.keys, (QStringList{QStringLiteral("down %1").arg(Qt::Key_Right),
                                      QStringLiteral("up %1").arg(Qt::Key_Right),
                                      QStringLiteral("down %1").arg(Qt::Key_G),
                                      QStringLiteral("up %1").arg(Qt::Key_G)}));
}

TEST_F(PanelTest, FocusRectangle) {
  Open({{"Alpha", "Pub", 0, 1}});
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  auto panel = Panel(0, CGameExec::kProgramMode);
  const QImage before = vbtest::Grab(panel.get());
  panel->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel->IsFocused());
  const QImage focused = vbtest::Grab(panel.get());
  const QRect f = panel->GetFocusRect();
  // Every other pixel of both rectangles inverted, starting at the corner.
  EXPECT_EQ(focused.pixel(f.topLeft()), ~before.pixel(f.topLeft()) | 0xff000000u);
  EXPECT_EQ(focused.pixel(f.left() + 1, f.top()), before.pixel(f.left() + 1, f.top()));
  EXPECT_EQ(focused.pixel(f.left() + 1, f.top() + 1), ~before.pixel(f.left() + 1, f.top() + 1) | 0xff000000u);
  panel->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->IsFocused());
  EXPECT_TRUE(SameArea(vbtest::Grab(panel.get()), before, panel->rect()));
}

// An empty typed string means Return is pressed on the untouched text, whereas nullptr means
// Escape. Typed text replaces the old caption, so a single space leaves a blank name, which is
// refused: the old name stays and no hint is sent.
struct RenameCase {
  const char* what;
  int mode;
  const char* typed;  // nullptr: Escape
  const char* caption;  // the panel's caption afterwards
  const char* stored;   // the catalogue's name afterwards
  std::vector<long> hints;
};

TEST_F(PanelTest, CaptionEditorRenames) {
  const RenameCase cases[] = {
      {"program renamed", CGameExec::kProgramMode, "Gamma", "Gamma", "Gamma", {HINT_PROGRAMS_CHANGED}},
      {"category renamed", CGameExec::kCategoryMode, "Arcade", "Arcade", "Arcade", {HINT_CATEGORY_NAMES}},
      {"unchanged category", CGameExec::kCategoryMode, "", "Cat 0", "Cat 0", {}},
      {"emptied program", CGameExec::kProgramMode, " ", "Alpha", "Alpha", {}},
      {"cancelled", CGameExec::kCategoryMode, nullptr, "Cat 0", "Cat 0", {}},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open({{"Alpha", "Pub", 0, 1}});
    HintLog log;
    doc->AddView(&log);
    ASSERT_TRUE(vbtest::ShowActive(&parent));
    auto panel = Panel(0, c.mode);
    // The focus is moved away first, because a click on the caption of a panel that already has it
    // would open the editor at once.
    parent.setFocus();
    ASSERT_FALSE(panel->hasFocus());
    const QPoint onCaption = panel->GetCaptionRect().center();
    // The first click focuses, the second opens the editor.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, onCaption);
    ASSERT_EQ(panel->GetCaptionEdit(), nullptr);
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, onCaption);
    // QPointer turns null when the editor is destroyed, so its lifetime can be tested without
    // touching a dead object.
    QPointer<CCaptionEdit> edit = panel->GetCaptionEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(tessel41::GetDlgCtrlID(edit), int(IDC_CAPTION_EDIT));
    EXPECT_EQ(edit->geometry(), panel->GetCaptionRect());
    EXPECT_EQ(edit->GetCaption(), panel->GetCaption());
    if (!c.typed) {
      QTest::keyClick(edit, Qt::Key_Escape);
    } else {
      if (*c.typed) QTest::keyClicks(edit, QString::fromUtf8(c.typed));
      QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(panel->GetCaptionEdit(), nullptr);
    // The panel lets go of the editor immediately, but the object is deleted later so that its own
    // key handler can return. Deferred deletions are asked for by type here because no event loop
    // runs to carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(edit) << "the editor is gone once its handler has returned";
    EXPECT_EQ(panel->GetCaption(), QString::fromUtf8(c.caption));
    const QString stored = c.mode ? doc->GetProgramTitle(0) : doc->GetCategoryName(0);
    EXPECT_EQ(stored, QString::fromUtf8(c.stored));
    EXPECT_EQ(log.hints, c.hints);
    doc->RemoveView(&log);
    // The panel holds a pointer to the document, so it goes first; the next pass then opens a
    // fresh catalogue and document.
    panel.reset();
    doc.reset();
  }
}

TEST_F(PanelTest, PagingDropsAnOpenEdit) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}});
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  auto panel = Panel(0, CGameExec::kProgramMode);
  panel->setFocus();
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, panel->GetCaptionRect().center());
  QPointer<CCaptionEdit> edit = panel->GetCaptionEdit();
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, QStringLiteral("Typed"));
  // Moving the panel to program 1 with unsaved text open must discard that text. Both titles are
  // checked afterwards, since a late commit could land on either the old program or the new one.
  panel->Reload(1, TRUE);
  EXPECT_EQ(panel->GetCaptionEdit(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(edit);
  EXPECT_EQ(doc->GetProgramTitle(0), QStringLiteral("Alpha"));
  EXPECT_EQ(doc->GetProgramTitle(1), QStringLiteral("Beta"));
  EXPECT_EQ(panel->GetCaption(), QStringLiteral("Beta"));
}

TEST_F(PanelTest, RefusedCategoryRenameKeepsTheStoredName) {
  Open({{"Alpha", "Pub", 0, 1}});
  // The trigger makes SQLite abort any update of the category table, so the rename fails inside
  // the database. It is created after Open so that it cannot interfere with filling the catalogue.
  vltest::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Contents] "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  HintLog log;
  doc->AddView(&log);
  ASSERT_TRUE(vbtest::ShowActive(&parent));
  auto panel = Panel(1, CGameExec::kCategoryMode);
  parent.setFocus();
  const QPoint onCaption = panel->GetCaptionRect().center();
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, onCaption);
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, onCaption);
  ASSERT_TRUE(panel->GetCaptionEdit());
  QTest::keyClicks(panel->GetCaptionEdit(), QStringLiteral("Refused"));
  QTest::keyClick(panel->GetCaptionEdit(), Qt::Key_Return);
  // After a refused update the panel, the document and the views must all behave as if nothing was
  // typed: old caption, old name, no hint.
  EXPECT_EQ(panel->GetCaption(), QStringLiteral("Cat 1"));
  EXPECT_EQ(doc->GetCategoryName(1), QStringLiteral("Cat 1"));
  EXPECT_TRUE(log.hints.empty());
  doc->RemoveView(&log);
}

TEST_F(PanelTest, ContainerPagesWithoutReadingOtherPictures) {
  Open({{"P0"}, {"P1"}, {"P2"}, {"P3"}, {"P4", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\P4.bmp", kRed)},
        {"P5"}});
  CGame game(frame);
  const UINT keys[] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW, IDB_KEY_BLUE};
  for (int slot = 0; slot < 4; ++slot)
    ASSERT_TRUE(game.AddProgramPanel(slot, &parent, keys[slot], doc.get(), &background, 1));
  // Neither a missing document nor an unknown key bitmap may add a panel or replace one, which the
  // count of 4 confirms.
  EXPECT_FALSE(game.AddProgramPanel(0, &parent, IDB_KEY_RED, nullptr, &background, 1));
  EXPECT_FALSE(game.AddPanel(0, "x", "", &parent, 9999, doc.get(), &background, 1))
      << "a key disc that does not load";
  ASSERT_EQ(game.GetCount(), 4);
  // Slot n now shows program 4 + n. With six programs, slots 0 and 1 show P4 and P5 and the rest
  // become empty cards; each control ID follows the program's index, so slot 1 gets 5.
  game.ShowFrom(4);
  EXPECT_EQ(game.GetPanel(0)->GetCaption(), QStringLiteral("P4"));
  EXPECT_EQ(tessel41::GetDlgCtrlID(game.GetPanel(1)), 5);
  EXPECT_EQ(game.GetPanel(1)->GetCaption(), QStringLiteral("P5"));
  EXPECT_TRUE(game.GetPanel(2)->GetCaption().isEmpty());
  EXPECT_FALSE(game.GetPanel(0)->HasNoPicture());
  EXPECT_EQ(game.GetPanelRect(3), QRect(0, 0, 148, 280));
  // With no panel focused the answer is -1, and a slot outside 0 to 3 gives a null panel, so
  // callers have to check both.
  EXPECT_EQ(game.GetFocusedPanel(), -1);
  EXPECT_EQ(game.GetPanel(4), nullptr);
  game.FocusPanel(7);  // ignored
}

}  // namespace
