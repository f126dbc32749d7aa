#pragma once
// The install wizard: lets the user pick a title with install data from the
// catalogue, files it in a category, marks it installed and starts its install
// program from CD-ROM, floppy disk or a stored path.
#include <QString>

#include "platform/win32.h"

class CCDRomDriveList;
class CExecItem;
class CVlplayDoc;
class QWidget;

// Starts a title's install program; the application gives the wizard one that
// goes through the program launcher (CD check, Windows and MS-DOS programs). The
// default says that starting install programs is not available yet and reports
// that nothing was started.
class IInstallerRunner {
 public:
  IInstallerRunner() = default;
  virtual ~IInstallerRunner();
  IInstallerRunner(const IInstallerRunner&) = delete;
  IInstallerRunner& operator=(const IInstallerRunner&) = delete;

  // Starts the install program at path (a DOS path) for item; TRUE when it was
  // started.
  virtual BOOL RunInstaller(const CExecItem& item, const QString& path);

  // The default's message.
  static QString NotAvailableText();
};

class CInstallWizard {
 public:
  // preset (may be null) is the entry whose publisher, title and category the
  // pages preselect. The three pointers must outlive Run.
  CInstallWizard(CVlplayDoc* pDoc, QWidget* pParent, const CExecItem* pPreset);
  ~CInstallWizard();
  CInstallWizard(const CInstallWizard&) = delete;
  CInstallWizard& operator=(const CInstallWizard&) = delete;

  // Who starts the install program (null: the default, which cannot).
  void SetInstallerRunner(IInstallerRunner* pRunner) { m_pRunner = pRunner; }
  // The CD-ROM drives searched for an install program of medium 2 (null: the
  // drives as they are when it is searched).
  void SetDriveList(const CCDRomDriveList* pDrives) { m_pDrives = pDrives; }

  // Runs the wizard on the working item (fresh defaults from the frame). The main
  // window is hidden while it runs and comes back minimised when an install program
  // was started, normally otherwise. ID_WIZFINISH when the install program was
  // started; IDCANCEL when the sheet was cancelled, or finished but the install
  // program could not be started (the title's installed mark is then taken back).
  int Run(CExecItem& item);

  // Finds the item's install program on its medium, asking with message 122
  // (Retry / Cancel) while it is missing, and starts it through the runner.
  BOOL StartInstaller(CExecItem& item);
  // "A:" then "B:" in front of the path without its drive; path names the file
  // found.
  static BOOL FindOnFloppy(QString& path);

 private:
  CVlplayDoc* m_pDoc;
  QWidget* m_pParent;
  const CExecItem* m_pPreset;
  IInstallerRunner* m_pRunner = nullptr;
  const CCDRomDriveList* m_pDrives = nullptr;
};
