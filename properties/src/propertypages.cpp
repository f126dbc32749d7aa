/*
 * Implements the five pages of the properties dialog: each moves its fields between controls and
 * members, and answers its Browse buttons and clicks. DoDataExchange carries the values both ways,
 * with save TRUE from control to member, through the small Exchange helpers. The dialog fills the
 * members, asks for the exchange and reads them back on OK; the pages do not touch the program
 * record themselves. OnInitDialog of the common base sets limits and button fonts, and each page
 * connects its handlers after it has run.
 */
#include "properties/propertypages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QValidator>

#include "catalogue/desktopimport.h"
#include "core/cdromdrivelist.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "properties/filebrowse.h"
#include "properties/propertiestemplates.h"
#include "res/resource.h"
#include "tessel41/dlgitem.h"
#include "tessel41/msgbox.h"
#include "viewbase/discimagefile.h"
#include "viewbase/pathutil.h"

namespace {

// Other edits take at most as much as a catalogue column holds.
constexpr int kFieldLimit = 255;

// Keeps what the user types or pastes within a limit without cutting a longer text
// that was put in by the program: input that would make the text longer than both
// the limit and the text before it is cut to fit (a paste keeps its first part).
class CLimitValidator : public QValidator {
 public:
  // Made a child of the edit, so it goes with it. m_last follows textChanged and so holds the text
  // before the change that validate() is asked about.
  CLimitValidator(QLineEdit* edit, int limit) : QValidator(edit), m_limit(limit) {
    m_last = edit->text();
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_last = t; });
  }

  State validate(QString& input, int& pos) const override {
    // A longer text set by the program raises the allowance: with a limit of 10 and 15 characters
    // present, 15 are allowed. Deleting works, and each deletion lowers the allowance until the
    // limit holds again.
    const qsizetype allowed = std::max<qsizetype>(m_limit, m_last.size());
    if (input.size() <= allowed) return Acceptable;
    // The part that was inserted: what is left between the common start and end.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(input.size(), m_last.size());
    while (prefix < shorter && input[prefix] == m_last[prefix]) ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two ends from overlapping. A fourth "a" typed into
    // "aaa" gives a prefix of 3 and no suffix, so one character counts as inserted.
    while (suffix < shorter - prefix &&
           input[input.size() - 1 - suffix] == m_last[m_last.size() - 1 - suffix])
      ++suffix;
    const qsizetype inserted = input.size() - prefix - suffix;
    // With a limit of 10, pasting "12345" after "abc" in "abcdefgh" gives 13 characters: prefix 3,
    // suffix 5, inserted 5, so 5 - 3 = 2 are kept. The text becomes "abc12defgh" with the caret at
    // 5.
    qsizetype keep = inserted - (input.size() - allowed);
    // A character outside the basic plane takes two units; a first half without its second is
    // dropped as well.
    if (keep > 0 && input[prefix + keep - 1].isHighSurrogate()) --keep;
    // Nothing of the insertion fits, so the edit refuses it and keeps its old text.
    if (keep <= 0) return Invalid;
    input = input.left(prefix) + input.mid(prefix, keep) + input.right(suffix);
    pos = int(prefix + keep);
    return Acceptable;
  }

 private:
  int m_limit;
  QString m_last;
};

// A null widget or one that is not a line edit reads as empty text.
QString TextOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  return {};
}

// The program's own text is not held to the typing limit of the edit.
void SetText(QWidget* w, const QString& text) {
  auto* e = qobject_cast<QLineEdit*>(w);
  if (!e) return;
  const QValidator* limit = e->validator();
  // The validator is taken off while the text is set, then put back. textChanged still fires, so
  // CLimitValidator learns the new length.
  e->setValidator(nullptr);
  e->setText(text);
  e->setValidator(limit);
}

// Saving from a missing control empties the string, unlike the BOOL form below, which leaves its
// value alone.
void Exchange(BOOL save, QWidget* w, QString* value) {
  if (save)
    *value = TextOf(w);
  else
    SetText(w, *value);
}

// Any checkable button will do; the member is normalized to TRUE or FALSE on saving.
void Exchange(BOOL save, QWidget* w, BOOL* value) {
  auto* b = qobject_cast<QAbstractButton*>(w);
  if (!b) return;
  if (save)
    *value = b->isChecked() ? TRUE : FALSE;
  else
    b->setChecked(*value != 0);
}

void Enable(QWidget* page, int id, bool on) {
  if (QWidget* w = tessel41::GetDlgItem(page, id)) w->setEnabled(on);
}

bool Checked(const QWidget* page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(page, id));
  return b && b->isChecked();
}

}  // namespace

// ---- the common part -----------------------------------------------------------------

CPropertyPageBase::CPropertyPageBase(UINT nIDTemplate) : CDialogEx(nIDTemplate, nullptr, FALSE) {
  // Runs for each page, but only the first call registers anything.
  vlplay::RegisterPropertiesTemplates();
}

// Null for a missing control or one of another kind, so callers test the result.
QLineEdit* CPropertyPageBase::Edit(int nID) const { return qobject_cast<QLineEdit*>(GetDlgItem(nID)); }

BOOL CPropertyPageBase::OnInitDialog() {
  CDialogEx::OnInitDialog();
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    // An edit that already has a validator keeps its own limit, so a page must set one before it
    // calls this method. Edits without an id of their own are passed over.
    if (tessel41::GetDlgCtrlID(e) > 0 && !e->validator()) e->setMaxLength(kFieldLimit);
  }
  // A page's buttons are its Browse buttons: they caption in the page's own font,
  // the size of the labels and fields beside them, not in the large button font.
  for (CButtonEx* button : GetButtons())
    if (button) button->UseSystemFont();
  return TRUE;
}

// A disabled field is passed over, and the focus stays where it is.
void CPropertyPageBase::FocusEdit(int nID) {
  QLineEdit* e = Edit(nID);
  if (!e || !e->isEnabled()) return;
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();  // the caret ends at the end of the text, in view
}

// A missing button is ignored. The page is the connection's context, so the handler is
// disconnected when the page goes. The template is defined here, and so serves only the pages
// below.
template <class Fn>
void CPropertyPageBase::OnClicked(int nID, Fn fn) {
  if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(nID)))
    QObject::connect(b, &QAbstractButton::clicked, this, fn);
}

// ---- General -------------------------------------------------------------------------------

CGeneralPage::CGeneralPage() : CPropertyPageBase(IDD_GENERAL_PAGE) {}

BOOL CGeneralPage::OnInitDialog() {
  // Set before the base class runs, which would otherwise give the title the general length limit.
  if (QLineEdit* title = Edit(IDC_TITLE)) title->setValidator(new CLimitValidator(title, kTitleLimit));
  CPropertyPageBase::OnInitDialog();
  OnClicked(IDC_BROWSE_PROGRAM, [this] { OnBrowse(); });
  // A path longer than even the wide field is there whole in its tool tip.
  if (QLineEdit* program = Edit(IDC_START_PROGRAM))
    QObject::connect(program, &QLineEdit::textChanged, program,
                     [program](const QString& text) { program->setToolTip(text); });
  return TRUE;
}

BOOL CGeneralPage::DoDataExchange(BOOL save) {
  Exchange(save, GetDlgItem(IDC_TITLE), &m_strTitle);
  Exchange(save, GetDlgItem(IDC_START_PROGRAM), &m_strStartProgram);
  Exchange(save, GetDlgItem(IDC_COMMAND_LINE), &m_strCommandLine);
  Exchange(save, GetDlgItem(IDC_WORKING_FOLDER), &m_strWorkingFolder);
  Exchange(save, GetDlgItem(IDC_PUBLISHER), &m_strPublisher);
  return TRUE;
}

// A cancelled dialog leaves the fields and the browsed state as they were.
void CGeneralPage::OnBrowse() {
  QString path;
  if (!vlplay::BrowseForFile(this, GetDlgItemText(IDC_START_PROGRAM), IDS_FILTER_PROGRAMS,
                             QStringLiteral("exe"), &path))
    return;
  TakeBrowsedFile(path);
}

void CGeneralPage::TakeBrowsedFile(const QString& path) {
  // A desktop entry or a Linux program (no Windows extension) is filed as a title
  // that starts directly: its program, arguments and, for an empty title, its name.
  const QString lower = path.toLower();
  // Judged by the extension alone, on a lower-case copy, so "SETUP.EXE" and "setup.exe" are
  // treated alike.
  const bool windows = lower.endsWith(QLatin1String(".exe")) || lower.endsWith(QLatin1String(".com")) ||
                       lower.endsWith(QLatin1String(".bat"));
  CExecItem linuxItem;
  const QString host = platform::DosToHostPath(path);
  // All three conditions must hold. A file with another extension that ItemFromLinuxFile turns
  // down goes on to the Windows branch below.
  if (!windows && !host.isEmpty() && catalogue::ItemFromLinuxFile(host, &linuxItem)) {
    // Only noted here: the record gets the Linux part when the dialog is saved. A later browse
    // overrides an earlier one.
    m_browsed = Browsed::Linux;
    m_browsedLinux = linuxItem.m_Linux;
    SetDlgItemText(IDC_START_PROGRAM, linuxItem.m_Exec_Path);
    SetDlgItemText(IDC_COMMAND_LINE, linuxItem.m_Command_Line);
    if (GetDlgItemText(IDC_TITLE).isEmpty()) SetDlgItemText(IDC_TITLE, linuxItem.m_Title);
    return;
  }
  m_browsed = Browsed::Windows;
  SetDlgItemText(IDC_START_PROGRAM, path);
  // An empty title becomes the file's name without its extension; a name that is
  // all extension (".EXE") or has none gives no title.
  if (GetDlgItemText(IDC_TITLE).isEmpty()) {
    const QString name = SplitFileName(path, FALSE);
    // The last dot decides: "SETUP.V2.EXE" gives "SETUP.V2". For ".EXE" the dot is at 0 and for
    // "README" it is -1, so neither sets a title.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) SetDlgItemText(IDC_TITLE, name.left(dot));
  }
}

// Runs each time the tab is shown, so returning to the page puts the focus back in the title.
void CGeneralPage::showEvent(QShowEvent* event) {
  CPropertyPageBase::showEvent(event);
  FocusEdit(IDC_TITLE);
}

// ---- Picture -----------------------------------------------------------------------------

CPicturePage::CPicturePage() : CPropertyPageBase(IDD_PICTURE_PAGE) {}

// The path edit may lose the focus while the page goes; the page no longer watches it.
CPicturePage::~CPicturePage() {
  if (QLineEdit* path = Edit(IDC_PICTURE_PATH)) path->removeEventFilter(this);
}

BOOL CPicturePage::OnInitDialog() {
  CPropertyPageBase::OnInitDialog();
  // Ties the member to the control that the template made, so the base class must have created the
  // controls first.
  m_picture.SubclassDlgItem(IDC_PICTURE, this);
  // A typed path has no button to load its picture; eventFilter does it when the edit loses the
  // focus.
  if (QLineEdit* path = Edit(IDC_PICTURE_PATH)) path->installEventFilter(this);
  OnClicked(IDC_BROWSE_PICTURE, [this] { OnBrowse(); });
  return TRUE;
}

BOOL CPicturePage::DoDataExchange(BOOL save) {
  Exchange(save, GetDlgItem(IDC_PICTURE_PATH), &m_strPicturePath);
  return TRUE;
}

// Raised when shown, because the icon lies over the picture control and would be covered by it.
void CPicturePage::SetPlaceholder(bool shown) {
  if (QWidget* icon = GetDlgItem(IDC_PICTURE_ICON)) {
    icon->setVisible(shown);
    if (shown) icon->raise();
  }
}

bool CPicturePage::IsPlaceholderShown() const {
  const QWidget* icon = GetDlgItem(IDC_PICTURE_ICON);
  // Asks isHidden() and not isVisible(): while another tab is in front the icon is not visible,
  // though it would be once this page is shown.
  return icon && !icon->isHidden();
}

// The result is kept in m_bPictureShown, which showEvent reads, and the placeholder is its exact
// opposite.
BOOL CPicturePage::ShowPicture(const QString& path) {
  // An empty path shows nothing; the control is asked all the same, so that it drops
  // the picture it had.
  m_bPictureShown = m_picture.SetImage(path);
  SetPlaceholder(!m_bPictureShown);
  return m_bPictureShown;
}

void CPicturePage::OnBrowse() {
  QString path;
  // Bitmaps and icons first, then the other pictures the panels draw.
  if (!vlplay::BrowseForFile(this, GetDlgItemText(IDC_PICTURE_PATH),
                             {IDS_FILTER_PICTURE, IDS_FILTER_MORE_PICTURES}, QStringLiteral("bmp"),
                             &path))
    return;
  SetDlgItemText(IDC_PICTURE_PATH, path);
  // The picture is loaded at once, without waiting for the edit to lose the focus.
  ShowPicture(path);
}

// Only watches: the event goes on to the base class, so the edit still handles its own loss of
// focus. The picture is loaded again even if the path is unchanged.
bool CPicturePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(IDC_PICTURE_PATH)) {
    m_strPicturePath = GetDlgItemText(IDC_PICTURE_PATH);
    ShowPicture(m_strPicturePath);
  }
  return CPropertyPageBase::eventFilter(watched, event);
}

void CPicturePage::showEvent(QShowEvent* event) {
  CPropertyPageBase::showEvent(event);
  // The file may have gone since its picture was loaded, so it is looked for again. This step can
  // only turn the placeholder on; ShowPicture turns it off.
  if (!platform::GetFileStatus(GetDlgItemText(IDC_PICTURE_PATH)) || !m_bPictureShown)
    SetPlaceholder(true);
  FocusEdit(IDC_PICTURE_PATH);
}

// ---- CD Check ---------------------------------------------------------------------------

CCDCheckPage::CCDCheckPage() : CPropertyPageBase(IDD_CD_CHECK_PAGE) {}

BOOL CCDCheckPage::OnInitDialog() {
  CPropertyPageBase::OnInitDialog();
  OnClicked(IDC_BROWSE_CD_CHECK, [this] { OnBrowse(); });
  OnClicked(IDC_BROWSE_DISC_IMAGE, [this] { OnBrowseImage(); });
  return TRUE;
}

// Blank parts are dropped and the rest trimmed: " A.ISO ; ;B.CUE" gives "A.ISO" and "B.CUE". An
// empty field gives an empty list.
QStringList CCDCheckPage::SplitImages(const QString& field) {
  QStringList images;
  for (const QString& image : field.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!image.trimmed().isEmpty()) images << image.trimmed();
  return images;
}

// An empty text means that the image can be used; anything else is ready to show to the user. Both
// the Browse button and the dialog's save go through here.
QString CCDCheckPage::ImageProblem(const QString& image) {
  const QString host = platform::DosToHostPath(image);
  // A path no drive leads to names no file.
  if (host.isEmpty())
    return vlplay::DiscImageFailureText(image, platform::DiscImageError::Missing, {});
  return vlplay::CheckDiscImageFile(host, nullptr);
}

void CCDCheckPage::OnBrowseImage() {
  QStringList images = SplitImages(GetDlgItemText(IDC_DISC_IMAGE));
  QString path;
  if (!vlplay::BrowseForFile(this, images.isEmpty() ? QString() : images.first(),
                             IDS_FILTER_DISC_IMAGES, QStringLiteral("iso"), &path))
    return;
  // Checked before the field is changed, so a bad image leaves the list as it was.
  if (const QString problem = ImageProblem(path); !problem.isEmpty()) {
    QelMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    FocusEdit(IDC_DISC_IMAGE);
    return;
  }
  // Browsing replaces the first disc and keeps the others: "A.ISO;B.ISO" with "C.ISO" chosen
  // becomes "C.ISO;B.ISO". Further discs are typed in.
  if (images.isEmpty())
    images << path;
  else
    images[0] = path;
  SetDlgItemText(IDC_DISC_IMAGE, images.join(QLatin1Char(';')));
}

BOOL CCDCheckPage::DoDataExchange(BOOL save) {
  Exchange(save, GetDlgItem(IDC_CD_TITLE), &m_strCDTitle);
  Exchange(save, GetDlgItem(IDC_CD_CHECK_PATH), &m_strCDCheckPath);
  Exchange(save, GetDlgItem(IDC_CD_AUTODETECT), &m_bAutoDetect);
  // The images travel as one text, just as typed; ValidateAndSave splits them.
  Exchange(save, GetDlgItem(IDC_DISC_IMAGE), &m_strDiscImages);
  return TRUE;
}

void CCDCheckPage::OnBrowse() {
  const QString field = GetDlgItemText(IDC_CD_CHECK_PATH);
  QString start = field;
  const CCDRomDriveList drives;
  if (drives.GetCount() > 0) {
    // The drive in the field gives way to the first CD-ROM drive: "E:\SETUP" with "D:" first
    // starts from "D:\SETUP". The backslash is added when the rest lacks one, so that drive and
    // path join properly.
    QString rest = StripDrive(field);
    if (!rest.startsWith(QLatin1Char('\\'))) rest.prepend(QLatin1Char('\\'));
    start = drives.GetDrive(0) + rest;  // "D:" and "\SETUP\GAME.EXE"; "D:\" for none
  }
  QString path;
  // With no default extension, a name without a dot is taken as it stands.
  if (!vlplay::BrowseForFile(this, start, IDS_FILTER_ALL_FILES, QString(), &path)) return;
  SetDlgItemText(IDC_CD_CHECK_PATH, path);
}

void CCDCheckPage::showEvent(QShowEvent* event) {
  CPropertyPageBase::showEvent(event);
  FocusEdit(IDC_CD_TITLE);
}

// ---- Run Mode ---------------------------------------------------------------------------

CRunModePage::CRunModePage() : CPropertyPageBase(IDD_RUN_MODE_PAGE) {}

BOOL CRunModePage::OnInitDialog() {
  CPropertyPageBase::OnInitDialog();
  OnClicked(IDC_RUN_WINDOWS, [this] { OnRunWindows(); });
  OnClicked(IDC_RUN_MSDOS, [this] { OnRunMsdos(); });
  OnClicked(IDC_DEFAULT_STARTUP, [this] { OnUseDefault(); });
  OnClicked(IDC_BROWSE_AUTOEXEC, [this] { OnBrowseAutoexec(); });
  OnClicked(IDC_BROWSE_CONFIG, [this] { OnBrowseConfig(); });
  return TRUE;
}

BOOL CRunModePage::DoDataExchange(BOOL save) {
  if (save) {
    // With neither button checked the mode is -1, and loading -1 checks neither.
    m_nRunMode = Checked(this, IDC_RUN_WINDOWS) ? 0 : Checked(this, IDC_RUN_MSDOS) ? 1 : -1;
  } else {
    CheckDlgButton(IDC_RUN_WINDOWS, m_nRunMode == 0);
    CheckDlgButton(IDC_RUN_MSDOS, m_nRunMode == 1);
  }
  Exchange(save, GetDlgItem(IDC_AUTOEXEC_FILE), &m_strAutoexecFile);
  Exchange(save, GetDlgItem(IDC_CONFIG_FILE), &m_strConfigFile);
  Exchange(save, GetDlgItem(IDC_DEFAULT_STARTUP), &m_bUseDefault);
  Exchange(save, GetDlgItem(IDC_PROMPT_MSDOS), &m_bPrompt);
  return TRUE;
}

// The path fields need MS-DOS mode and no default files; the check boxes and Browse buttons follow
// the mode alone. Called for the loaded record and on each change of mode.
void CRunModePage::ApplyRunMode(BOOL msdos, BOOL useDefault) {
  const bool edits = msdos && !useDefault;
  Enable(this, IDC_AUTOEXEC_FILE, edits);
  Enable(this, IDC_CONFIG_FILE, edits);
  for (int id : {IDC_DEFAULT_STARTUP, IDC_PROMPT_MSDOS, IDC_BROWSE_AUTOEXEC, IDC_BROWSE_CONFIG})
    Enable(this, int(id), msdos != 0);
}

// The check box keeps its state while it is disabled, so going to Windows and back brings the same
// choice of startup files.
void CRunModePage::OnRunWindows() { ApplyRunMode(FALSE, Checked(this, IDC_DEFAULT_STARTUP)); }

void CRunModePage::OnRunMsdos() { ApplyRunMode(TRUE, Checked(this, IDC_DEFAULT_STARTUP)); }

// The box can be clicked only in MS-DOS mode, where it is enabled, so the mode need not be asked
// here.
void CRunModePage::OnUseDefault() {
  const bool edits = !Checked(this, IDC_DEFAULT_STARTUP);
  Enable(this, IDC_AUTOEXEC_FILE, edits);
  Enable(this, IDC_CONFIG_FILE, edits);
}

void CRunModePage::OnBrowseAutoexec() {
  QString path;
  // The field is changed here even while it is disabled for typing.
  if (vlplay::BrowseForFile(this, GetDlgItemText(IDC_AUTOEXEC_FILE), IDS_FILTER_AUTOEXEC,
                            QStringLiteral("pma"), &path))
    SetDlgItemText(IDC_AUTOEXEC_FILE, path);
}

void CRunModePage::OnBrowseConfig() {
  QString path;
  if (vlplay::BrowseForFile(this, GetDlgItemText(IDC_CONFIG_FILE), IDS_FILTER_CONFIG,
                            QStringLiteral("pmc"), &path))
    SetDlgItemText(IDC_CONFIG_FILE, path);
}

// ---- Install -------------------------------------------------------------------------------

CInstallPage::CInstallPage() : CPropertyPageBase(IDD_INSTALL_PAGE) {}

BOOL CInstallPage::OnInitDialog() {
  CPropertyPageBase::OnInitDialog();
  OnClicked(IDC_BROWSE_INSTALL, [this] { OnBrowseProgram(); });
  OnClicked(IDC_BROWSE_README, [this] { OnBrowseReadme(); });
  return TRUE;
}

BOOL CInstallPage::DoDataExchange(BOOL save) {
  Exchange(save, GetDlgItem(IDC_INSTALL_PROGRAM), &m_strInstallProgram);
  // A stored value beyond the list, say 7 with three entries, selects nothing and reads back as
  // -1, which the dialog files as 0.
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_INSTALL_FROM))) {
    if (save)
      m_nInstallFrom = list->currentIndex();
    else
      list->setCurrentIndex(m_nInstallFrom >= 0 && m_nInstallFrom < list->count() ? m_nInstallFrom : -1);
  }
  Exchange(save, GetDlgItem(IDC_README_FILE), &m_strReadme);
  Exchange(save, GetDlgItem(IDC_INSTALLED), &m_bInstalled);
  return TRUE;
}

void CInstallPage::OnBrowseProgram() {
  QString path;
  // The chosen path goes into the control only; the member gets it at the next exchange with save
  // TRUE.
  if (vlplay::BrowseForFile(this, GetDlgItemText(IDC_INSTALL_PROGRAM), IDS_FILTER_PROGRAMS,
                            QStringLiteral("exe"), &path))
    SetDlgItemText(IDC_INSTALL_PROGRAM, path);
}

void CInstallPage::OnBrowseReadme() {
  QString path;
  if (vlplay::BrowseForFile(this, GetDlgItemText(IDC_README_FILE), IDS_FILTER_TEXT,
                            QStringLiteral("txt"), &path))
    SetDlgItemText(IDC_README_FILE, path);
}

void CInstallPage::showEvent(QShowEvent* event) {
  CPropertyPageBase::showEvent(event);
  // Comes after the base class's handling, as on the other pages that place the focus when shown.
  FocusEdit(IDC_INSTALL_PROGRAM);
}
