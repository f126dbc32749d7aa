#pragma once
// The in-memory program record: a copy of one catalogue row for the dialogs, the
// launcher and the install wizard. Fields are named after their columns.
#include <QString>

#include "platform/win32.h"

class CExecItem {
 public:
  // [CD Autodetect] and [Default Start] on, [Publisher] "Unknown" (string 141),
  // everything else 0 or empty.
  CExecItem();

  QString m_Title;
  QString m_Bitmap;
  QString m_CD_Title;
  QString m_CD_Check_Path;
  QString m_Exec_Path;
  QString m_Command_Line;
  QString m_Publisher;
  QString m_DOS_Config;
  QString m_DOS_Exec;
  QString m_Install_Program;
  QString m_Install_Readme;

  LONG m_Install_Media = 0;
  BOOL m_CD_Autodetect = TRUE;
  BOOL m_Default_Start = TRUE;
  BOOL m_Installed = FALSE;
  LONG m_Category = 0;
  BOOL m_DOS_Game = FALSE;
};
