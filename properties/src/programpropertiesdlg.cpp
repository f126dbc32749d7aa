/*
 * Edits one program record in a modal dialog with five tab pages, then stores it in the document.
 * EditProgramProperties hands the dialog a copy of the record; LoadPages spreads the copy over the
 * pages' members and controls, and OK runs ValidateAndSave, which reads the pages back, checks
 * them and only then writes to the copy. The tab index ties the parts together: GetPage, the help
 * topics and the tab numbers given to Fail must keep the same order. The general page's pointer
 * doubles as the sign that the pages exist.
 */
#include "properties/programpropertiesdlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "core/settings.h"
#include "helpwnd/help.h"
#include "platform/fileops.h"
#include "properties/propertiestemplates.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/msgbox.h"

namespace {
// Indexed by tab, not by topic: the second tab (index 1) opens topic 4. A new or moved tab needs
// its entry here in the same place.
constexpr int kHelpTopics[CProgramPropertiesDlg::kPageCount] = {1, 4, 2, 5, 3};
constexpr int kCaptionChars = 31;

bool Exists(const QString& dosPath) { return platform::GetFileStatus(dosPath) != FALSE; }
}  // namespace

// Any index outside the pages gives topic 0, which OnHelp relies on when it passes -1 for a dialog
// without a tab bar.
int CProgramPropertiesDlg::HelpTopic(int tab) {
  return tab >= 0 && tab < kPageCount ? kHelpTopics[tab] : 0;
}

CProgramPropertiesDlg::CProgramPropertiesDlg(CExecItem* pItem, QWidget* pParent)
    : CDialogEx(IDD_PROGRAM_PROPERTIES, pParent, FALSE), m_pItem(pItem) {
  vlplay::RegisterPropertiesTemplates();
}

CProgramPropertiesDlg::~CProgramPropertiesDlg() { DeletePages(); }

int CProgramPropertiesDlg::DoModal() {
  const tessel41::ResourceModuleScope scope(&vlplay::Module());
  return CDialogEx::DoModal();
}

// The order matters: LoadPages returns at once when there are no pages, and it ends by putting the
// focus in the title, which the FALSE below leaves alone.
BOOL CProgramPropertiesDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  CreatePages();
  LoadPages();
  return FALSE;  // the focus is placed
}

// ---- pages ----------------------------------------------------------------------------

void CProgramPropertiesDlg::CreatePages() {
  // The pages are made together and deleted together, so one pointer answers for the five.
  // DeletePages clears it, which lets a later run build them anew.
  if (m_pGeneralPage) return;
  const tessel41::ResourceModuleScope scope(&vlplay::Module());
  m_tabCtrl.CreateFromDlgItem(IDC_PROPERTY_TABS, this);
  QTabBar* tabs = GetTabs();
  // Without a tab bar no page is made; LoadPages and ValidateAndSave test for that.
  if (!tabs) return;

  m_pGeneralPage = new CGeneralPage;
  m_pGeneralPage->Create(IDD_GENERAL_PAGE, tabs);
  m_pPicturePage = new CPicturePage;
  m_pPicturePage->Create(IDD_PICTURE_PAGE, tabs);
  m_pCDCheckPage = new CCDCheckPage;
  m_pCDCheckPage->Create(IDD_CD_CHECK_PAGE, tabs);
  m_pRunModePage = new CRunModePage;
  m_pRunModePage->Create(IDD_RUN_MODE_PAGE, tabs);

  // Tab changes show their page only once every tab is in; a second run of the
  // dialog starts from no tabs.
  const QSignalBlocker quiet(tabs);
  while (tabs->count() > 0) tabs->removeTab(0);
  // These tabs go in before the geometry is read, since tabRect(0) needs a first tab to measure.
  for (int i = 0; i < 4; ++i) tabs->insertTab(i, GetPage(i)->windowTitle().left(kCaptionChars));
  // The pages sit just below the row of tabs.
  QRect r = tabs->tabRect(0);
  // For a tab at y 0 with a height of 20 the pages land at y 22, in line with the left edge of the
  // first tab.
  r.translate(0, 2);
  const QPoint at(r.left(), r.y() + r.height());
  for (int i = 0; i < 4; ++i) GetPage(i)->move(at);

  // The last page takes index 4, the one GetPage gives it, and shares the position worked out for
  // the others.
  m_pInstallPage = new CInstallPage;
  m_pInstallPage->Create(IDD_INSTALL_PAGE, tabs);
  tabs->insertTab(4, m_pInstallPage->windowTitle().left(kCaptionChars));
  m_pInstallPage->move(at);
  tabs->setCurrentIndex(0);

  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int index) { ShowPage(index); });
  SetTabOrder();
  // The signal blocker lives until the end of this function, so setCurrentIndex above announces
  // nothing and the first page has to be shown by hand.
  ShowPage(0);
}

// Tab runs from the tab row through the visible page's fields to OK, Cancel and Help
// (hidden pages are passed over).
void CProgramPropertiesDlg::SetTabOrder() {
  // Each control is chained to the one before it, so prev must move on only when a control was
  // really linked.
  QWidget* prev = GetTabs();
  for (int i = 0; i < kPageCount; ++i) {
    std::vector<QWidget*> controls;
    tessel41::CollectChildren(GetPage(i), &controls);
    for (QWidget* w : controls) {
      // Labels carry the id -1 in the templates and drop out here, as does whatever refuses the
      // focus.
      if (w->focusPolicy() == Qt::NoFocus || tessel41::GetDlgCtrlID(w) <= 0) continue;
      // CollectChildren may also return widgets inside a control; only the page's direct children
      // are stops of their own.
      if (w->parentWidget() != GetPage(i)) continue;
      QWidget::setTabOrder(prev, w);
      prev = w;
    }
  }
  for (int id : {IDOK, IDCANCEL, int(IDC_PROPERTIES_HELP)}) {
    if (QWidget* w = GetDlgItem(id)) {
      QWidget::setTabOrder(prev, w);
      prev = w;
    }
  }
}

// An unknown index, such as the -1 of a tab bar with no current tab, gives null, and ShowPage then
// leaves the pages as they are.
CPropertyPageBase* CProgramPropertiesDlg::GetPage(int index) const {
  switch (index) {
    case 0: return m_pGeneralPage;
    case 1: return m_pPicturePage;
    case 2: return m_pCDCheckPage;
    case 3: return m_pRunModePage;
    case 4: return m_pInstallPage;
    default: return nullptr;
  }
}

void CProgramPropertiesDlg::ShowPage(int index) {
  CPropertyPageBase* shown = GetPage(index);
  if (!shown) return;
  for (int i = 0; i < kPageCount; ++i)
    if (GetPage(i) && i != index) GetPage(i)->hide();
  shown->show();
}

// setCurrentIndex sends no signal when the tab is already current, so the page is shown directly
// as well; a second ShowPage for the same index changes nothing.
void CProgramPropertiesDlg::SelectTab(int index) {
  if (QTabBar* tabs = GetTabs()) tabs->setCurrentIndex(index);
  ShowPage(index);
}

// Runs from OnNcDestroy and again from the destructor. Each pointer is cleared after its delete,
// so the second run finds only nulls.
void CProgramPropertiesDlg::DeletePages() {
  delete m_pGeneralPage;
  m_pGeneralPage = nullptr;
  delete m_pPicturePage;
  m_pPicturePage = nullptr;
  delete m_pCDCheckPage;
  m_pCDCheckPage = nullptr;
  delete m_pRunModePage;
  m_pRunModePage = nullptr;
  delete m_pInstallPage;
  m_pInstallPage = nullptr;
}

void CProgramPropertiesDlg::OnNcDestroy() {
  // The pages go before the base class finishes with the window.
  DeletePages();
  CDialogEx::OnNcDestroy();
}

// ---- record into pages ------------------------------------------------------------------

void CProgramPropertiesDlg::LoadPages() {
  if (!m_pItem || !m_pGeneralPage) return;
  const CExecItem& item = *m_pItem;
  // Remembered for ValidateAndSave: with no check path the record's CD title is not shown, so an
  // empty title field on the way back does not mean that the user cleared it.
  m_bNoCheckPath = item.m_CD_Check_Path.isEmpty();

  m_pCDCheckPage->m_strCDCheckPath = item.m_CD_Check_Path;
  m_pCDCheckPage->m_strCDTitle = m_bNoCheckPath ? QString() : item.m_CD_Title;
  m_pCDCheckPage->m_bAutoDetect = item.m_CD_Autodetect;
  // SplitImages takes this joined text apart again when the dialog is saved.
  m_pCDCheckPage->m_strDiscImages = item.m_DiscImages.join(QLatin1Char(';'));

  m_pGeneralPage->m_strStartProgram = item.m_Exec_Path;
  m_pGeneralPage->m_strCommandLine = item.m_Command_Line;
  m_pGeneralPage->m_strTitle = item.m_Title;
  m_pGeneralPage->m_strPublisher = item.m_Publisher;

  m_pPicturePage->m_strPicturePath = item.m_Bitmap;
  m_pPicturePage->ShowPicture(item.m_Bitmap);

  m_pRunModePage->m_nRunMode = item.m_DOS_Game ? 1 : 0;
  m_pRunModePage->m_strConfigFile = item.m_DOS_Config;
  m_pRunModePage->m_strAutoexecFile = item.m_DOS_Exec;
  m_pRunModePage->m_bUseDefault = item.m_Default_Start;
  // The setting says "no warning" and the check box says "prompt", so the value is turned round
  // here and turned back in ValidateAndSave: 0 is a checked box.
  m_pRunModePage->m_bPrompt = vlplay::settings::NoMSDOSWarning.Get() == 0 ? TRUE : FALSE;
  // The page's own handlers answer clicks only, so the enabled states for the loaded record are
  // set here.
  m_pRunModePage->ApplyRunMode(item.m_DOS_Game, item.m_Default_Start);

  // Moves the members into the controls, so it must follow the assignments above.
  m_pGeneralPage->UpdateData(FALSE);
  m_pPicturePage->UpdateData(FALSE);
  m_pCDCheckPage->UpdateData(FALSE);
  m_pRunModePage->UpdateData(FALSE);

  m_pInstallPage->m_bInstalled = item.m_Installed;
  m_pInstallPage->m_strInstallProgram = item.m_Install_Program;
  m_pInstallPage->m_strReadme = item.m_Install_Readme;
  m_pInstallPage->m_nInstallFrom = int(item.m_Install_Media);
  m_pInstallPage->UpdateData(FALSE);

  if (QLineEdit* title = m_pGeneralPage->Edit(IDC_TITLE)) {
    title->setFocus(Qt::OtherFocusReason);
    title->selectAll();
  }
}

// ---- pages into record ------------------------------------------------------------------

BOOL CProgramPropertiesDlg::Fail(int tab, CPropertyPageBase* page, int control, UINT message) {
  return Fail(tab, page, control, vlplay::Module().LoadString(message), MB_OK);
}

BOOL CProgramPropertiesDlg::Fail(int tab, CPropertyPageBase* page, int control, const QString& text,
                                 UINT type) {
  // The page comes to the front first, because a control on a hidden page cannot take the focus.
  // The message follows, so the user sees the field it speaks of. The result is FALSE in every
  // case, which lets a check return this call directly.
  SelectTab(tab);
  if (QWidget* w = page->GetDlgItem(control)) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  }
  QelMessageBox(text, type);
  return FALSE;
}

BOOL CProgramPropertiesDlg::ValidateAndSave() {
  if (!m_pItem || !m_pGeneralPage) return FALSE;
  CGeneralPage& general = *m_pGeneralPage;
  CPicturePage& picture = *m_pPicturePage;
  CCDCheckPage& cd = *m_pCDCheckPage;
  CRunModePage& run = *m_pRunModePage;
  // The checks below look at the members, so the controls are read into them first.
  general.UpdateData(TRUE);
  picture.UpdateData(TRUE);
  cd.UpdateData(TRUE);
  run.UpdateData(TRUE);

  // The first failed check ends the save. The record is not touched until all of them have passed,
  // so a refused OK leaves it as it was.
  if (general.m_strTitle.isEmpty()) return Fail(0, &general, IDC_TITLE, IDS_NEED_TITLE);
  if (general.m_strPublisher.isEmpty()) return Fail(0, &general, IDC_PUBLISHER, IDS_NEED_PUBLISHER);
  if (general.m_strStartProgram.isEmpty())
    return Fail(0, &general, IDC_START_PROGRAM, IDS_NEED_PROGRAM);
  if (!picture.m_strPicturePath.isEmpty() && !Exists(picture.m_strPicturePath))
    return Fail(1, &picture, IDC_PICTURE_PATH, IDS_PICTURE_MISSING);
  // Each disc image as a drop on a card checks it: a bad one is said now, not when
  // the title starts.
  const QStringList images = CCDCheckPage::SplitImages(cd.m_strDiscImages);
  for (const QString& image : images)
    if (const QString problem = CCDCheckPage::ImageProblem(image); !problem.isEmpty())
      return Fail(2, &cd, IDC_DISC_IMAGE, problem, MB_OK | MB_ICONEXCLAMATION);
  // The two startup files are demanded only in MS-DOS mode without the default files; otherwise
  // their paths are saved unchecked.
  const bool templates = run.m_nRunMode != 0 && !run.m_bUseDefault;
  if (templates && !Exists(run.m_strAutoexecFile))
    return Fail(3, &run, IDC_AUTOEXEC_FILE, IDS_NEED_AUTOEXEC);
  if (templates && !Exists(run.m_strConfigFile))
    return Fail(3, &run, IDC_CONFIG_FILE, IDS_NEED_CONFIG);

  CExecItem& item = *m_pItem;
  // Must run before m_Title is overwritten below, as it compares with the old title. With title
  // and CD title both "Chess" and a new title "Chess 2", the CD title is cleared; a CD title
  // "Chess Disc" stays.
  if (m_bNoCheckPath && cd.m_strCDCheckPath.isEmpty() && cd.m_strCDTitle.isEmpty()) {
    // The page never showed the record's CD title: it stays, except where it only
    // repeated the title (the catalogue's stand-in for an empty one), which would
    // otherwise be frozen at the old title.
    if (item.m_CD_Title == item.m_Title) item.m_CD_Title.clear();
  } else {
    item.m_CD_Title = cd.m_strCDTitle;
  }
  item.m_CD_Check_Path = cd.m_strCDCheckPath;
  item.m_CD_Autodetect = cd.m_bAutoDetect;
  item.m_DiscImages = images;
  item.m_Exec_Path = general.m_strStartProgram;
  item.m_Command_Line = general.m_strCommandLine;
  // Only a browsed file changes the Linux part: a Linux one replaces it, a Windows one empties it.
  // When nothing was browsed it stays, even if the path was edited by hand.
  if (general.m_browsed == CGeneralPage::Browsed::Linux) item.m_Linux = general.m_browsedLinux;
  else if (general.m_browsed == CGeneralPage::Browsed::Windows) item.m_Linux = CLinuxProgram();
  item.m_Publisher = general.m_strPublisher;
  item.m_Title = general.m_strTitle;
  item.m_Bitmap = picture.m_strPicturePath;
  item.m_DOS_Game = run.m_nRunMode != 0 ? TRUE : FALSE;
  item.m_DOS_Config = run.m_strConfigFile;
  item.m_DOS_Exec = run.m_strAutoexecFile;
  item.m_Default_Start = run.m_bUseDefault;

  // A program-wide setting, not part of the record: it is written here, before the caller stores
  // the record.
  vlplay::settings::NoMSDOSWarning.Set(run.m_bPrompt ? 0 : 1);

  CInstallPage& install = *m_pInstallPage;
  // This page has no checks, so it is read after the others have passed.
  install.UpdateData(TRUE);
  item.m_Installed = install.m_bInstalled;
  item.m_Install_Program = install.m_strInstallProgram;
  item.m_Install_Readme = install.m_strReadme;
  // A list with nothing selected gives -1, which is filed as 0, the first entry.
  item.m_Install_Media = install.m_nInstallFrom < 0 ? 0 : install.m_nInstallFrom;
  return TRUE;
}

// ---- commands -----------------------------------------------------------------------------

void CProgramPropertiesDlg::OnOK() {
  // A failed check leaves the dialog open with the faulty field in focus.
  if (ValidateAndSave()) EndDialog(IDOK);
}

BOOL CProgramPropertiesDlg::OnCommand(int nID) {
  if (nID == int(IDC_PROPERTIES_HELP)) {
    OnHelp();
    return TRUE;
  }
  return CDialogEx::OnCommand(nID);
}

void CProgramPropertiesDlg::OnHelp() {
  const QTabBar* tabs = GetTabs();
  vlplay::OpenHelpTopic(HelpTopic(tabs ? tabs->currentIndex() : -1));
}

bool CProgramPropertiesDlg::event(QEvent* e) {
  // The tab control's own change notification (sent after it lays out its tabs).
  if (e->type() == tessel41::CNotifyEvent::Type()) {
    const NMHDR& h = static_cast<tessel41::CNotifyEvent*>(e)->Header();
    // The second GetTabs() test keeps a null sender from matching a missing tab bar. ShowPage may
    // already have run for this change through currentChanged, which does no harm.
    if (h.code == TCN_SELCHANGE && h.hwndFrom == GetTabs() && GetTabs()) {
      ShowPage(GetTabs()->currentIndex());
      return true;
    }
  }
  return CDialogEx::event(e);
}

void CProgramPropertiesDlg::keyPressEvent(QKeyEvent* e) {
  QTabBar* tabs = GetTabs();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (tabs && tabs->count() > 0 && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
      (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
    // Qt reports Shift+Tab as Key_Backtab on some platforms and as Tab with the Shift modifier on
    // others, so both count as backwards.
    const bool back = e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
    const int n = tabs->count();
    // Stepping back adds n - 1 instead of taking 1 away, which keeps the remainder from going
    // negative: with 5 tabs, back from 0 is (0 + 4) % 5 = 4, and forward from 4 is (4 + 1) % 5 =
    // 0.
    SelectTab((tabs->currentIndex() + (back ? n - 1 : 1)) % n);
    e->accept();
    return;
  }
  CDialogEx::keyPressEvent(e);
}

// ---- the whole edit -------------------------------------------------------------------------

int EditProgramProperties(QWidget* parent, CVlplayDoc& doc, CExecItem& item, bool isNew, LONG unique) {
  // The dialog writes to this copy, so Cancel leaves the caller's item untouched.
  CExecItem edited = item;
  int result = IDCANCEL;
  {
    // The inner block destroys the dialog and its pages before the record is stored or a failure
    // is reported.
    CProgramPropertiesDlg dlg(&edited, parent);
    result = dlg.DoModal();
  }
  if (result != IDOK) return result;
  // From here the caller's item holds the edit, also when storing fails and IDABORT is returned.
  item = edited;

  BOOL stored = FALSE;
  // A new program has no place in the document yet, so unique is not looked at in this branch.
  if (isNew) {
    stored = doc.AddProgram(item);
  } else {
    // Found again by its identity: positions may have moved meanwhile, and a program
    // that has gone is not written over another one.
    const int index = doc.FindProgramByUnique(unique);
    if (index >= 0) stored = doc.UpdateProgram(index, item);
  }
  if (!stored) {
    QelMessageBox(vlplay::Module().LoadString(IDS_SAVE_FAILED), MB_OK);
    return IDABORT;
  }
  return IDOK;
}
