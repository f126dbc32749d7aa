#pragma once
// The program's windows for the catalogue: the product message box with VLPLAY's
// strings and the update merge's progress window. While the progress window is up
// the catalogue is busy, and only that window is served: an application-wide gate
// keeps user input away from every other window (as a modal window does), holds
// their timers and repaints back until the merge has ended, and lets posted calls
// through, which reach the document through CVlplayDoc::CallWhenIdle.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/catalogueui.h"

class CUpdateProgressDlg;
class QWidget;

class CCatalogueUi : public catalogue::ICatalogueUi {
 public:
  CCatalogueUi();
  ~CCatalogueUi() override;

  int MessageBox(UINT id, UINT type) override;
  void BeginProgress(long total) override;
  void StepProgress() override;
  bool ProgressCancelled() override;
  void EndProgress() override;

  // The progress window while a merge runs, else null.
  CUpdateProgressDlg* ProgressWindow() const { return m_pDialog.get(); }

 private:
  class Gate;
  std::unique_ptr<CUpdateProgressDlg> m_pDialog;
  std::unique_ptr<Gate> m_pGate;
};

// Installs the program's CCatalogueUi for the rest of the process; called by the
// application at start, once its QApplication exists. Calling it again, or without
// a QApplication, does nothing.
void InstallCatalogueUi();
