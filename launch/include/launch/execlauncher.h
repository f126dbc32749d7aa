#pragma once
// CExecLauncher: starts one catalogue entry. In a fixed order it does nothing (no
// program, or an MS-DOS restart under way), offers the install wizard for a program
// that is not installed, asks for the program's CD until it and the program file are
// found (a program missing from a fixed drive of an entry without a CD check is
// reported as not found instead), starts a Windows program in its own folder (once
// Wine's prefix is made: a launch that comes while it is being made waits behind a
// progress window, and the main window is minimised only as the program starts), or
// prepares the restart into MS-DOS mode for an MS-DOS program. A title that is a
// Linux program starts directly, without the runner and without a CD check.
//
// A title with a disc image (CExecItem::m_DiscImages) has it inserted at its CD
// letter before the CD check (platform/discimage.h): the check and the program find
// their files on it, and it is taken out once the program has ended (a Windows
// program), once the session has it (an MS-DOS program, which DOSBox is given the
// image itself for), or as soon as nothing was started. An image that cannot be
// used is said, naming the image and why, and nothing is started. The CD dialog
// offers the title's images and a file chooser for another: the chosen image goes in
// at the CD letter and the check runs again. Once the check finds the disc on it,
// the chosen image becomes the title's disc 1 (moved to the front of its images, or
// put there when it is new; the others keep their order behind it), so that it is
// the one tried first on the next start, and the images are handed to the image
// store (SetDiscImageStore). A chosen image the check refuses is not kept.
//
// The launcher and the entry live for one call; callers make both on the stack. It
// reads the application's state through ILaunchHost, the main frame through the
// IAppFrame it is given and the MS-DOS session through IDosSession.
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/win32.h"

class CCDRomDriveList;
class CExecItem;
class IAppFrame;
class CIncorrectCDDlg;
namespace platform {
class CDiscInsertion;
struct ProgramStart;
}
class CStartDOSDlg;

class CExecLauncher {
 public:
  // bInstallRun: 1 when an install program runs (no restart line in the batch file).
  // frame (not owned) is minimized while a program runs, parents the dialogs and
  // runs the install wizard.
  CExecLauncher(CExecItem* pItem, IAppFrame& frame, BOOL bInstallRun = FALSE);
  ~CExecLauncher();

  // 1 when a Windows program was started or the restart into MS-DOS mode was
  // accepted; 0 in every other case, a program that failed to start included.
  BOOL Run();
  // Runs an install program: the entry counts as installed for this call, the path
  // is its program, without arguments. onEnded, when given, is called once when a
  // Windows install program has ended (an MS-DOS one runs in a session that outlives
  // this process: it is never called then).
  BOOL RunInstaller(const QString& installProgram, std::function<void()> onEnded = {});
  // The CD check: 1 when there is no CD-ROM drive or no check path, else whether the
  // check path exists (with bAutodetect: on one of the CD-ROM drives, in list order).
  BOOL CheckCD(BOOL bAutodetect);

  // The MS-DOS mode run: backs up and swaps the start-up files, writes the batch
  // file, switches the next boot to the prompt and asks for the session. execPath is
  // lower-cased in place. 1 when the session was started; otherwise everything is
  // put back, the user has been told why, and 0.
  BOOL PrepareDOSRestart(QString& execPath, const QString& commandLine);
  // Puts the start-up files back while the program still runs.
  void RollbackDOSRestart();

  BOOL IsInstallRun() const { return m_bInstallRun; }  // for tests

  // Stores the title's images (DOS paths, disc 1 first) when an image chosen at the
  // CD dialog proved to be the disc and changed them; FALSE when they could not be
  // stored. None: the choice serves this run only.
  void SetDiscImageStore(std::function<BOOL(const QStringList&)> store) { m_storeImages = std::move(store); }

  // The letter a title's disc image goes in: the drive of its CD check path (the
  // first CD-ROM drive with autodetect, when there is one), else of its program
  // when that is not C: or Z:, else the first CD-ROM drive, else D:.
  QChar DiscLetter() const;

 private:
  // Whether a missing program file may be on a disc still to come: the entry has a
  // CD check, or the program's drive is not a fixed one. Otherwise the launcher says
  // the file was not found instead of asking for the CD.
  BOOL NeedsCD(const QString& execPath) const;
  // The CD dialog: TRUE when the user chose Retry.
  BOOL AskForCD(const QString& cdTitle, const QString& bitmap);
  BOOL StartWindowsProgram(const QString& execPath, const QString& commandLine);
  // Waits for Wine's prefix behind the progress window when it is still being made
  // (CWinePrefixJob). FALSE when the user gave up (the making goes on) or it could
  // not be made (said, naming the program).
  BOOL WaitForWinePrefix(const platform::ProgramStart& start);
  // Inserts the entry's first disc image (or the one given); FALSE (after the
  // message) when it cannot.
  BOOL InsertDiscImage(const QString& image = QString());
  // The image chosen at the CD dialog goes in place of the one in.
  void UseChosenImage(const QString& image);
  // The CD check found the disc: a chosen image in becomes the title's disc 1.
  void KeepChosenImage();
  // The CD-ROM drives: the application's, or the launcher's own while a disc image
  // is in (its letter is a CD-ROM drive then).
  const CCDRomDriveList& Drives() const;
  // A title that is a Linux program: started directly, its command line split and
  // its field codes filled in as a desktop entry's Exec, in its working folder.
  BOOL StartLinuxProgram();

  CExecItem* m_pItem;
  IAppFrame& m_frame;
  BOOL m_bInstallRun;
  std::function<void()> m_onInstallEnded;
  std::function<BOOL(const QStringList&)> m_storeImages;
  QString m_strChosenImage;  // chosen at the CD dialog and in, until the check finds it
  std::shared_ptr<platform::CDiscInsertion> m_pDisc;
  std::unique_ptr<CCDRomDriveList> m_pDiscDrives;
};

namespace vlplay {
// The launcher's dialogs while they are modal (null otherwise), for the main frame
// to pass the remote-control program's "RemoteVisible" on.
CIncorrectCDDlg* OpenIncorrectCDDlg();
CStartDOSDlg* OpenStartDOSDlg();
}  // namespace vlplay
