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

#include <functional>
#include <vector>

#include "platform/win32.h"
#include "tessel41/dlgtemplate.h"

class CButtonEx;
class CDIB;
class CIconEx;
class QBrush;
class QPainter;

// Control-colour request kinds.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Activation states.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

namespace tessel41 {
// The brushes a control-colour handler hands back: the stock white brush and the
// hollow brush (paints nothing, so the dialog's texture shows through).
QBrush* WhiteBrush();
QBrush* HollowBrush();
// The request kind a control of that class asks its dialog for.
UINT CtlColorKind(const QWidget* control);
// Asks the dialog's handler for the control's colours and makes the widget paint
// accordingly: a hollow brush leaves the parent's texture visible, another brush fills
// the control's background with it.
void ApplyCtlColor(QWidget* control, QBrush* brush, Qt::BGMode mode);
// Every descendant control in the platform's child-window order: each child, then its
// own children. Separate windows parented to the dialog are not its controls.
void CollectChildren(QWidget* w, std::vector<QWidget*>* out);
// Asks handler (a dialog's control-colour handler) for the colours of every control
// that requests them, and applies the answer with ApplyCtlColor.
void ApplyControlColors(const std::vector<QWidget*>& controls,
                        const std::function<QBrush*(QPainter*, QWidget*, UINT)>& handler);
// Selects and realizes the product palette on a device context of a window and puts
// the previous palette back; returns the number of entries that changed.
UINT RealizeProductPalette();
}  // namespace tessel41

class CDialogEx : public QDialog {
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
  void ShowBlips(BOOL bShow);
  BOOL IsIREnabled() const { return m_bIREnabled == 1; }
  void SetAutoDelete() { m_bAutoDelete = 1; }
  BOOL IsAutoDeletable() const { return m_bAutoDelete == 1; }
  BOOL IsPrepared() const { return m_bPrepared; }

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
  const std::vector<CIconEx*>& GetIcons() const { return m_icons; }
  const std::vector<QWidget*>& GetSliders() const { return m_sliders; }
  UINT GetTemplateId() const { return m_nIDTemplate; }

  // Message handlers.
  virtual BOOL OnInitDialog();
  virtual BOOL OnEraseBkgnd(QPainter* pDC);
  virtual QBrush* OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor);
  virtual void OnPaletteChanged(QWidget* pFocusWnd);
  virtual BOOL OnQueryNewPalette();
  virtual void OnActivate(UINT nState, QWidget* pWndOther, BOOL bMinimized);
  virtual void OnNcDestroy();

 protected:
  // Nothing to exchange here; dialogs with data override it. FALSE fails the exchange.
  virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
  virtual void OnOK();
  virtual void OnCancel();
  // A push button with an id other than IDOK and IDCANCEL was clicked.
  virtual BOOL OnCommand(int nID);
  BOOL IsSlider(QWidget* pWnd) const;

  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;
  void accept() override;
  void reject() override;

  BOOL m_bPrepared = FALSE;
  BOOL m_bIREnabled = FALSE;
  BOOL m_bAutoDelete = FALSE;
  std::vector<QWidget*> m_sliders;
  std::vector<CButtonEx*> m_buttons;
  std::vector<CIconEx*> m_icons;
  CDIB* m_pBackGndDIB = nullptr;

 private:
  BOOL BuildFromTemplate(UINT nIDTemplate);
  void HandleWindowEvent(QEvent* event);
  void ConnectButtons();
  void ApplyControlColors();
  void PaintBackground(QWidget* w);
  void OnAttachedDestroyed();

  UINT m_nIDTemplate = 0;
  bool m_bBuilt = false;
  bool m_bInModal = false;
  bool m_bDestroyed = false;
  QPointer<QWidget> m_hAttached;  // the foreign window, for CreateFromHWND
};
