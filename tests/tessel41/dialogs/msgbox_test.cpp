// QelMessageBox: button sets, results, the Escape rule, the blips of the taken-over
// box, which dialogs are taken over, and the first call's raise of the main window.
#include "tessel41/msgbox.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "dialogs_support.h"
#include "support/test_env.h"
#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

using namespace tessel41;

namespace {

// Serves both as the display name the tests set and as the title they expect: boxes must carry it,
// and a plain dialog is taken over only when its title equals it.
const QString kAppName = QStringLiteral("Playmoor");

void NameTheApplication() { QGuiApplication::setApplicationDisplayName(kAppName); }

// The box's push buttons in child order.
std::vector<QPushButton*> Buttons(QWidget* box) {
  // The walk is depth first and tests a widget before its children, so buttons nested in inner
  // containers are found too. It is a std::function rather than auto because the lambda has to
  // call itself.
  std::vector<QPushButton*> out;
  std::function<void(QWidget*)> walk = [&](QWidget* w) {
    for (QObject* o : w->children())
      if (auto* c = qobject_cast<QWidget*>(o)) {
        if (auto* b = qobject_cast<QPushButton*>(c)) out.push_back(b);
        walk(c);
      }
  };
  walk(box);
  return out;
}

// Null both when nothing is attached and when the attached object is of another class, so a null
// check on the result covers either case.
CButtonEx* AttachedButton(QWidget* w) { return dynamic_cast<CButtonEx*>(GetAttachedObject(w)); }

// The disc's centre as it lands on the button: 11 pixels in, centred vertically.
QRgb DiscCentreOn(QPushButton* b) {
  // Grabs the button as it is really painted. Both disc helpers convert to RGB32, so that alpha
  // cannot make two equal colours compare unequal.
  const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The disc is 15 pixels across, so its centre is 7 in from its edge. On a button 23 high the
  // pixel read is x = 18, y = (23 - 15) / 2 + 7 = 11.
  return img.pixel(11 + 7, (b->height() - 15) / 2 + 7);
}

QRgb DiscCentre(CStaticBitmap* disc) {
  return disc->GetImage()->GetImage().convertToFormat(QImage::Format_RGB32).pixel(7, 7);
}

class ActivationCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) ++count;
    // Returning false only observes the event; the watched window still receives it.
    return false;
  }
};

}  // namespace

TEST(QelMessageBox, ButtonSetsCarryBlipsAndAnswerWithThePlatformCodes) {
  NameTheApplication();
  struct Case {
    const char* name;
    UINT type;
    std::vector<int> ids;
    // The same index picks the expected answer from ids: press 1 in Yes No Cancel must return
    // IDNO.
    int press;  // index of the button to click
  } cases[] = {
      {"OK", MB_OK | MB_ICONINFORMATION, {IDOK}, 0},
      {"OK Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, 1},
      {"Yes No", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, 0},
      {"Yes No Cancel", MB_YESNOCANCEL | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, 1},
      {"Retry Cancel", MB_RETRYCANCEL | MB_ICONHAND, {IDRETRY, IDCANCEL}, 0},
      {"Abort Retry Ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 2},
  };
  const QRgb red = DiscCentre(QelGetRedNipple());
  const QRgb green = DiscCentre(QelGetGreenNipple());
  // With equal colours the pixel checks below could not tell a red disc from a green one.
  ASSERT_NE(red, green);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler is set up before the call, because QelMessageBox blocks until the box is
    // answered and the handler has to answer it from inside.
    dlgtest::WhenModal([&](QWidget* box) {
      EXPECT_EQ(box->windowTitle(), kAppName);
      const std::vector<QPushButton*> buttons = Buttons(box);
      // The loop below indexes c.ids by button position, so the counts must agree first.
      ASSERT_EQ(buttons.size(), c.ids.size());
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(GetDlgCtrlID(buttons[i]), c.ids[i]);
        CButtonEx* b = AttachedButton(buttons[i]);
        ASSERT_NE(b, nullptr);
        // Colour goes by position, not by meaning: in Abort Retry Ignore, Abort is red, Retry
        // green and Ignore has none.
        EXPECT_EQ(b->GetIRButtonType(), i == 0   ? CButtonEx::irRed
                                        : i == 1 ? CButtonEx::irGreen
                                                 : CButtonEx::irNone);
        EXPECT_TRUE(b->AreBlipsShown());
        if (i > 0) {  // left to right in the platform's order
          // Positions are mapped to the box, since a button's own x is relative to its direct
          // parent.
          EXPECT_LT(buttons[i - 1]->mapTo(box, QPoint()).x(), buttons[i]->mapTo(box, QPoint()).x());
        }
      }
      // The type checked above is only state; this reads the painted pixel to prove that the disc
      // is drawn.
      EXPECT_EQ(DiscCentreOn(buttons[0]), red);
      if (buttons.size() > 1) {
        EXPECT_EQ(DiscCentreOn(buttons[1]), green);
      }
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->width(), buttons[0]->width());  // one size for all
        if (i < 2) {
          dlgtest::ExpectCaptionClearOfDisc(AttachedButton(buttons[i]));
        }
      }
      QTest::mouseClick(buttons[c.press], Qt::LeftButton);
    });
    EXPECT_EQ(QelMessageBox(QStringLiteral("Message"), c.type, 0), c.ids[c.press]);
    EXPECT_EQ(CButtonEx::m_UseCount, 0u);  // the box's objects went with it
  }
  // No handler is set up here: an unknown button set has to return 0 at once, without a box that
  // would wait for an answer.
  EXPECT_EQ(QelMessageBox(QStringLiteral("no such set"), 0x9, 0), 0);
}

TEST(QelMessageBox, EscapeAnswersCancelTheOnlyOKOrNoAndOtherwiseNothing) {
  NameTheApplication();
  // Where a set has both No and Cancel, Cancel wins. Abort Retry Ignore has no button that Escape
  // could stand for.
  struct Case {
    const char* name;
    UINT type;
    int result;
    bool byEscape;  // else Escape and the title bar's close do nothing, and the test clicks the last button
  } cases[] = {
      {"OK only", MB_OK, IDOK, true},
      {"OK Cancel", MB_OKCANCEL, IDCANCEL, true},
      {"Retry Cancel", MB_RETRYCANCEL, IDCANCEL, true},
      {"Yes No", MB_YESNO, IDNO, true},
      {"Yes No Cancel", MB_YESNOCANCEL, IDCANCEL, true},
      {"Abort Retry Ignore", MB_ABORTRETRYIGNORE, IDIGNORE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool answeredByEscape = false;
    dlgtest::WhenModal([&](QWidget* box) {
      QTest::keyClick(box, Qt::Key_Escape);
      // keyClick delivers the key before it returns, so a box answered by Escape is already hidden
      // here.
      answeredByEscape = !box->isVisible();
      if (box->isVisible()) {
        box->close();  // nor does the title bar's close
        ASSERT_TRUE(box->isVisible());
        // The box has to be answered somehow or the call would not return. For Abort Retry Ignore
        // the last button is Ignore, hence IDIGNORE in the table.
        QTest::mouseClick(Buttons(box).back(), Qt::LeftButton);
      }
    });
    EXPECT_EQ(QelMessageBox(QStringLiteral("Escape?"), c.type, 0), c.result);
    // The result alone would not prove the rule: in Yes No the last button also gives IDNO, so a
    // fallback click would look the same as Escape.
    EXPECT_EQ(answeredByEscape, c.byEscape);
  }
}

TEST(QelMessageBox, DefaultButtonAnswersReturn) {
  NameTheApplication();
  dlgtest::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  // MB_DEFBUTTON2 moves the default to No; without it, as in the next call, Return presses the
  // first button, Yes.
  EXPECT_EQ(QelMessageBox(QStringLiteral("Sure?"), MB_YESNO | MB_DEFBUTTON2, 0), IDNO);
  dlgtest::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  EXPECT_EQ(QelMessageBox(QStringLiteral("Sure?"), MB_YESNO, 0), IDYES);
}

TEST(QelMessageBox, TakesOverOnlyDialogsTitledWithTheApplicationName) {
  // The first box of a process is the one that starts watching and raising.
  VL_IN_FRESH_PROCESS();
  NameTheApplication();
  // Builds an ordinary dialog that does not come from QelMessageBox. It has no parent, so the
  // caller deletes it.
  auto showDialog = [](const QString& title) {
    auto* dlg = new QDialog;
    dlg->setWindowTitle(title);
    auto* ok = new QPushButton("OK", dlg);
    SetDlgCtrlID(ok, IDOK);
    dlg->show();
    return dlg;
  };
  // Before the first box nothing is watched.
  QDialog* early = showDialog(kAppName);
  // The title already matches, so a null here shows that the title alone is not enough before the
  // first box.
  EXPECT_EQ(GetAttachedObject(early->findChild<QPushButton*>()), nullptr);
  delete early;

  // The first box takes the application's name as its title.
  QString title;
  dlgtest::WhenModal([&title](QWidget* box) {
    // The title is copied out because the box is gone once the call returns.
    title = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Return);
  });
  ASSERT_EQ(QelMessageBox(QStringLiteral("first"), MB_OK, 0), IDOK);
  EXPECT_EQ(title, kAppName);

  QDialog* other = showDialog(QStringLiteral("Another title"));
  EXPECT_EQ(GetAttachedObject(other->findChild<QPushButton*>()), nullptr);
  delete other;

  QDialog* ours = showDialog(kAppName);
  CButtonEx* b = AttachedButton(ours->findChild<QPushButton*>());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetIRButtonType(), CButtonEx::irRed);
  ours->hide();
  // A second takeover on this show would raise the use count to 2.
  ours->show();  // shown again: still one object
  EXPECT_EQ(CButtonEx::m_UseCount, 1u);
  delete ours;
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
}

TEST(QelMessageBox, FirstCallRaisesTheMainWindowLaterCallsDoNot) {
  // The first box of a process is the one that starts watching and raising.
  VL_IN_FRESH_PROCESS();
  NameTheApplication();
  QMainWindow main;
  main.resize(200, 100);
  main.show();
  // A second top-level window, needed to take activation away from main before each call.
  QWidget other;
  other.resize(50, 50);
  other.show();
  ActivationCounter counter;
  main.installEventFilter(&counter);
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Reset only once the other window is active, so activations from showing main or from the
    // previous round are not counted.
    counter.count = 0;
    // Stays -1 if the handler never runs, which fails both expectations below.
    int seen = -1;
    dlgtest::WhenModal([&](QWidget* box) {
      // Read while the box is still open, since closing it may hand activation back to main and
      // add to the count.
      seen = counter.count;
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(QelMessageBox(QStringLiteral("raise?"), MB_OK, 0), IDOK);
    if (call == 0)
      EXPECT_GE(seen, 1);
    else
      EXPECT_EQ(seen, 0);
  }
}

TEST(QelMessageBox, StringIdFormShowsTheCurrentModulesString) {
  NameTheApplication();
  const_cast<platform::Module&>(dlgtest::Module())
      .AddStrings({{116, "Could not delete the specified program from the database."}});
  // Makes the test module the current one for the rest of the test, which is where the id 116 is
  // looked up.
  ResourceModuleScope scope(&dlgtest::Module());
  QString shown;
  dlgtest::WhenModal([&](QWidget* box) {
    // Labels without text are skipped, so one that only holds an icon cannot overwrite the
    // message.
    for (QLabel* l : box->findChildren<QLabel*>())
      if (!l->text().isEmpty()) shown = l->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // The unsigned literal selects the overload that takes a string id.
  EXPECT_EQ(QelMessageBox(116u, MB_OK | MB_ICONEXCLAMATION), IDOK);
  EXPECT_EQ(shown, "Could not delete the specified program from the database.");
}

TEST(QelMessageBox, ABoxWhoseOwnerGoesAnswersNothing) {
  NameTheApplication();
  auto* owner = new QWidget;
  owner->resize(200, 100);
  owner->show();
  // No owner is passed to QelMessageBox, so the active window is the one expected to become the
  // box's parent.
  owner->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(owner));
  bool boxWasOwned = false;
  dlgtest::WhenModal([&](QWidget* box) {
    // Compared before the delete, after which neither pointer may be used.
    boxWasOwned = box->parentWidget() == owner;
    delete owner;  // takes the box with it, as the program closing under it does
  });
  // The answer is 0 and not IDCANCEL, although the set has a Cancel button: nobody chose anything.
  EXPECT_EQ(QelMessageBox(QStringLiteral("Insert the CD."), MB_OKCANCEL, 0), 0);
  EXPECT_TRUE(boxWasOwned);
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
}
