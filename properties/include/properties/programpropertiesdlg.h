#pragma once
// CProgramPropertiesDlg: the modal "Program Properties" dialog (resource 255) in which
// the user creates or edits a catalogue entry. It spreads a CExecItem over five tab
// pages, checks the input on OK in a fixed order with fixed messages and writes the
// edited values back into the same record; storing the record in the catalogue is
// the caller's (EditProgramProperties below does both).
#include <QString>

#include "platform/win32.h"
#include "properties/propertypages.h"
#include "tessel41/dialogex.h"
#include "tessel41/tabctrlex.h"

class CExecItem;
class CVlplayDoc;
class QKeyEvent;
class QTabBar;

class CProgramPropertiesDlg : public CDialogEx {
 public:
  // Tabs in order: General, Picture, CD Check, Run Mode, Install.
  static constexpr int kPageCount = 5;
  // The help topic of a tab (1, 4, 2, 5, 3); 0 (the contents) for any other index.
  static int HelpTopic(int tab);

  // The record is shown and, on OK, written back; it must outlive the dialog. The
  // pages are made with the dialog's window.
  CProgramPropertiesDlg(CExecItem* pItem, QWidget* pParent = nullptr);
  ~CProgramPropertiesDlg() override;

  // IDOK once the record has been checked and written back; IDCANCEL (Cancel,
  // Escape or closing) with the record and the settings unchanged.
  int DoModal() override;
  // Makes the pages and loads the record into them; the focus is on the title.
  BOOL OnInitDialog() override;

  // The five pages as children of the tab control, just below its row of tabs, one
  // tab each; only the General page is visible.
  void CreatePages();
  // Record (and the "NoMSDOSWarning" setting) into the pages.
  void LoadPages();
  // Shows the page of that tab and hides the others; another index changes nothing.
  void ShowPage(int index);
  // Reads the pages and checks them: the first failure selects its page, puts the
  // focus on its field, shows its message and answers FALSE with nothing written.
  // Otherwise writes every field of the record except [Category] (and stores
  // "NoMSDOSWarning" at once) and answers TRUE. A CD title the page did not show
  // (the record has no CD check path, and none was entered) stays as it was.
  BOOL ValidateAndSave();
  // Opens the help topic of the selected tab, or the contents when none is.
  void OnHelp();

  QTabBar* GetTabs() const { return m_tabCtrl.GetSafeHwnd(); }
  // The page at a tab index, or null.
  CPropertyPageBase* GetPage(int index) const;
  CGeneralPage* GetGeneralPage() const { return m_pGeneralPage; }  // for tests
  CPicturePage* GetPicturePage() const { return m_pPicturePage; }  // for tests
  CCDCheckPage* GetCDCheckPage() const { return m_pCDCheckPage; }  // for tests
  CRunModePage* GetRunModePage() const { return m_pRunModePage; }  // for tests
  CInstallPage* GetInstallPage() const { return m_pInstallPage; }  // for tests

 protected:
  void OnOK() override;
  BOOL OnCommand(int nID) override;
  void OnNcDestroy() override;
  bool event(QEvent* event) override;
  // Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous tab.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SelectTab(int index);
  void SetTabOrder();
  void DeletePages();
  BOOL Fail(int tab, CPropertyPageBase* page, int control, UINT message);
  BOOL Fail(int tab, CPropertyPageBase* page, int control, const QString& text, UINT type);

  CTabCtrlEx m_tabCtrl;
  CInstallPage* m_pInstallPage = nullptr;
  CExecItem* m_pItem;
  CGeneralPage* m_pGeneralPage = nullptr;
  CPicturePage* m_pPicturePage = nullptr;
  CCDCheckPage* m_pCDCheckPage = nullptr;
  CRunModePage* m_pRunModePage = nullptr;
  // The record had no CD check path when it was loaded.
  bool m_bNoCheckPath = false;
};

// Runs the Program Properties dialog on item and, on OK, stores it in the catalogue:
// a new program (isNew) is added to the document's current category; an existing one
// is the program with [Unique] unique, found again once the dialog is confirmed, and
// updated in place. Answers IDOK when the record was stored; IDCANCEL when the user
// cancelled (nothing written, neither record nor settings, item unchanged); IDABORT
// when the user confirmed but the record could not be stored (the program is no
// longer in the catalogue, or the write failed): message 115 has been shown and the
// catalogue is unchanged; -1 when the dialog could not be made. On IDOK and IDABORT
// item holds the edits.
int EditProgramProperties(QWidget* parent, CVlplayDoc& doc, CExecItem& item, bool isNew,
                          LONG unique = 0);
