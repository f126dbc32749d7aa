#pragma once
// The desktop's plain wizard: a sheet that shows one page at a time above a line
// with the buttons Back, Next (or Finish in its place) and Cancel. It is not the
// product's remote-ready sheet: no texture, no discs. Each page is built from a
// dialog template of VLPLAY's resource module the first time it is shown, and says
// itself which buttons it wants (SetWizardButtons) when it becomes active.
//
// Next and Back ask the page being left (OnKillActive) first and stay when it
// refuses; Finish asks it as well, then OnWizardFinish, and ends the sheet with
// ID_WIZFINISH. Cancel, Escape and the window's close end it with IDCANCEL.
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

#include "platform/win32.h"
#include "tessel41/dlgtemplate.h"

class CWizardSheet;
class QPushButton;

// Buttons a page asks for.
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

class CWizardPage : public QWidget {
 public:
  explicit CWizardPage(UINT nIDTemplate);
  ~CWizardPage() override;
  CWizardPage(const CWizardPage&) = delete;
  CWizardPage& operator=(const CWizardPage&) = delete;

  UINT GetTemplateId() const { return m_nIDTemplate; }
  BOOL IsCreated() const { return m_bCreated; }
  CWizardSheet* GetSheet() const { return m_pSheet; }
  QWidget* GetDlgItem(int nID) const;
  // Controls to data (TRUE) or data to controls (FALSE).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Once, after the template's controls are made.
  virtual BOOL OnInitDialog();
  // The page is shown; FALSE is ignored (every page may be shown).
  virtual BOOL OnSetActive();
  // The page is left through Back, Next or Finish: the controls go to the data;
  // FALSE keeps the page.
  virtual BOOL OnKillActive();
  // Finish was pressed on this page; FALSE keeps the sheet open.
  virtual BOOL OnWizardFinish() { return TRUE; }

 protected:
  virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
  // A click on one of the page's push buttons.
  virtual void OnCommand(int nID) {}

 private:
  friend class CWizardSheet;
  BOOL CreatePage(CWizardSheet* sheet);

  CWizardSheet* m_pSheet = nullptr;
  UINT m_nIDTemplate = 0;
  BOOL m_bCreated = FALSE;
};

class CWizardSheet : public QDialog {
 public:
  // The caption is VLPLAY's string nIDCaption; the sheet starts at iSelectPage.
  CWizardSheet(UINT nIDCaption, QWidget* pParent = nullptr, UINT iSelectPage = 0);
  ~CWizardSheet() override;
  CWizardSheet(const CWizardSheet&) = delete;
  CWizardSheet& operator=(const CWizardSheet&) = delete;

  // The sheet's own controls (the line and the four buttons) as a template, with
  // the page area of one 296 x 159 page at (7, 7).
  static const tessel41::DialogTemplate& SheetTemplate();  // for tests

  // Pages are not owned; they become children of the sheet when it is built.
  void AddPage(CWizardPage* pPage);
  int GetPageCount() const { return int(m_pages.size()); }
  CWizardPage* GetPage(int nPage) const;
  int GetActiveIndex() const { return m_nActive; }  // for tests
  CWizardPage* GetActivePage() const { return GetPage(m_nActive); }
  // Shows that page (building it first); the page that was shown is not asked.
  BOOL SetActivePage(int nPage);

  void SetWizardButtons(DWORD dwFlags);
  DWORD GetWizardButtons() const { return m_dwButtons; }
  // ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH or IDCANCEL.
  QPushButton* GetButton(int nID) const;

  // Builds the sheet and runs it modally: ID_WIZFINISH or IDCANCEL.
  int DoModal();
  // Builds the sheet without running it; TRUE when it is (or was) built.
  BOOL Build();

 protected:
  void reject() override;

 private:
  void Go(int step);
  void OnFinish();

  std::vector<QPointer<CWizardPage>> m_pages;
  int m_nActive = -1;
  UINT m_nStartPage = 0;
  DWORD m_dwButtons = PSWIZB_BACK | PSWIZB_NEXT;
  bool m_bBuilt = false;
  QSize m_baseUnits;
};
