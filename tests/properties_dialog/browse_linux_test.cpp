// Browsing for the start program of a title that is a Linux program: a desktop
// entry or an executable chosen makes the record that kind on OK, a Windows program
// chosen afterwards makes it a Windows title again.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "platform/drivemap.h"
#include "props_fixture.h"
#include "support/test_env.h"

using namespace pdtest;

namespace {
using BrowseLinux = DialogTest;
}  // namespace

TEST_F(BrowseLinux, AChosenLinuxProgramOrDesktopEntryMakesTheTitleOne) {
  const QString dir = vltest::MakeTempDir("games");
  ASSERT_TRUE(vltest::WriteFile(dir + "/rocket", QByteArray("\x7f" "ELF\x02", 5)));
  QFile::setPermissions(dir + "/rocket", QFile::ReadOwner | QFile::ExeOwner);
  ASSERT_TRUE(vltest::WriteFile(dir + "/kart.desktop",
                                "[Desktop Entry]\nType=Application\nName=Kart\nExec=/bin/sh -c \"echo %c\"\n"
                                "Path=/srv/kart\n"));
  struct Case {
    const char* file;
    const char* typedTitle;
    QString program, commandLine, title;
    bool linuxTitle;
    QString folder;
  } cases[] = {
      {"rocket", "", platform::HostToDosPath(dir + "/rocket"), "", "rocket", true, ""},
      {"kart.desktop", "", platform::HostToDosPath("/bin/sh"), "-c \"echo %c\"", "Kart", true, "/srv/kart"},
      {"kart.desktop", "My Kart", platform::HostToDosPath("/bin/sh"), "-c \"echo %c\"", "My Kart", true,
       "/srv/kart"},
      {"C:\\GAMES\\MAZE.EXE", "", "C:\\GAMES\\MAZE.EXE", "", "MAZE", false, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.file);
    CExecItem item = ValidItem();
    item.m_DOS_Game = FALSE;
    item.m_Command_Line.clear();
    item.m_Linux.m_bLinux = TRUE;  // a Windows program chosen must end this
    CProgramPropertiesDlg* dlg = Open(&item);
    CGeneralPage* page = dlg->GetGeneralPage();
    EditOf(page, IDC_TITLE)->setText(QString::fromLatin1(t.typedTitle));
    const QString chosen = QString(t.file).contains('\\') ? QString(t.file)
                                                          : platform::HostToDosPath(dir + "/" + t.file);
    page->TakeBrowsedFile(chosen);
    EXPECT_EQ(EditOf(page, IDC_START_PROGRAM)->text(), t.program);
    EXPECT_EQ(EditOf(page, IDC_COMMAND_LINE)->text(), t.commandLine);
    ASSERT_TRUE(dlg->ValidateAndSave());
    EXPECT_EQ(item.m_Title, t.title);
    EXPECT_EQ(item.m_Exec_Path, t.program);
    EXPECT_EQ(bool(item.m_Linux.m_bLinux), t.linuxTitle);
    EXPECT_EQ(item.m_Linux.m_strWorkingFolder, t.folder);
  }
  // Without a Browse the record keeps its kind.
  CExecItem item = ValidItem();
  item.m_DOS_Game = FALSE;
  item.m_Linux.m_bLinux = TRUE;
  item.m_Linux.m_strDesktopId = "org.test.Kart.desktop";
  CProgramPropertiesDlg* dlg = Open(&item);
  ASSERT_TRUE(dlg->ValidateAndSave());
  EXPECT_TRUE(item.m_Linux.m_bLinux);
  EXPECT_EQ(item.m_Linux.m_strDesktopId, QString("org.test.Kart.desktop"));
}
