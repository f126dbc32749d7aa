#include "tessel41/dialogex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/iconex.h"
#include "tessel41/theme.h"

namespace tessel41 {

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

void ApplyCtlColor(QWidget* control, QBrush* brush, Qt::BGMode mode) {
  if (!control) return;
  QPalette pal = control->palette();
  if (!brush || brush == HollowBrush() || brush->style() == Qt::NoBrush) {
    control->setAutoFillBackground(false);
  } else if (brush == WhiteBrush()) {
    pal.setColor(QPalette::Base, Qt::white);
    control->setPalette(pal);
  } else if (mode == Qt::TransparentMode &&
             (qobject_cast<QAbstractButton*>(control) || qobject_cast<QGroupBox*>(control))) {
    // Check boxes, radio buttons and group boxes draw no background of their own here:
    // with a transparent text background they show the dialog's texture.
    control->setAutoFillBackground(false);
  } else {
    pal.setBrush(QPalette::Window, *brush);
    control->setPalette(pal);
    control->setAutoFillBackground(true);
  }
}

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
    if (kind > CTLCOLOR_STATIC) continue;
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

using tessel41::CollectChildren;

int StandardButtonId(QDialogButtonBox::StandardButton b) {
  switch (b) {
    case QDialogButtonBox::Ok:
      return IDOK;
    case QDialogButtonBox::Cancel:
      return IDCANCEL;
    case QDialogButtonBox::Abort:
      return IDABORT;
    case QDialogButtonBox::Retry:
      return IDRETRY;
    case QDialogButtonBox::Ignore:
      return IDIGNORE;
    case QDialogButtonBox::Yes:
      return IDYES;
    case QDialogButtonBox::No:
      return IDNO;
    case QDialogButtonBox::Close:
      return 8;
    case QDialogButtonBox::Help:
      return IDHELP;
    default:
      return 0;
  }
}

// A dialog made by Qt itself (a message box) has no control ids; give its standard
// buttons and message-box labels the ids the platform's own boxes use, so that the
// walk can attach to them by id.
void AssignStandardIds(QWidget* dlg) {
  std::vector<QWidget*> all;
  CollectChildren(dlg, &all);
  for (QWidget* w : all) {
    if (w->property(tessel41::kCtrlIdProperty).isValid()) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget())) {
        if (int id = StandardButtonId(box->standardButton(button))) tessel41::SetDlgCtrlID(w, id);
      }
    } else if (w->objectName() == QLatin1String("qt_msgboxex_icon_label")) {
      tessel41::SetDlgCtrlID(w, 20);
      tessel41::SetWindowStyle(w, SS_ICON);
    } else if (w->objectName() == QLatin1String("qt_msgbox_label")) {
      tessel41::SetDlgCtrlID(w, 0xFFFF);
    }
  }
}

}  // namespace

// ---- construction ------------------------------------------------------------------

CDialogEx::CDialogEx(UINT nIDTemplate, QWidget* pParent, BOOL bIREnabled)
    : QDialog(pParent), m_bIREnabled(bIREnabled), m_nIDTemplate(nIDTemplate) {
  m_pBackGndDIB = QelGetLightDIB();
}

CDialogEx::CDialogEx(HINSTANCE, UINT nIDTemplate, QWidget* pParent, BOOL bIREnabled)
    : CDialogEx(nIDTemplate, pParent, bIREnabled) {}

CDialogEx::CDialogEx(HINSTANCE, UINT, UINT, UINT nIDTemplate, QWidget* pParent)
    : CDialogEx(nIDTemplate, pParent, FALSE) {}

CDialogEx::~CDialogEx() {
  if (m_hAttached) {
    m_hAttached->removeEventFilter(this);
    disconnect(m_hAttached, nullptr, this, nullptr);
  }
  for (CButtonEx* b : m_buttons) delete b;
  m_buttons.clear();
  for (CIconEx* i : m_icons) delete i;
  m_icons.clear();
}

BOOL CDialogEx::BuildFromTemplate(UINT nIDTemplate) {
  if (m_bBuilt) return TRUE;
  HINSTANCE module = tessel41::CurrentResourceModule();
  const tessel41::DialogTemplate* tpl = tessel41::FindDialogTemplate(module, nIDTemplate);
  if (!tpl) return FALSE;
  m_nIDTemplate = nIDTemplate;
  if (tpl->style & WS_CHILD) setWindowFlags(Qt::Widget);
  tessel41::BuildDialog(*tpl, this, module);
  m_bBuilt = true;
  ConnectButtons();
  return TRUE;
}

void CDialogEx::ConnectButtons() {
  std::vector<QWidget*> all;
  CollectChildren(this, &all);
  for (QWidget* w : all) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !w->property(tessel41::kCtrlIdProperty).isValid()) continue;
    const int id = tessel41::GetDlgCtrlID(w);
    connect(button, &QAbstractButton::clicked, this, [this, id] {
      if (id == IDOK)
        OnOK();
      else if (id == IDCANCEL)
        OnCancel();
      else
        OnCommand(id);
    });
  }
}

BOOL CDialogEx::Create(UINT nIDTemplate, QWidget* pParent) {
  if (pParent && pParent != parentWidget()) setParent(pParent, windowFlags());
  if (!BuildFromTemplate(nIDTemplate)) return FALSE;
  m_bDestroyed = false;
  OnInitDialog();
  if (tessel41::GetWindowStyle(this) & WS_VISIBLE) show();
  return TRUE;
}

BOOL CDialogEx::Create(const QString& templateName, QWidget* pParent) {
  const UINT id = tessel41::DialogTemplateIdFromName(templateName);
  return id ? Create(id, pParent) : FALSE;
}

BOOL CDialogEx::CreateFromHWND(QWidget* hWnd) {
  if (!hWnd) return FALSE;
  m_hAttached = hWnd;
  hWnd->installEventFilter(this);
  connect(hWnd, &QObject::destroyed, this, [this] { OnAttachedDestroyed(); });
  Prepare();
  return TRUE;
}

QWidget* CDialogEx::GetSafeHwnd() const {
  if (m_hAttached) return m_hAttached.data();
  return const_cast<CDialogEx*>(this);
}

// ---- runs ----------------------------------------------------------------------------

int CDialogEx::DoModal() {
  if (!BuildFromTemplate(m_nIDTemplate)) return -1;
  m_bDestroyed = false;
  setWindowFlags((windowFlags() & ~Qt::Widget) | Qt::Dialog);
  OnInitDialog();
  m_bInModal = true;
  // Deleting the parent window deletes this dialog with it, loop and all: that run
  // ends without an answer, as Cancel.
  const QPointer<CDialogEx> alive(this);
  const int result = exec();
  if (!alive) return IDCANCEL;
  m_bInModal = false;
  OnNcDestroy();  // may delete this
  return result;
}

void CDialogEx::EndDialog(int nResult) { QDialog::done(nResult); }

void CDialogEx::done(int r) { EndDialog(r); }
void CDialogEx::accept() { OnOK(); }
void CDialogEx::reject() { OnCancel(); }

void CDialogEx::DestroyWindow() {
  if (m_hAttached) {
    m_hAttached->deleteLater();
    return;
  }
  hide();
  OnNcDestroy();  // may delete this
}

BOOL CDialogEx::DoDataExchange(BOOL) { return TRUE; }

BOOL CDialogEx::UpdateData(BOOL bSaveAndValidate) { return DoDataExchange(bSaveAndValidate); }

void CDialogEx::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialogEx::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialogEx::OnCommand(int) { return FALSE; }

void CDialogEx::keyPressEvent(QKeyEvent* e) {
  if (!isWindow()) {
    // A dialog inside another window (a tab page): Return and Escape belong to the
    // dialog around it, which gets every key this one leaves.
    QWidget::keyPressEvent(e);
    return;
  }
  if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
    QDialog::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // Escape is the Cancel command; a disabled Cancel button blocks it.
    QWidget* cancel = GetDlgItem(IDCANCEL);
    if (!cancel || cancel->isEnabled()) OnCancel();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Return presses the focused push button, else the default push button, else
    // sends OK.
    QPushButton* target = qobject_cast<QPushButton*>(focusWidget());
    if (!target) {
      for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible()) {
          target = b;
          break;
        }
    }
    if (target) {
      if (target->isEnabled()) target->click();
    } else {
      QWidget* ok = GetDlgItem(IDOK);
      if (!ok || ok->isEnabled()) OnOK();
    }
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- controls ---------------------------------------------------------------------------

QWidget* CDialogEx::GetDlgItem(int nID) const { return tessel41::GetDlgItem(GetSafeHwnd(), nID); }

void CDialogEx::SetDlgItemText(int nID, const QString& text) {
  QWidget* w = GetDlgItem(nID);
  if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(text);
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
    t->setPlainText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    g->setTitle(text);
  else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable())
      c->setEditText(text);
    else
      c->setCurrentIndex(c->findText(text));
  } else if (w) {
    w->setWindowTitle(text);
  }
}

QString CDialogEx::GetDlgItemText(int nID) const {
  QWidget* w = GetDlgItem(nID);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return w ? w->windowTitle() : QString();
}

void CDialogEx::CheckDlgButton(int nID, UINT nCheck) {
  auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(nID));
  if (!b) return;
  if (auto* box = qobject_cast<QCheckBox*>(b); box && nCheck == 2) {
    box->setCheckState(Qt::PartiallyChecked);
    return;
  }
  b->setChecked(nCheck != 0);
}

UINT CDialogEx::IsDlgButtonChecked(int nID) const {
  auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(nID));
  if (!b) return 0;
  if (auto* box = qobject_cast<QCheckBox*>(b); box && box->checkState() == Qt::PartiallyChecked)
    return 2;
  return b->isChecked() ? 1 : 0;
}

// ---- the walk --------------------------------------------------------------------------

void CDialogEx::Prepare() {
  QWidget* wnd = GetSafeHwnd();
  if (m_hAttached) AssignStandardIds(wnd);
  std::vector<QWidget*> children;
  CollectChildren(wnd, &children);
  for (QWidget* child : children)
    if (!EnumChildWindowsProc(child, this)) break;
  if (m_bPrepared && IsIREnabled()) EnableAutoIR();
  ApplyControlColors();
}

BOOL CDialogEx::EnumChildWindowsProc(QWidget* hWnd, CDialogEx* pDlg) {
  if (!pDlg) return FALSE;
  const QString cls = tessel41::GetWindowClass(hWnd).left(128);
  QWidget* dlgWnd = pDlg->GetSafeHwnd();
  const int id = tessel41::GetDlgCtrlID(hWnd);
  if (cls == QLatin1String("Button")) {
    const DWORD style = tessel41::GetWindowStyle(hWnd);
    const DWORD low = style & 0xFF;
    if (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) {
      tessel41::SetWindowStyle(hWnd, (style & 0xFFFF0000u) | BS_OWNERDRAW);
      if (!tessel41::GetAttachedObject(hWnd)) {
        auto* button = new CButtonEx;
        if (button->CreateFromDlgItem(UINT(id), dlgWnd, CButtonEx::irNone))
          pDlg->m_buttons.push_back(button);
        else
          delete button;  // a button without a usable id cannot be attached
      }
    }
  } else if (cls == QLatin1String("Static")) {
    if ((tessel41::GetWindowStyle(hWnd) & SS_TYPEMASK) == SS_ICON) {
      QObject* attached = tessel41::GetAttachedObject(hWnd);
      const bool mine = std::any_of(pDlg->m_icons.begin(), pDlg->m_icons.end(),
                                    [attached](CIconEx* i) { return attached == i; });
      if (!mine || !attached) {
        auto* icon = new CIconEx;
        if (icon->CreateFromDlgItem(UINT(id), dlgWnd))
          pDlg->m_icons.push_back(icon);
        else
          delete icon;
      }
    }
  } else if (cls == QLatin1String("msctls_trackbar32")) {
    if (!pDlg->IsSlider(hWnd)) pDlg->m_sliders.push_back(hWnd);
  }
  pDlg->m_bPrepared = TRUE;
  return TRUE;
}

BOOL CDialogEx::IsSlider(QWidget* pWnd) const {
  return std::find(m_sliders.begin(), m_sliders.end(), pWnd) != m_sliders.end();
}

void CDialogEx::EnableAutoIR() {
  int counted = 0;
  for (CButtonEx* b : m_buttons) {
    if (!b) continue;
    const UINT id = b->GetDlgCtrlID();
    if (id < 1 || id > 7) continue;
    ++counted;
    if (counted == 1) {
      b->SetIRButtonType(CButtonEx::irRed);
      b->Invalidate(TRUE);
    } else if (counted == 2) {
      b->SetIRButtonType(CButtonEx::irGreen);
      b->Invalidate(TRUE);
      break;
    }
  }
}

void CDialogEx::ShowBlips(BOOL bShow) {
  for (CButtonEx* b : m_buttons) {
    if (!b) break;
    b->ShowBlips(bShow);
  }
}

void CDialogEx::ApplyControlColors() {
  QWidget* wnd = GetSafeHwnd();
  std::vector<QWidget*> children;
  CollectChildren(wnd, &children);
  tessel41::ApplyControlColors(
      children, [this](QPainter* dc, QWidget* w, UINT kind) { return OnCtlColor(dc, w, kind); });
}

// ---- painting and palette ------------------------------------------------------------

BOOL CDialogEx::OnEraseBkgnd(QPainter* pDC) {
  if (!m_bPrepared) Prepare();
  CPalette* old = QelActivatePalette(pDC);
  if (m_pBackGndDIB) m_pBackGndDIB->BitBltTile(pDC, GetSafeHwnd()->rect());
  SelectPalette(pDC, old, FALSE);
  return TRUE;
}

void CDialogEx::PaintBackground(QWidget* w) {
  QPainter dc(w);
  OnEraseBkgnd(&dc);
}

void CDialogEx::paintEvent(QPaintEvent*) {
  if (!m_hAttached) PaintBackground(this);
}

QBrush* CDialogEx::OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) {
  QelActivatePalette(pDC);
  switch (nCtlColor) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR:
      pDC->setBackgroundMode(Qt::TransparentMode);
      return QelGetBackGndBrush();
    case CTLCOLOR_STATIC:
      if ((tessel41::GetWindowStyle(GetSafeHwnd()) & 0x1F) == 3) {
        pDC->setBackgroundMode(Qt::OpaqueMode);
        return QelGetBackGndBrush();
      }
      if (tessel41::GetWindowClass(pWnd) == QLatin1String("Static")) {
        pDC->setBackgroundMode(Qt::TransparentMode);
        return tessel41::HollowBrush();
      }
      if (IsSlider(pWnd)) return QelGetBackGndBrush();
      pDC->setBackgroundMode(Qt::TransparentMode);
      return QelGetBackGndBrush();
    default:
      return tessel41::WhiteBrush();
  }
}

BOOL CDialogEx::OnQueryNewPalette() {
  if (tessel41::RealizeProductPalette()) {
    GetSafeHwnd()->update();
    return TRUE;
  }
  return FALSE;
}

void CDialogEx::OnPaletteChanged(QWidget* pFocusWnd) {
  if (pFocusWnd != GetSafeHwnd()) OnQueryNewPalette();
}

void CDialogEx::OnActivate(UINT nState, QWidget*, BOOL) {
  if (IsIREnabled()) ShowBlips(nState != WA_INACTIVE);
}

void CDialogEx::OnNcDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  if (m_bAutoDelete == 1) delete this;
}

void CDialogEx::OnAttachedDestroyed() {
  m_hAttached = nullptr;
  OnNcDestroy();  // may delete this
}

BOOL CDialogEx::OnInitDialog() {
  Prepare();
  return TRUE;
}

// ---- events -------------------------------------------------------------------------------

void CDialogEx::HandleWindowEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      OnQueryNewPalette();
      OnActivate(WA_ACTIVE, nullptr, FALSE);
      break;
    case QEvent::WindowDeactivate:
      OnActivate(WA_INACTIVE, QApplication::activeWindow(), FALSE);
      break;
    default:
      break;
  }
}

bool CDialogEx::event(QEvent* e) {
  if (!m_hAttached) HandleWindowEvent(e);
  return QDialog::event(e);
}

bool CDialogEx::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_hAttached) {
    if (e->type() == QEvent::Paint) {
      PaintBackground(m_hAttached);
    } else if (e->type() == QEvent::Show) {
      if (!m_bPrepared) Prepare();
    } else {
      HandleWindowEvent(e);
    }
  }
  return QDialog::eventFilter(watched, e);
}
