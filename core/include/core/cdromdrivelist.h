#pragma once
// The CD-ROM drives of the machine as drive roots ("D:"), in the order the logical
// drives are reported, and the search of a file on them.
#include <QString>
#include <QStringList>

#include "platform/win32.h"

class CCDRomDriveList {
 public:
  // Builds the list from the logical drives whose type is DRIVE_CDROM: configured
  // folders, mounted images and every optical drive of the machine, with or without
  // a disc (a disc inserted later is found by Locate, which asks the drive map).
  CCDRomDriveList();

  int GetCount() const;
  // The root at index ("D:"), or an empty string outside 0 to GetCount() - 1.
  QString GetDrive(int index) const;
  // 1 when a file or folder exists at path as given (path unchanged) or, with the
  // path's drive replaced, on one of the CD-ROM drives in list order (path then
  // names it there, from the root: "E:SETUP\X.EXE" is tried as "D:\SETUP\X.EXE");
  // 0 otherwise, path unchanged.
  BOOL Locate(QString& path) const;

 private:
  QStringList m_drives;
};
