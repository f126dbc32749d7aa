// The main frame: its window, the view switching, the commands, characters, the
// remote link's side, the install wizard it starts and the frame it hands its views.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QTest>
#include <QUrl>

#include "catalogue/execitem.h"
#include "frame_support.h"
#include "helpwnd/help.h"
#include "helpwnd/helpwindow.h"
#include "launch/execlauncher.h"
#include "platform/drivemap.h"
#include "launch/incorrectcddlg.h"
#include "launch/launchhost.h"
#include "launch/startdosdlg.h"
#include "res/vlplay_module.h"
#include "tessel41/buttonex.h"
#include "tessel41/dialogex.h"
#include "viewbase/appframe.h"
#include "viewbase/dibbutton.h"
#include "res/resource.h"
#include "support/test_env.h"

using frametest::AnswerNextBox;
using frametest::FrameTest;

TEST_F(FrameTest, WindowHasTheTitleIconSizeAndNoMenu) {
  CreateAndShow();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Velmora Playmoor"));
  EXPECT_EQ(frame->findChildren<QMenuBar*>().size(), 0);
  EXPECT_EQ(frame->windowIcon().availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}))
      << "both images of icon 128";
  // The whole window, with whatever frame the window system adds.
  EXPECT_EQ(frame->frameGeometry().size(), QSize(636, 450));
  const int w = frame->width(), h = frame->height();
  const QRect screen = frame->screen()->availableGeometry();
  EXPECT_LE(std::abs(frame->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(frame->frameGeometry().center().y() - screen.center().y()), 1);
  EXPECT_EQ(frame->Window(), frame.get());
  EXPECT_EQ(frame->GetTitleBar().GetCaption(), QStringLiteral("Playmoor"));
  // Title bar on top, button bar at the bottom, the view between them.
  EXPECT_EQ(frame->GetTitleBar().geometry(), QRect(0, 0, w, 43));
  EXPECT_EQ(frame->GetButtonBar().geometry(), QRect(0, h - 43, w, 43));
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_EQ(frame->GetActiveView()->Window()->geometry(), QRect(0, 43, w, h - 86));
}

TEST_F(FrameTest, ClientNeverShrinksBelowTwoPanelsBetweenTheBars) {
  CreateAndShow();
  // Two panels of two 148-pixel backgrounds; two 43-pixel bars and a 280-pixel panel.
  EXPECT_EQ(frame->minimumSize(), QSize(592, 366));
  // Each dimension is held to its minimum on its own: 591x500 gains one pixel of width and keeps
  // its height, and 700x365 gains one of height and keeps its width. The last row is above both
  // limits and passes unchanged.
  struct Case {
    QSize asked, got;
  } cases[] = {
      {{100, 100}, {592, 366}},
      {{591, 500}, {592, 500}},
      {{700, 365}, {700, 366}},
      {{900, 700}, {900, 700}},
  };
  for (const Case& c : cases) {
    frame->resize(c.asked);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), c.got) << c.asked.width() << "x" << c.asked.height();
    // The bars keep their height and the view absorbs the rest. At the smallest size, 592x366, the
    // view is 280 high and the button bar starts at y 323.
    EXPECT_EQ(frame->GetActiveView()->Window()->geometry(),
              QRect(0, 43, c.got.width(), c.got.height() - 86));
    EXPECT_EQ(frame->GetButtonBar().y(), c.got.height() - 43);
  }
}

TEST_F(FrameTest, StartsOnTheStartScreenWithInstallAndViewAll) {
  // The factories must be in place before Create, which builds view 1 at once; a factory set later
  // would miss it.
  RegisterRecordingViews();
  CreateAndShow();
  EXPECT_EQ(frame->GetActiveViewType(), 1);
  EXPECT_EQ(frame->ViewsCreated(1), 1);
  // Views are made on demand, so the programs view does not exist until a category is opened.
  EXPECT_EQ(frame->ViewsCreated(2), 0);
  CButtonBar& bar = frame->GetButtonBar();
  // The order is that of the slots from 0 to 3. The page buttons at both ends exist and have their
  // commands even on the start screen, where they are merely hidden.
  const UINT commands[4] = {ID_PREV_PAGE, ID_INSTALL_WIZARD, ID_VIEW_ALL, ID_NEXT_PAGE};
  const bool visible[4] = {false, true, true, false};
  for (int slot = 0; slot < 4; ++slot) {
    ASSERT_NE(bar.GetButton(slot), nullptr) << slot;
    EXPECT_EQ(bar.GetCommand(slot), commands[slot]) << slot;
    EXPECT_EQ(bar.GetButton(slot)->isVisible(), visible[slot]) << slot;
  }
  EXPECT_EQ(bar.GetButton(2)->text(), QStringLiteral("&S"));
  ASSERT_NE(frame->GetTitleBar().GetContentsButton(), nullptr);
  EXPECT_TRUE(frame->GetTitleBar().GetContentsButton()->isVisible());
  // Contents leads to the start screen, so while that screen is up the button stays in sight but
  // is disabled.
  EXPECT_FALSE(frame->GetTitleBar().GetContentsButton()->isEnabled());
  EXPECT_EQ(frame->GetTitleBar().GetContentsButton()->text(), QStringLiteral("&Contents"));
}

// Every action sets the view, the caption, the Contents button and the bar; each view
// is made once and afterwards only hidden and shown.
TEST_F(FrameTest, CommandsSwitchViewsAndSetTheBars) {
  RegisterRecordingViews();
  CreateAndShow();
  struct Step {
    const char* name;
    std::function<void()> act;
    int view;
    int category;
    const char* caption;
    bool contents;
    bool pages;
    UINT slot2;
  };
  CMainFrame* f = frame.get();
  CCommandRoute& route = f->GetRoute();
  // The steps are one chain, each starting from the state the last one left, so they cannot be
  // reordered or dropped singly. Contents sets the category to 0, yet the next View All expects 2:
  // the category last opened comes back with the all-titles view. Going back from there returns to
  // the start screen and to 0, because that is where View All was called.
  const Step steps[] = {
      {"open category 2", [f] { f->OpenCategory(2); }, 2, 2, "Cat 2", true, true, ID_VIEW_ALL},
      {"view all", [&route] { route.Execute(ID_VIEW_ALL); }, 3, 2, "Playmoor", true, true, ID_GO_BACK},
      {"go back to the category", [&route] { route.Execute(ID_GO_BACK); }, 2, 2, "Cat 2", true, true,
       ID_VIEW_ALL},
      {"contents", [&route] { route.Execute(ID_VIEW_CONTENTS); }, 1, 0, "Playmoor", false, false,
       ID_VIEW_ALL},
      {"view all from the start screen", [f] { f->ShowAllTitles(); }, 3, 2, "Playmoor", true, true,
       ID_GO_BACK},
      {"go back to the start screen", [f] { f->GoBack(); }, 1, 0, "Playmoor", false, false, ID_VIEW_ALL},
      {"open category 1", [f] { f->OpenCategory(1); }, 2, 1, "Cat 1", true, true, ID_VIEW_ALL},
      {"open category 3 from the programs view", [f] { f->OpenCategory(3); }, 2, 3, "Cat 3", true, true,
       ID_VIEW_ALL},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    // Work that a step posted to the event loop is finished here, before the checks look at the
    // result.
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveViewType(), s.view);
    EXPECT_EQ(doc->GetCurrentCategory(), UINT(s.category));
    EXPECT_EQ(frame->GetTitleBar().GetCaption(), QString::fromUtf8(s.caption));
    EXPECT_EQ(frame->GetTitleBar().GetContentsButton()->isEnabled(), s.contents);
    EXPECT_EQ(frame->GetButtonBar().GetButton(0)->isVisible(), s.pages);
    EXPECT_EQ(frame->GetButtonBar().GetButton(3)->isVisible(), s.pages);
    EXPECT_EQ(frame->GetButtonBar().GetCommand(2), s.slot2);
    EXPECT_TRUE(frame->GetButtonBar().GetButton(2)->isVisible());
    EXPECT_TRUE(frame->GetButtonBar().GetButton(1)->isVisible());
    for (int type = 1; type <= 3; ++type) {
      // An entry in views stays null until its factory has run. After the first step only views 1
      // and 2 exist.
      if (!views[type]) continue;  // not needed yet
      QWidget* w = views[type]->Window();
      EXPECT_EQ(w->isVisible(), type == s.view) << type;
      // The control id moves along with visibility: the shown view holds AFX_IDW_PANE_FIRST and
      // each hidden one has its own type number back. A switch has to change both views, or two
      // windows would claim the pane id.
      EXPECT_EQ(w->property("controlId").toInt(), type == s.view ? AFX_IDW_PANE_FIRST : type) << type;
    }
    EXPECT_EQ(frame->GetActiveView()->Window()->geometry(), frame->ViewRect());
  }
  // After all eight steps the counts are still 1, so returning to a view reuses the old object
  // along with its state.
  for (int type = 1; type <= 3; ++type) EXPECT_EQ(frame->ViewsCreated(type), 1) << type;
}

namespace {
// The switch hints (the view types) among what a view heard.
std::vector<long> SwitchHints(const frametest::ViewLog& log) {
  // Hints outside 1 to 3 are dropped, which lets a test compare the exact list of switches without
  // depending on what else the document announced.
  std::vector<long> hints;
  for (long hint : log.hints)
    if (hint >= 1 && hint <= 3) hints.push_back(hint);
  return hints;
}
}  // namespace

TEST_F(FrameTest, SwitchSendsTheNewTypeAsHintFromTheOldView) {
  RegisterRecordingViews();
  CreateAndShow();
  // The result of a successful switch is the type of the view that was left: 1 here, then 3 for
  // the next call.
  EXPECT_EQ(frame->SwitchView(3, 1), 1);
  // The new view hears its type; the old one, the sender, does not.
  ASSERT_EQ(SwitchHints(logs[3]), std::vector<long>({3}));
  // The old view is passed as the sender, and the document's update leaves the sender out. This is
  // why view 1's own list is still empty after the first switch.
  EXPECT_EQ(logs[3].senders.back(), views[1]);
  EXPECT_TRUE(SwitchHints(logs[1]).empty());
  // View 3 is now the sender, so its list stays at the single 3 from before. View 1 is hidden but
  // still one of the document's views, and hears the 2 just as the newly made view 2 does.
  EXPECT_EQ(frame->SwitchView(2, 0), 3);
  EXPECT_EQ(SwitchHints(logs[2]), std::vector<long>({2}));
  EXPECT_EQ(SwitchHints(logs[1]), std::vector<long>({2}));
  EXPECT_EQ(SwitchHints(logs[3]), std::vector<long>({3}));
  EXPECT_EQ(doc->GetCurrentCategory(), 0u);

  // Any other type only selects the category.
  for (int type : {0, 4, -1, 100}) {
    SCOPED_TRACE(type);
    // With such a type the result is 1 although view 2 was and stays active, so a caller cannot
    // take it for the view that was left. The category argument still takes effect.
    EXPECT_EQ(frame->SwitchView(type, 3), 1);
    EXPECT_EQ(frame->GetActiveViewType(), 2);
    EXPECT_EQ(doc->GetCurrentCategory(), 3u);
  }
  EXPECT_EQ(frame->ViewsCreated(2), 1);
}

TEST_F(FrameTest, GoBackReturnsToTheCategoryLastOpened) {
  RegisterRecordingViews();
  CreateAndShow();
  // Category 1 is opened first and then left through Contents, so that an older category exists
  // which GoBack could wrongly return to.
  frame->OpenCategory(1);
  frame->ShowContents();
  frame->OpenCategory(3);
  frame->ShowAllTitles();
  EXPECT_EQ(frame->GetPreviousView(), 2);
  EXPECT_EQ(doc->GetCurrentCategory(), 3u);
  frame->GoBack();
  EXPECT_EQ(frame->GetActiveViewType(), 2);
  // The frame and the document must agree on the category; the two checks above read it from the
  // document, this one from the frame.
  EXPECT_EQ(frame->GetCurrentCategory(), 3);
  EXPECT_EQ(frame->GetTitleBar().GetCaption(), QStringLiteral("Cat 3"));
}

TEST_F(FrameTest, OpenCategoryIsPostedAndIgnoresCategoriesThatDoNotExist) {
  RegisterRecordingViews();
  CreateAndShow();
  // The call returns with the start screen still active, and the event loop makes the switch
  // later. Code that needs the new view must therefore not expect it right after posting.
  frame->PostOpenCategory(2);
  EXPECT_EQ(frame->GetActiveViewType(), 1);  // not before the current event is over
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActiveViewType(), 2);
  EXPECT_EQ(frame->GetCurrentCategory(), 2);
  // The catalogue has categories 0 to 3, so 4 is the first number past the end. A refused number
  // leaves both the category and the caption as they were.
  for (int bad : {-1, 4, 1000}) {
    frame->OpenCategory(bad);
    EXPECT_EQ(frame->GetCurrentCategory(), 2) << bad;
    EXPECT_EQ(frame->GetTitleBar().GetCaption(), QStringLiteral("Cat 2")) << bad;
  }
}

// The bar's buttons replace each other inside their own click handlers: the Go Back
// button is clicked, and going back puts the View All button in its slot.
TEST_F(FrameTest, ClickingBarButtonsThatReplaceThemselves) {
  RegisterRecordingViews();
  CreateAndShow();
  // Each round ends as it began, on the start screen with View All in slot 2, so the later rounds
  // click buttons that were themselves put in as replacements.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The button is fetched from the bar again for every click. A pointer kept from before a
    // switch could refer to the button that was just replaced.
    QTest::mouseClick(frame->GetButtonBar().GetButton(2), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveViewType(), 3);
    EXPECT_EQ(frame->GetButtonBar().GetCommand(2), ID_GO_BACK);
    // The place of Go Back is kept to show that the View All button put in its stead lands on
    // exactly the same rectangle.
    const QRect place = frame->GetButtonBar().GetButton(2)->geometry();
    QTest::mouseClick(frame->GetButtonBar().GetButton(2), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveViewType(), 1);
    EXPECT_EQ(frame->GetButtonBar().GetCommand(2), ID_VIEW_ALL);
    EXPECT_EQ(frame->GetButtonBar().GetButton(2)->geometry(), place);
  }
  // Contents is disabled on the start screen and would ignore the click, so a category is opened
  // first.
  frame->OpenCategory(0);
  QTest::mouseClick(frame->GetTitleBar().GetContentsButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActiveViewType(), 1);
  EXPECT_FALSE(frame->GetTitleBar().GetContentsButton()->isEnabled());
}

TEST_F(FrameTest, PageButtonsFollowTheActiveViewsCommands) {
  RegisterRecordingViews();
  CreateAndShow();
  frame->OpenCategory(0);
  frametest::RecordingView* programs = views[2];
  struct Case {
    BOOL prev, next;
  } cases[] = {{FALSE, FALSE}, {TRUE, FALSE}, {FALSE, TRUE}, {TRUE, TRUE}};
  for (const Case& c : cases) {
    programs->canPrev = c.prev;
    programs->canNext = c.next;
    EXPECT_EQ(frame->IsBarButtonEnabled(0), c.prev);
    EXPECT_EQ(frame->IsBarButtonEnabled(3), c.next);
    EXPECT_EQ(frame->GetButtonBar().GetButton(0)->isEnabled(), bool(c.prev));
  }
  // The frame's own buttons are always enabled; there is no slot 4.
  EXPECT_TRUE(frame->IsBarButtonEnabled(1));
  EXPECT_TRUE(frame->IsBarButtonEnabled(2));
  EXPECT_FALSE(frame->IsBarButtonEnabled(4));
  EXPECT_FALSE(frame->IsBarButtonEnabled(-1));
  // A click on an enabled page button reaches the view.
  programs->canNext = TRUE;
  frame->IsBarButtonEnabled(3);
  QTest::mouseClick(frame->GetButtonBar().GetButton(3), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(programs->nextPages, 1);
  programs->canPrev = FALSE;
  frame->IsBarButtonEnabled(0);
  QTest::mouseClick(frame->GetButtonBar().GetButton(0), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(programs->prevPages, 0);
}

TEST_F(FrameTest, TheFrameHandsItselfToItsViewsAndAViewThatRefusesChangesNothing) {
  frame->SetViewFactory(1, [](QWidget*, CVlplayDoc*, IAppFrame&) { return std::unique_ptr<IFrameView>(); });
  EXPECT_FALSE(frame->Create());
  frame->SetViewFactory(1, {});
  EXPECT_FALSE(frame->Create()) << "no start screen, no frame";
  RegisterRecordingViews();
  IAppFrame* handed = nullptr;
  frame->SetViewFactory(3, [&handed](QWidget*, CVlplayDoc*, IAppFrame& f) {
    handed = &f;
    return std::unique_ptr<IFrameView>();
  });
  ASSERT_TRUE(frame->Create());
  EXPECT_EQ(frame->SwitchView(3, 0), 1);
  EXPECT_EQ(handed, static_cast<IAppFrame*>(frame.get()));
  EXPECT_EQ(frame->GetActiveViewType(), 1);
}

// Characters from the keyboard, from a focused bar button and from the remote link
// reach the active view once each; a view may switch views from its handler.
TEST_F(FrameTest, CharactersGoToTheActiveViewOnce) {
  RegisterRecordingViews();
  CreateAndShow();
  frame->activateWindow();
  frame->setFocus();
  QTest::keyClicks(frame.get(), QStringLiteral("s.,"));
  // The whole list is compared, so a character that arrives twice fails as surely as one that is
  // lost.
  EXPECT_EQ(logs[1].chars, std::vector<QChar>({u's', u'.', u','}));

  CDIBButton* install = frame->GetButtonBar().GetButton(1);
  install->setFocus();
  // The key goes to the button, which has to let it through to the active view. The count rises
  // from 3 to 4, so it arrived exactly once.
  QTest::keyClick(install, 'p');
  EXPECT_EQ(logs[1].chars.size(), 4u);
  EXPECT_EQ(logs[1].chars.back(), u'p');

  // "s" on the start screen opens the all-titles view, "s" there goes back: the Go Back
  // button that had the focus goes away inside the handler.
  views[1]->onChar = [this](QChar ch) { if (ch == u's') frame->ShowAllTitles(); };
  frame->setFocus();
  QTest::keyClick(frame.get(), 's');
  QApplication::processEvents();
  // The test stops here if the switch failed, because views[3] would still be null and the next
  // line uses it.
  ASSERT_EQ(frame->GetActiveViewType(), 3);
  views[3]->onChar = [this](QChar ch) { if (ch == u's') frame->GoBack(); };
  CDIBButton* goBack = frame->GetButtonBar().GetButton(2);
  goBack->setFocus();
  // goBack must not be used after this key: the view's handler calls GoBack, which replaces the
  // button while its key event is still being handled.
  QTest::keyClick(goBack, 's');
  QApplication::processEvents();
  // View 1 still has its handler that opens the all-titles view on "s". Had the same key also
  // reached it after the switch, view 3 would be active again.
  EXPECT_EQ(frame->GetActiveViewType(), 1);
  // A single "s" also shows that the key which opened this view did not run on into it.
  EXPECT_EQ(logs[3].chars, std::vector<QChar>({u's'}));
}

namespace {

// The remote link as the frame sees it: signals from a plain object and a record of
// what the frame told it.
class FakeRemote : public QObject, public IRemoteLink {
  Q_OBJECT
 public:
  // The frame sees only a QObject here and cannot know this class, so it has to find the signals
  // by name and arguments. Renaming one or changing its arguments cuts the connection.
  QObject* SignalSource() override { return this; }
  BOOL IsPresent() const override { return present; }
  void OnActivate(quint32 windowNumber) override { activations.push_back(windowNumber); }
  void SetActive(bool active) override { actives.push_back(active); }
  void NotifyModal(BOOL closed) override { modals.push_back(closed); }

  BOOL present = TRUE;
  std::vector<quint32> activations;
  std::vector<bool> actives;
  std::vector<BOOL> modals;

 signals:
  void charReceived(QChar ch);
  void remoteVisibleChanged(bool visible);
  void shutdownRequested();
};

}  // namespace

TEST_F(FrameTest, RemoteLinkCharactersVisibilityAndShutdown) {
  RegisterRecordingViews();
  FakeRemote remote;
  frame->SetRemoteLink(&remote);
  CreateAndShow();
  EXPECT_TRUE(frame->IsRemotePresent());

  // Characters are delivered within the emit itself; no events are processed before the check.
  emit remote.charReceived(u'g');
  EXPECT_EQ(logs[1].chars, std::vector<QChar>({u'g'}));

  // Showing the frame can already have activated it and told the view so; the list is emptied to
  // compare only what the two signals cause.
  logs[1].remoteVisible.clear();
  emit remote.remoteVisibleChanged(true);
  emit remote.remoteVisibleChanged(false);
  EXPECT_EQ(logs[1].remoteVisible, std::vector<BOOL>({TRUE, FALSE}));

  // A launcher dialog blocks the view while it is open; the companion's window does
  // not reach the view meanwhile, and with it shown the dialog's close leaves the view
  // blocked.
  logs[1].remoteVisible.clear();
  // The argument says whether the dialog has closed, so FALSE is the opening and TRUE the close.
  // Opening, the companion appearing and closing together leave only one TRUE with the view, while
  // the remote link is told of both the opening and the close.
  frame->NotifyModal(FALSE);
  emit remote.remoteVisibleChanged(true);
  frame->NotifyModal(TRUE);
  EXPECT_EQ(logs[1].remoteVisible, std::vector<BOOL>({TRUE}));
  EXPECT_EQ(remote.modals, std::vector<BOOL>({FALSE, TRUE}));
  // With the dialog gone and the companion hidden nothing blocks the view any more, and only now
  // does it hear FALSE.
  emit remote.remoteVisibleChanged(false);
  EXPECT_EQ(logs[1].remoteVisible, std::vector<BOOL>({TRUE, FALSE}));

  QSignalSpy destroyed(frame.get(), &QObject::destroyed);
  // The fixture owns the frame through a unique_ptr. If closing deleted it, the visibility check
  // below and the reset in TearDown would touch a destroyed object.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  emit remote.shutdownRequested();
  EXPECT_TRUE(frame->isVisible());  // closes once the current event is over
  QApplication::processEvents();
  EXPECT_FALSE(frame->isVisible());

  // A null link disconnects the old one: the "r" is not heard, and the count stays at 1 from the
  // "g" sent earlier.
  frame->SetRemoteLink(nullptr);
  emit remote.charReceived(u'r');
  EXPECT_EQ(logs[1].chars.size(), 1u);
  EXPECT_FALSE(frame->IsRemotePresent());
}

// The launcher's two dialogs hear the companion's window through the frame (posted,
// the view is not told while one is open): their blips go while it is up and come
// back when it goes. VL_SHOTS_DIR, when set, gets a picture of each state.
TEST_F(FrameTest, LauncherDialogsHearTheRemotesWindowThroughTheFrame) {
  RegisterRecordingViews();
  FakeRemote remote;
  frame->SetRemoteLink(&remote);
  CreateAndShow();
  ILaunchHost::Current().RemotePresent = TRUE;
  tessel41::SetCurrentResourceModule(&vlplay::Module());
  ASSERT_TRUE(QDir().mkpath(platform::DriveHostRoot('C') + QStringLiteral("/DOSGAME")));
  QFile exe(platform::DriveHostRoot('C') + QStringLiteral("/DOSGAME/GAME.EXE"));
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  exe.close();

  struct Case {
    const char* name;
    UINT id;
    bool dos;
  } cases[] = {{"Incorrect CD-ROM", 186, false}, {"Start MS-DOS Program", 209, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    CExecItem item;
    item.m_Title = item.m_CD_Title = "Gamma";
    item.m_Installed = TRUE;
    // A title with a CD check whose program is not found gets the CD dialog.
    item.m_CD_Check_Path = t.dos ? QString() : QStringLiteral("C:\\NOWHERE\\GAMMA.ID");
    item.m_CD_Autodetect = FALSE;
    item.m_DOS_Game = t.dos ? TRUE : FALSE;
    item.m_Exec_Path = t.dos ? "C:\\DOSGAME\\GAME.EXE" : "C:\\NOWHERE\\GAME.EXE";
    std::vector<QImage> pictures;  // at open, with the remote's window up, after it went
    int step = 0;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QDialog* dlg = t.dos ? static_cast<QDialog*>(vlplay::OpenStartDOSDlg())
                           : static_cast<QDialog*>(vlplay::OpenIncorrectCDDlg());
      if (!dlg || !dlg->isVisible()) {
        return;
      }
      auto shot = [dlg, &t, &pictures](const char* state) {
        pictures.push_back(dlg->grab().toImage());
        const QString dir = qEnvironmentVariable("VL_SHOTS_DIR");
        if (!dir.isEmpty())
          pictures.back().save(QStringLiteral("%1/dialog%2-%3.png").arg(dir).arg(t.id).arg(QLatin1String(state)));
      };
      switch (step++) {
        case 0:
          shot("remote-hidden");
          emit remote.remoteVisibleChanged(true);
          break;
        case 1:
          shot("remote-visible");
          emit remote.remoteVisibleChanged(false);
          break;
        case 2:
          shot("remote-hidden-again");
          dlg->reject();
          break;
        default:
          break;
      }
    });
    poll.start();
    CExecLauncher launcher(&item, *frame);
    EXPECT_EQ(launcher.Run(), FALSE);
    poll.stop();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0], pictures[1]) << "the blips go while the remote's window is up";
    EXPECT_EQ(pictures[0], pictures[2]) << "and come back when it goes";
  }
  ILaunchHost::Current().RemotePresent = FALSE;
}

TEST_F(FrameTest, ActivationMakesTheFrameTheKeyTargetAndUnblocksTheView) {
  RegisterRecordingViews();
  FakeRemote remote;
  frame->SetRemoteLink(&remote);
  CreateAndShow();
  // A second window is needed to take the activation away from the frame.
  QWidget other;
  other.show();
  for (int round = 0; round < 2; ++round) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isActiveWindow(); }));
  }
  // The window system may activate the frame more often than asked, so the counts are lower
  // bounds: two rounds give at least two activations and, with one notice for each change, four
  // notices to the view.
  ASSERT_GE(remote.activations.size(), 2u);
  for (quint32 n : remote.activations) EXPECT_EQ(n, frame->WindowNumber());
  ASSERT_GE(logs[1].remoteVisible.size(), 4u);
  // Last two: activated (unblocked), then deactivated (blocked).
  EXPECT_EQ(logs[1].remoteVisible[logs[1].remoteVisible.size() - 2], FALSE);
  EXPECT_EQ(logs[1].remoteVisible.back(), TRUE);
  EXPECT_EQ(remote.actives.back(), false);
}

// Active again with the focus on a button of the bars (where it went when the
// focused card was hidden while another window was in front): the keys go to the
// view again, where the remote's arrows and OK work.
TEST_F(FrameTest, ActiveAgainTheFrameGivesTheKeysBackToTheView) {
  RegisterRecordingViews();
  CreateAndShow();
  QWidget* view = views[1]->Window();
  view->setFocusPolicy(Qt::StrongFocus);
  QWidget other;
  other.show();
  int buttons = 0;
  for (QAbstractButton* button : frame->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->focusPolicy() == Qt::NoFocus) continue;
    ++buttons;
    SCOPED_TRACE(button->objectName().toStdString() + " " + button->text().toStdString());
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isActiveWindow(); }));
    button->setFocus();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isActiveWindow(); }));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), view);
  }
  EXPECT_GE(buttons, 3) << "the bars' buttons take the focus";
}

TEST_F(FrameTest, InstallWizardGetsAFreshEntryAndTheFrameAddsNoHintOfItsOwn) {
  CreateAndShow();
  frame->OpenCategory(0);
  for (int type = 1; type <= 3; ++type) logs[type].hints.clear();

  ASSERT_TRUE(frame->GetRoute().Execute(ID_INSTALL_WIZARD));
  EXPECT_EQ(frame->wizardRuns, 1);
  EXPECT_EQ(frame->wizardPublisher, QStringLiteral("Unknown"));
  EXPECT_TRUE(frame->wizardDefaults);
  EXPECT_EQ(frame->wizardPreset, nullptr);
  // The views hear of the title the wizard marks from the document, not from here.
  EXPECT_TRUE(logs[1].hints.empty());
  EXPECT_TRUE(logs[2].hints.empty());

  CExecItem preset;
  preset.m_Title = QStringLiteral("Beta");
  frame->wizardResult = IDCANCEL;
  EXPECT_EQ(frame->StartInstallWizard(&preset), IDCANCEL);
  EXPECT_EQ(frame->wizardPreset, &preset);
  EXPECT_TRUE(logs[2].hints.empty());
}

// Help opens in the program's own window over the frame (in the television mode in
// the middle of the screen, over the frame's area), which takes the remote's
// characters while it is open; the desktop's browser only from its button.
TEST_F(FrameTest, HelpOpensTheInstalledContentsPageOrSaysItIsMissing) {
  RegisterRecordingViews();
  FakeRemote remote;
  frame->SetRemoteLink(&remote);
  CreateAndShow();
  // Only the test's own folder: the build tree has the program's pages beside it.
  vlplay::SetHelpFolders({qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/playmoor/help")});
  std::vector<QUrl> opened;
  vlplay::HelpPageOpener() = [&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  };

  QString text;
  AnswerNextBox(&text);
  ASSERT_TRUE(frame->GetRoute().Execute(ID_HELP_CONTENTS));
  EXPECT_TRUE(text.contains(QStringLiteral("is not installed"))) << text.toStdString();
  EXPECT_EQ(vlplay::CHelpWindow::Current(), nullptr);
  EXPECT_TRUE(opened.empty());

  // The contents page in the desktop's data folder: the title bar's button and F1
  // show it in the help window, centred over the frame.
  const QString page = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/playmoor/help/index.html");
  ASSERT_TRUE(vltest::WriteFile(page, "<html><body><h1>Help</h1><a href=\"index.html#end\">End</a></body></html>"));
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    if (way == 0)
      QTest::mouseClick(frame->GetTitleBar().GetHelpButton(), Qt::LeftButton);
    else
      QTest::keyClick(frame.get(), Qt::Key_F1);
    QCoreApplication::sendPostedEvents();
    QPointer<vlplay::CHelpWindow> help = vlplay::CHelpWindow::Current();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), frame.get());
    EXPECT_EQ(help->CurrentPage(), QUrl::fromLocalFile(page));
    EXPECT_LE((help->geometry().center() - frame->geometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));

    // The remote's characters are the window's: none reaches the view; its yellow key
    // presses "Open in Browser", its red one Back (closing at the first page) as
    // Escape does.
    const std::size_t before = logs[1].chars.size();
    for (QChar ch : {u'5', u',', u'y'}) emit remote.charReceived(ch);
    EXPECT_EQ(logs[1].chars.size(), before);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(page));
    opened.clear();
    ASSERT_TRUE(help);
    if (way == 0)
      emit remote.charReceived(u'r');
    else
      QTest::keyClick(help->GetBrowser(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(help);
    EXPECT_EQ(logs[1].chars.size(), before);
    emit remote.charReceived(u'g');
    EXPECT_EQ(logs[1].chars.size(), before + 1);
  }

  // In the television mode the window sits in the middle of the frame's area.
  frame->SetTvMode(TRUE);
  frame->ShowInMode();
  QCoreApplication::processEvents();
  frame->OnHelpContents();
  vlplay::CHelpWindow* help = vlplay::CHelpWindow::Current();
  ASSERT_NE(help, nullptr);
  const QPoint area = frame->mapToGlobal(frame->FrameArea().center());
  EXPECT_LE((help->geometry().center() - area).manhattanLength(), 2);
  const QString shots = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    frame->grab().save(QDir(shots).filePath(QStringLiteral("frame_tv_under_help.png")));
    help->grab().save(QDir(shots).filePath(QStringLiteral("frame_tv_help.png")));
  }
  delete help;
  frame->SetTvMode(FALSE);
  frame->SetRemoteLink(nullptr);
  vlplay::HelpPageOpener() = nullptr;
  vlplay::SetHelpFolders({});
}

#include "frame_test.moc"
