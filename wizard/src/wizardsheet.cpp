#include "wizard/wizardsheet.h"

#include <QPushButton>

#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dlgitem.h"

namespace {

constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The page area starts at (7, 7) dialog units; the line and the buttons sit below
// one page of 296 x 159.
constexpr short kPageX = 7;
constexpr short kPageY = 7;

// Next and Finish share one rectangle, so only one may be visible at a time; Finish starts hidden.
// Cancel ends at 253 + 50 = 303, level with the right end of the line at 7 + 296.
const tessel41::DialogTemplate kSheet{
    0,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    310,
    201,
    "",
    {{-1, "Static", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, "", 7, 173, 296, 1},
     {ID_WIZBACK, "Button", kButton, "< &Back", 146, 180, 50, 14},
     {ID_WIZNEXT, "Button", kButton | BS_DEFPUSHBUTTON, "&Next >", 196, 180, 50, 14},
     {ID_WIZFINISH, "Button", WS_CHILD | WS_TABSTOP, "Finish", 196, 180, 50, 14},
     {IDCANCEL, "Button", kButton, "Cancel", 253, 180, 50, 14}}};

}  // namespace

// ---- CWizardPage --------------------------------------------------------------------

CWizardPage::CWizardPage(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CWizardPage::~CWizardPage() = default;

QWidget* CWizardPage::GetDlgItem(int nID) const { return tessel41::GetDlgItem(this, nID); }

// TRUE is passed when the page is being left and FALSE when it is first filled; an override of
// DoDataExchange tells the two directions apart by it.
BOOL CWizardPage::UpdateData(BOOL bSaveAndValidate) { return DoDataExchange(bSaveAndValidate); }

BOOL CWizardPage::DoDataExchange(BOOL) { return TRUE; }

BOOL CWizardPage::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

BOOL CWizardPage::OnSetActive() { return TRUE; }

BOOL CWizardPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CWizardPage::CreatePage(CWizardSheet* sheet) {
  if (m_bCreated) return TRUE;
  m_pSheet = sheet;
  setParent(sheet);
  hide();
  const tessel41::DialogTemplate* tpl =
      tessel41::FindDialogTemplate(&vlplay::Module(), m_nIDTemplate);
  if (!tpl || !tessel41::BuildDialog(*tpl, this, &vlplay::Module())) return FALSE;
  m_bCreated = TRUE;
  for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Return on a page presses the sheet's Next or Finish, also while one of the
    // page's own buttons ("Settings...") has the focus; Space presses that one.
    button->setAutoDefault(false);
    const int id = tessel41::GetDlgCtrlID(button);
    if (id > 0) QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  }
  OnInitDialog();
  return TRUE;
}

// ---- CWizardSheet -------------------------------------------------------------------

CWizardSheet::CWizardSheet(UINT nIDCaption, QWidget* pParent, UINT iSelectPage)
    : QDialog(pParent), m_nStartPage(iSelectPage) {
  setWindowTitle(vlplay::Module().LoadString(nIDCaption));
  // The main window is hidden while a wizard runs: closing the sheet must not end
  // the program as the close of its last window would.
  setAttribute(Qt::WA_QuitOnClose, false);
}

// Detaching is needed because a QWidget deletes its children. A page already destroyed reads as
// null through its QPointer and is passed over.
CWizardSheet::~CWizardSheet() {
  // The pages belong to their makers, who may outlive the sheet.
  for (const QPointer<CWizardPage>& p : m_pages)
    if (p) p->setParent(nullptr);
}

const tessel41::DialogTemplate& CWizardSheet::SheetTemplate() { return kSheet; }

void CWizardSheet::AddPage(CWizardPage* pPage) {
  if (!pPage) return;
  m_pages.emplace_back(pPage);
}

CWizardPage* CWizardSheet::GetPage(int nPage) const {
  if (nPage < 0 || nPage >= int(m_pages.size())) return nullptr;
  return m_pages[size_t(nPage)].data();
}

QPushButton* CWizardSheet::GetButton(int nID) const {
  return qobject_cast<QPushButton*>(tessel41::GetDlgItem(this, nID));
}

BOOL CWizardSheet::Build() {
  if (m_bBuilt) return TRUE;
  const QString caption = windowTitle();
  if (!tessel41::BuildDialog(kSheet, this, &vlplay::Module())) return FALSE;
  setWindowTitle(caption);
  m_baseUnits = tessel41::DialogBaseUnitsOf(this);
  // Must be set before SetActivePage below, which refuses to work on a sheet that is not built.
  m_bBuilt = true;
  connect(GetButton(ID_WIZBACK), &QPushButton::clicked, this, [this] { Go(-1); });
  connect(GetButton(ID_WIZNEXT), &QPushButton::clicked, this, [this] { Go(+1); });
  connect(GetButton(ID_WIZFINISH), &QPushButton::clicked, this, [this] { OnFinish(); });
  connect(GetButton(IDCANCEL), &QPushButton::clicked, this, [this] { reject(); });
  // A start page out of range falls back to the first: with three pages, 2 is kept but 3 becomes
  // 0.
  const int start = m_nStartPage < m_pages.size() ? int(m_nStartPage) : 0;
  if (!m_pages.empty()) SetActivePage(start);
  return TRUE;
}

BOOL CWizardSheet::SetActivePage(int nPage) {
  CWizardPage* next = GetPage(nPage);
  if (!next || !m_bBuilt) return FALSE;
  if (!next->CreatePage(this)) return FALSE;
  if (CWizardPage* old = GetActivePage(); old && old != next) old->hide();
  m_nActive = nPage;
  next->move(tessel41::MapDialogRect(QRect(kPageX, kPageY, 1, 1), m_baseUnits).topLeft());
  next->show();
  next->raise();
  next->OnSetActive();
  // The focus goes to the page's first control that takes it, as a page shown by
  // the keyboard has it, but not to a push button of the page: a page with no other
  // such control leaves the focus with the default button.
  for (QWidget* child : next->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<QPushButton*>(child)) continue;
    if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(next)) {
      child->setFocus(Qt::TabFocusReason);
      return TRUE;
    }
  }
  QPushButton* finish = GetButton(ID_WIZFINISH);
  QPushButton* button = finish->isVisibleTo(this) ? finish : GetButton(ID_WIZNEXT);
  if (button->isEnabled()) button->setFocus(Qt::TabFocusReason);
  return TRUE;
}

void CWizardSheet::SetWizardButtons(DWORD dwFlags) {
  m_dwButtons = dwFlags;
  if (!m_bBuilt) return;
  QPushButton* back = GetButton(ID_WIZBACK);
  QPushButton* next = GetButton(ID_WIZNEXT);
  QPushButton* finish = GetButton(ID_WIZFINISH);
  // Either finish flag swaps Next for Finish. PSWIZB_BACK | PSWIZB_DISABLEDFINISH gives an enabled
  // Back and a greyed Finish, with Next hidden.
  const bool finishShown = dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  back->setEnabled(dwFlags & PSWIZB_BACK);
  next->setEnabled(dwFlags & PSWIZB_NEXT);
  next->setVisible(!finishShown);
  finish->setVisible(finishShown);
  finish->setEnabled(dwFlags & PSWIZB_FINISH);
  // Enter presses Finish where it is shown, else Next.
  next->setDefault(!finishShown);
  finish->setDefault(finishShown);
}

void CWizardSheet::Go(int step) {
  const int target = m_nActive + step;
  // Checked before the page is asked to let go, so Back on page 0 (target -1) does nothing and
  // triggers no validation.
  if (!GetPage(target)) return;
  if (CWizardPage* page = GetActivePage(); page && !page->OnKillActive()) return;
  SetActivePage(target);
}

void CWizardSheet::OnFinish() {
  if (!(m_dwButtons & PSWIZB_FINISH)) return;
  if (CWizardPage* page = GetActivePage()) {
    if (!page->OnKillActive()) return;
    if (!page->OnWizardFinish()) return;
  }
  done(ID_WIZFINISH);
}

// Qt also calls this for Escape and the close box, so they end like Cancel, without asking the
// page.
void CWizardSheet::reject() { done(IDCANCEL); }

int CWizardSheet::DoModal() {
  if (!Build()) return IDCANCEL;
  const int result = exec();
  return result == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}
