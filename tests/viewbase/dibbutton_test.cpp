// CDIBButton: which bitmap each state draws, the loading rules, sizing, and the
// characters it passes on to the main window.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "qt_print.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "viewbase/appframe.h"
#include "viewbase/dibbutton.h"
#include "widget_util.h"

namespace {

// The title bar's Contents button has all four bitmaps.
constexpr UINT kNormal = 235, kPressed = 236, kFocused = 240, kDisabled = 237;

// A top-level window that records the characters it receives.
class KeyRecorder : public QWidget {
 public:
  QString chars;

 protected:
  // Keys without a character have empty text and add nothing, so chars holds just the characters,
  // in order of arrival.
  void keyPressEvent(QKeyEvent* e) override { chars += e->text(); }
};

TEST(DIBButton, EachStateDrawsItsBitmap) {
  KeyRecorder window;
  window.resize(200, 100);
  // Gives the focus somewhere else to go in the rows where the button must not have it.
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  auto* button = new CDIBButton(QStringLiteral("&Contents"), &window);
  ASSERT_TRUE(button->LoadBitmaps(kNormal, kPressed, kFocused, kDisabled));
  button->SizeToContent();
  // hasFocus() is true only in the active window, so showing the window is not enough.
  ASSERT_TRUE(vbtest::ShowActive(&window));
  other->setFocus();

  // The expected pointers are read from the button, so the table has to come after LoadBitmaps.
  // When pressed and focused hold together, the pressed bitmap wins.
  const struct {
    const char* state;
    bool down, focus, enabled;
    CDIB* expected;
  } cases[] = {
      {"normal", false, false, true, button->GetNormalBitmap()},
      {"pressed", true, false, true, button->GetPressedBitmap()},
      {"focused", false, true, true, button->GetFocusedBitmap()},
      {"pressed and focused", true, true, true, button->GetPressedBitmap()},
      {"disabled", false, false, false, button->GetDisabledBitmap()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    button->setEnabled(c.enabled);
    if (c.focus) button->setFocus(); else other->setFocus();
    // setDown() changes only the drawn state and sends no click.
    button->setDown(c.down);
    ASSERT_EQ(button->hasFocus(), c.focus);
    // Checks the choice by pointer first, then the painted pixels, so a failure tells a wrong
    // choice from wrong drawing.
    EXPECT_EQ(button->ChooseBitmap(button->ItemState()), c.expected);
    EXPECT_TRUE(vbtest::ShowsImage(vbtest::Grab(button), c.expected->GetImage()));
  }
}

TEST(DIBButton, MissingBitmapsGiveWayToTheNormalOne) {
  CDIBButton button;
  ASSERT_TRUE(button.LoadBitmaps(kNormal));
  CDIB* normal = button.GetNormalBitmap();
  for (UINT state : {0u, ODS_SELECTED, ODS_FOCUS, ODS_DISABLED, ODS_SELECTED | ODS_FOCUS | ODS_DISABLED})
    EXPECT_EQ(button.ChooseBitmap(state), normal) << state;
  // Makes the button as large as its bitmap, so the grabbed picture can be compared with the whole
  // image.
  button.SizeToContent();
  button.setDown(true);
  EXPECT_TRUE(vbtest::ShowsImage(vbtest::Grab(&button), normal->GetImage()));

  // A second load is refused and changes nothing.
  EXPECT_FALSE(button.LoadBitmaps(kNormal, kPressed, kFocused, kDisabled));
  EXPECT_EQ(button.GetNormalBitmap(), normal);
  EXPECT_EQ(button.GetPressedBitmap(), nullptr);
  EXPECT_EQ(button.GetFocusedBitmap(), nullptr);
  EXPECT_EQ(button.GetDisabledBitmap(), nullptr);

  // Pressed and focused without their own bitmaps, disabled with one: disabled.
  CDIBButton withDisabled;
  ASSERT_TRUE(withDisabled.LoadBitmaps(kNormal, 0, 0, kDisabled));
  // With no pressed bitmap loaded, the selected bit finds nothing of its own and the disabled bit
  // decides; the focus bit alone falls back to normal.
  EXPECT_EQ(withDisabled.ChooseBitmap(ODS_SELECTED | ODS_DISABLED), withDisabled.GetDisabledBitmap());
  EXPECT_EQ(withDisabled.ChooseBitmap(ODS_FOCUS), withDisabled.GetNormalBitmap());
}

TEST(DIBButton, FailedLoads) {
  constexpr UINT kMissing = 9999;
  {
    SCOPED_TRACE("normal bitmap missing: nothing else is loaded, and it stays loaded-and-blank");
    CDIBButton button;
    EXPECT_FALSE(button.LoadBitmaps(kMissing, kPressed, kFocused, kDisabled));
    ASSERT_NE(button.GetNormalBitmap(), nullptr);
    EXPECT_EQ(button.GetPressedBitmap(), nullptr);
    EXPECT_EQ(button.GetDisabledBitmap(), nullptr);
    // The failed load counts as the button's one load, so even a good id is refused afterwards.
    EXPECT_FALSE(button.LoadBitmaps(kNormal));
  }
  {
    SCOPED_TRACE("another bitmap missing: the rest load, the result is FALSE");
    CDIBButton button;
    // Id 0 means the bitmap is not wanted and is no error, so the FALSE comes from kMissing alone.
    // The two also differ afterwards: the missing one leaves an object, the unwanted one a null
    // pointer.
    EXPECT_FALSE(button.LoadBitmaps(kNormal, kMissing, 0, kDisabled));
    ASSERT_NE(button.GetPressedBitmap(), nullptr);
    EXPECT_EQ(button.GetFocusedBitmap(), nullptr);
    ASSERT_NE(button.GetDisabledBitmap(), nullptr);
    EXPECT_GT(button.GetDisabledBitmap()->GetWidth(), 0);
  }
  {
    SCOPED_TRACE("no normal bitmap at all: nothing is drawn");
    QWidget parent;
    parent.resize(40, 40);
    // The parent has to paint a known colour, or the grab below could not show that the button
    // left it alone.
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(pal);
    auto* button = new CDIBButton(&parent);
    button->setGeometry(0, 0, 20, 20);
    EXPECT_FALSE(button->LoadBitmaps(0));
    EXPECT_EQ(button->ChooseBitmap(0), nullptr);
    // (5, 5) lies inside the button's 20 x 20 area, so the parent's colour there means the button
    // painted nothing.
    EXPECT_EQ(QColor(vbtest::Grab(&parent).pixel(5, 5)), QColor(1, 2, 3));
  }
}

TEST(DIBButton, SizeToContentKeepsThePosition) {
  QWidget parent;
  auto* button = new CDIBButton(&parent);
  button->setGeometry(5, 7, 10, 10);
  button->SizeToContent();  // nothing loaded: unchanged
  EXPECT_EQ(button->geometry(), QRect(5, 7, 10, 10));
  ASSERT_TRUE(button->LoadBitmaps(kNormal));
  button->SizeToContent();
  const CDIB* normal = button->GetNormalBitmap();
  // The corner stays at (5, 7); only the 10 x 10 size gives way to the bitmap's.
  EXPECT_EQ(button->geometry(), QRect(5, 7, normal->GetWidth(), normal->GetHeight()));
}

TEST(DIBButton, CharactersReachTheMainWindowOnce) {
  KeyRecorder window;
  auto* button = new CDIBButton(QStringLiteral("&."), &window);
  ASSERT_TRUE(button->LoadBitmaps(156, 158, 0, 204));
  button->SizeToContent();
  QSignalSpy clicked(button, &QPushButton::clicked);
  ASSERT_TRUE(vbtest::ShowActive(&window));
  button->setFocus();

  // The button's own window.
  QTest::keyClicks(button, QStringLiteral("g.,"));
  // Each character once: if the button passed a key on itself and Qt also handed the unaccepted
  // event to the parent, this would read "gg..,,".
  EXPECT_EQ(window.chars, QStringLiteral("g.,"));
  // Space goes on as well and still presses the button.
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(window.chars, QStringLiteral("g., "));
  // The spy has counted since before the first key, so the typed "." did not click the button
  // although it is its mnemonic; that takes Alt. The one click is the space's.
  EXPECT_EQ(clicked.count(), 1);
  // Keys without a character are the button's alone.
  QTest::keyClick(button, Qt::Key_Left);
  EXPECT_EQ(window.chars, QStringLiteral("g., "));
}

}  // namespace
