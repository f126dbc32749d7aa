#include "wizard/installwizard.h"

#include <QPointer>
#include <QWidget>
#include <optional>

#include "catalogue/categories.h"
#include "catalogue/daoexception.h"
#include "catalogue/discimages.h"
#include "catalogue/execitem.h"
#include "catalogue/installset.h"
#include "catalogue/vlplaydoc.h"
#include "core/cdromdrivelist.h"
#include "platform/fileops.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "viewbase/pathutil.h"
#include "viewbase/surround.h"
#include "viewbase/viewmsgbox.h"
#include "wizard/templates.h"
#include "wizard/wizardpages.h"
#include "wizard/wizardsheet.h"

// ---- IInstallerRunner ---------------------------------------------------------------

IInstallerRunner::~IInstallerRunner() = default;

QString IInstallerRunner::NotAvailableText() {
  return QStringLiteral("Starting install programs is not available yet.");
}

BOOL IInstallerRunner::RunInstaller(const CExecItem&, const QString&, std::function<void()>) {
  vlplay::ViewMessageBox(NotAvailableText(), MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

// ---- CInstallWizard -----------------------------------------------------------------

namespace {

// What the end of a title's install program decides: its program file there (as the
// launcher would find it, on any CD-ROM drive too), the title is marked installed and
// the views are told; otherwise the user hears that the installation did not finish
// and the mark stays as it was. Nothing is written once the document is gone (nor,
// by the document, while it is read only).
std::function<void()> InstallEndCheck(CVlplayDoc* pDoc, LONG unique, const CExecItem& item) {
  QPointer<QObject> alive = pDoc ? pDoc->LifetimeContext() : nullptr;
  return [pDoc, alive, unique, title = item.m_Title, program = item.m_Exec_Path] {
    QString found = program;
    const CCDRomDriveList drives;
    if (program.isEmpty() || !drives.Locate(found)) {
      vlplay::ViewMessageBox(vlplay::Module().LoadString(IDS_INSTALL_NOT_FINISHED).arg(title, program),
                             MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (alive) pDoc->SetInstalled(unique, TRUE);
  };
}

}  // namespace

CInstallWizard::CInstallWizard(CVlplayDoc* pDoc, QWidget* pParent, const CExecItem* pPreset)
    : m_pDoc(pDoc), m_pParent(pParent), m_pPreset(pPreset) {}

CInstallWizard::~CInstallWizard() = default;

int CInstallWizard::Run(CExecItem& item) {
  vlplay::RegisterWizardTemplates();
  CInstallSet set;
  try {
    set.Open(CInstallSet::BaseStatement());
  } catch (const CDaoException& e) {
    vlplay::ViewMessageBox(e.m_strError, MB_OK | MB_ICONEXCLAMATION);
    return IDCANCEL;
  }

  CWizardSheet sheet(IDS_WIZARD_CAPTION, m_pParent);
  CIntroPage intro;
  CNamePage name;
  CCategoryPage category;
  CInfoPage info;
  CRunPage run;
  name.Setup(m_pDoc, &set, &item, m_pPreset);
  category.Setup(m_pDoc, &item, m_pPreset);
  run.Setup(m_pDoc, &item, &name, &set);
  for (CWizardPage* page : std::initializer_list<CWizardPage*>{&intro, &name, &category, &info, &run})
    sheet.AddPage(page);

  // The main window goes for the time of the sheet; in the television mode it stays
  // as the dark surround the sheet stands in.
  QWidget* mainWindow = m_pParent ? m_pParent->window() : nullptr;
  const bool surround = vlplay::PutMainWindowAway(mainWindow);

  int result = sheet.DoModal();
  bool minimise = false;
  if (result == ID_WIZFINISH) {
    // Only the title the name page found is changed: without one the set's current
    // row is no choice of the user's. A damaged catalogue is never written.
    const bool change = name.TitleFound() && m_pDoc && !m_pDoc->IsDamaged();
    // An MS-DOS install program runs in a session that this process does not see
    // end: its title is marked before it starts, and the mark taken back when it
    // does not.
    const bool watched = !item.m_DOS_Game;
    std::function<void()> ended;
    std::optional<BOOL> wasInstalled;
    if (change) {
      // No category chosen: the title stays in its own.
      if (item.m_Category < 0 || item.m_Category >= kCategoryCount)
        item.m_Category = set.m_Category;
      wasInstalled = set.m_Installed;
      // Filed in its category now; installed once its install program has done so.
      if (watched) ended = InstallEndCheck(m_pDoc, LONG(set.GetBookmark()), item);
      m_pDoc->SetInstalled(LONG(set.GetBookmark()), watched ? *wasInstalled : TRUE, item.m_Category);
      // A CD-ROM medium may be the title's disc image: the launcher inserts it
      // before it looks for the install program and keeps it in until that ends.
      if (item.m_Install_Media == 0 && item.m_DiscImages.isEmpty() && m_pDoc)
        item.m_DiscImages = m_pDoc->GetDiscImages(LONG(set.GetBookmark()));
    }
    // An image chosen on the last page is the disc the install starts from.
    const QString chosen = item.m_Install_Media == 0 ? run.m_strDiscImage : QString();
    if (!chosen.isEmpty()) item.m_DiscImages = catalogue::WithDiscImageFirst(item.m_DiscImages, chosen);
    // The title keeps an image that proved to be its disc; one chosen at the CD
    // dialog is stored by the launcher as the install program is found on it.
    const bool keep = change && m_pDoc;
    const LONG unique = keep ? LONG(set.GetBookmark()) : 0;
    bool storedByLauncher = false;
    if (keep && m_pRunner)
      m_pRunner->SetDiscImageStore([this, unique, &storedByLauncher](const QStringList& images) {
        storedByLauncher = true;
        return m_pDoc->SetDiscImages(unique, images);
      });
    const BOOL started = StartInstaller(item, std::move(ended));
    if (m_pRunner) m_pRunner->SetDiscImageStore({});
    if (started) {
      minimise = true;
      if (keep && !chosen.isEmpty() && !storedByLauncher) m_pDoc->SetDiscImages(unique, item.m_DiscImages);
    } else {
      if (wasInstalled && !watched)
        m_pDoc->SetInstalled(LONG(set.GetBookmark()), *wasInstalled, item.m_Category);
      result = IDCANCEL;
    }
  }

  if (mainWindow) {
    if (surround) vlplay::UncoverMainWindow(mainWindow);
    if (minimise)
      mainWindow->showMinimized();
    else if (!surround)  // a surround is on the screen in its full-screen state already
      mainWindow->showNormal();
  }
  set.Close();
  return result;
}

BOOL CInstallWizard::StartInstaller(CExecItem& item, std::function<void()> onEnded) {
  QString path = item.m_Install_Program;
  for (;;) {
    bool found = false;
    switch (item.m_Install_Media) {
      case 0:  // CD-ROM: as stored; the launcher's CD check asks for the disc
        found = true;
        break;
      case 1:  // floppy disk
        found = FindOnFloppy(path);
        break;
      case 2:  // a stored path, also on whichever CD-ROM drive holds it
        if (m_pDrives) {
          found = m_pDrives->Locate(path);
        } else {
          const CCDRomDriveList drives;
          found = drives.Locate(path);
        }
        break;
      default:
        break;
    }
    if (found) break;
    const QString text = vlplay::Module().LoadString(IDS_INSTALLER_NOT_FOUND).arg(StripDrive(path));
    if (vlplay::ViewMessageBox(text, MB_RETRYCANCEL) != IDRETRY) return FALSE;
  }
  IInstallerRunner fallback;
  IInstallerRunner& runner = m_pRunner ? *m_pRunner : fallback;
  return runner.RunInstaller(item, path, std::move(onEnded)) ? TRUE : FALSE;
}

// With C:\GAMES\SETUP.EXE it tries A:\GAMES\SETUP.EXE, then the same on B:. The path changes only
// on a hit, so a Retry starts from the same text.
BOOL CInstallWizard::FindOnFloppy(QString& path) {
  const QString rest = StripDrive(path);
  for (const char* drive : {"A:", "B:"}) {
    const QString candidate = QLatin1String(drive) + rest;
    if (platform::GetFileStatus(candidate)) {
      path = candidate;
      return TRUE;
    }
  }
  return FALSE;
}
