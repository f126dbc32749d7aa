// GetProgramIcon's choice of icon file, program icon, type icon and the program's
// own icon, on icon files and programs made for the test; LoadProgramIcon on a
// catalogue's entry.
#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "parsers/exe_builder.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "support/test_env.h"
#include "viewbase/programicon.h"

namespace {

using exetest::GroupImage;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);

QList<GroupImage> TwoImages(QColor fill32 = kBlue) {
  return {{exetest::IconImage(16, kGreen, kWhite), 7, 16},
          {exetest::IconImage(32, fill32, kRed), 9, 32}};
}

// The 32 x 32 image of an icon and its top-left and centre pixels.
void ExpectIcon32(const QIcon& icon, QColor corner, QColor fill) {
  ASSERT_FALSE(icon.isNull());
  ASSERT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
  const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(QColor(image.pixel(0, 0)), corner);
  EXPECT_EQ(QColor(image.pixel(16, 16)), fill);
  EXPECT_EQ(QColor(image.pixel(31, 31)), fill);
}

// Writes bytes to a DOS path on drive C: with a given modification time.
void WriteDos(const QString& dosPath, const QByteArray& bytes, const QDateTime& mtime = {}) {
  const QString host = platform::DosToHostPath(dosPath);
  ASSERT_FALSE(host.isEmpty()) << dosPath.toStdString();
  ASSERT_TRUE(vltest::WriteFile(host, bytes));
  if (mtime.isValid()) {
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
  }
}

class ProgramIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CreateDirectory(QStringLiteral("C:\\GAMES"));
    platform::CreateDirectory(QStringLiteral("C:\\ICONS"));
  }
};

TEST_F(ProgramIconTest, IconFileComesFirstThenTheProgramsOwnIcon) {
  WriteDos(QStringLiteral("C:\\ICONS\\GAME.ICO"), exetest::IcoFile(TwoImages(kGreen)));
  WriteDos(QStringLiteral("C:\\GAMES\\GAME.EXE"), exetest::Pe32WithIcons(TwoImages(kBlue)));
  WriteDos(QStringLiteral("C:\\GAMES\\OLD.EXE"), exetest::NeWithIcons(TwoImages(kWhite)));

  ExpectIcon32(GetProgramIcon(QStringLiteral("C:\\ICONS\\GAME.ICO"), QStringLiteral("C:\\GAMES\\GAME.EXE")),
               kRed, kGreen);
  // Case does not matter in DOS paths.
  ExpectIcon32(GetProgramIcon(QStringLiteral("c:\\icons\\game.ico"), QString()), kRed, kGreen);
  // No icon file, or one that is missing or not an icon: the program's icon group.
  ExpectIcon32(GetProgramIcon(QString(), QStringLiteral("C:\\GAMES\\GAME.EXE")), kRed, kBlue);
  ExpectIcon32(GetProgramIcon(QStringLiteral("C:\\ICONS\\NONE.ICO"), QStringLiteral("C:\\GAMES\\GAME.EXE")),
               kRed, kBlue);
  ExpectIcon32(GetProgramIcon(QStringLiteral("C:\\GAMES\\GAME.EXE"), QStringLiteral("C:\\GAMES\\OLD.EXE")),
               kRed, kWhite);
  ExpectIcon32(GetProgramIcon(QString(), QStringLiteral("C:\\GAMES\\OLD.EXE")), kRed, kWhite);
}

TEST_F(ProgramIconTest, ChangedFileIsReadAgain) {
  const QString path = QStringLiteral("C:\\GAMES\\CHANGE.EXE");
  const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
  WriteDos(path, exetest::Pe32WithIcons(TwoImages(kBlue)), t0);
  ExpectIcon32(GetProgramIcon(QString(), path), kRed, kBlue);
  WriteDos(path, exetest::Pe32WithIcons(TwoImages(kGreen)), t0.addSecs(10));
  ExpectIcon32(GetProgramIcon(QString(), path), kRed, kGreen);
  // The program loses its icons: no longer its old icon.
  WriteDos(path, QByteArray("MZ") + QByteArray(200, '\0'), t0.addSecs(20));
  const QIcon after = GetProgramIcon(QString(), path);
  ASSERT_FALSE(after.isNull());
  EXPECT_FALSE(after.availableSizes().contains(QSize(32, 32)) &&
               QColor(after.pixmap(32, 32).toImage().pixel(16, 16)) == kGreen);
}

TEST_F(ProgramIconTest, WithoutAnyIconTheProgramsOwnIcon128) {
  const QIcon own = vlplay::ApplicationIcon();
  ASSERT_FALSE(own.isNull());
  // Both images of icon 128, decoded from the program's resource.
  EXPECT_EQ(own.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
  const QImage expected = own.pixmap(32, 32).toImage();
  for (const QString& program : {QString(), QStringLiteral("Q:\\NO\\DRIVE.EXE")}) {
    const QIcon icon = GetProgramIcon(QString(), program);
    ASSERT_FALSE(icon.isNull());
    if (program.isEmpty()) {
      EXPECT_EQ(icon.pixmap(32, 32).toImage(), expected);
    }
  }
  // A program file that is no program gets an icon (its type's, or the program's own).
  WriteDos(QStringLiteral("C:\\GAMES\\README.TXT"), QByteArray("hello\r\n"));
  EXPECT_FALSE(GetProgramIcon(QString(), QStringLiteral("C:\\GAMES\\README.TXT")).isNull());
}

TEST(ProgramIcon, FromTheDocumentsBytes) {
  cattest::MakeCatalogue({{"A", "Pub", 0, 1, 1}});
  CVlplayDoc doc;
  doc.SelectCategory(0);
  const QIcon icon = LoadProgramIcon(doc, 0);
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(32, 32).isNull());
  // No program there: still the application's icon, never a null one.
  EXPECT_FALSE(LoadProgramIcon(doc, 5).isNull());
}

}  // namespace
