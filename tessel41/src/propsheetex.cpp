/*
 * Runs a tabbed dialog whose pages are built from dialog templates when first activated. DoModal
 * or Create calls OnInitDialog on an unbuilt sheet, which makes the tab bar and buttons, activates
 * the start page and then skins the controls. Tab clicks and Ctrl keys lead to SetActivePage,
 * which asks the old page to let go, builds the new one if needed and calls Layout to fit the
 * sheet round its largest page. Tab index and index in m_pages are the same number, so the two
 * must grow together.
 */
#include "tessel41/propsheetex.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"

namespace {

using tessel41::CollectChildren;

// Converts the template's size from dialog units with the template's own font. A null template
// gives an invalid size of -1 by -1, which expandedTo in Layout passes over.
QSize TemplatePixelSize(const tessel41::DialogTemplate* tpl) {
  if (!tpl) return {};
  return tessel41::MapDialogRect(QRect(0, 0, tpl->cx, tpl->cy),
                                 tessel41::DialogBaseUnits(tessel41::DialogFont(*tpl)))
      .size();
}

}  // namespace

// ---- CPropertyPageEx -----------------------------------------------------------------

CPropertyPageEx::CPropertyPageEx(HINSTANCE hInst, UINT nIDTemplate, UINT nIDCaption)
    : m_hInstance(hInst), m_nIDTemplate(nIDTemplate), m_nIDCaption(nIDCaption) {
  SetThemedWindow(this);
  setAutoFillBackground(false);  // the sheet's texture shows behind the page
  hide();
}

CPropertyPageEx::CPropertyPageEx(HINSTANCE hInst, UINT, UINT, UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPageEx(hInst, nIDTemplate, nIDCaption) {}

CPropertyPageEx::CPropertyPageEx(HINSTANCE hInst, UINT, UINT, const QString& templateName,
                                 UINT nIDCaption)
    : CPropertyPageEx(hInst, tessel41::DialogTemplateIdFromName(templateName), nIDCaption) {}

CPropertyPageEx::~CPropertyPageEx() = default;

// A string resource wins over the caption in the template; with neither, the tab gets an empty
// caption.
QString CPropertyPageEx::GetCaption() const {
  HINSTANCE module = tessel41::CurrentResourceModule();
  if (m_nIDCaption && module && module->HasString(m_nIDCaption))
    return module->LoadString(m_nIDCaption);
  const tessel41::DialogTemplate* tpl = tessel41::FindDialogTemplate(module, m_nIDTemplate);
  return tpl && tpl->caption ? QString::fromUtf8(tpl->caption) : QString();
}

CPropertySheetEx* CPropertyPageEx::GetSheet() const { return m_pSheet; }

QWidget* CPropertyPageEx::GetDlgItem(int nID) const { return tessel41::GetDlgItem(this, nID); }

BOOL CPropertyPageEx::DoDataExchange(BOOL) { return TRUE; }
BOOL CPropertyPageEx::UpdateData(BOOL bSave) { return DoDataExchange(bSave); }
BOOL CPropertyPageEx::OnCommand(int) { return FALSE; }
// FALSE from DoDataExchange keeps this page in front: SetActivePage, OK and Apply each stop on it.
BOOL CPropertyPageEx::OnKillActive() { return UpdateData(TRUE); }

// Builds the controls once; later calls return at once. If the template is not found, the page
// still counts as created and stays empty.
BOOL CPropertyPageEx::CreatePage(CPropertySheetEx* sheet) {
  if (m_bCreated) return TRUE;
  m_pSheet = sheet;
  setParent(sheet);
  HINSTANCE module = tessel41::CurrentResourceModule();
  if (const tessel41::DialogTemplate* tpl = tessel41::FindDialogTemplate(module, m_nIDTemplate))
    tessel41::BuildDialog(*tpl, this, module);
  m_bCreated = TRUE;
  ConnectCommandButtons();
  OnInitDialog();
  return TRUE;
}

BOOL CPropertyPageEx::OnInitDialog() {
  // The children are listed before the walk, so controls that a conversion adds are not visited in
  // turn.
  std::vector<QWidget*> children;
  CollectChildren(this, &children);
  for (QWidget* child : children) EnumChildWindowsProc(child, this);
  ApplyControlColors(OwnControls());  // the walk may have made controls of its own
  return TRUE;
}

BOOL CPropertyPageEx::EnumChildWindowsProc(QWidget* hWnd, CPropertyPageEx* pPage) {
  if (!pPage) return FALSE;
  pPage->ConvertControl(hWnd, CButtonEx::irNone);
  return TRUE;
}

// Fits the tab control round the page rather than the page into the tab control. Both
// SetActivePage and Layout call this, so an unchanged rectangle returns early and skips the
// restacking.
BOOL CPropertyPageEx::OnSetActive() {
  CPropertySheetEx* sheet = GetSheet();
  QTabBar* tab = sheet ? sheet->GetTabControl() : nullptr;
  if (!tab) return TRUE;
  // The tab control's window rectangle whose page area is this page.
  QRect r = geometry();
  sheet->GetTabCtrlEx().AdjustRect(TRUE, &r);
  if (r == tab->geometry()) return TRUE;
  tab->setGeometry(r);
  tab->show();
  // The tab control stays under the pages, which paint over its page area.
  tab->lower();
  return TRUE;
}

QBrush* CPropertyPageEx::OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) {
  const bool isStatic = tessel41::GetWindowClass(pWnd) == QLatin1String("Static");
  // Controls that ask for static colours without being of class Static get the background brush. A
  // slider gets the same brush but its painter's background mode is left alone.
  if (nCtlColor == CTLCOLOR_STATIC && !isStatic) {
    QelActivatePalette(pDC);
    if (IsSlider(pWnd)) return QelGetBackGndBrush();
    pDC->setBackgroundMode(Qt::TransparentMode);
    return QelGetBackGndBrush();
  }
  // In Win32 numbering this range runs from 3 to 6: button, dialog, scroll bar and static. They
  // get the hollow brush, which leaves the texture behind them visible; edits and list boxes,
  // below the range, fall through to white.
  if (nCtlColor >= CTLCOLOR_BTN && nCtlColor <= CTLCOLOR_STATIC) {
    pDC->setBackgroundMode(Qt::TransparentMode);
    return tessel41::HollowBrush();
  }
  return tessel41::WhiteBrush();
}

// ---- CPropertySheetEx -----------------------------------------------------------------

CPropertySheetEx::CPropertySheetEx(HINSTANCE hInst, UINT nIDCaption, QWidget* pParent,
                                   BOOL bIREnabled, UINT iSelectPage)
    : QDialog(pParent) {
  SetThemedWindow(this);
  HINSTANCE module = tessel41::CurrentResourceModule();
  setWindowTitle(module ? module->LoadString(nIDCaption) : QString());
  CommonConstruct(hInst, bIREnabled, iSelectPage);
}

CPropertySheetEx::CPropertySheetEx(HINSTANCE hInst, const QString& caption, QWidget* pParent,
                                   BOOL bIREnabled, UINT iSelectPage)
    : QDialog(pParent) {
  SetThemedWindow(this);
  setWindowTitle(caption);
  CommonConstruct(hInst, bIREnabled, iSelectPage);
}

CPropertySheetEx::CPropertySheetEx(HINSTANCE hInst, UINT, UINT, UINT nIDCaption, QWidget* pParent,
                                   UINT iSelectPage)
    : CPropertySheetEx(hInst, nIDCaption, pParent, FALSE, iSelectPage) {}

CPropertySheetEx::CPropertySheetEx(HINSTANCE hInst, UINT, UINT, const QString& caption,
                                   QWidget* pParent, UINT iSelectPage)
    : CPropertySheetEx(hInst, caption, pParent, FALSE, iSelectPage) {}

void CPropertySheetEx::CommonConstruct(HINSTANCE hInst, BOOL bIREnabled, UINT iSelectPage) {
  m_hInstance = hInst;
  m_pBackGndDIB = QelGetLightDIB();
  // With these flags BuildSheet makes OK, Cancel and Help, but no Apply.
  m_dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  m_bIREnabled = bIREnabled;
  m_nStartPage = iSelectPage;
}

CPropertySheetEx::~CPropertySheetEx() {
  // The tab bar is a child widget and goes later, in the base destructor, so the skin lets go
  // while the bar still exists.
  m_tabCtrl.Detach();
  // Pages belong to whoever made them, not to the sheet's window.
  for (const QPointer<CPropertyPageEx>& p : m_pages)
    if (p) {
      p->hide();
      // A page left as a child would be deleted along with the sheet by Qt, and its maker would
      // then hold a dead object.
      p->setParent(nullptr);
      p->m_pSheet = nullptr;
    }
}

void CPropertySheetEx::AddPage(CPropertyPageEx* pPage) {
  if (!pPage) return;
  // The page is stored before its tab is added: the first tab of an empty bar becomes current at
  // once, and the signal leads to SetActivePage, which looks the page up here.
  m_pages.emplace_back(pPage);
  if (m_bBuilt) {
    m_pTabBar->addTab(pPage->GetCaption());
    Layout();
  }
}

// Null also comes back for a page that was deleted after being added, since its slot stays to keep
// the tab indexes in step.
CPropertyPageEx* CPropertySheetEx::GetPage(int nPage) const {
  if (nPage < 0 || nPage >= int(m_pages.size())) return nullptr;
  return m_pages[std::size_t(nPage)].data();
}

// A bad index or a deleted page gives FALSE and changes nothing. The old page is asked first,
// because its OnKillActive may refuse the switch; until then m_nActive still names it.
BOOL CPropertySheetEx::SetActivePage(int nPage) {
  CPropertyPageEx* next = GetPage(nPage);
  if (!next) return FALSE;
  if (nPage == m_nActive) return TRUE;
  if (CPropertyPageEx* old = GetActivePage()) {
    if (!old->OnKillActive()) {
      // After a tab click the bar already shows the new tab, so it is set back to the old one.
      // Blocked signals keep this from calling SetActivePage again.
      const QSignalBlocker block(m_pTabBar);
      if (m_pTabBar) m_pTabBar->setCurrentIndex(m_nActive);
      return FALSE;
    }
    old->hide();
  }
  m_nActive = nPage;
  if (m_pTabBar) {
    const QSignalBlocker block(m_pTabBar);
    m_pTabBar->setCurrentIndex(nPage);
  }
  // Creation comes before Layout, so that Layout measures the page's real size and moves it into
  // the page area.
  next->CreatePage(this);
  Layout();
  next->show();
  next->raise();
  next->OnSetActive();
  return TRUE;
}

BOOL CPropertySheetEx::BuildSheet() {
  if (m_bBuilt) return TRUE;
  const QFont font = tessel41::DialogFont(QStringLiteral("MS Sans Serif"), 8);
  setFont(font);
  m_baseUnits = tessel41::DialogBaseUnits(font);

  m_pTabBar = new QTabBar(this);
  m_pTabBar->setDrawBase(false);
  m_pTabBar->setExpanding(false);
  tessel41::SetDlgCtrlID(m_pTabBar, AFX_IDC_TAB_CONTROL);
  m_pTabBar->setProperty(tessel41::kWndClassProperty, QStringLiteral("SysTabControl32"));
  tessel41::SetWindowStyle(m_pTabBar, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  // A deleted page still gets a tab, with an empty caption, so that later tabs keep their index.
  for (const QPointer<CPropertyPageEx>& p : m_pages) m_pTabBar->addTab(p ? p->GetCaption() : "");

  // The sheet's own buttons, right-aligned under the tab control.
  struct Btn {
    int id;
    DWORD style;
    const char* text;
    bool want;
  } const btns[] = {
      {IDOK, BS_DEFPUSHBUTTON, "OK", true},
      {IDCANCEL, BS_PUSHBUTTON, "Cancel", true},
      {ID_APPLY_NOW, BS_PUSHBUTTON, "&Apply", !(m_dwFlags & PSH_NOAPPLYNOW)},
      {IDHELP, BS_PUSHBUTTON, "Help", (m_dwFlags & PSH_HASHELP) != 0},
  };
  for (const Btn& b : btns) {
    if (!b.want) continue;
    // The zero position is a placeholder; Layout sets the final place and width.
    const tessel41::DialogItemTemplate item{
        b.id, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, b.text, 0, 0, 50, 14};
    tessel41::CreateDialogItem(item, this, m_baseUnits, tessel41::CurrentResourceModule());
  }
  ConnectCommandButtons();
  // Connected after the tabs are in, since the first addTab would otherwise activate page 0 before
  // the start page is chosen.
  connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int i) { SetActivePage(i); });
  m_bBuilt = true;
  // A start page out of range falls back to the first: with 3 pages, 2 stays 2 but 5 becomes 0.
  const int start = m_nStartPage < m_pages.size() ? int(m_nStartPage) : 0;
  if (!m_pages.empty()) SetActivePage(start);
  Layout();
  return TRUE;
}

// Works from the inside out: largest page, tab control round it, buttons below, then the sheet's
// own size. Does nothing until BuildSheet has made the tab bar.
void CPropertySheetEx::Layout() {
  if (!m_pTabBar) return;
  // Room for the largest page.
  QSize page;
  HINSTANCE module = tessel41::CurrentResourceModule();
  // Pages not opened yet are measured from their templates, so they count towards the room as
  // well.
  for (const QPointer<CPropertyPageEx>& p : m_pages) {
    if (!p) continue;
    const QSize s =
        p->IsCreated()
            ? p->size()
            : TemplatePixelSize(tessel41::FindDialogTemplate(module, p->GetTemplateId()));
    page = page.expandedTo(s);
  }
  const QSize b = m_baseUnits;
  // Dialog units become pixels as x * width / 4 and y * height / 8, with half the divisor added to
  // round. With base units of 6 by 13, the 7-unit margins are (42 + 2) / 4 = 11 and (91 + 4) / 8 =
  // 11 pixels.
  const int mx = (7 * b.width() + 2) / 4, my = (7 * b.height() + 4) / 8;
  QRect tab(0, 0, page.width(), page.height());
  m_tabCtrl.AdjustRect(TRUE, &tab);
  if (!m_tabCtrl.GetSafeHwnd()) {
    // Before the skinned control is attached: the bar's own tab row.
    int tabs = 0;
    for (int i = 0; i < m_pTabBar->count(); ++i)
      tabs = std::max(tabs, m_pTabBar->tabRect(i).bottom() + 1);
    // Adds the tab row and 2 pixels on each side: a 300 by 200 page under a row of 20 gives 304 by
    // 224. The moveTo below replaces the corner, so just the size counts.
    tab = QRect(-2, -(tabs + 2), page.width() + 4, page.height() + tabs + 4);
  }
  tab.moveTo(mx, my);
  m_pTabBar->setGeometry(tab);
  QRect area = tab;
  m_tabCtrl.AdjustRect(FALSE, &area);
  for (const QPointer<CPropertyPageEx>& p : m_pages)
    if (p && p->IsCreated()) p->move(area.topLeft());

  // Buttons: 50 by 14 units, 6 units apart, ending at the tab control's right edge;
  // all as wide as the widest caption needs, with its remote disc in front, so that no
  // caption runs into its disc or the edge.
  int bw = (50 * b.width() + 2) / 4;
  const int bh = (14 * b.height() + 4) / 8;
  for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
    auto* w = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(this, id));
    // A control inside a page may carry one of these ids; the parent test leaves it out here and
    // in the loop below.
    if (w && w->parentWidget() == this)
      bw = std::max(bw, tessel41::ButtonWidthFor(w->text(), IsIREnabled()));
  }
  const int gap = (6 * b.width() + 2) / 4;
  // Buttons are placed from right to left, so Help ends at the edge and OK comes out leftmost.
  // From x = 315, with a width of 75 and a gap of 9, Help lands at 240, Cancel at 156 and OK at
  // 72. An absent Apply is skipped and leaves no hole.
  int x = tab.right() + 1;
  const int y = tab.bottom() + 1 + my;
  for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
    QWidget* w = tessel41::GetDlgItem(this, id);
    if (!w || w->parentWidget() != this) continue;
    x -= bw;
    w->setGeometry(x, y, bw, bh);
    x -= gap;
  }
  resize(tab.right() + 1 + mx, y + bh + my);
  // The pages have just moved, so the active one sets the tab control's rectangle from its own
  // again.
  if (CPropertyPageEx* active = GetActivePage()) active->OnSetActive();
}

BOOL CPropertySheetEx::OnInitDialog() {
  // Must come first: it makes the tab bar that the skin attaches to, and sets m_bBuilt, which
  // keeps DoModal and Create from running this again.
  BuildSheet();
  m_font = tessel41::MakeArial16();
  m_tabCtrl.CreateFromCTabCtrl(m_pTabBar);
  m_tabCtrl.OnWMSetFont(&m_font, TRUE);
  m_tabCtrl.CalcSize();  // its notification lays the sheet out again
  Layout();
  std::vector<QWidget*> all;
  CollectChildren(this, &all);
  for (QWidget* child : all) EnumChildWindowsProc(child, this);
  // The sheet's own controls; pages colour theirs.
  std::vector<QWidget*> own;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !FromHandle(w)) own.push_back(w);
  ApplyControlColors(own);
  return TRUE;
}

BOOL CPropertySheetEx::EnumChildWindowsProc(QWidget* hWnd, CPropertySheetEx* pSheet) {
  if (!pSheet) return FALSE;
  // The remote disc is chosen by control id; on a sheet without remote support each control is
  // converted with irNone.
  CButtonEx::IRButtonType type = CButtonEx::irNone;
  if (pSheet->IsIREnabled()) {
    switch (tessel41::GetDlgCtrlID(hWnd)) {
      case IDOK:
        type = CButtonEx::irRed;
        break;
      case IDCANCEL:
        type = CButtonEx::irGreen;
        break;
      case IDHELP:
        type = CButtonEx::irYellow;
        break;
      default:
        break;
    }
  }
  pSheet->ConvertControl(hWnd, type);
  return TRUE;
}

int CPropertySheetEx::DoModal() {
  // A second run reuses the built sheet, with its pages and active tab as they were left.
  if (!m_bBuilt) OnInitDialog();
  // A sheet deleted during the run (with its parent) ends it as Cancel.
  const QPointer<CPropertySheetEx> alive(this);
  const int result = exec();
  return alive ? result : IDCANCEL;
}

BOOL CPropertySheetEx::Create(QWidget* pParent) {
  // The window flags are passed on because setParent with the parent alone resets them, and the
  // sheet would turn into a plain child inside its parent.
  if (pParent && pParent != parentWidget()) setParent(pParent, windowFlags());
  if (!m_bBuilt) OnInitDialog();
  show();
  return TRUE;
}

// Calls the base version by name, since this class's own done comes back here and would recurse.
void CPropertySheetEx::EndDialog(int nResult) { QDialog::done(nResult); }
void CPropertySheetEx::done(int r) { EndDialog(r); }
// QDialog's own Escape and close handling ends up here, so those ways out also give the pages
// their OnCancel, unless cancelling is blocked.
void CPropertySheetEx::reject() {
  if (!IsCancelBlocked()) OnCancelButton();
}

void CPropertySheetEx::OnOKButton() {
  CPropertyPageEx* page = GetActivePage();
  // Just the active page is checked here; the others passed OnKillActive when they were left.
  // Pages never opened get no OnOK.
  if (page && !page->OnKillActive()) return;
  for (const QPointer<CPropertyPageEx>& p : m_pages)
    if (p && p->IsCreated()) p->OnOK();
  EndDialog(IDOK);
}

// No OnKillActive here, so a page with invalid input cannot hold the sheet open.
void CPropertySheetEx::OnCancelButton() {
  for (const QPointer<CPropertyPageEx>& p : m_pages)
    if (p && p->IsCreated()) p->OnCancel();
  EndDialog(IDCANCEL);
}

void CPropertySheetEx::keyPressEvent(QKeyEvent* e) {
  // Ctrl+Tab and Ctrl+Shift+Tab (or Ctrl+PgDn / Ctrl+PgUp) turn the pages.
  if ((e->modifiers() & Qt::ControlModifier) && !m_pages.empty()) {
    int step = 0;
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown) step = 1;
    // Runs after the forward test, so Tab with Shift ends up as -1 even when it does not arrive as
    // Backtab.
    if (e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
        (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier)))
      step = -1;
    if (step) {
      const int n = GetPageCount();
      // Adding n keeps the sum from going negative. With 4 pages, back from 0 gives (0 - 1 + 4) %
      // 4 = 3, and forward from 3 gives 8 % 4 = 0. The key is used up even if the page refuses to
      // go.
      SetActivePage(((m_nActive < 0 ? 0 : m_nActive) + step + n) % n);
      e->accept();
      return;
    }
  }
  if (!HandleDialogKey(e)) QDialog::keyPressEvent(e);
}

void CPropertySheetEx::OnDialogCommand(int nID) {
  if (nID == IDOK) {
    OnOKButton();
  } else if (nID == IDCANCEL) {
    OnCancelButton();
  } else if (nID == IDHELP) {
    OnHelp();
  } else if (nID == ID_APPLY_NOW) {
    // Apply checks the active page and commits the created pages as OK does, but leaves the sheet
    // open.
    if (CPropertyPageEx* page = GetActivePage(); page && page->OnKillActive())
      for (const QPointer<CPropertyPageEx>& p : m_pages)
        if (p && p->IsCreated()) p->OnOK();
  }
}

void CPropertySheetEx::paintEvent(QPaintEvent*) { PaintBackground(this); }

QBrush* CPropertySheetEx::OnCtlColor(QPainter* pDC, QWidget* pWnd, UINT nCtlColor) {
  switch (nCtlColor) {
    case CTLCOLOR_STATIC:
      if (tessel41::GetWindowClass(pWnd) != QLatin1String("Static")) {
        QelActivatePalette(pDC);
        return QelGetBackGndBrush();
      }
      pDC->setBackgroundMode(Qt::TransparentMode);
      return tessel41::HollowBrush();
    case CTLCOLOR_DLG:
      return tessel41::HollowBrush();
    // Unlike on a page, buttons and scroll bars get the background brush here instead of the
    // hollow one.
    case CTLCOLOR_BTN:
    case CTLCOLOR_SCROLLBAR:
      pDC->setBackgroundMode(Qt::TransparentMode);
      return QelGetBackGndBrush();
    default:
      return tessel41::WhiteBrush();
  }
}

BOOL CPropertySheetEx::OnQueryNewPalette() {
  CThemedWindow::OnQueryNewPalette();
  // The parent realizes its own palette too.
  if (CThemedWindow* parent = GetParentThemedWindow()) parent->OnQueryNewPalette();
  return FALSE;
}

void CPropertySheetEx::OnPaletteChanged(QWidget* pFocusWnd) {
  CThemedWindow::OnPaletteChanged(pFocusWnd);
  if (CThemedWindow* parent = GetParentThemedWindow()) parent->OnPaletteChanged(pFocusWnd);
}

void CPropertySheetEx::OnSetFocus(QWidget*) {
  if (IsIREnabled()) InvalidateButtons();
}

bool CPropertySheetEx::event(QEvent* e) {
  if (e->type() == tessel41::CNotifyEvent::Type()) {
    const auto& hdr = static_cast<tessel41::CNotifyEvent*>(e)->Header();
    // The page switch itself comes through currentChanged; this notification just lays the sheet
    // out again. Other events go to the themed window's handler and then on to QDialog.
    if (hdr.hwndFrom == m_pTabBar && hdr.code == TCN_SELCHANGE) {
      Layout();
      return true;
    }
  }
  HandleWindowEvent(e);
  return QDialog::event(e);
}
