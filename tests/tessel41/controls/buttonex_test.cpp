// CButtonEx painting, checked on grabbed pixels, and its shared caption font.
#include "tessel41/buttonex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "controls_util.h"
#include "tessel41/staticbitmap.h"
#include "support/readability.h"

using ctltest::BoxOf;
using ctltest::Grab;
using ctltest::Px;
using ctltest::Rgb;

using vltest::Contrast;

namespace {

// A dialog-like window with one push button of id 1, taken over by a CButtonEx.
struct ButtonDialog {
  // Members are destroyed in reverse order, so the CButtonEx goes before the dialog and the push
  // button that the dialog owns.
  QWidget dialog;
  QPushButton* push = nullptr;
  CButtonEx button;

  explicit ButtonDialog(const QString& caption = QStringLiteral("OK"), int type = CButtonEx::irNone) {
    dialog.resize(260, 80);
    push = new QPushButton(caption, &dialog);
    // The tests grab the push button alone, so their pixel positions run from 0 to 199 across and
    // 0 to 39 down, whatever its place in the dialog.
    push->setGeometry(10, 10, 200, 40);
    // The id must be set first, because CreateFromDlgItem finds the control by it.
    tessel41::SetDlgCtrlID(push, 1);
    // The ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // attach is reported but the test goes on.
    EXPECT_TRUE(button.CreateFromDlgItem(1, &dialog, static_cast<CButtonEx::IRButtonType>(type)));
  }
};

QRgb DiscCentre(CStaticBitmap* disc) {
  // Alpha is forced to opaque so that the value compares equal to what Px returns.
  return disc->GetImage()->GetImage().pixel(disc->GetWidth() / 2, disc->GetHeight() / 2) | 0xFF000000u;
}

// Counts only pixels of exactly the text colour. Blended edge pixels of the letters are missed,
// which is one reason the position checks allow a few pixels.
QRect CaptionBox(const QImage& img, QRgb text) { return BoxOf(img, text, img.rect()); }

TEST(ButtonEx, GreenBlipAtElevenAndCaptionCentredInTheRest) {
  ButtonDialog d(QStringLiteral("Cancel"), CButtonEx::irGreen);
  ASSERT_TRUE(ctltest::Activate(&d.dialog));
  const QImage img = Grab(d.push);
  ctltest::SaveShot(img, QStringLiteral("button_green"));

  CStaticBitmap* green = QelGetGreenNipple();
  ASSERT_EQ(green->GetWidth(), 15);
  // Integer division gives 12, so the disc's centre is looked for at x = 11 + 7 = 18, y = 12 + 7 =
  // 19.
  const int y = (40 - 15) / 2;
  EXPECT_EQ(Px(img, 11 + 7, y + 7), DiscCentre(green));
  // The disc's own pixels start at x = 11: nothing of it to the left.
  const QRect disc = BoxOf(img, DiscCentre(green), img.rect());
  EXPECT_GE(disc.left(), 11);
  // Fifteen columns starting at 11 end at 25, so the caption's area starts at 26.
  EXPECT_LE(disc.right(), 11 + 14);

  // The caption is centred between the disc's right edge (26) and the face's right edge.
  const QRect text = CaptionBox(img, Rgb(d.button.GetTextClr()));
  ASSERT_FALSE(text.isNull());
  // Adding 1 turns the inclusive right column into an edge, making this the true middle of the
  // text. The expected middle is (26 + 200) / 2 = 113.
  EXPECT_NEAR((text.left() + text.right() + 1) / 2.0, (26 + 200) / 2.0, 2.0);
  EXPECT_NEAR((text.top() + text.bottom() + 1) / 2.0, 20.0, 3.0);
}

// Whether the disc shows depends on which window is in front and on permanent blips.
TEST(ButtonEx, BlipOnlyWhileItsWindowIsInFrontUnlessPermanent) {
  ButtonDialog d(QStringLiteral("Retry"), CButtonEx::irRed);
  const QRgb red = DiscCentre(QelGetRedNipple());
  QWidget other;
  other.resize(50, 50);
  ASSERT_TRUE(ctltest::Activate(&other));
  d.dialog.show();
  // Showing the dialog must not have brought it to the front, or the hidden disc below would prove
  // nothing.
  ASSERT_EQ(QApplication::activeWindow(), &other);

  // The cell of the 15 x 15 disc at x = 11, y = 12. Searching only there keeps red pixels
  // elsewhere from counting.
  const QRect discArea(11, 12, 15, 15);
  EXPECT_TRUE(BoxOf(Grab(d.push), red, discArea).isNull());
  d.button.SetPermanentBlips(TRUE);
  EXPECT_FALSE(BoxOf(Grab(d.push), red, discArea).isNull());

  d.button.SetPermanentBlips(FALSE);
  // From here the window is in front and permanent blips are off, so each following change tests
  // one condition alone. ShowBlips is turned on again before the type is cleared, leaving the type
  // as the only reason for the disc to vanish.
  ASSERT_TRUE(ctltest::Activate(&d.dialog));
  EXPECT_FALSE(BoxOf(Grab(d.push), red, discArea).isNull());
  d.button.ShowBlips(FALSE);
  EXPECT_TRUE(BoxOf(Grab(d.push), red, discArea).isNull());
  d.button.ShowBlips(TRUE);
  d.button.SetIRButtonType(CButtonEx::irNone);
  EXPECT_TRUE(BoxOf(Grab(d.push), red, discArea).isNull());
}

TEST(ButtonEx, EmptyCaptionDrawsFaceAndPictureOnly) {
  // The green type, the active window and the focus would each bring out a disc or a frame if
  // there were a caption; the empty caption must suppress both.
  ButtonDialog d(QString(), CButtonEx::irGreen);
  d.button.SetBackGndBitmap(nullptr);  // black face: the picture is ORed onto it
  // ORed onto black, grey 60 stays exactly 60 and can be searched for. Centred on the 200 x 40
  // face, the 8 x 8 picture starts at (200 - 8) / 2 = 96 and (40 - 8) / 2 = 16.
  const auto picture = ctltest::SolidDIB(60);
  d.button.SetBitmap(picture.get(), nullptr);
  ASSERT_TRUE(ctltest::Activate(&d.dialog));
  d.push->setFocus();
  ASSERT_TRUE(d.button.IsFocus());
  const QImage img = Grab(d.push);
  EXPECT_TRUE(BoxOf(img, DiscCentre(QelGetGreenNipple()), img.rect()).isNull());
  EXPECT_TRUE(BoxOf(img, Rgb(d.button.GetFocusClr()), img.rect()).isNull());
  // The 8 x 8 picture is centred on the face.
  EXPECT_EQ(BoxOf(img, qRgb(60, 60, 60), img.rect()), QRect(96, 16, 8, 8));
}

TEST(ButtonEx, PictureLeftOfTheCaptionPushesItRight) {
  ButtonDialog d(QStringLiteral("OK"));
  d.button.SetBackGndBitmap(nullptr);  // black face: the picture is ORed onto it
  // White text cannot be confused with the black face or the grey 60 picture.
  d.button.SetTextClr(RGB(255, 255, 255));
  const QRect plain = CaptionBox(Grab(d.push), Rgb(d.button.GetTextClr()));
  const auto picture = ctltest::SolidDIB(60);
  d.button.SetBitmap(picture.get(), nullptr);
  const QImage img = Grab(d.push);
  // With a caption the picture stands at x = 6 instead of the middle; its vertical place is still
  // 16.
  EXPECT_EQ(BoxOf(img, qRgb(60, 60, 60), img.rect()), QRect(6, 16, 8, 8));
  // The caption area loses the picture's width and 2 pixels at its left.
  const QRect moved = CaptionBox(img, Rgb(d.button.GetTextClr()));
  // The area becomes 10 pixels narrower on its left side only, so its middle, and the caption with
  // it, moves by half of that, 5 pixels.
  EXPECT_NEAR(moved.center().x() - plain.center().x(), (8 + 2) / 2.0, 1.0);
}

TEST(ButtonEx, PushedFaceMovesOnePixelWithASunkenEdge) {
  ButtonDialog d(QStringLiteral("OK"));
  const auto texture = QelGetDarkDIB();
  ASSERT_NE(texture, nullptr);
  const _COLORRANGE3D* shade = QelGet3DShading();
  const QImage up = Grab(d.push);
  // setDown changes only the drawn state; no click is needed, and the button stays down for the
  // second grab.
  d.push->setDown(true);
  const QImage down = Grab(d.push);
  ctltest::SaveShot(up, QStringLiteral("button_up"));
  ctltest::SaveShot(down, QStringLiteral("button_down"));

  // Raised: light on the left and top; sunken: dark there, light at the bottom right.
  EXPECT_EQ(Px(up, 0, 20), Rgb(shade->crHighlight));
  EXPECT_EQ(Px(up, 199, 20), Rgb(shade->crShadow));
  EXPECT_EQ(Px(down, 0, 20), Rgb(shade->crShadow));
  EXPECT_EQ(Px(down, 100, 0), Rgb(shade->crShadow));
  EXPECT_EQ(Px(down, 199, 20), Rgb(shade->crHighlight));

  // Inside, away from the caption, the texture sits one pixel right and down.
  int same = 0, total = 0;
  // The rows lie above and below the caption, and the columns stay clear of the edges. That makes
  // 186 x 4 = 744 pixels, counted so that a wrong shift gives one failure and not hundreds.
  for (int x = 4; x < 190; ++x)
    for (int y : {3, 4, 33, 34}) {
      ++total;
      same += Px(down, x + 1, y + 1) == Px(up, x, y);
    }
  EXPECT_EQ(same, total);
  // And the caption moved with it.
  const QRect a = CaptionBox(up, Rgb(d.button.GetTextClr()));
  const QRect b = CaptionBox(down, Rgb(d.button.GetTextClr()));
  // Unlike the centring checks this one is exact: the same text is drawn in both states, so its
  // box must move by precisely one pixel each way.
  EXPECT_EQ(b.topLeft(), a.topLeft() + QPoint(1, 1));
}

TEST(ButtonEx, WithoutFaceBitmapPlainFaceAndTwoRingEdges) {
  ButtonDialog d(QStringLiteral("OK"));
  d.button.SetBackGndBitmap(nullptr);
  d.button.SetBackGndClr(RGB(0, 0, 255));
  const _COLORRANGE3D* s = QelGet3DShading();
  const QRgb face = Rgb(RGB(0, 0, 255));

  // Read inwards from the left, the raised face shows two shadow columns, one dark shadow column
  // and then the blue face. The pushed one shows two highlight columns, with the face already
  // starting at x = 2.
  struct Case {
    bool pushed;
    QRgb ring[4];  // left column, x = 0 .. 3, at mid height
  } cases[] = {
      {false, {Rgb(s->crShadow), Rgb(s->crShadow), Rgb(s->crDarkShadow), face}},
      {true, {Rgb(s->crHighlight), Rgb(s->crHighlight), face, face}},
  };
  for (const Case& c : cases) {
    d.push->setDown(c.pushed);
    const QImage img = Grab(d.push);
    ctltest::SaveShot(img, c.pushed ? QStringLiteral("button_plain_down") : QStringLiteral("button_plain_up"));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(img, x, 20), c.ring[x]) << "pushed " << c.pushed << " x " << x;
  }
}

TEST(ButtonEx, DisabledCaptionInGreyText) {
  ButtonDialog d(QStringLiteral("OK"));
  d.button.SetBackGndBitmap(nullptr);
  d.button.SetBackGndClr(RGB(255, 255, 255));
  const QRgb normal = Rgb(d.button.GetTextClr());
  const QRgb grey = Rgb(d.button.GetDisabledTextClr());
  // Were the two colours equal, the checks for one present and the other absent would contradict
  // each other.
  ASSERT_NE(normal, grey);
  // Leaves out 5 pixels on every side, so the colours of the edges cannot be taken for text.
  const QRect inner(5, 5, 190, 30);

  QImage img = Grab(d.push);
  EXPECT_FALSE(BoxOf(img, normal, inner).isNull());
  EXPECT_TRUE(BoxOf(img, grey, inner).isNull());
  d.push->setEnabled(false);
  img = Grab(d.push);
  ctltest::SaveShot(img, QStringLiteral("button_disabled"));
  EXPECT_TRUE(BoxOf(img, normal, inner).isNull());
  EXPECT_FALSE(BoxOf(img, grey, inner).isNull());
}

TEST(ButtonEx, DisabledCaptionReadsOnTheTanFaceAndStaysApartFromAnEnabledOne) {
  ButtonDialog d(QStringLiteral("Browse..."));  // on the product's own tan face
  const QRect inner(5, 5, 190, 30);
  QImage face(d.push->size(), QImage::Format_RGB32);
  {
    QPainter p(&face);
    QelGetDarkDIB()->BitBltTile(&p, face.rect());
  }
  // The face as seen from across a room: its mean colour behind the caption.
  double sum[3] = {0, 0, 0};
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QRgb c = face.pixel(x, y);
      sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
    }
  const double n = double(inner.width()) * inner.height();
  const QRgb mean = qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
  struct Caption {
    QRgb ink;   // the pixel that stands out most from the face
    int etched; // pixels clearly lighter than the face there: the letters' light etch
  };
  const auto caption = [&](const QImage& shot) {
    Caption c{mean, 0};
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      for (int x = inner.left(); x <= inner.right(); ++x) {
        const QRgb p = Px(shot, x, y);
        if (Contrast(p, mean) > Contrast(c.ink, mean)) c.ink = p;
        if (qGray(p) > qGray(face.pixel(x, y)) + 24) ++c.etched;
      }
    return c;
  };
  const Caption enabled = caption(Grab(d.push));
  d.push->setEnabled(false);
  const QImage shot = Grab(d.push);
  ctltest::SaveShot(shot, QStringLiteral("button_disabled_tan"));
  const Caption disabled = caption(shot);
  EXPECT_EQ(enabled.ink, qRgb(0, 0, 0));
  EXPECT_EQ(enabled.etched, 0);
  // Readable across a room: at least the contrast asked of body text, against the
  // face as a whole, not only its brightest grains.
  EXPECT_GE(Contrast(disabled.ink, mean), 4.5);
  // And not the enabled caption: another colour, engraved.
  EXPECT_GE(Contrast(disabled.ink, qRgb(0, 0, 0)), 1.4);
  EXPECT_GT(disabled.etched, 20);
}

TEST(ButtonEx, FocusFrameThreePixelsInside) {
  ButtonDialog d(QStringLiteral("OK"));
  ASSERT_TRUE(ctltest::Activate(&d.dialog));
  d.push->setFocus();
  ASSERT_TRUE(d.button.IsFocus());
  const QImage img = Grab(d.push);
  const QRgb focus = Rgb(d.button.GetFocusClr());
  // One point on each side of the frame. Three pixels in from the last column 199 and the last row
  // 39 gives 196 and 36.
  for (QPoint p : {QPoint(3, 20), QPoint(196, 20), QPoint(100, 3), QPoint(100, 36)})
    EXPECT_EQ(Px(img, p.x(), p.y()), focus) << p.x() << "," << p.y();
  d.dialog.setFocus();
  EXPECT_FALSE(d.button.IsFocus());
}

TEST(ButtonEx, SharedDefaultFontLivesWhileButtonsDo) {
  // The count is shared by all buttons of the process, so the figures below hold only if earlier
  // tests have released theirs.
  ASSERT_EQ(CButtonEx::m_UseCount, 0u);
  QWidget parent;
  parent.resize(300, 100);
  auto a = std::make_unique<CButtonEx>();
  auto b = std::make_unique<CButtonEx>();
  ASSERT_TRUE(a->Create(QStringLiteral("One"), QRect(0, 0, 100, 30), &parent, 10, CButtonEx::irNone));
  ASSERT_TRUE(b->Create(QStringLiteral("Two"), QRect(0, 40, 100, 30), &parent, 11, CButtonEx::irNone));
  EXPECT_EQ(CButtonEx::m_UseCount, 2u);
  EXPECT_EQ(tessel41::GetWindowStyle(a->GetSafeHwnd()), 0x5000000Bu);
  // Creating buttons does not make the font; the first painting does, which the grabs below force.
  EXPECT_EQ(CButtonEx::m_pDefaultCustomFont, nullptr);
  Grab(a->GetSafeHwnd());
  Grab(b->GetSafeHwnd());
  ASSERT_NE(CButtonEx::m_pDefaultCustomFont, nullptr);
  EXPECT_EQ(a->GetFont(), CButtonEx::m_pDefaultCustomFont);
  EXPECT_EQ(b->GetFont(), a->GetFont());
  EXPECT_EQ(CButtonEx::m_pDefaultCustomFont->family(), QStringLiteral("Arial"));

  // One user remains, so the font must survive; releasing the second button brings the count to 0
  // and frees it.
  a.reset();
  EXPECT_NE(CButtonEx::m_pDefaultCustomFont, nullptr);
  b.reset();
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
  EXPECT_EQ(CButtonEx::m_pDefaultCustomFont, nullptr);
  EXPECT_EQ(parent.findChildren<QPushButton*>().size(), 0);  // made windows go with them

  // After the font was freed, a new button must be able to build it again. It is declared after
  // the parent and so is destroyed before it.
  CButtonEx c;
  ASSERT_TRUE(c.Create(QStringLiteral("Three"), QRect(0, 0, 100, 30), &parent, 12, CButtonEx::irNone));
  Grab(c.GetSafeHwnd());
  EXPECT_NE(CButtonEx::m_pDefaultCustomFont, nullptr);
}

TEST(ButtonEx, AttachByIdStyleAndState) {
  QWidget dialog;
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  tessel41::SetDlgCtrlID(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  tessel41::SetDlgCtrlID(cancel, 2);

  CButtonEx first, second, other;
  // No control has id 99. The failed attempt must leave the object usable, since the next line
  // attaches it to OK.
  EXPECT_FALSE(first.CreateFromDlgItem(99, &dialog, CButtonEx::irNone));
  ASSERT_TRUE(first.CreateFromDlgItem(1, &dialog, CButtonEx::irRed));
  ASSERT_TRUE(other.CreateFromDlgItem(2, &dialog, CButtonEx::irGreen));
  EXPECT_EQ(tessel41::GetWindowStyle(ok) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(tessel41::GetWindowStyle(cancel) & BS_TYPEMASK, BS_OWNERDRAW);
  // Owner-drawn, both carry the default bit in their style; only OK is the default.
  EXPECT_TRUE(first.IsDefault());
  EXPECT_FALSE(other.IsDefault());
  EXPECT_EQ(first.GetDlgCtrlID(), 1u);
  EXPECT_EQ(tessel41::GetAttachedObject(ok), &first);

  // A second object takes the control over; the first lets go of it.
  ASSERT_TRUE(second.CreateFromDlgItem(1, &dialog, CButtonEx::irGreen));
  EXPECT_EQ(tessel41::GetAttachedObject(ok), &second);
  EXPECT_EQ(first.GetSafeHwnd(), nullptr);
  EXPECT_EQ(second.GetIRButtonType(), CButtonEx::irGreen);

  // The highlighted state follows the push button's own down state in both directions.
  ok->setDown(true);
  EXPECT_TRUE(second.IsHighLighted());
  ok->setDown(false);
  EXPECT_FALSE(second.IsHighLighted());
}

}  // namespace
