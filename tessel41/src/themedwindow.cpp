/*
 * Gives a window its tiled texture, its control colours and its dialog keys. A window property
 * leads from the widget to its CThemedWindow, so SetThemedWindow has to come before the methods
 * that reach their controls through m_hThemed. Colours go from ApplyControlColors through
 * CtlColorKind to OnCtlColor, and ApplyCtlColor turns the brush and text background mode that come
 * back into palette and fill settings. Connected button clicks, Escape and Enter end in
 * OnDialogCommand.
 */
#include "tessel41/themedwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariant>
#include <algorithm>

#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/dlgtemplate.h"
#include "tessel41/theme.h"

namespace tessel41 {

// One shared object: ApplyCtlColor knows white by this brush's address, so an equal white brush
// made elsewhere would be treated as a face colour.
QBrush* WhiteBrush() {
  static QBrush brush(Qt::white);
  return &brush;
}

QBrush* HollowBrush() {
  static QBrush brush(Qt::NoBrush);
  return &brush;
}

UINT CtlColorKind(const QWidget* control) {
  const QString cls = GetWindowClass(control).toLower();
  if (cls == "edit") return CTLCOLOR_EDIT;
  // The two low style bits hold the combo box type. A drop-down list has no edit field and
  // therefore takes list colours.
  if (cls == "combobox")
    return (GetWindowStyle(control) & 0x3) == CBS_DROPDOWNLIST ? CTLCOLOR_LISTBOX : CTLCOLOR_EDIT;
  if (cls == "listbox") return CTLCOLOR_LISTBOX;
  if (cls == "scrollbar") return CTLCOLOR_SCROLLBAR;
  if (cls == "button") {
    // Push buttons ask for button colours; check boxes, radio buttons and group boxes
    // for static ones.
    const DWORD type = GetWindowStyle(control) & BS_TYPEMASK;
    return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW)
               ? CTLCOLOR_BTN
               : CTLCOLOR_STATIC;
  }
  if (cls == "static" || cls == "msctls_trackbar32") return CTLCOLOR_STATIC;
  return UINT(-1);  // controls that paint all of themselves
}

QColor DisabledFaceTextColor() { return QColor(88, 72, 56); }

void ApplyCtlColor(QWidget* control, QBrush* brush, Qt::BGMode mode) {
  if (!control) return;
  QPalette pal = control->palette();
  // Labels, group boxes, check boxes and radio buttons count as lying on the texture unless their
  // brush is the white one; push buttons do not.
  const bool onFace = brush != WhiteBrush() &&
                      ((qobject_cast<QAbstractButton*>(control) && !qobject_cast<QPushButton*>(control)) ||
                       qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control));
  if (onFace) {
    // The desktop's grey for disabled text all but vanishes on the light texture;
    // a dark brown-grey still reads from a distance and stays apart from black.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      pal.setColor(QPalette::Disabled, role, DisabledFaceTextColor());
    // Stored at once, because the branches below that only switch the fill off never set the
    // palette.
    control->setPalette(pal);
  }
  if (!brush || brush == HollowBrush() || brush->style() == Qt::NoBrush) {
    control->setAutoFillBackground(false);
  } else if (brush == WhiteBrush()) {
    // Base is the role that edit fields and lists fill themselves with, so the automatic fill is
    // left as it is.
    pal.setColor(QPalette::Base, Qt::white);
    control->setPalette(pal);
  } else if (mode == Qt::TransparentMode &&
             (qobject_cast<QAbstractButton*>(control) || qobject_cast<QGroupBox*>(control))) {
    // Check boxes, radio buttons and group boxes draw no background of their own here:
    // with a transparent text background they show the window's texture.
    control->setAutoFillBackground(false);
  } else {
    // The automatic fill paints with the Window role, so the brush and the switch belong together.
    pal.setBrush(QPalette::Window, *brush);
    control->setPalette(pal);
    control->setAutoFillBackground(true);
  }
}

// Lists a parent before its own children. A child that is a window is left out with everything
// inside it, while nested themed widgets are included, unlike in CollectOwn.
void CollectChildren(QWidget* w, std::vector<QWidget*>* out) {
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow()) continue;
    out->push_back(child);
    CollectChildren(child, out);
  }
}

void ApplyControlColors(const std::vector<QWidget*>& controls,
                        const std::function<QBrush*(QPainter*, QWidget*, UINT)>& handler) {
  // The handler gets a device context to set the text background mode on: a scratch one.
  QImage scratch(1, 1, QImage::Format_RGB32);
  for (QWidget* child : controls) {
    const UINT kind = CtlColorKind(child);
    // UINT(-1), the answer for controls that paint all of themselves, is the largest UINT, so this
    // test drops it too.
    if (kind > CTLCOLOR_STATIC) continue;
    // The painter ends with each pass, since an image takes one painter at a time, and the mode
    // one control's handler sets does not carry over to the next.
    QPainter dc(&scratch);
    dc.setBackgroundMode(Qt::OpaqueMode);
    QBrush* brush = handler(&dc, child, kind);
    ApplyCtlColor(child, brush, dc.backgroundMode());
  }
}

UINT RealizeProductPalette() {
  // A device context of the window: a scratch image, since a widget can be painted
  // only while it paints itself.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter dc(&scratch);
  CPalette* old = SelectPalette(&dc, QelGetPalette(), FALSE);
  const UINT changed = RealizePalette(&dc);
  SelectPalette(&dc, old, FALSE);
  return changed;
}

}  // namespace tessel41

namespace {

// The window property that leads from a window to its themed object.
constexpr char kThemedProperty[] = "vlThemedWindow";

// Stops at a child with a themed object of its own, so that its controls are left to that object
// and not handled twice.
void CollectOwn(QWidget* w, std::vector<QWidget*>* out) {
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow() || CThemedWindow::FromHandle(child)) continue;
    out->push_back(child);
    CollectOwn(child, out);
  }
}

}  // namespace

namespace tessel41 {

CButtonEx::IRButtonType BlipTypeOfKey(QChar key) {
  switch (key.toLower().unicode()) {
    case u'r': return CButtonEx::irRed;
    case u'g': return CButtonEx::irGreen;
    case u'y': return CButtonEx::irYellow;
    case u'b': return CButtonEx::irBlue;
    default: return CButtonEx::irNone;
  }
}

BOOL PressBlipButton(QWidget* window, CButtonEx::IRButtonType type) {
  if (!window || type == CButtonEx::irNone) return FALSE;
  std::vector<QWidget*> controls;
  CollectChildren(window, &controls);
  for (QWidget* w : controls) {
    auto* button = qobject_cast<QPushButton*>(w);
    // CollectChildren has already left out nested windows, so the window test matters when the
    // argument is itself a child widget: then no button matches and the result is FALSE.
    if (!button || button->window() != window || !button->isVisible() || !button->isEnabled())
      continue;
    const auto* ex = dynamic_cast<const CButtonEx*>(GetAttachedObject(button));
    // A colour key works only while its blip is shown; OnActivate hides the blips of an inactive
    // window when IR is enabled.
    if (!ex || ex->GetIRButtonType() != type || !ex->IsBlipShown()) continue;
    button->click();
    // The first match wins. The click may run code that deletes controls, so the list must not be
    // used after it.
    return TRUE;
  }
  return FALSE;
}

}  // namespace tessel41

CThemedWindow::CThemedWindow(BOOL bIREnabled) : m_bIREnabled(bIREnabled) {
  m_pBackGndDIB = QelGetLightDIB();
}

CThemedWindow::~CThemedWindow() {
  for (CButtonEx* b : m_buttons) delete b;
  m_buttons.clear();
  // Another object may have taken the window over since, and its property must stay.
  if (m_hThemed && FromHandle(m_hThemed) == this) m_hThemed->setProperty(kThemedProperty, {});
}

CThemedWindow* CThemedWindow::FromHandle(const QWidget* hWnd) {
  if (!hWnd) return nullptr;
  const QVariant v = hWnd->property(kThemedProperty);
  return v.isValid() ? static_cast<CThemedWindow*>(v.value<void*>()) : nullptr;
}

void CThemedWindow::SetThemedWindow(QWidget* hWnd) {
  if (m_hThemed == hWnd) return;
  // Setting an invalid value removes a dynamic property, so FromHandle then finds nothing on the
  // old window.
  if (m_hThemed && FromHandle(m_hThemed) == this) m_hThemed->setProperty(kThemedProperty, {});
  m_hThemed = hWnd;
  // The pointer is stored as void* made from a CThemedWindow*, the very type FromHandle casts back
  // to without a check.
  if (hWnd) hWnd->setProperty(kThemedProperty, QVariant::fromValue(static_cast<void*>(this)));
}

CThemedWindow* CThemedWindow::GetParentThemedWindow() const {
  return m_hThemed ? FromHandle(m_hThemed->parentWidget()) : nullptr;
}

void CThemedWindow::ShowBlips(BOOL bShow) {
  for (CButtonEx* b : m_buttons) {
    if (!b) break;
    b->ShowBlips(bShow);
  }
}

void CThemedWindow::InvalidateButtons() {
  for (CButtonEx* b : m_buttons) {
    if (!b) break;
    b->Invalidate(TRUE);
  }
}

// ---- handlers -------------------------------------------------------------------------

BOOL CThemedWindow::OnEraseBkgnd(QPainter* pDC) {
  pDC->save();
  CPalette* old = QelActivatePalette(pDC);
  if (m_pBackGndDIB && m_hThemed) m_pBackGndDIB->BitBltTile(pDC, m_hThemed->rect());
  SelectPalette(pDC, old, FALSE);
  pDC->restore();
  return TRUE;
}

BOOL CThemedWindow::OnQueryNewPalette() {
  if (!tessel41::RealizeProductPalette()) return FALSE;
  if (m_hThemed) m_hThemed->update();
  return TRUE;
}

void CThemedWindow::OnPaletteChanged(QWidget* pFocusWnd) {
  // A change that names this window is ignored, as is usual for palette messages: answering its
  // own change could go on without end.
  if (pFocusWnd != m_hThemed) OnQueryNewPalette();
}

void CThemedWindow::OnActivate(UINT nState, QWidget*, BOOL) {
  if (IsIREnabled()) ShowBlips(nState != WA_INACTIVE);
}

void CThemedWindow::OnSetFocus(QWidget*) {}

// Gives two results, the returned brush and the background mode left in pDC; ApplyCtlColor needs
// both.
QBrush* CThemedWindow::OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) {
  QelActivatePalette(pDC);
  switch (nCtlColor) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR:
      pDC->setBackgroundMode(Qt::TransparentMode);
      return QelGetBackGndBrush();
    case CTLCOLOR_STATIC:
      // The test is on the window's own style, not on the control's.
      if ((tessel41::GetWindowStyle(m_hThemed) & 0x1F) == 3) {
        pDC->setBackgroundMode(Qt::OpaqueMode);
        return QelGetBackGndBrush();
      }
      if (tessel41::GetWindowClass(pWnd) == QLatin1String("Static")) {
        pDC->setBackgroundMode(Qt::TransparentMode);
        // The hollow brush makes ApplyCtlColor switch the label's fill off, so the texture shows
        // behind the text.
        return tessel41::HollowBrush();
      }
      // Leaves before the mode is touched: a slider keeps the opaque mode set by
      // ApplyControlColors and is filled with the brush.
      if (IsSlider(pWnd)) return QelGetBackGndBrush();
      // For a check box, the transparent mode outweighs the brush: ApplyCtlColor switches its fill
      // off.
      pDC->setBackgroundMode(Qt::TransparentMode);
      return QelGetBackGndBrush();
    default:
      return tessel41::WhiteBrush();
  }
}

// ---- events and keys --------------------------------------------------------------------

void CThemedWindow::HandleWindowEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      OnQueryNewPalette();
      OnActivate(WA_ACTIVE, nullptr, FALSE);
      break;
    case QEvent::WindowDeactivate:
      OnActivate(WA_INACTIVE, QApplication::activeWindow(), FALSE);
      break;
    case QEvent::FocusIn:
      OnSetFocus(nullptr);
      break;
    default:
      break;
  }
}

BOOL CThemedWindow::IsCancelBlocked() const {
  const QWidget* cancel = tessel41::GetDlgItem(m_hThemed, IDCANCEL);
  // Without a Cancel control nothing is blocked, and Escape still sends IDCANCEL.
  return cancel && !cancel->isEnabled();
}

BOOL CThemedWindow::HandleDialogKey(QKeyEvent* e) {
  // The keypad's Enter carries KeypadModifier and has to pass; Ctrl, Alt and the like leave the
  // key to the caller.
  if (!m_hThemed || (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) return FALSE;
  if (e->key() == Qt::Key_Escape) {
    if (!IsCancelBlocked()) OnDialogCommand(IDCANCEL);
    // Accepted even when Cancel is disabled, so that Escape does not go on as an unhandled key.
    e->accept();
    return TRUE;
  }
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return FALSE;
  // A focused push button goes before the default one.
  QPushButton* target = qobject_cast<QPushButton*>(m_hThemed->focusWidget());
  if (!target) {
    for (QPushButton* b : m_hThemed->findChildren<QPushButton*>())
      if (b->isDefault() && b->isVisible()) {
        target = b;
        break;
      }
  }
  if (target) {
    // A disabled target uses up the key; it does not fall through to IDOK.
    if (target->isEnabled()) target->click();
  } else {
    const QWidget* ok = tessel41::GetDlgItem(m_hThemed, IDOK);
    if (!ok || ok->isEnabled()) OnDialogCommand(IDOK);
  }
  e->accept();
  return TRUE;
}

void CThemedWindow::OnDialogCommand(int) {}

// Call once for each set of controls: a second call connects them again, and one click would then
// send its command twice.
void CThemedWindow::ConnectCommandButtons() {
  for (QWidget* w : OwnControls()) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !w->property(tessel41::kCtrlIdProperty).isValid()) continue;
    const int id = tessel41::GetDlgCtrlID(w);
    // The connection ends with the window, its context object, but the lambda holds a bare this,
    // so this object must last as long as clicks can arrive.
    QObject::connect(button, &QAbstractButton::clicked, m_hThemed,
                     [this, id] { OnDialogCommand(id); });
  }
}

// ---- painting and controls ------------------------------------------------------------

void CThemedWindow::PaintBackground(QWidget* w) {
  // Qt lets a widget be painted only during its own paint event, so call this from there.
  QPainter dc(w);
  OnEraseBkgnd(&dc);
}

// TRUE means the class is a known one, even when the control was left as it was.
BOOL CThemedWindow::ConvertControl(QWidget* hWnd, CButtonEx::IRButtonType type) {
  const QString cls = tessel41::GetWindowClass(hWnd).left(128);
  if (cls == QLatin1String("Button")) {
    const DWORD style = tessel41::GetWindowStyle(hWnd);
    const DWORD low = style & 0xFF;
    if (low != BS_PUSHBUTTON && low != BS_DEFPUSHBUTTON) return TRUE;
    // Keeps the high word and replaces the low one: 0x50010001, a default push button, becomes
    // 0x5001000B. A second call then fails the test above and makes no second CButtonEx.
    tessel41::SetWindowStyle(hWnd, (style & 0xFFFF0000u) | BS_OWNERDRAW);
    if (tessel41::GetAttachedObject(hWnd)) return TRUE;
    auto* button = new CButtonEx;
    // The button is looked up by id inside m_hThemed. Once attached, it belongs to m_buttons and
    // is deleted by the destructor.
    if (button->CreateFromDlgItem(UINT(tessel41::GetDlgCtrlID(hWnd)), m_hThemed, type))
      m_buttons.push_back(button);
    else
      delete button;  // a button without a usable id cannot be attached
    return TRUE;
  }
  if (cls == QLatin1String("msctls_trackbar32")) {
    if (!IsSlider(hWnd)) m_sliders.push_back(hWnd);
    return TRUE;
  }
  return FALSE;
}

BOOL CThemedWindow::IsSlider(QWidget* pWnd) const {
  return std::find(m_sliders.begin(), m_sliders.end(), pWnd) != m_sliders.end();
}

std::vector<QWidget*> CThemedWindow::OwnControls() const {
  std::vector<QWidget*> out;
  if (m_hThemed) CollectOwn(m_hThemed, &out);
  return out;
}

// Run ConvertControl on the controls first, as OnCtlColor knows a slider only from that list.
void CThemedWindow::ApplyControlColors(const std::vector<QWidget*>& controls) {
  tessel41::ApplyControlColors(
      controls, [this](QPainter* dc, QWidget* w, UINT kind) { return OnCtlColor(dc, w, kind); });
}
