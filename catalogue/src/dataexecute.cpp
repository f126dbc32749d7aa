#include "catalogue/dataexecute.h"

#include "catalogue/catalogueui.h"
#include "res/resource.h"
#include "catalogue/execitem.h"

CDataExecute::CDataExecute() {
  BindLong("Unique", &m_Unique);
  BindLong("Category", &m_Category);
  BindText("Publisher", &m_Publisher);
  BindText("Title", &m_Title);
  BindText("Bitmap", &m_Bitmap);
  BindText("Exec Path", &m_Exec_Path);
  BindText("CD Title", &m_CD_Title);
  BindBool("Installed", &m_Installed);
  BindText("Command Line", &m_Command_Line);
  BindLong("User Order", &m_User_Order);
  BindText("DOS Config", &m_DOS_Config);
  BindText("DOS Exec", &m_DOS_Exec);
  BindText("CD Check Path", &m_CD_Check_Path);
  BindBool("CD Autodetect", &m_CD_Autodetect);
  BindBool("Default Start", &m_Default_Start);
  BindText("Working Directory", &m_Working_Directory);
  BindBool("DOS Game", &m_DOS_Game);
  BindText("Install Location", &m_Install_Location);
  BindText("Install Program", &m_Install_Program);
  BindText("Install Readme", &m_Install_Readme);
  BindLong("Install Media", &m_Install_Media);
}

BOOL CDataExecute::SetCategory(UINT category, BOOL requery) {
  if (category >= 4) return FALSE;
  m_nCategory = static_cast<int>(category);
  SetFilter(QStringLiteral("[Execute].[Category] = %1").arg(category));
  if (requery) {
    Requery();
    CountRows();
  }
  return TRUE;
}

void CDataExecute::CountRows() {
  m_nCount = 0;
  if (IsBOF() && IsEOF()) return;
  MoveFirst();
  // The keyset holds exactly the rows of the result, so walking to the end
  // counts them.
  m_nCount = static_cast<int>(MoveToEnd());
}

BOOL CDataExecute::SetSortOrder(int mode) {
  try {
    const QString order =
        mode == 1 ? QStringLiteral("[Execute].[Title]") : QStringLiteral("[Execute].[User Order]");
    if (!CanUpdate()) return FALSE;
    m_strSort = order;
    Requery();
    return TRUE;
  } catch (...) {
    catalogue::MessageBox(IDS_SORT_FAILED, catalogue::kMbOk);
    return FALSE;
  }
}

void CDataExecute::CopyToItem(CExecItem& item) const {
  item.m_Title = m_Title;
  item.m_Bitmap = m_Bitmap;
  item.m_CD_Title = m_CD_Title;
  item.m_CD_Check_Path = m_CD_Check_Path;
  item.m_Exec_Path = m_Exec_Path;
  item.m_Command_Line = m_Command_Line;
  item.m_Publisher = m_Publisher;
  item.m_DOS_Config = m_DOS_Config;
  item.m_DOS_Exec = m_DOS_Exec;
  item.m_Install_Program = m_Install_Program;
  item.m_Install_Readme = m_Install_Readme;
  item.m_Install_Media = m_Install_Media;
  item.m_CD_Autodetect = m_CD_Autodetect;
  item.m_Default_Start = m_Default_Start;
  item.m_Installed = m_Installed;
  item.m_Category = m_Category;
  item.m_DOS_Game = m_DOS_Game;
}

void CDataExecute::CopyFromItem(const CExecItem& item) {
  m_Title = item.m_Title;
  m_Bitmap = item.m_Bitmap;
  m_CD_Title = item.m_CD_Title;
  m_CD_Check_Path = item.m_CD_Check_Path;
  m_Exec_Path = item.m_Exec_Path;
  m_Command_Line = item.m_Command_Line;
  m_Publisher = item.m_Publisher;
  m_DOS_Config = item.m_DOS_Config;
  m_DOS_Exec = item.m_DOS_Exec;
  m_Install_Program = item.m_Install_Program;
  m_Install_Readme = item.m_Install_Readme;
  m_Install_Media = item.m_Install_Media;
  m_CD_Autodetect = item.m_CD_Autodetect != 0;
  m_Default_Start = item.m_Default_Start != 0;
  m_Installed = item.m_Installed != 0;
  m_Category = item.m_Category;
  m_DOS_Game = item.m_DOS_Game != 0;
}
