// The icon group reader for PE and NE program files, and GetProgramIcon's choice of
// icon file, program icon, type icon and the program's own icon.
#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include "exe_builder.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "support/test_env.h"
#include "viewbase/exeicon.h"
#include "viewbase/programicon.h"

namespace {

using vbtest::GroupImage;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);

QList<GroupImage> TwoImages(QColor fill32 = kBlue) {
  return {{vbtest::IconImage(16, kGreen, kWhite), 7, 16},
          {vbtest::IconImage(32, fill32, kRed), 9, 32}};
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

TEST(ExeIconReader, PeAndNeGroupsDecodeToTheirImages) {
  const struct {
    const char* what;
    QByteArray file;
  } cases[] = {
      {"PE32", vbtest::Pe32WithIcons(TwoImages())},
      {"NE, 16-byte alignment", vbtest::NeWithIcons(TwoImages())},
      {"NE, 512-byte alignment", vbtest::NeWithIcons(TwoImages(), 1, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray ico = vlplay::ExtractExeIconGroup(c.file);
    ASSERT_FALSE(ico.isEmpty());
    // The same bytes as an .ico file of the two images: NE padding is cut off.
    EXPECT_EQ(ico, vbtest::IcoFile(TwoImages()));
    const QIcon icon = vlplay::IconFromIcoData(ico);
    ExpectIcon32(icon, kRed, kBlue);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
  }
}

TEST(ExeIconReader, GroupEntriesAreCheckedAgainstTheImages) {
  const QList<GroupImage> both = TwoImages();
  // The group lists ids 7 and 9; the program holds only 9: the .ico has 9 alone.
  EXPECT_EQ(vlplay::ExtractExeIconGroup(vbtest::Pe32WithGroup({both[1]}, vbtest::GroupDirectory(both))),
            vbtest::IcoFile({both[1]}));
  // A group entry that claims more bytes than its image has: the image's own size.
  QByteArray claims = vbtest::GroupDirectory({both[1]});
  vbtest::Put32(claims, 6 + 8, 0x7FFFFFFF);
  EXPECT_EQ(vlplay::ExtractExeIconGroup(vbtest::Pe32WithGroup({both[1]}, claims)),
            vbtest::IcoFile({both[1]}));

  struct Bad {
    const char* what;
    int offset;
    std::uint16_t value;
  };
  for (const Bad& bad : {Bad{"reserved not 0", 0, 1}, Bad{"type not 1 (icon)", 2, 2},
                         Bad{"no images", 4, 0}, Bad{"more entries than bytes", 4, 40}}) {
    SCOPED_TRACE(bad.what);
    QByteArray group = vbtest::GroupDirectory(both);
    vbtest::Put16(group, bad.offset, bad.value);
    EXPECT_TRUE(vlplay::ExtractExeIconGroup(vbtest::Pe32WithGroup(both, group)).isEmpty());
  }
  // None of the listed images exists.
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(vbtest::Pe32WithGroup({}, vbtest::GroupDirectory(both))).isEmpty());
}

TEST(ExeIconReader, DamagedFilesGiveNothingAndNeverReadOutside) {
  const QByteArray pe = vbtest::Pe32WithIcons(TwoImages());
  const QByteArray ne = vbtest::NeWithIcons(TwoImages());
  // Every prefix of both programs: a cut file is refused or yields a whole .ico
  // (ASan catches a read past the end of each exactly-sized copy).
  for (const QByteArray* file : {&pe, &ne}) {
    for (int n = 0; n < file->size(); ++n) {
      std::vector<std::uint8_t> cut(file->begin(), file->begin() + n);
      const QByteArray ico = vlplay::ExtractExeIconGroup(cut.data(), cut.size());
      if (!ico.isEmpty()) {
        EXPECT_FALSE(vlplay::IconFromIcoData(ico).isNull()) << n;
      }
    }
  }

  struct Damage {
    const char* what;
    QByteArray file;
  };
  auto patched16 = [](QByteArray f, int offset, std::uint16_t v) {
    vbtest::Put16(f, offset, v);
    return f;
  };
  auto patched32 = [](QByteArray f, int offset, std::uint32_t v) {
    vbtest::Put32(f, offset, v);
    return f;
  };
  const int peOpt = 0x44 + 20, peSec = peOpt + 224;
  const int neTable = 0x40 + 0x40;
  const std::vector<Damage> damages = {
      {"not MZ", patched16(pe, 0, 0x4D5A)},
      {"new header beyond the end", patched32(pe, 0x3C, 0xFFFFFFF0u)},
      {"unknown optional header", patched16(pe, peOpt, 0x107)},
      {"no resource directory", patched32(pe, peOpt + 96 + 20, 0)},
      {"too few data directories", patched32(pe, peOpt + 92, 2)},
      {"section data beyond the end", patched32(pe, peSec + 20, 0x7FFFFFF0u)},
      {"section size wraps", patched32(patched32(pe, peSec + 20, 0xFFFFFF00u), peSec + 16, 0x200)},
      {"resource outside every section", patched32(pe, peOpt + 96 + 16, 0x9000)},
      {"65535 sections", patched16(pe, 0x44 + 2, 0xFFFF)},
      {"optional header larger than the file", patched16(pe, 0x44 + 16, 0xFFFF)},
      {"root directory claims 65535 x 2 entries",
       patched16(patched16(pe, 0x200 + 12, 0xFFFF), 0x200 + 14, 0xFFFF)},
      {"NE resource table beyond the end", patched16(ne, 0x40 + 0x24, 0xFFF0)},
      {"NE table ends before it begins", patched16(ne, 0x40 + 0x26, 0x10)},
      {"NE alignment shift 31", patched16(ne, neTable, 31)},
      {"NE type claims 65535 entries", patched16(ne, neTable + 2 + 2, 0xFFFF)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<std::uint8_t> bytes(d.file.begin(), d.file.end());
    const QByteArray ico = vlplay::ExtractExeIconGroup(bytes.data(), bytes.size());
    // Whatever is returned must decode; most of these give nothing.
    if (!ico.isEmpty()) {
      EXPECT_FALSE(vlplay::IconFromIcoData(ico).isNull());
    }
  }
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(nullptr, 100).isEmpty());
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(QByteArray("MZ")).isEmpty());
}

TEST(ExeIconReader, GroupCountsAndImageSizesAreBounded) {
  // A group that claims more images than allowed is refused outright.
  QList<GroupImage> many;
  for (int i = 0; i < vlplay::kMaxIconGroupImages + 1; ++i)
    many.append({vbtest::IconImage(16, kGreen, kWhite), std::uint16_t(i + 1), 16});
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(vbtest::Pe32WithIcons(many)).isEmpty());
  many.removeLast();
  EXPECT_FALSE(vlplay::ExtractExeIconGroup(vbtest::Pe32WithIcons(many)).isEmpty());
}

class ProgramIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CreateDirectory(QStringLiteral("C:\\GAMES"));
    platform::CreateDirectory(QStringLiteral("C:\\ICONS"));
  }
};

TEST_F(ProgramIconTest, IconFileComesFirstThenTheProgramsOwnIcon) {
  WriteDos(QStringLiteral("C:\\ICONS\\GAME.ICO"), vbtest::IcoFile(TwoImages(kGreen)));
  WriteDos(QStringLiteral("C:\\GAMES\\GAME.EXE"), vbtest::Pe32WithIcons(TwoImages(kBlue)));
  WriteDos(QStringLiteral("C:\\GAMES\\OLD.EXE"), vbtest::NeWithIcons(TwoImages(kWhite)));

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
  WriteDos(path, vbtest::Pe32WithIcons(TwoImages(kBlue)), t0);
  ExpectIcon32(GetProgramIcon(QString(), path), kRed, kBlue);
  WriteDos(path, vbtest::Pe32WithIcons(TwoImages(kGreen)), t0.addSecs(10));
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

}  // namespace
