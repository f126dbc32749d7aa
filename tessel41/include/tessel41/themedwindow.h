#pragma once
// What every window of the product shares: the light texture behind it, the product
// palette realized when it becomes active or another window changes the palette, the
// remote's coloured discs ("blips") on its bitmapped buttons while it is the active
// window, and the colours and brushes its controls get.
//
// CThemedWindow is a mixin for a widget class: dialogs, sheets, pages, and the frame
// and wizard of a program derive from their Qt window class and from it. It is not a
// QObject; the widget class names its window once (SetThemedWindow), hands it its
// window events (HandleWindowEvent) and keys (HandleDialogKey), and paints its
// background with PaintBackground. Anyone can find the themed object of a window,
// also of one taken over from outside, with CThemedWindow::FromHandle.
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/win32.h"
#include "tessel41/buttonex.h"

class CDIB;
class QBrush;
class QColor;
class QEvent;
class QKeyEvent;
class QPainter;
class QWidget;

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
// hollow brush (paints nothing, so the window's texture shows through).
QBrush* WhiteBrush();
QBrush* HollowBrush();
// The request kind a control of that class asks its window for.
UINT CtlColorKind(const QWidget* control);
// The colour of a disabled text drawn straight on a window's face (check box, radio
// button, group box and static labels).
QColor DisabledFaceTextColor();
// Makes the control paint as the handler's answer says: a hollow brush leaves the
// parent's texture visible, another brush fills the control's background with it.
void ApplyCtlColor(QWidget* control, QBrush* brush, Qt::BGMode mode);
// Every descendant control in the platform's child-window order: each child, then its
// own children. Separate windows parented to the window are not its controls.
void CollectChildren(QWidget* w, std::vector<QWidget*>* out);
// Asks handler (a window's control-colour handler) for the colours of every control
// that requests them, and applies the answer with ApplyCtlColor.
void ApplyControlColors(const std::vector<QWidget*>& controls,
                        const std::function<QBrush*(QPainter*, QWidget*, UINT)>& handler);
// The remote's coloured keys as characters ("r", "g", "y", "b", in either case) and
// the button type whose disc stands for each; irNone for any other character.
CButtonEx::IRButtonType BlipTypeOfKey(QChar key);
// Presses the button of window that shows the disc of that type now: the first
// visible, enabled push button of the window itself (its pages included, not other
// windows) whose CButtonEx has that type and draws its disc. FALSE when none does.
BOOL PressBlipButton(QWidget* window, CButtonEx::IRButtonType type);
// Selects and realizes the product palette on a device context of a window and puts
// the previous palette back; returns the number of entries that changed.
UINT RealizeProductPalette();
}  // namespace tessel41

class CThemedWindow {
 public:
  virtual ~CThemedWindow();
  CThemedWindow(const CThemedWindow&) = delete;
  CThemedWindow& operator=(const CThemedWindow&) = delete;

  // The themed object of a window (its own, or the one that took it over); null for
  // a window without one.
  static CThemedWindow* FromHandle(const QWidget* hWnd);
  // The window this object themes; null once a taken-over window is gone.
  QWidget* GetThemedWindow() const { return m_hThemed.data(); }  // for tests

  // Remote navigation on (only the value 1 counts).
  BOOL IsIREnabled() const { return m_bIREnabled == 1; }
  // ShowBlips of every button in m_buttons, in order, up to the first empty entry.
  void ShowBlips(BOOL bShow);

  // Message handlers. The defaults are the dialog's: tile m_pBackGndDIB with the
  // product palette; realize the palette and repaint when colours changed; realize
  // again when another window changed it; show the blips while active (with remote
  // navigation on); nothing on focus; the dialog's control colours.
  virtual BOOL OnEraseBkgnd(QPainter* pDC);
  virtual BOOL OnQueryNewPalette();
  virtual void OnPaletteChanged(QWidget* pFocusWnd);
  virtual void OnActivate(UINT nState, QWidget* pWndOther, BOOL bMinimized);
  virtual void OnSetFocus(QWidget* pOldWnd);
  virtual QBrush* OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor);

 protected:
  explicit CThemedWindow(BOOL bIREnabled = FALSE);

  // Names the window (and takes it over when it is not this object's own); the
  // window is found again through FromHandle.
  void SetThemedWindow(QWidget* hWnd);
  // The themed object of the window's parent, which hears of palette changes.
  CThemedWindow* GetParentThemedWindow() const;

  // Window events to handlers: activation (palette, then OnActivate), deactivation,
  // focus in.
  void HandleWindowEvent(QEvent* event);
  // Return and Escape as the platform's dialogs take them: Return presses the focused
  // push button, else the visible default one, else sends IDOK; Escape sends IDCANCEL.
  // A disabled button with the command's id blocks the command. Keys with modifiers
  // other than Shift and keypad are not taken. TRUE (and the event accepted) when the
  // key was taken.
  BOOL HandleDialogKey(QKeyEvent* event);
  // A command of the window: a click on one of its buttons (by control id), or a key
  // with no button to press (IDOK, IDCANCEL). Nothing by default.
  virtual void OnDialogCommand(int nID);
  // Connects every button of the window's own controls that has a control id to
  // OnDialogCommand.
  void ConnectCommandButtons();
  // Whether Escape and closing from the title bar are blocked: the window's Cancel
  // button is there but disabled.
  BOOL IsCancelBlocked() const;

  // Paints the window's background through OnEraseBkgnd.
  void PaintBackground(QWidget* w);
  // Invalidates every button in m_buttons up to the first empty entry (its blip is
  // redrawn for the new foreground state).
  void InvalidateButtons();

  // One step of a control walk: a plain or default push button becomes owner-drawn
  // and, unless a library object is attached to it already, gets a CButtonEx of the
  // given type in m_buttons; a trackbar joins m_sliders. FALSE for other controls.
  BOOL ConvertControl(QWidget* hWnd, CButtonEx::IRButtonType type);
  BOOL IsSlider(QWidget* pWnd) const;
  // The window's controls that are not inside another themed window (a page's
  // controls are its own, not the sheet's).
  std::vector<QWidget*> OwnControls() const;
  // Asks OnCtlColor for the colours of each control and applies them.
  void ApplyControlColors(const std::vector<QWidget*>& controls);

  BOOL m_bIREnabled = FALSE;
  std::vector<QWidget*> m_sliders;    // not owned
  std::vector<CButtonEx*> m_buttons;  // owned
  CDIB* m_pBackGndDIB = nullptr;      // QelGetLightDIB(); not owned

 private:
  QPointer<QWidget> m_hThemed;
};
