// The program's own help window over the help pages: opened on a topic's page,
// walked by the keys a remote sends (arrows, OK, Back), following only the help's
// own pages, closing at the first page, and handing a page to the desktop's browser
// only from its button. VL_SCREENSHOT_DIR, when set, gets a picture of the window on
// the shipped contents page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "helpwnd/helpwindow.h"
#include "helpwnd/help.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/test_env.h"
#include "tessel41/buttonex.h"
#include "tessel41/dlgitem.h"
#include "tessel41/dib.h"

namespace {

using vlplay::CHelpWindow;

// The main frame's window, with the remote attached: help opened over it shows the
// coloured keys' discs.
struct FrameWindow : QWidget, vltest::FakeFrame {
  FrameWindow() {
    remotePresent = true;
    resize(320, 240);
    show();
  }
};

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tessel41::SetCurrentResourceModule(&vlplay::Module());
    ASSERT_TRUE(dir.isValid());
    folder = QDir(dir.path()).filePath(QStringLiteral("help"));
    vlplay::SetHelpFolders({folder});
    // A page outside the help folder, linked from the contents.
    ASSERT_TRUE(vltest::WriteFile(QDir(dir.path()).filePath(QStringLiteral("outside.html")),
                                  "<html><body><h1>Outside</h1></body></html>"));
    ASSERT_TRUE(vltest::WriteFile(
        folder + QStringLiteral("/index.html"),
        "<html><body><h1>Contents</h1><p><a href=\"1.html\">One</a></p><p><a href=\"2.html\">Two</a></p>"
        "<p><a href=\"http://example.invalid/x.html\">Away</a></p><p><a href=\"../outside.html\">Out</a></p>"
        "<p><a href=\"3.html\">Missing</a></p></body></html>"));
    ASSERT_TRUE(vltest::WriteFile(folder + QStringLiteral("/1.html"),
                                  "<html><body><h1>One</h1><a href=\"index.html\">Contents</a></body></html>"));
    ASSERT_TRUE(vltest::WriteFile(folder + QStringLiteral("/2.html"), "<html><body><h1>Two</h1></body></html>"));
  }
  void TearDown() override {
    if (CHelpWindow* w = CHelpWindow::Current()) delete w;
    vlplay::SetHelpFolders({});
    vlplay::HelpPageOpener() = nullptr;
  }

  static QString PageName(CHelpWindow* w) { return QFileInfo(w->CurrentPage().toLocalFile()).fileName(); }
  static void Key(CHelpWindow* w, int key) { QTest::keyClick(w->GetBrowser(), Qt::Key(key)); }

  QTemporaryDir dir;
  QString folder;
};

TEST_F(HelpWindowTest, ArrowsWalkTheLinksReturnFollowsBackGoesBackThenCloses) {
  ASSERT_TRUE(vlplay::OpenHelpTopic(0));
  QPointer<CHelpWindow> w = CHelpWindow::Current();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isModal());
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));
  // Nothing focused: Return does nothing and keeps the window.
  Key(w, Qt::Key_Return);
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));

  Key(w, Qt::Key_Down);
  EXPECT_EQ(w->GetBrowser()->FocusedLink(), QStringLiteral("1.html"));
  Key(w, Qt::Key_Down);
  EXPECT_EQ(w->GetBrowser()->FocusedLink(), QStringLiteral("2.html"));
  Key(w, Qt::Key_Up);
  EXPECT_EQ(w->GetBrowser()->FocusedLink(), QStringLiteral("1.html"));
  Key(w, Qt::Key_Return);
  EXPECT_EQ(PageName(w), QStringLiteral("1.html"));
  // Tab is the browser's own link walk; Return follows what it focused.
  Key(w, Qt::Key_Tab);
  EXPECT_EQ(w->GetBrowser()->FocusedLink(), QStringLiteral("index.html"));
  Key(w, Qt::Key_Return);
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));

  // Back: one page at a time, then the window closes at the first page.
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(PageName(w), QStringLiteral("1.html"));
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));
  ASSERT_TRUE(w->isVisible());
  Key(w, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
  EXPECT_EQ(CHelpWindow::Current(), nullptr);
}

TEST_F(HelpWindowTest, OnlyTheHelpsOwnPagesAreFollowed) {
  ASSERT_TRUE(vlplay::OpenHelpTopic(0));
  CHelpWindow* w = CHelpWindow::Current();
  ASSERT_TRUE(w);
  // The third link leaves for the network, the fourth for a file beside the help
  // folder, the fifth for a page that is not there: none of them is followed.
  for (int i = 0; i < 2; ++i) Key(w, Qt::Key_Down);
  for (const char* link : {"http://example.invalid/x.html", "../outside.html", "3.html"}) {
    Key(w, Qt::Key_Down);
    ASSERT_EQ(w->GetBrowser()->FocusedLink(), QString::fromLatin1(link));
    Key(w, Qt::Key_Return);
    EXPECT_EQ(PageName(w), QStringLiteral("index.html")) << link;
    EXPECT_TRUE(w->GetBrowser()->toPlainText().contains(QStringLiteral("Contents"))) << link;
  }
  // Past the last link Down stays on it.
  Key(w, Qt::Key_Down);
  EXPECT_EQ(w->GetBrowser()->FocusedLink(), QStringLiteral("3.html"));
}

TEST_F(HelpWindowTest, TheBrowserOnlyFromItsButtonAndTheColouredKeysPressTheButtons) {
  FrameWindow frame;
  std::vector<QUrl> opened;
  vlplay::HelpPageOpener() = [&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  ASSERT_TRUE(vlplay::OpenHelpTopic(1, &frame));
  QPointer<CHelpWindow> w = CHelpWindow::Current();
  ASSERT_TRUE(w);
  // The discs show while the window is in front.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_EQ(PageName(w), QStringLiteral("1.html"));
  EXPECT_TRUE(opened.empty());
  // The window keeps its history when help is asked for again: the new topic is shown.
  ASSERT_TRUE(vlplay::OpenHelpTopic(0, &frame));
  EXPECT_EQ(CHelpWindow::Current(), w.data());
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));

  auto* browser = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(w, CHelpWindow::kBrowserId));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->text(), QStringLiteral("Open in Browser"));
  browser->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));

  // Yellow presses the browser button, red Back (a page back; at the first, closes);
  // any other character does nothing.
  Key(w, Qt::Key_Down);
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(w->HandleChar(u'y'));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(QFileInfo(opened[1].toLocalFile()).fileName(), QStringLiteral("1.html"));
  EXPECT_TRUE(w->HandleChar(u'5'));
  EXPECT_TRUE(w->HandleChar(u'r'));
  EXPECT_EQ(PageName(w), QStringLiteral("index.html"));
  EXPECT_TRUE(w->HandleChar(u'g'));  // Close
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

TEST_F(HelpWindowTest, ABrowserThatIsNotThereIsSaidAndTheWindowStays) {
  vlplay::HelpPageOpener() = [](const QUrl&) { return false; };
  ASSERT_TRUE(vlplay::OpenHelpTopic(2));
  CHelpWindow* w = CHelpWindow::Current();
  ASSERT_TRUE(w);
  QString text;
  QTimer::singleShot(0, [&text] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->done(QMessageBox::Ok);
    }
  });
  EXPECT_FALSE(w->OpenInBrowser());
  EXPECT_EQ(text, QStringLiteral("The help page 2.html could not be shown: no program to show it was found."));
  EXPECT_EQ(CHelpWindow::Current(), w);
  // A topic that is not installed: said, and no window.
  delete w;
  QString missing;
  QTimer::singleShot(0, [&missing] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      missing = box->text();
      box->done(QMessageBox::Ok);
    }
  });
  EXPECT_FALSE(vlplay::OpenHelpTopic(5));
  EXPECT_EQ(missing, QStringLiteral("The help page for this topic (5.html) is not installed."));
  EXPECT_EQ(CHelpWindow::Current(), nullptr);
}

// The shipped contents page as the user sees it, a link focused.
TEST_F(HelpWindowTest, ShippedContentsPage) {
  vlplay::SetHelpFolders({});
  FrameWindow frame;
  ASSERT_TRUE(vlplay::OpenHelpTopic(0, &frame));
  CHelpWindow* w = CHelpWindow::Current();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->GetBrowser()->toPlainText().contains(QStringLiteral("Velmora Playmoor")));
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  Key(w, Qt::Key_Down);
  EXPECT_FALSE(w->GetBrowser()->FocusedLink().isEmpty());
  const QString shots = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    w->grab().save(QDir(shots).filePath(QStringLiteral("help_window.png")));
  }
}

}  // namespace
