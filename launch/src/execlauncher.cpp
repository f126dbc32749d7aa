#include "launch/execlauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "catalogue/discimages.h"
#include "catalogue/execitem.h"
#include "core/cdromdrivelist.h"
#include "core/dossession.h"
#include "core/settings.h"
#include "core/startupfiles.h"
#include "launch/gamescript.h"
#include "launch/incorrectcddlg.h"
#include "launch/launchhost.h"
#include "launch/startdosdlg.h"
#include "launch/wineprefixwaitdlg.h"
#include "platform/atomicfile.h"
#include "platform/discimage.h"
#include "platform/desktopentry.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/process.h"
#include "platform/wineprefix.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "viewbase/appframe.h"
#include "viewbase/discimagefile.h"

using namespace platform;
namespace startup = vlplay::startup;

namespace {

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

CIncorrectCDDlg* g_pOpenCDDlg = nullptr;
CStartDOSDlg* g_pOpenDOSDlg = nullptr;
CWinePrefixWaitDlg* g_pOpenWaitDlg = nullptr;

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

void Exclaim(UINT id) { QelMessageBox(Text(id), MB_OK | MB_ICONEXCLAMATION); }

void MinimizeMainWindow(IAppFrame& frame) {
  if (QWidget* w = frame.Window()) w->showMinimized();
}

// The frame's window, back from a program that ended (it may end after the launcher
// and the window are gone).
void RestoreMainWindow(const QPointer<QWidget>& w) {
  if (w) {
    w->showNormal();
    w->raise();
    w->activateWindow();
  }
}

// The path with a drive prefix removed (when the first colon stands at index 0 or
// 1), always starting at the root: "E:\SETUP\GAME.EXE" and "E:SETUP\GAME.EXE" both
// give "\SETUP\GAME.EXE".
QString RootedPathWithoutDrive(const QString& path) {
  const qsizetype colon = path.indexOf(QLatin1Char(':'));
  QString rest = (colon == 0 || colon == 1) ? path.mid(colon + 1) : path;
  if (!rest.startsWith(QLatin1Char('\\')) && !rest.startsWith(QLatin1Char('/')))
    rest.prepend(QLatin1Char('\\'));
  return rest;
}

QString StartFailureReason(UINT code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return Text(IDS_START_FILE_NOT_FOUND);
    case ERROR_PATH_NOT_FOUND:
      return Text(IDS_START_PATH_NOT_FOUND);
    case ERROR_ACCESS_DENIED:
      return Text(IDS_START_ACCESS_DENIED);
    case ERROR_BAD_ENVIRONMENT:
      return Text(IDS_START_NO_RUNNER);
    case ERROR_BAD_FORMAT:
      return Text(IDS_START_NOT_A_PROGRAM);
    default:
      return Text(IDS_START_OTHER_ERROR).arg(code);
  }
}

void ReportNotStarted(const QString& execPath, UINT code) {
  QelMessageBox(Text(IDS_PROGRAM_START_FAILED).arg(execPath, StartFailureReason(code)),
                MB_OK | MB_ICONEXCLAMATION);
}

void ReportNoWinePrefix(const QString& execPath, const QString& prefix) {
  QelMessageBox(Text(IDS_PROGRAM_START_FAILED).arg(execPath, Text(IDS_START_NO_WINE_PREFIX).arg(prefix)),
                MB_OK | MB_ICONEXCLAMATION);
}

// The disc image in a drive now, shared by the launchers of one start (the install
// wizard's launcher inside the one that offered it): the same image at the same
// letter is not mounted twice.
std::weak_ptr<CDiscInsertion> g_disc;

// The drive letter a path names ("D:\..." or "d:..."), else none.
QChar DriveLetterOf(const QString& path) {
  if (path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter()) return {};
  const QChar l = path[0].toUpper();
  return l.unicode() <= 'Z' ? l : QChar();
}

// A letter a disc may go in: not C: or Z:, and not a fixed or network drive.
bool DiscMayGoIn(QChar letter) {
  if (letter.isNull() || letter == QLatin1Char('C') || letter == QLatin1Char('Z') ||
      letter.unicode() < 'D')
    return false;
  switch (GetDriveType(QString(letter) + QStringLiteral(":\\"))) {
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
      return false;
    default:
      return true;
  }
}

// Writes the batch text in one go; FALSE when the file cannot be made or written
// whole. An empty name is a file that cannot be made.
BOOL WriteGameScript(const QString& dosPath, const QByteArray& text) {
  if (dosPath.isEmpty()) return FALSE;
  const QString host = DosToHostPath(dosPath);
  if (host.isEmpty()) return FALSE;
  return WriteFileAtomically(host, text) ? TRUE : FALSE;
}

// The two boot options that send the next start to the MS-DOS prompt.
const QList<std::pair<QString, QString>> kBootOptions{{QStringLiteral("Logo"), QStringLiteral("0")},
                                                      {QStringLiteral("BootGUI"), QStringLiteral("0")}};

// What MSDOS.SYS will hold once the boot options are written; empty when it cannot
// be read.
QByteArray PredictBootOptions() {
  QByteArray text;
  if (!startup::ReadDosFile(QString::fromLatin1(startup::kMsdos.live), &text)) return {};
  for (const auto& [key, value] : kBootOptions)
    if (!SetProfileString(&text, QStringLiteral("Options"), key, value)) return {};
  return text;
}

}  // namespace

namespace vlplay {
CIncorrectCDDlg* OpenIncorrectCDDlg() { return g_pOpenCDDlg; }
CStartDOSDlg* OpenStartDOSDlg() { return g_pOpenDOSDlg; }
CWinePrefixWaitDlg* OpenWinePrefixWaitDlg() { return g_pOpenWaitDlg; }
}  // namespace vlplay

CExecLauncher::CExecLauncher(CExecItem* pItem, IAppFrame& frame, BOOL bInstallRun)
    : m_pItem(pItem), m_frame(frame), m_bInstallRun(bInstallRun ? TRUE : FALSE) {}

CExecLauncher::~CExecLauncher() = default;

const CCDRomDriveList& CExecLauncher::Drives() const {
  return m_pDiscDrives ? *m_pDiscDrives : ILaunchHost::Current().DriveList();
}

QChar CExecLauncher::DiscLetter() const {
  const CCDRomDriveList& drives = ILaunchHost::Current().DriveList();
  const QChar first = drives.GetCount() > 0 ? drives.GetDrive(0).at(0).toUpper() : QChar();
  if (m_pItem->m_CD_Autodetect && !first.isNull()) return first;
  for (const QString* path : {&m_pItem->m_CD_Check_Path, &m_pItem->m_Exec_Path})
    if (const QChar l = DriveLetterOf(*path); DiscMayGoIn(l)) return l;
  return first.isNull() ? QChar(QLatin1Char('D')) : first;
}

BOOL CExecLauncher::InsertDiscImage(const QString& chosen) {
  const QString image = chosen.isEmpty() ? m_pItem->m_DiscImages.first() : chosen;
  const QChar letter = DiscLetter();
  const QString host = DosToHostPath(image);
  if (auto disc = g_disc.lock(); disc && disc->Letter() == letter && disc->Info().image == host) {
    m_pDisc = disc;
  } else {
    DiscImageError error = DiscImageError::None;
    DiscImageInfo info;
    info.badFile = host.isEmpty() ? QString() : host;
    std::unique_ptr<CDiscInsertion> inserted;
    if (host.isEmpty())
      error = DiscImageError::Missing;
    else
      inserted = CDiscInsertion::Insert(letter, host, &error, &info);
    if (!inserted) {
      QelMessageBox(vlplay::DiscImageFailureText(image, error, info), MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    m_pDisc = std::move(inserted);
    g_disc = m_pDisc;
  }
  m_pDiscDrives = std::make_unique<CCDRomDriveList>();
  return TRUE;
}

void CExecLauncher::UseChosenImage(const QString& image) {
  // The image in goes first: its letter is free for the chosen one.
  m_pDiscDrives.reset();
  m_pDisc.reset();
  m_strChosenImage.clear();
  if (InsertDiscImage(image)) m_strChosenImage = image;
}

void CExecLauncher::KeepChosenImage() {
  if (m_strChosenImage.isEmpty()) return;
  const QStringList images = catalogue::WithDiscImageFirst(m_pItem->m_DiscImages, m_strChosenImage);
  m_strChosenImage.clear();
  if (images == m_pItem->m_DiscImages) return;
  m_pItem->m_DiscImages = images;
  // An image that cannot be stored still serves this run.
  if (m_storeImages) m_storeImages(images);
}

BOOL CExecLauncher::RunInstaller(const QString& installProgram, std::function<void()> onEnded) {
  m_onInstallEnded = std::move(onEnded);
  m_pItem->m_Installed = TRUE;
  m_pItem->m_Exec_Path = installProgram;
  m_pItem->m_Command_Line.clear();
  m_bInstallRun = TRUE;
  return Run();
}

BOOL CExecLauncher::Run() {
  ILaunchHost& host = ILaunchHost::Current();
  if (host.RestartPending) return FALSE;
  if (m_pItem->m_Exec_Path.isEmpty()) return FALSE;
  // The disc image is in before anything looks for the disc.
  if (!m_pItem->m_DiscImages.isEmpty() && !InsertDiscImage()) return FALSE;

  if (!m_pItem->m_Installed) {
    if (QelMessageBox(Text(IDS_RUN_INSTALL_WIZARD), MB_YESNO) != IDYES) return FALSE;
    for (;;) {
      if (CheckCD(m_pItem->m_CD_Autodetect)) {
        KeepChosenImage();
        m_frame.StartInstallWizard(m_pItem);
        break;
      }
      if (!AskForCD(m_pItem->m_CD_Title, m_pItem->m_Bitmap)) break;
    }
    return FALSE;
  }

  if (m_pItem->m_Linux.m_bLinux) return StartLinuxProgram();

  const QString cdTitle = m_pItem->m_CD_Title;
  QString execPath = m_pItem->m_Exec_Path;
  const QString bitmap = m_pItem->m_Bitmap;
  QString commandLine = m_pItem->m_Command_Line;
  if (!commandLine.isEmpty()) commandLine.prepend(QLatin1Char(' '));

  for (;;) {
    if (CheckCD(m_pItem->m_CD_Autodetect) && Drives().Locate(execPath)) {
      KeepChosenImage();
      break;
    }
    // No disc can bring back a program missing from a fixed drive of a title that
    // checks for no CD: the user is told which file is missing instead.
    if (!NeedsCD(execPath)) {
      ReportNotStarted(execPath, ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    if (!AskForCD(cdTitle, bitmap)) return FALSE;
  }

  if (!m_pItem->m_DOS_Game) return StartWindowsProgram(execPath, commandLine);

  // MS-DOS names hold no spaces: the batch file's CD and program lines would stop
  // at the first one and the session would run nothing. Said before anything is
  // asked or swapped.
  if (execPath.contains(QLatin1Char(' '))) {
    Exclaim(IDS_DOS_PATH_HAS_SPACE);
    return FALSE;
  }

  if (vlplay::settings::NoMSDOSWarning.Get() == 0) {
    CStartDOSDlg dlg(m_frame, host.RemotePresent);
    g_pOpenDOSDlg = &dlg;
    const int result = dlg.DoModal();
    g_pOpenDOSDlg = nullptr;
    if (result != IDOK) return FALSE;
  }
  return PrepareDOSRestart(execPath, commandLine);
}

BOOL CExecLauncher::StartWindowsProgram(const QString& execPath, const QString& commandLine) {
  const qsizetype slash = execPath.lastIndexOf(QLatin1Char('\\'));
  // The program runs in its own folder; the entry's working-folder column is not used.
  SetCurrentDirectory(slash < 0 ? QString() : execPath.left(slash));
  ProgramStart start;
  DWORD error = 0;
  if (!ResolveProgramStart(execPath + commandLine, &start, &error)) {
    ReportNotStarted(execPath, error);
    return FALSE;
  }
  // Wine's prefix is made (or waited for) and its drives made those of the drive
  // map while the window is still up: it goes only when the program starts.
  if (!start.winePrefix.isEmpty()) {
    if (!WaitForWinePrefix(start)) return FALSE;
    if (!SyncWineDrives(start.winePrefix)) {
      ReportNoWinePrefix(execPath, start.winePrefix);
      return FALSE;
    }
  }
  MinimizeMainWindow(m_frame);
  // The window comes back when the program ends, whenever that is; an install
  // program's caller hears of its end after that.
  // The disc stays in until the program has ended.
  auto disc = std::make_shared<std::shared_ptr<CDiscInsertion>>(m_pDisc);
  if (StartProgram(start, [ended = m_onInstallEnded, disc, window = QPointer<QWidget>(m_frame.Window())](
                              const platform::ProgramEnd&) {
        disc->reset();
        RestoreMainWindow(window);
        if (ended) ended();
      }))
    return TRUE;
  // It did not start: the window comes back and says why, naming the program
  // (its arguments are no part of its name).
  error = GetLastError();
  RestoreMainWindow(m_frame.Window());
  ReportNotStarted(execPath, error);
  return FALSE;
}

BOOL CExecLauncher::WaitForWinePrefix(const ProgramStart& start) {
  QPointer<CWinePrefixJob> job = CWinePrefixJob::Start(start.program, start.winePrefix);
  if (!job) return TRUE;
  bool ended = false;
  bool made = false;
  CWinePrefixWaitDlg dlg(m_frame.Window());
  QPointer<CWinePrefixWaitDlg> open(&dlg);
  const int call = job->WhenDone([&ended, &made, open](bool ok) {
    ended = true;
    made = ok;
    if (open) open->accept();
  });
  g_pOpenWaitDlg = &dlg;
  m_frame.NotifyModal(FALSE);
  dlg.exec();
  m_frame.NotifyModal(TRUE);
  g_pOpenWaitDlg = nullptr;
  if (!ended) {
    // Given up: this launch only; the prefix goes on being made for the next one.
    if (job) job->Forget(call);
    return FALSE;
  }
  if (!made) ReportNoWinePrefix(m_pItem->m_Exec_Path, start.winePrefix);
  return made ? TRUE : FALSE;
}

BOOL CExecLauncher::StartLinuxProgram() {
  const QString& execPath = m_pItem->m_Exec_Path;
  const CLinuxProgram& linux_ = m_pItem->m_Linux;
  // A DOS path goes through the drive map; a host path or a bare name (looked up on
  // PATH) is taken as it is.
  const bool dos = execPath.contains(QLatin1Char(':')) || execPath.contains(QLatin1Char('\\'));
  const QString program = dos ? DosToHostPath(execPath) : execPath;
  QStringList arguments;
  if (!platform::ExpandDesktopExec(m_pItem->m_Command_Line, m_pItem->m_Title, linux_.m_strDesktopFile,
                                   QString(), &arguments)) {
    QelMessageBox(Text(IDS_PROGRAM_START_FAILED).arg(execPath, Text(IDS_START_BAD_COMMAND_LINE)),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Without a folder of its own, an entry from the desktop runs in the home folder,
  // as the desktop starts it, and a program file in its own folder.
  QString folder = linux_.m_strWorkingFolder;
  if (folder.isEmpty())
    folder = linux_.m_strDesktopFile.isEmpty() && program.contains(QLatin1Char('/'))
                 ? QFileInfo(program).absolutePath()
                 : QDir::homePath();
  if (program.isEmpty()) {
    ReportNotStarted(execPath, ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  MinimizeMainWindow(m_frame);
  const BOOL started = StartNativeProgram(program, arguments, folder,
                                          [ended = m_onInstallEnded,
                                           window = QPointer<QWidget>(m_frame.Window())](
                                              const platform::ProgramEnd&) {
                                            RestoreMainWindow(window);
                                            if (ended) ended();
                                          });
  if (started) return TRUE;
  const DWORD error = GetLastError();
  RestoreMainWindow(m_frame.Window());
  ReportNotStarted(execPath, error);
  return FALSE;
}

BOOL CExecLauncher::CheckCD(BOOL bAutodetect) {
  const CCDRomDriveList& drives = Drives();
  if (drives.GetCount() == 0) return TRUE;
  const QString& checkPath = m_pItem->m_CD_Check_Path;
  if (checkPath.isEmpty()) return TRUE;
  if (!bAutodetect) return GetFileStatus(checkPath);
  // Any CD-ROM drive may hold the disc, not only the first.
  const QString rest = RootedPathWithoutDrive(checkPath);
  for (int i = 0; i < drives.GetCount(); ++i)
    if (GetFileStatus(drives.GetDrive(i) + rest)) return TRUE;
  return FALSE;
}

BOOL CExecLauncher::NeedsCD(const QString& execPath) const {
  if (!m_pItem->m_CD_Check_Path.isEmpty()) return TRUE;
  // The drive of the program: a disc or a disk that may be changed, or a letter
  // that is not there (yet), may still bring the file.
  const QString full = GetFullPathName(execPath);
  switch (full.isEmpty() ? DRIVE_NO_ROOT_DIR : GetDriveType(full.left(3))) {
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
      return FALSE;
    default:
      return TRUE;
  }
}

BOOL CExecLauncher::AskForCD(const QString& cdTitle, const QString& bitmap) {
  CIncorrectCDDlg dlg(cdTitle, bitmap, m_frame, ILaunchHost::Current().RemotePresent);
  dlg.m_DiscImages = m_pItem->m_DiscImages;
  g_pOpenCDDlg = &dlg;
  const int result = dlg.DoModal();
  g_pOpenCDDlg = nullptr;
  if (result == IDOK && !dlg.m_strChosenImage.isEmpty()) UseChosenImage(dlg.m_strChosenImage);
  return result == IDOK;
}

BOOL CExecLauncher::PrepareDOSRestart(QString& execPath, const QString& commandLine) {
  ILaunchHost& host = ILaunchHost::Current();
  const QString msdosSys = QString::fromLatin1(startup::kMsdos.live);
  const QString msdosVpm = QString::fromLatin1(startup::kMsdos.backup);

  // What stands in the way of a session (no DOSBox, one still running) is known
  // before anything is changed: a running session's files are not touched.
  if (const IDosSession::Result pre = IDosSession::Current().CanStart(); !pre) {
    if (pre.messageId) Exclaim(pre.messageId);
    return FALSE;
  }

  host.RestartPending = TRUE;
  host.RestoreAutoPlay();
  SetFileAttributes(msdosVpm, FILE_ATTRIBUTE_NORMAL);
  SetFileAttributes(msdosSys, FILE_ATTRIBUTE_NORMAL);

  if (!startup::BackupStartupFiles()) {
    Exclaim(IDS_DOS_BACKUP_FAILED);
    SetFileAttributes(msdosSys, kHiddenSystem);
    host.RestartPending = FALSE;
    return FALSE;
  }

  const QString autoexecTemplate = m_pItem->m_Default_Start ? host.GetAutoexecFile() : m_pItem->m_DOS_Exec;
  const QString configTemplate = m_pItem->m_Default_Start ? host.GetConfigFile() : m_pItem->m_DOS_Config;
  const std::pair<QString, const char*> swaps[] = {{autoexecTemplate, startup::kAutoexec.live},
                                                    {configTemplate, startup::kConfig.live}};
  for (const auto& [templ, liveName] : swaps) {
    const QString live = QString::fromLatin1(liveName);
    QByteArray text;
    if (templ.isEmpty() || !startup::ReadDosFile(templ, &text)) {
      Exclaim(IDS_DOS_TEMPLATES_MISSING);
      RollbackDOSRestart();
      return FALSE;
    }
    // The journal hears of the text before the live file gets it. The template is
    // there: a failure now is one of writing (a full disk, say).
    if (!startup::RecordSwappedIn(live, text) || !CopyFile(templ, live, FALSE)) {
      RollbackDOSRestart();
      Exclaim(IDS_DOS_BACKUP_FAILED);
      return FALSE;
    }
    // Templates are installed read-only; the live file must stay writable for the
    // batch file and for the next swap.
    SetFileAttributes(live, FILE_ATTRIBUTE_NORMAL);
  }

  // A line break (or an end-of-file mark) in the path or the arguments would add
  // commands of its own to the batch file.
  if (vlplay::BreaksBatchLine(execPath) || vlplay::BreaksBatchLine(commandLine)) {
    Exclaim(IDS_DOS_SCRIPT_FAILED);
    RollbackDOSRestart();
    return FALSE;
  }
  const QString restartLine = m_bInstallRun ? QString() : host.GetRestartProgram();
  const QByteArray script = vlplay::BuildGameScript(execPath, commandLine, restartLine);
  if (!WriteGameScript(host.GetGameScriptFile(), script)) {
    Exclaim(IDS_DOS_SCRIPT_FAILED);
    RollbackDOSRestart();
    return FALSE;
  }

  // Both boot options in one replacement of MSDOS.SYS, its text in the journal first:
  // a stop at any moment leaves a file the recovery knows as ours.
  SetFileAttributes(msdosSys, FILE_ATTRIBUTE_NORMAL);
  const QByteArray predicted = PredictBootOptions();
  if (predicted.isEmpty() || !startup::RecordSwappedIn(msdosSys, predicted) ||
      !WritePrivateProfileStrings(QStringLiteral("Options"), kBootOptions, msdosSys)) {
    RollbackDOSRestart();
    Exclaim(IDS_DOS_BACKUP_FAILED);
    return FALSE;
  }

  MinimizeMainWindow(m_frame);
  // DOSBox is given the images themselves at the disc's letter (with a CUE sheet's
  // audio tracks); the mount made for the CD check goes when this launcher does.
  IDosSession::Request request{host.GetGameScriptFile(), m_bInstallRun};
  if (m_pDisc) {
    // The image in the drive is the one DOSBox starts with.
    request.discLetter = m_pDisc->Letter();
    request.discImages = m_pItem->m_DiscImages;
    for (qsizetype i = 0; i < request.discImages.size(); ++i)
      if (DosToHostPath(request.discImages[i]) == m_pDisc->Info().image) request.discImages.move(i, 0);
  }
  const IDosSession::Result session = IDosSession::Current().Start(request);
  if (session) return TRUE;
  RollbackDOSRestart();
  RestoreMainWindow(m_frame.Window());
  if (session.messageId) Exclaim(session.messageId);
  return FALSE;
}

void CExecLauncher::RollbackDOSRestart() {
  startup::RecoverStartupFiles();
  ILaunchHost::Current().RestartPending = FALSE;
}
