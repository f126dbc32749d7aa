// A disc image file dropped on a program card becomes its title's disc: real ISO and
// CUE/BIN images made here, dropped by real drag events; a file that is not a usable
// image is said by name and reason and changes nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/disc_images.h"
#include "support/fake_frame.h"
#include "support/test_env.h"
#include "support/view_fixture.h"
#include "support/view_messages.h"
#include "tessel41/dib.h"
#include "viewbase/discimagefile.h"
#include "viewbase/gameexec.h"
#include "views/drag_events.h"

namespace {

// Expected messages come from the same string resources by id, so a change of wording does not
// break the tests.
QString Text(UINT id) { return vlplay::Module().LoadString(id); }

// Members are destroyed in reverse order, so the card goes before the parent, background, document
// and frame it was given. Keep it declared after them.
struct DiscImageDrop : ::testing::Test {
  vltest::FakeFrame frame;
  vltest::ViewAnswers answers;
  std::unique_ptr<CVlplayDoc> doc;
  CDIB background;
  QWidget parent;
  std::unique_ptr<CGameExec> card;
  QString images;

  void SetUp() override {
    ASSERT_TRUE(background.Load(&vlplay::Module(), IDB_PANEL));
    parent.resize(400, 320);
    // The catalogue has to exist before the document is made, and the category has to be selected
    // before the card's title and bitmap are read from it.
    cattest::MakeCatalogue({{"Gridlock", "Pub", 0, 1, 0}});
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->SelectCategory(0));
    card = std::make_unique<CGameExec>(0, doc->GetProgramTitle(0), doc->GetProgramBitmap(0), IDB_KEY_RED,
                                       doc.get(), frame, &background, CGameExec::kProgramMode);
    ASSERT_TRUE(card->Create(&parent, 0));
    card->show();
    images = vltest::MakeTempDir("downloads");
    const QMap<QString, QByteArray> disc{{"GRID.EXE", "the program"}};
    ASSERT_TRUE(vltest::MakeIsoImage(images + "/grid.iso", "GRIDLOCK", disc));
    // The upper-case extension checks that an image's name is recognised whatever its case.
    ASSERT_TRUE(vltest::MakeIsoImage(images + "/Disc2.ISO", "GRIDLOCK2", disc));
    ASSERT_TRUE(vltest::MakeCueBin(images + "/grid.cue", "GRIDLOCK", disc));
    // An image's name on a file with no image structure in it.
    ASSERT_TRUE(vltest::WriteFile(images + "/notes.iso", QByteArray(50000, 'n')));
    ASSERT_TRUE(QFile::copy(images + "/grid.iso", images + "/cut.img"));
    // Half of a real image: its start is still genuine but the data ends too soon, which gives a
    // different reason from notes.iso.
    ASSERT_TRUE(QFile::resize(images + "/cut.img", QFileInfo(images + "/grid.iso").size() / 2));
    ASSERT_TRUE(vltest::WriteFile(images + "/notes.txt", "text"));
  }
  QStringList Stored() { return doc->GetDiscImages(doc->GetProgramUnique(0)); }
  vwtest::DropAnswer Drop(const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(images + "/" + f);
    data.setUrls(urls);
    // Both copy and move are offered, so the CopyAction checked later is the card's own choice.
    return vwtest::DragAndDrop(card.get(), card->GetPictureRect().center(), &data, Qt::CopyAction | Qt::MoveAction);
  }
  // The document lists disc images by DOS path, so host paths are converted before comparing.
  QString Dos(const QString& f) const { return platform::HostToDosPath(images + "/" + f); }
};

}  // namespace

TEST_F(DiscImageDrop, AnImageDroppedOnACardIsItsTitlesFirstDisc) {
  // Refused before the drop: not an image's name, or more than one file.
  for (const QStringList& refused : {QStringList{"notes.txt"}, QStringList{"grid.iso", "grid.cue"}}) {
    SCOPED_TRACE(refused.join(',').toStdString());
    EXPECT_FALSE(Drop(refused).enterAccepted);
  }
  EXPECT_TRUE(Stored().isEmpty());
  // Each drop in turn, on what the ones before it left.
  const struct {
    const char* file;
    QStringList before;  // set first when not empty
    QStringList after;
  } cases[] = {
      {"grid.iso", {}, {Dos("grid.iso")}},
      {"grid.cue", {}, {Dos("grid.cue")}},  // in place of disc 1
      {"Disc2.ISO", {Dos("grid.iso"), Dos("grid.cue")}, {Dos("Disc2.ISO"), Dos("grid.cue")}},
      {"grid.cue", {Dos("grid.iso"), Dos("grid.cue")}, {Dos("grid.cue"), Dos("grid.iso")}},  // disc 2 moves up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.before.isEmpty()) {
      ASSERT_TRUE(doc->SetDiscImages(doc->GetProgramUnique(0), c.before));
    }
    const vwtest::DropAnswer a = Drop({c.file});
    EXPECT_TRUE(a.enterAccepted);
    EXPECT_TRUE(a.dropAccepted);
    EXPECT_EQ(a.dropAction, Qt::CopyAction) << "the user's file stays where it is";
    EXPECT_EQ(Stored(), c.after);
    EXPECT_TRUE(QFileInfo::exists(images + "/" + c.file));
  }
  EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join('\n').toStdString();
  EXPECT_EQ(doc->GetProgramTitle(0), QString("Gridlock")) << "the rest of the title as it was";
}

TEST_F(DiscImageDrop, ABadImageIsSaidAndChangesNothing) {
  // One image is stored beforehand, so a refused drop that cleared the list would show as well as
  // one that replaced it.
  ASSERT_TRUE(doc->SetDiscImages(doc->GetProgramUnique(0), {Dos("grid.iso")}));
  const struct {
    const char* file;
    QString reason;
  } cases[] = {
      {"notes.iso", Text(IDS_IMAGE_NOT_AN_IMAGE)},
      {"cut.img", Text(IDS_IMAGE_TRUNCATED)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Messages pile up in the fixture, so each case starts from an empty list.
    answers.shown.clear();
    const vwtest::DropAnswer a = Drop({c.file});
    EXPECT_TRUE(a.enterAccepted) << "an image's name is taken in; its content is checked at the drop";
    EXPECT_FALSE(a.dropAccepted);
    EXPECT_EQ(a.dropAction, Qt::IgnoreAction);
    // Comparing the whole list also checks that just one message was shown. The two-argument arg()
    // fills both places in one pass, so a percent sign in the path is not taken for a marker.
    EXPECT_EQ(answers.shown, QStringList{Text(IDS_DISC_IMAGE_FAILED).arg(Dos(c.file), c.reason)});
    EXPECT_EQ(Stored(), QStringList{Dos("grid.iso")});
  }
}
