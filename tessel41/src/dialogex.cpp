/*
 * Runs dialogs built from numbered templates, or takes over a window made elsewhere, and gives
 * both themed painting and Win32-style access to controls by id. Create and DoModal build the
 * controls once and call OnInitDialog, whose Prepare walks the children and attaches button and
 * icon wrappers; CreateFromHWND filters the foreign window's events and calls Prepare directly.
 * GetSafeHwnd decides which of the two windows the control methods act on. Every ending leads to
 * OnNcDestroy, which may delete the object, so no member may be touched after it.
 */
#include "tessel41/dialogex.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/iconex.h"

namespace {

using tessel41::CollectChildren;

// 0 means the button has no matching id, and the caller then leaves it without one.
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
    // An id set earlier is kept, so running this again changes nothing.
    if (w->property(tessel41::kCtrlIdProperty).isValid()) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget())) {
        if (int id = StandardButtonId(box->standardButton(button))) tessel41::SetDlgCtrlID(w, id);
      }
    } else if (w->objectName() == QLatin1String("qt_msgboxex_icon_label")) {
      tessel41::SetDlgCtrlID(w, 20);
      // The icon style is what makes the walk treat this label as an icon and attach a CIconEx.
      tessel41::SetWindowStyle(w, SS_ICON);
    } else if (w->objectName() == QLatin1String("qt_msgbox_label")) {
      tessel41::SetDlgCtrlID(w, 0xFFFF);
    }
  }
}

}  // namespace

// ---- construction ------------------------------------------------------------------

CDialogEx::CDialogEx(UINT nIDTemplate, QWidget* pParent, BOOL bIREnabled)
    : QDialog(pParent), CThemedWindow(bIREnabled), m_nIDTemplate(nIDTemplate) {
  SetThemedWindow(this);
}

CDialogEx::CDialogEx(HINSTANCE, UINT nIDTemplate, QWidget* pParent, BOOL bIREnabled)
    : CDialogEx(nIDTemplate, pParent, bIREnabled) {}

// The module and the two extra ids are ignored, and IR is always off here.
CDialogEx::CDialogEx(HINSTANCE, UINT, UINT, UINT nIDTemplate, QWidget* pParent)
    : CDialogEx(nIDTemplate, pParent, FALSE) {}

CDialogEx::~CDialogEx() {
  if (m_hAttached) {
    m_hAttached->removeEventFilter(this);
    // Cut now, because the connection would otherwise last until the QObject base is destroyed and
    // could call into members already gone.
    disconnect(m_hAttached, nullptr, this, nullptr);
  }
  for (CIconEx* i : m_icons) delete i;
  m_icons.clear();
}

BOOL CDialogEx::BuildFromTemplate(UINT nIDTemplate) {
  // The controls are built once: a later call succeeds without looking at the id, so the dialog
  // keeps its first template.
  if (m_bBuilt) return TRUE;
  HINSTANCE module = tessel41::CurrentResourceModule();
  const tessel41::DialogTemplate* tpl = tessel41::FindDialogTemplate(module, nIDTemplate);
  if (!tpl) return FALSE;
  m_nIDTemplate = nIDTemplate;
  // A child-style template becomes a plain widget that can sit inside another window, such as a
  // tab page.
  if (tpl->style & WS_CHILD) setWindowFlags(Qt::Widget);
  tessel41::BuildDialog(*tpl, this, module);
  m_bBuilt = true;
  ConnectCommandButtons();
  return TRUE;
}

BOOL CDialogEx::Create(UINT nIDTemplate, QWidget* pParent) {
  // The flags are passed on because setParent with a parent alone would reset them.
  if (pParent && pParent != parentWidget()) setParent(pParent, windowFlags());
  if (!BuildFromTemplate(nIDTemplate)) return FALSE;
  // Lets a dialog that was destroyed and is created again go through OnNcDestroy once more.
  m_bDestroyed = false;
  OnInitDialog();
  // Shown only after OnInitDialog, so the first paint finds the controls already wrapped.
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
  SetThemedWindow(hWnd);
  hWnd->installEventFilter(this);
  connect(hWnd, &QObject::destroyed, this, [this] { OnAttachedDestroyed(); });
  // OnInitDialog is not called for a foreign window, so overrides of it do not run here.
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
  // A child-style template left this a plain widget; the modal run needs it to be a window again.
  setWindowFlags((windowFlags() & ~Qt::Widget) | Qt::Dialog);
  OnInitDialog();
  m_bInModal = true;
  // Deleting the parent window deletes this dialog with it, loop and all: that run
  // ends without an answer, as Cancel.
  const QPointer<CDialogEx> alive(this);
  const int result = exec();
  if (!alive) return IDCANCEL;
  m_bInModal = false;
  // The answer is held in a local, so it can still be returned if this object is gone.
  OnNcDestroy();  // may delete this
  return result;
}

// The qualified call matters: done() is overridden to come here, so an unqualified one would
// recurse without end.
void CDialogEx::EndDialog(int nResult) { QDialog::done(nResult); }

void CDialogEx::done(int r) { EndDialog(r); }
void CDialogEx::accept() { OnOK(); }
// Closing from the title bar is Cancel too, and a disabled Cancel button blocks it.
void CDialogEx::reject() {
  if (!IsCancelBlocked()) OnCancel();
}

void CDialogEx::DestroyWindow() {
  if (m_hAttached) {
    // OnNcDestroy is not called here, because the window's destroyed signal leads to it through
    // OnAttachedDestroyed.
    m_hAttached->deleteLater();
    return;
  }
  hide();
  OnNcDestroy();  // may delete this
}

BOOL CDialogEx::DoDataExchange(BOOL) { return TRUE; }

BOOL CDialogEx::UpdateData(BOOL bSaveAndValidate) { return DoDataExchange(bSaveAndValidate); }

void CDialogEx::OnOK() {
  // A failed data exchange keeps the dialog open.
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
  // QDialog has its own handling of Return and Escape, so it gets only the keys HandleDialogKey
  // did not use.
  if (!HandleDialogKey(e)) QDialog::keyPressEvent(e);
}

void CDialogEx::OnDialogCommand(int nID) {
  if (nID == IDOK)
    OnOK();
  else if (nID == IDCANCEL)
    OnCancel();
  else
    OnCommand(nID);
}

// ---- controls ---------------------------------------------------------------------------

QWidget* CDialogEx::GetDlgItem(int nID) const { return tessel41::GetDlgItem(GetSafeHwnd(), nID); }

// An unknown id gives a null widget, which fails each cast, so nothing happens.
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
    // A fixed list can only select an existing entry; text it does not contain gives index -1 and
    // clears the selection.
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

// The value 2 means partially checked for a check box only; other buttons treat it as checked.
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
  // A missing control reads the same as an unchecked one.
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
  // The walk sets m_bPrepared, so a window without children stays unprepared and is tried again at
  // the next erase.
  if (m_bPrepared && IsIREnabled()) EnableAutoIR();
  ApplyControlColors(OwnControls());
}

// Returning FALSE stops the walk. ConvertControl goes first, and only a control it declines is
// considered as an icon.
BOOL CDialogEx::EnumChildWindowsProc(QWidget* hWnd, CDialogEx* pDlg) {
  if (!pDlg) return FALSE;
  if (!pDlg->ConvertControl(hWnd, CButtonEx::irNone) &&
      tessel41::GetWindowClass(hWnd).left(128) == QLatin1String("Static") &&
      (tessel41::GetWindowStyle(hWnd) & SS_TYPEMASK) == SS_ICON) {
    QObject* attached = tessel41::GetAttachedObject(hWnd);
    // Prepare can run more than once, so a control already served by one of this dialog's icons
    // must not get a second.
    const bool mine = std::any_of(pDlg->m_icons.begin(), pDlg->m_icons.end(),
                                  [attached](CIconEx* i) { return attached == i; });
    if (!mine || !attached) {
      auto* icon = new CIconEx;
      if (icon->CreateFromDlgItem(UINT(tessel41::GetDlgCtrlID(hWnd)), pDlg->GetSafeHwnd()))
        pDlg->m_icons.push_back(icon);
      else
        delete icon;
    }
  }
  pDlg->m_bPrepared = TRUE;
  return TRUE;
}

// Marks the first two buttons, in list order, whose ids lie in 1 to 7: red, then green. With ids
// 100, 1, 2 and 7, button 100 is skipped, 1 turns red, 2 turns green and 7 is left alone.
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

// ---- painting and palette ------------------------------------------------------------

BOOL CDialogEx::OnEraseBkgnd(QPainter* pDC) {
  // Catches a window that is painted before anything else has prepared it.
  if (!m_bPrepared) Prepare();
  return CThemedWindow::OnEraseBkgnd(pDC);
}

void CDialogEx::paintEvent(QPaintEvent*) {
  // With a foreign window attached, the event filter paints that window and this widget draws
  // nothing.
  if (!m_hAttached) PaintBackground(this);
}

void CDialogEx::OnNcDestroy() {
  if (m_bDestroyed) return;
  // Set before the delete, so the ending runs once however many paths reach it. Automatic deletion
  // requires the dialog to be allocated with new.
  m_bDestroyed = true;
  if (m_bAutoDelete == 1) delete this;
}

void CDialogEx::OnAttachedDestroyed() {
  // Cleared first, because OnNcDestroy may run the destructor, which must not touch the dying
  // window.
  m_hAttached = nullptr;
  SetThemedWindow(this);
  OnNcDestroy();  // may delete this
}

// An override should call this one; without it the controls stay unwrapped until OnEraseBkgnd
// prepares them.
BOOL CDialogEx::OnInitDialog() {
  Prepare();
  return TRUE;
}

// ---- events -------------------------------------------------------------------------------

bool CDialogEx::event(QEvent* e) {
  // With a foreign window attached, theme events come from that window through eventFilter
  // instead.
  if (!m_hAttached) HandleWindowEvent(e);
  return QDialog::event(e);
}

bool CDialogEx::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_hAttached) {
    if (e->type() == QEvent::Paint) {
      // The filter runs before the window's own paintEvent, so this background ends up beneath
      // what the window draws.
      PaintBackground(m_hAttached);
    } else if (e->type() == QEvent::Show) {
      if (!m_bPrepared) Prepare();
    } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::Close) {
      // The window handles its own keys and closing, but neither Escape nor the title
      // bar may get past a disabled Cancel button.
      const bool escape = e->type() == QEvent::Close ||
                          static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
      if (escape && IsCancelBlocked()) {
        // For a close event, ignore() is what keeps the window open; returning true stops the
        // event from reaching the window.
        e->ignore();
        return true;
      }
    } else {
      HandleWindowEvent(e);
    }
  }
  return QDialog::eventFilter(watched, e);
}
