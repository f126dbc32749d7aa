#include "core/cdromdrivelist.h"

#include "platform/drivemap.h"
#include "platform/fileops.h"

CCDRomDriveList::CCDRomDriveList() {
  char buffer[129] = {};
  const DWORD len = platform::GetLogicalDriveStrings(sizeof buffer, buffer);
  // 0 is a failure; a length beyond the buffer means it did not fit and nothing
  // was written.
  if (len == 0 || len >= sizeof buffer) return;
  for (const char* root = buffer; *root; root += qstrlen(root) + 1) {
    if (platform::GetDriveType(QString::fromLatin1(root)) != platform::DRIVE_CDROM) continue;
    const QString r = QString::fromLatin1(root);
    const qsizetype slash = r.indexOf(QLatin1Char('\\'));
    m_drives << (slash < 0 ? r : r.left(slash));
  }
}

int CCDRomDriveList::GetCount() const { return static_cast<int>(m_drives.size()); }

QString CCDRomDriveList::GetDrive(int index) const {
  if (index < 0 || index >= GetCount()) return QString();
  return m_drives[index];
}

BOOL CCDRomDriveList::Locate(QString& path) const {
  if (platform::GetFileStatus(path)) return TRUE;
  const qsizetype colon = path.indexOf(QLatin1Char(':'));
  QString rest = (colon == 0 || colon == 1) ? path.mid(colon + 1) : path;
  // On another drive the path starts at the root: "E:SETUP\GAME.EXE" is looked for
  // as "D:\SETUP\GAME.EXE", not in D:'s current folder.
  if (!rest.startsWith(QLatin1Char('\\')) && !rest.startsWith(QLatin1Char('/')))
    rest.prepend(QLatin1Char('\\'));
  for (const QString& drive : m_drives) {
    const QString candidate = drive + rest;
    if (platform::GetFileStatus(candidate)) {
      path = candidate;
      return TRUE;
    }
  }
  return FALSE;
}
