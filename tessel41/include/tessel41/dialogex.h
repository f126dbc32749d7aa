#pragma once
// The product's dialog: the light texture tiled behind everything, transparent texts,
// bitmapped push buttons (CButtonEx) and, with remote navigation on, the coloured
// discs ("blips") of the remote's keys on the first two standard buttons.
//
// A CDialogEx is a QDialog built from a dialog template of the current resource
// module, or an object attached to a dialog window that already exists
// (CreateFromHWND), as message boxes are taken over. Either way it walks the window's
// child controls once and converts them.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/win32.h"
#include "tessel41/dlgtemplate.h"
#include "tessel41/themedwindow.h"

class CIconEx;

class CDialogEx : public QDialog, public CThemedWindow {
 public:
  explicit CDialogEx(UINT nIDTemplate, QWidget* pParent = nullptr, BOOL bIREnabled = FALSE);
  // The module handle is not used: templates come from the current resource module.
  CDialogEx(HINSTANCE hInst, UINT nIDTemplate, QWidget* pParent, BOOL bIREnabled);
  CDialogEx(HINSTANCE hInst, UINT nIgnored1, UINT nIgnored2, UINT nIDTemplate, QWidget* pParent);
  ~CDialogEx() override;
  CDialogEx(const CDialogEx&) = delete;
  CDialogEx& operator=(const CDialogEx&) = delete;

  // Creates the dialog modeless (shown when its template says WS_VISIBLE). A template
  // with WS_CHILD makes a window inside pParent, such as a tab page.
  BOOL Create(UINT nIDTemplate, QWidget* pParent = nullptr);
  BOOL Create(const QString& templateName, QWidget* pParent = nullptr);
  // Attaches to an existing dialog window and walks its children.
  BOOL CreateFromHWND(QWidget* hWnd);
  // Runs the dialog modal: IDOK, IDCANCEL or the code given to EndDialog; -1 when the
  // template cannot be found. A dialog deleted during the run (with its parent)
  // answers IDCANCEL.
  virtual int DoModal();
  void EndDialog(int nResult);
  // Ends a modeless dialog's window (auto-deleting objects go with it).
  void DestroyWindow();

  void Prepare();
  void EnableAutoIR();
  void SetAutoDelete() { m_bAutoDelete = 1; }
  BOOL IsAutoDeletable() const { return m_bAutoDelete == 1; }
  BOOL IsPrepared() const { return m_bPrepared; }  // for tests

  // One step of the walk over the dialog's descendants; FALSE only for a null dialog.
  static BOOL EnumChildWindowsProc(QWidget* hWnd, CDialogEx* pDlg);

  // The dialog window: this object's own, or the one it is attached to.
  QWidget* GetSafeHwnd() const;
  QWidget* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, const QString& text);
  QString GetDlgItemText(int nID) const;
  void CheckDlgButton(int nID, UINT nCheck);
  UINT IsDlgButtonChecked(int nID) const;
  // Moves data between the controls and the members (TRUE: from the controls).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  const std::vector<CButtonEx*>& GetButtons() const { return m_buttons; }
  const std::vector<CIconEx*>& GetIcons() const { return m_icons; }  // for tests
  const std::vector<QWidget*>& GetSliders() const { return m_sliders; }
  UINT GetTemplateId() const { return m_nIDTemplate; }

  // Message handlers; control colours, palette messages and activation are the
  // themed window's (the dialog's rules).
  virtual BOOL OnInitDialog();
  BOOL OnEraseBkgnd(QPainter* pDC) override;
  virtual void OnNcDestroy();

 protected:
  // Nothing to exchange here; dialogs with data override it. FALSE fails the exchange.
  virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
  virtual void OnOK();
  virtual void OnCancel();
  // A push button with an id other than IDOK and IDCANCEL was clicked.
  virtual BOOL OnCommand(int nID);
  // IDOK is OnOK, IDCANCEL OnCancel, any other id OnCommand.
  void OnDialogCommand(int nID) override;

  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;
  void accept() override;
  void reject() override;

  // With m_bIREnabled, m_sliders, m_buttons and m_pBackGndDIB of the themed window.
  BOOL m_bPrepared = FALSE;
  BOOL m_bAutoDelete = FALSE;
  std::vector<CIconEx*> m_icons;

 private:
  BOOL BuildFromTemplate(UINT nIDTemplate);
  void OnAttachedDestroyed();

  UINT m_nIDTemplate = 0;
  bool m_bBuilt = false;
  bool m_bInModal = false;
  bool m_bDestroyed = false;
  QPointer<QWidget> m_hAttached;  // the foreign window, for CreateFromHWND
};
