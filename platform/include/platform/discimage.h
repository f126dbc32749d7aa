#pragma once
// Disc images as discs: an ISO 9660 image (.iso), a CUE sheet with its BIN file or a
// raw BIN image is checked, mounted without root rights through FUSE (the fuseiso
// program, which reads plain and raw-sector images) into a private folder, and put
// in a drive letter of the drive map as a CD-ROM drive for as long as its
// CDiscInsertion lives.
//
// Every mount is first written to a journal ($XDG_STATE_HOME/playmoor/
// disc-mounts.json, replaced atomically) with the process that made it; the journal
// entry goes when the mount has gone. CleanUpDiscMounts, run at start-up and before
// each mount, unmounts (fusermount -u, lazily when busy) what a process that has
// ended (a crash, a kill) left behind and removes its folder.
#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/win32.h"

namespace platform {

// Why an image cannot be used.
enum class DiscImageError {
  None,
  Missing,      // no such file (for a CUE sheet: its BIN file either)
  Unreadable,   // it cannot be read (permissions, an I/O error)
  NotAnImage,   // no ISO 9660 volume in it
  Truncated,    // shorter than the volume it describes
  NoFuse,       // no FUSE: no /dev/fuse, no right to use it, no fuseiso or fusermount
  MountFailed,  // the mount did not appear
};

// What the check of an image finds.
struct DiscImageInfo {
  QString image;      // the file as given (host path)
  QString dataFile;   // the file that holds the sectors: the BIN of a CUE sheet, else image
  QString label;      // the volume label of the primary volume descriptor, blanks cut
  int sectorSize = 2048;  // 2048 (cooked) or 2352 (raw)
  bool cueSheet = false;
  bool audioTracks = false;  // a CUE sheet with AUDIO tracks
  QString badFile;    // the file the error is about (the BIN of a CUE sheet, say)
};

// Whether a file's name is one of the image kinds read here (.iso, .cue, .bin,
// .img, .mdf, .nrg, in any case): how a file given by the desktop is told to be
// meant as a disc image. The content is checked by InspectDiscImage.
bool IsDiscImageName(const QString& name);

// Reads and checks an image: the volume descriptor at sector 16, the label
// (32 bytes at offset 40 of it) and the volume size against the file's size.
DiscImageError InspectDiscImage(const QString& hostPath, DiscImageInfo* info);

// The programs and device used; tests point them elsewhere.
struct DiscImageTools {
  QString fuseDevice = QStringLiteral("/dev/fuse");
  QString mounter = QStringLiteral("fuseiso");
  QString unmounter = QStringLiteral("fusermount");  // fusermount3 when this is missing
};
void SetDiscImageTools(const DiscImageTools& tools);
DiscImageTools CurrentDiscImageTools();
// Whether an image can be mounted here at all (NoFuse otherwise).
DiscImageError CheckFuseAvailable();

// The journal of mounts and the folder the mounts go in ($XDG_RUNTIME_DIR/playmoor/
// discs, or discs/ beside the journal without a runtime folder).
QString DiscMountJournalPath();
QString DiscMountFolder();

// A disc image in a drive letter for the life of the object. The letter's folder is
// Root(): the image's files through links, and its volume label for Wine.
class CDiscInsertion {
 public:
  // Checks, mounts and maps the image at letter (a CD-ROM drive with the image's
  // label; any drive there before is hidden until the insertion ends). Null with
  // *error (and *info) set when it cannot.
  static std::unique_ptr<CDiscInsertion> Insert(QChar letter, const QString& imageHostPath,
                                                DiscImageError* error, DiscImageInfo* info = nullptr);
  ~CDiscInsertion();
  CDiscInsertion(const CDiscInsertion&) = delete;
  CDiscInsertion& operator=(const CDiscInsertion&) = delete;

  // Takes the disc out: the letter as it was, the mount and its folder gone. Also
  // done by the destructor; FALSE when the mount could not be removed (it stays in
  // the journal for the next clean-up).
  BOOL Eject();

  QChar Letter() const { return m_letter; }
  // Where the image is mounted, and the drive's root: links to the image's
  // top-level entries beside the label file Wine reads (".windows-label").
  QString MountPoint() const { return m_mountPoint; }  // for tests
  QString Root() const { return m_mountPoint + QStringLiteral(".root"); }
  const DiscImageInfo& Info() const { return m_info; }

 private:
  CDiscInsertion() = default;
  QChar m_letter;
  QString m_mountPoint;
  DiscImageInfo m_info;
  bool m_mounted = false;
};

// Unmounts and removes what the journal holds of processes that have ended; returns
// how many mounts it removed.
int CleanUpDiscMounts();

// The mount points of this user's FUSE image mounts under DiscMountFolder() that the
// mount table shows now (for the clean-up and the tests).
QStringList LiveDiscMounts();

}  // namespace platform
