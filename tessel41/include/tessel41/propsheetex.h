#pragma once
// The product's tabbed sheet and its pages: the light texture behind everything, the
// skinned tab control, bitmapped buttons and, with remote navigation on, OK red,
// Cancel green and Help yellow. The sheet has no Apply button and always a Help
// button.
//
// Pages are built from dialog templates of the current resource module when they are
// first shown; the sheet sizes itself for its largest page, and the tab control stays
// wrapped around the page on show.
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <QWidget>
#include <vector>

#include "platform/win32.h"
#include "tessel41/dlgtemplate.h"
#include "tessel41/tabctrlex.h"
#include "tessel41/themedwindow.h"

class CPropertySheetEx;

// Sheet header flags.
constexpr DWORD PSH_NOAPPLYNOW = 0x80;
constexpr DWORD PSH_HASHELP = 0x200;
// Ids of the sheet's own controls.
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;
constexpr int ID_APPLY_NOW = 0x3021;

class CPropertyPageEx : public QWidget, public CThemedWindow {
 public:
  CPropertyPageEx(HINSTANCE hInst, UINT nIDTemplate, UINT nIDCaption = 0);
  CPropertyPageEx(HINSTANCE hInst, UINT nIgnored1, UINT nIgnored2, UINT nIDTemplate,
                  UINT nIDCaption = 0);
  CPropertyPageEx(HINSTANCE hInst, UINT nIgnored1, UINT nIgnored2, const QString& templateName,
                  UINT nIDCaption = 0);
  ~CPropertyPageEx() override;
  CPropertyPageEx(const CPropertyPageEx&) = delete;
  CPropertyPageEx& operator=(const CPropertyPageEx&) = delete;

  // The tab's text: the caption string when one was given, else the template's caption.
  QString GetCaption() const;
  UINT GetTemplateId() const { return m_nIDTemplate; }
  BOOL IsCreated() const { return m_bCreated; }
  CPropertySheetEx* GetSheet() const;
  QWidget* GetDlgItem(int nID) const;
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  const std::vector<CButtonEx*>& GetButtons() const { return m_buttons; }
  const std::vector<QWidget*>& GetSliders() const { return m_sliders; }

  virtual BOOL OnInitDialog();
  virtual BOOL OnSetActive();
  // Leaving the page: FALSE keeps it (its data did not pass the exchange).
  virtual BOOL OnKillActive();
  virtual void OnOK() {}
  virtual void OnCancel() {}
  QBrush* OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) override;
  static BOOL EnumChildWindowsProc(QWidget* hWnd, CPropertyPageEx* pPage);

 protected:
  virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
  virtual BOOL OnCommand(int nID);
  // A click on one of the page's buttons: OnCommand.
  void OnDialogCommand(int nID) override { OnCommand(nID); }

  // With m_buttons, m_sliders and m_pBackGndDIB (stored; the page paints no
  // background of its own) of the themed window.
  HINSTANCE m_hInstance = nullptr;

 private:
  friend class CPropertySheetEx;
  BOOL CreatePage(CPropertySheetEx* sheet);

  CPropertySheetEx* m_pSheet = nullptr;  // the sheet the page was created in

  UINT m_nIDTemplate = 0;
  UINT m_nIDCaption = 0;
  BOOL m_bCreated = FALSE;
};

class CPropertySheetEx : public QDialog, public CThemedWindow {
 public:
  CPropertySheetEx(HINSTANCE hInst, UINT nIDCaption, QWidget* pParent = nullptr,
                   BOOL bIREnabled = FALSE, UINT iSelectPage = 0);
  CPropertySheetEx(HINSTANCE hInst, const QString& caption, QWidget* pParent = nullptr,
                   BOOL bIREnabled = FALSE, UINT iSelectPage = 0);
  CPropertySheetEx(HINSTANCE hInst, UINT nIgnored1, UINT nIgnored2, UINT nIDCaption,
                   QWidget* pParent, UINT iSelectPage = 0);
  CPropertySheetEx(HINSTANCE hInst, UINT nIgnored1, UINT nIgnored2, const QString& caption,
                   QWidget* pParent, UINT iSelectPage = 0);
  ~CPropertySheetEx() override;
  CPropertySheetEx(const CPropertySheetEx&) = delete;
  CPropertySheetEx& operator=(const CPropertySheetEx&) = delete;

  // The run-time class name.
  static const char* GetRuntimeClassName() { return "CPropertySheetEx"; }

  // Pages are not owned; they become children of the sheet when it is created.
  void AddPage(CPropertyPageEx* pPage);
  int GetPageCount() const { return int(m_pages.size()); }
  CPropertyPageEx* GetPage(int nPage) const;
  int GetActiveIndex() const { return m_nActive; }  // for tests
  CPropertyPageEx* GetActivePage() const { return GetPage(m_nActive); }
  BOOL SetActivePage(int nPage);
  QTabBar* GetTabControl() const { return m_pTabBar; }
  CTabCtrlEx& GetTabCtrlEx() { return m_tabCtrl; }

  // Modal run: IDOK or IDCANCEL. Create makes the sheet modeless.
  virtual int DoModal();
  BOOL Create(QWidget* pParent = nullptr);
  void EndDialog(int nResult);

  const std::vector<CButtonEx*>& GetButtons() const { return m_buttons; }
  const std::vector<QWidget*>& GetSliders() const { return m_sliders; }
  static BOOL EnumChildWindowsProc(QWidget* hWnd, CPropertySheetEx* pSheet);

  // Message handlers; the background and activation are the themed window's.
  virtual BOOL OnInitDialog();
  QBrush* OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) override;
  // Both also reach the parent window.
  void OnPaletteChanged(QWidget* pFocusWnd) override;
  BOOL OnQueryNewPalette() override;
  void OnSetFocus(QWidget* pOldWnd) override;
  // The Help button; the sheet itself has no help to show.
  virtual void OnHelp() {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;
  void reject() override;
  // OK, Cancel, Help and Apply.
  void OnDialogCommand(int nID) override;

  // With m_bIREnabled, m_pBackGndDIB, m_buttons and m_sliders of the themed window.
  CTabCtrlEx m_tabCtrl;
  QFont m_font;
  HINSTANCE m_hInstance = nullptr;

 private:
  void CommonConstruct(HINSTANCE hInst, BOOL bIREnabled, UINT iSelectPage);
  BOOL BuildSheet();
  void Layout();
  void OnOKButton();
  void OnCancelButton();

  DWORD m_dwFlags = 0;
  std::vector<QPointer<CPropertyPageEx>> m_pages;
  int m_nActive = -1;
  UINT m_nStartPage = 0;
  bool m_bBuilt = false;
  QTabBar* m_pTabBar = nullptr;
  QSize m_baseUnits;
};
