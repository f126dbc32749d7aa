// The framed slider thumb, the progress bar's optional texture and the icon static.
#include "tessel41/iconex.h"
#include "tessel41/progressctrlex.h"
#include "tessel41/sliderctrlex.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>

#include "controls_util.h"
#include "tessel41/dlgitem.h"

using ctltest::Grab;
using ctltest::Px;

namespace {

// Gives the texture that no operation of the system sets, to see it used.
template <class Base>
struct Textured : Base {
  // The member belongs to a base that depends on the template parameter, so it is found only
  // through this->.
  void SetTexture(CDIB* dib) { this->m_pBackGndDIB = dib; }
};

TEST(SliderCtrlEx, PlatformSliderWithABlackAndWhiteFramedThumb) {
  QWidget parent;
  auto* slider = new QSlider(Qt::Horizontal, &parent);
  slider->setGeometry(0, 0, 200, 30);
  slider->setRange(0, 10);
  slider->setValue(4);
  tessel41::SetDlgCtrlID(slider, 1010);
  // Taken before anything attaches, as the reference for the untouched areas and for the state
  // after Detach.
  const QImage plain = Grab(slider);

  CSliderCtrlEx ctl;
  ASSERT_TRUE(ctl.CreateFromDlgItem(1010, &parent));
  ctl.SetBkResource(nullptr, 131);  // accepted, no effect
  const QImage img = Grab(slider);
  ctltest::SaveShot(img, QStringLiteral("slider"));
  const QRect t = ctl.GetThumbRect();
  ASSERT_TRUE(t.isValid());
  ASSERT_TRUE(QRect(0, 0, 200, 30).contains(t));
  // One past the last column and row, since QRect::right() is x + width - 1. With x = 70 and width
  // 11, R is 81 and the last thumb column is R - 1 = 80.
  const int R = t.x() + t.width(), B = t.y() + t.height();
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  EXPECT_EQ(Px(img, t.center().x(), B - 1), black);
  EXPECT_EQ(Px(img, R - 1, t.center().y()), black);
  EXPECT_EQ(Px(img, t.left() + 1, t.center().y()), white);
  EXPECT_EQ(Px(img, t.center().x(), t.top() + 1), white);
  // Away from the thumb the platform's painting is untouched.
  for (int x = 0; x < 200; x += 7) {
    // Leaves out the thumb and one pixel on either side of it, columns left - 1 and R.
    if (x < t.left() - 1 || x > R) {
      EXPECT_EQ(img.pixel(x, 15), plain.pixel(x, 15)) << x;
    }
  }
  ctl.Detach();
  // Detaching must give the slider back its own painting, pixel for pixel.
  EXPECT_EQ(Grab(slider), plain);

  // FillBackground only tiles when a texture is there.
  Textured<CSliderCtrlEx> textured;
  ASSERT_TRUE(textured.Attach(slider));
  QImage canvas(200, 30, QImage::Format_RGB32);
  canvas.fill(Qt::red);
  {
    // The inner scope ends the painter before the pixels are read and before a second painter
    // opens on the same image.
    QPainter p(&canvas);
    EXPECT_FALSE(textured.FillBackground(&p));
  }
  EXPECT_EQ(Px(canvas, 100, 2), qRgb(255, 0, 0));
  const auto grey = ctltest::SolidDIB(90);
  textured.SetTexture(grey.get());
  {
    QPainter p(&canvas);
    EXPECT_TRUE(textured.FillBackground(&p));
  }
  // The texture is 8 x 8, so grey at x = 100 shows that it was repeated and not drawn once.
  EXPECT_EQ(Px(canvas, 100, 2), qRgb(90, 90, 90));
}

TEST(ProgressCtrlEx, BackgroundLeftToThePlatformWithoutATexture) {
  QWidget parent;
  auto* bar = new QProgressBar(&parent);
  bar->setGeometry(0, 0, 200, 20);
  bar->setValue(40);
  bar->setTextVisible(false);
  tessel41::SetDlgCtrlID(bar, 1011);
  const QImage plain = Grab(bar);

  Textured<CProgressCtrlEx> ctl;
  ASSERT_TRUE(ctl.CreateFromDlgItem(1011, &parent));
  ctl.SetBkResource(nullptr, 131);
  // Without a texture, attaching and SetBkResource leave the bar's look unchanged.
  EXPECT_EQ(Grab(bar), plain);
  QImage canvas(200, 20, QImage::Format_RGB32);
  canvas.fill(Qt::red);
  QPainter p(&canvas);
  // FALSE means nothing was erased here and the platform's background stands; with a texture set,
  // the same call paints it and returns TRUE.
  EXPECT_FALSE(ctl.OnEraseBkgnd(&p));
  const auto grey = ctltest::SolidDIB(90);
  ctl.SetTexture(grey.get());
  EXPECT_TRUE(ctl.OnEraseBkgnd(&p));
  // Ends painting before the canvas is read.
  p.end();
  EXPECT_EQ(Px(canvas, 150, 10), qRgb(90, 90, 90));
}

TEST(IconEx, DrawsTheStaticsIconAtTheTopLeft) {
  QWidget parent;
  auto* label = new QLabel(&parent);
  label->setGeometry(0, 0, 48, 48);
  // Centred by the label itself, the 32 x 32 icon would start at (48 - 32) / 2 = 8. Finding it at
  // 0,0 shows that the control draws it.
  label->setAlignment(Qt::AlignCenter);
  QPixmap icon(32, 32);
  icon.fill(QColor(10, 200, 30));
  label->setPixmap(icon);
  tessel41::SetDlgCtrlID(label, 1020);

  CIconEx ctl;
  EXPECT_FALSE(ctl.CreateFromDlgItem(999, &parent));
  ASSERT_TRUE(ctl.CreateFromDlgItem(1020, &parent));
  const QImage img = Grab(label);
  EXPECT_EQ(ctltest::BoxOf(img, qRgb(10, 200, 30), img.rect()), QRect(0, 0, 32, 32));

  // A second object takes over; the first lets go.
  CIconEx other;
  ASSERT_TRUE(other.CreateFromDlgItem(1020, &parent));
  EXPECT_EQ(ctl.GetSafeHwnd(), nullptr);
  // The icon is still drawn at the same place after the change of owner.
  EXPECT_EQ(ctltest::BoxOf(Grab(label), qRgb(10, 200, 30), img.rect()), QRect(0, 0, 32, 32));
}

}  // namespace
