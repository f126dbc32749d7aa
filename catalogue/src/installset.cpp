#include "catalogue/installset.h"

#include "catalogue/execitem.h"

CInstallSet::CInstallSet() {
  BindText("Title", &m_Title);
  BindText("Bitmap", &m_Bitmap);
  BindText("CD Title", &m_CD_Title);
  BindText("CD Check Path", &m_CD_Check_Path);
  BindText("Exec Path", &m_Exec_Path);
  BindText("Command Line", &m_Command_Line);
  BindText("Publisher", &m_Publisher);
  BindText("DOS Config", &m_DOS_Config);
  BindText("DOS Exec", &m_DOS_Exec);
  BindText("Install Location", &m_Install_Location);
  BindText("Install Program", &m_Install_Program);
  BindText("Install Readme", &m_Install_Readme);
  BindBool("CD Autodetect", &m_CD_Autodetect);
  BindBool("Default Start", &m_Default_Start);
  BindBool("Installed", &m_Installed);
  BindBool("DOS Game", &m_DOS_Game);
  BindLong("Install Media", &m_Install_Media);
  BindLong("Category", &m_Category);
}

QString CInstallSet::BaseStatement() {
  return QStringLiteral("SELECT * FROM [Execute] WHERE [Execute].[Install Program] <> ''");
}

void CInstallSet::FilterByPublisher() { Reopen(nullptr); }
void CInstallSet::FilterByPublisher(const QString& publisher) { Reopen(&publisher); }

void CInstallSet::Reopen(const QString* publisher) {
  Close();
  QString sql = BaseStatement();
  QVariantList params;
  if (publisher) {
    sql += QStringLiteral(" And [Execute].[Publisher] = ?");
    params << *publisher;
  }
  Open(sql, params);
  Requery();
}

// The wizard calls these from its pages' handlers, where an exception would end
// the program: a row that cannot be read ends the enumeration instead.
BOOL CInstallSet::GetFirstTitle(QString& title) {
  try {
    if (IsBOF() && IsEOF()) return FALSE;
    MoveFirst();
  } catch (const CDaoException&) {
    return FALSE;
  }
  title = m_Title;
  return TRUE;
}

BOOL CInstallSet::GetNextTitle(QString& title) {
  try {
    if (IsEOF()) return FALSE;
    MoveNext();
  } catch (const CDaoException&) {
    return FALSE;
  }
  title = m_Title;  // empty once the move went past the last row
  return TRUE;
}

BOOL CInstallSet::FindTitle(const QString& title, const QString& publisher, CExecItem* item) {
  if (!item) return FALSE;
  // A non-empty publisher is already the result's filter, or the "All Titles"
  // entry; only an empty one narrows the search.
  QString condition = QStringLiteral("[Execute].[Title] = ?");
  QVariantList params{title};
  if (publisher.isEmpty()) {
    condition += QStringLiteral(" And [Execute].[Publisher] = ?");
    params << QString(QLatin1String(""));
  }
  try {
    if (!FindFirst(condition, params)) return FALSE;
  } catch (const CDaoException&) {
    return FALSE;
  }
  item->m_Title = m_Title;
  item->m_Bitmap = m_Bitmap;
  item->m_CD_Title = m_CD_Title;
  item->m_CD_Check_Path = m_CD_Check_Path;
  item->m_Exec_Path = m_Exec_Path;
  item->m_Command_Line = m_Command_Line;
  item->m_Publisher = m_Publisher;
  item->m_DOS_Config = m_DOS_Config;
  item->m_DOS_Exec = m_DOS_Exec;
  item->m_Install_Program = m_Install_Program;
  item->m_Install_Readme = m_Install_Readme;
  item->m_CD_Autodetect = m_CD_Autodetect;
  item->m_Default_Start = m_Default_Start;
  item->m_Installed = m_Installed;
  item->m_DOS_Game = m_DOS_Game;
  item->m_Install_Media = m_Install_Media;
  return TRUE;
}

BOOL CInstallSet::SetInstalled(const CExecItem& item, BOOL installed) {
  try {
    if (IsEOF() || !CanUpdate()) return FALSE;
    Edit();
    m_Installed = installed != 0;
    m_Category = item.m_Category;
    Update();
    return TRUE;
  } catch (...) {
    CancelUpdate();
    return FALSE;
  }
}
