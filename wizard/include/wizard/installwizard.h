#pragma once
// The install wizard: lets the user pick a title with install data from the
// catalogue, files it in a category and starts its install program from CD-ROM
// (or the title's disc image, or one chosen on the last page), floppy disk or a
// stored path. A disc image chosen for the install (on the last page, or at the CD
// dialog while the install program is looked for) becomes the title's disc 1 once
// the install program has started from it. The title is marked installed once that program has
// ended and the title's program file is there; otherwise the user is told that the
// installation did not finish and the mark stays as it was. (An MS-DOS install
// program, whose end this process does not see, gets the mark as it starts.)
#include <QString>
#include <QStringList>
#include <functional>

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
  // started. onEnded is called once when the install program has ended, when its
  // end can be watched (never when it did not start).
  virtual BOOL RunInstaller(const CExecItem& item, const QString& path, std::function<void()> onEnded);

  // The default's message.
  static QString NotAvailableText();

  // Where a runner hands the title's disc images (DOS paths, disc 1 first) when an
  // image chosen at the CD dialog during the install proved to be the disc (the
  // launcher's image store). The wizard sets it around each start; empty: such a
  // choice serves that install only.
  using DiscImageStore = std::function<BOOL(const QStringList&)>;
  void SetDiscImageStore(DiscImageStore store) { m_storeImages = std::move(store); }
  const DiscImageStore& GetDiscImageStore() const { return m_storeImages; }

 private:
  DiscImageStore m_storeImages;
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
  // program could not be started. Finishing files the title in the chosen category;
  // its installed mark waits for the install program's end (see the top).
  int Run(CExecItem& item);

  // Finds the item's install program on its medium, asking with message 122
  // (Retry / Cancel) while it is missing, and starts it through the runner, which
  // calls onEnded when it has ended.
  BOOL StartInstaller(CExecItem& item, std::function<void()> onEnded = {});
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
