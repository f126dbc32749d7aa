#include "catalogue/recordsets.h"

CDataContents::CDataContents() {
  BindLong("Category", &m_Category);
  BindText("Title", &m_Title);
  BindText("Bitmap", &m_Bitmap);
}

CPublisherSet::CPublisherSet() { BindText("Publisher", &m_Publisher); }

CDataMerge::CDataMerge() {
  BindLong("Unique", &m_Unique);
  BindLong("User Order", &m_User_Order);
  BindLong("Category", &m_Category);
  BindText("Publisher", &m_Publisher);
  BindText("Title", &m_Title);
  BindText("Bitmap", &m_Bitmap);
  BindText("Exec Path", &m_Exec_Path);
  BindText("Command Line", &m_Command_Line);
  BindText("Working Directory", &m_Working_Directory);
  BindBool("CD Autodetect", &m_CD_Autodetect);
  BindText("CD Title", &m_CD_Title);
  BindText("CD Check Path", &m_CD_Check_Path);
  BindBool("DOS Game", &m_DOS_Game);
  BindBool("Installed", &m_Installed);
  BindText("DOS Exec", &m_DOS_Exec);
  BindText("DOS Config", &m_DOS_Config);
  BindBool("Default Start", &m_Default_Start);
  BindText("Install Location", &m_Install_Location);
  BindText("Install Program", &m_Install_Program);
  BindLong("Install Media", &m_Install_Media);
  BindText("Install Readme", &m_Install_Readme);
}
