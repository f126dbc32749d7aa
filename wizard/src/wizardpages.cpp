#include "wizard/wizardpages.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStringDecoder>
#include <algorithm>

#include "catalogue/categories.h"
#include "catalogue/daoexception.h"
#include "catalogue/execitem.h"
#include "catalogue/installset.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "viewbase/discimagefile.h"
#include "viewbase/viewmsgbox.h"
#include "wizard/soundsettings.h"
#include "wizard/templates.h"

namespace {

// Selects the first entry that begins with text (case ignored), as the platform's
// string exchange toward a list does; an empty text or no such entry leaves the
// selection as it is.
void SelectString(QComboBox* combo, const QString& text) {
  if (!combo || text.isEmpty()) return;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
}

void SelectString(QListWidget* list, const QString& text) {
  if (!list || text.isEmpty()) return;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
      list->setCurrentRow(i);
      return;
    }
  }
}

QString SelectedText(const QListWidget* list) {
  if (!list) return {};
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

}  // namespace

// ---- CIntroPage ---------------------------------------------------------------------

CIntroPage::CIntroPage() : CWizardPage(IDD_WIZARD_INTRO) { vlplay::RegisterWizardTemplates(); }

BOOL CIntroPage::OnSetActive() {
  const BOOL result = CWizardPage::OnSetActive();
  GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return result;
}

// ---- CNamePage ----------------------------------------------------------------------

CNamePage::CNamePage() : CWizardPage(IDD_WIZARD_NAME) { vlplay::RegisterWizardTemplates(); }

void CNamePage::Setup(CVlplayDoc* pDoc, CInstallSet* pSet, CExecItem* pItem,
                      const CExecItem* pPreset) {
  m_pDoc = pDoc;
  m_pSet = pSet;
  m_pItem = pItem;
  m_pPreset = pPreset;
}

QComboBox* CNamePage::Publishers() const {
  return qobject_cast<QComboBox*>(GetDlgItem(int(IDC_WIZARD_PUBLISHERS)));
}

QListWidget* CNamePage::Titles() const {
  return qobject_cast<QListWidget*>(GetDlgItem(int(IDC_WIZARD_TITLES)));
}

BOOL CNamePage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  QComboBox* publishers = Publishers();
  QListWidget* titles = Titles();
  if (!publishers || !titles) return TRUE;
  // The list sorts its titles itself, without regard to case (FillTitles).
  titles->setSortingEnabled(false);
  QObject::connect(publishers, &QComboBox::activated, this, [this] { OnSelChangePublisher(); });

  publishers->addItem(vlplay::Module().LoadString(IDS_ALL_PUBLISHERS));
  if (m_pDoc) {
    try {
      QString name;
      for (BOOL more = m_pDoc->GetFirstPublisher(name); more; more = m_pDoc->GetNextPublisher(name))
        if (!name.isEmpty()) publishers->addItem(name);
    } catch (const CDaoException&) {
      // The titles of every publisher stay reachable through "All Titles".
    }
  }
  UpdateData(FALSE);

  if (m_pPreset) {
    publishers->setCurrentIndex(
        publishers->findText(m_pPreset->m_Publisher, Qt::MatchExactly | Qt::MatchCaseSensitive));
    OnSelChangePublisher();
    const QList<QListWidgetItem*> found =
        titles->findItems(m_pPreset->m_Title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) titles->setCurrentItem(found.first());
  } else {
    publishers->setCurrentIndex(0);
    FillTitles();
  }
  return TRUE;
}

void CNamePage::OnSelChangePublisher() {
  QComboBox* publishers = Publishers();
  if (!publishers) return;
  const int index = publishers->currentIndex();
  if (index < 0) return;
  if (m_pSet) {
    try {
      if (index == 0)
        m_pSet->FilterByPublisher();
      else
        m_pSet->FilterByPublisher(publishers->itemText(index));
    } catch (const CDaoException&) {
      // Nothing could be read: the list comes out empty.
    }
  }
  FillTitles();
  // The choice just made is the chosen publisher, so the exchange toward the
  // controls keeps it; the chosen title stays selected when the list still has it.
  m_strPublisher = publishers->currentText();
  UpdateData(FALSE);
}

void CNamePage::FillTitles() {
  QListWidget* titles = Titles();
  if (!titles) return;
  titles->clear();
  QStringList names;
  if (m_pSet && m_pSet->IsOpen()) {
    QString title;
    for (BOOL more = m_pSet->GetFirstTitle(title); more; more = m_pSet->GetNextTitle(title))
      if (!title.isEmpty()) names << title;
  }
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  titles->addItems(names);
  if (titles->count() > 0) titles->setCurrentRow(0);
}

BOOL CNamePage::DoDataExchange(BOOL bSaveAndValidate) {
  QComboBox* publishers = Publishers();
  QListWidget* titles = Titles();
  if (!publishers || !titles) return FALSE;
  if (bSaveAndValidate) {
    m_strPublisher = publishers->currentIndex() >= 0 ? publishers->currentText() : QString();
    m_strTitle = SelectedText(titles);
  } else {
    SelectString(publishers, m_strPublisher);
    SelectString(titles, m_strTitle);
  }
  return TRUE;
}

BOOL CNamePage::OnSetActive() {
  const BOOL result = CWizardPage::OnSetActive();
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return result;
}

BOOL CNamePage::OnKillActive() {
  CWizardPage::OnKillActive();
  // The set is already limited to the chosen publisher; a title that is not there
  // (nothing chosen, an empty list) leaves the working item as it was, and the
  // set's current row is then no chosen title.
  m_bFound = FALSE;
  if (m_pSet && m_pItem && m_pSet->IsOpen() && !m_strTitle.isEmpty())
    m_bFound = m_pSet->FindTitle(m_strTitle, m_strPublisher, m_pItem);
  return TRUE;
}

// ---- CCategoryPage ------------------------------------------------------------------

CCategoryPage::CCategoryPage() : CWizardPage(IDD_WIZARD_CATEGORY) {
  vlplay::RegisterWizardTemplates();
}

void CCategoryPage::Setup(CVlplayDoc* pDoc, CExecItem* pItem, const CExecItem* pPreset) {
  m_pDoc = pDoc;
  m_pItem = pItem;
  m_pPreset = pPreset;
}

QComboBox* CCategoryPage::Categories() const {
  return qobject_cast<QComboBox*>(GetDlgItem(int(IDC_WIZARD_CATEGORIES)));
}

BOOL CCategoryPage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  QComboBox* categories = Categories();
  if (!categories) return TRUE;
  // There are four categories; the list ends at the first one without a name.
  if (m_pDoc) {
    for (UINT i = 0; i < kCategoryCount; ++i) {
      const QString name = m_pDoc->GetCategoryName(i);
      if (name.isEmpty()) break;
      categories->addItem(name);
    }
  }
  const int index = m_pPreset ? int(m_pPreset->m_Category) : 0;
  categories->setCurrentIndex(index >= 0 && index < categories->count() ? index : -1);
  return TRUE;
}

BOOL CCategoryPage::OnSetActive() {
  const BOOL result = CWizardPage::OnSetActive();
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return result;
}

BOOL CCategoryPage::OnKillActive() {
  if (m_pItem)
    if (QComboBox* categories = Categories()) m_pItem->m_Category = categories->currentIndex();
  return CWizardPage::OnKillActive();
}

// ---- CInfoPage ----------------------------------------------------------------------

CInfoPage::CInfoPage() : CWizardPage(IDD_WIZARD_INFO) { vlplay::RegisterWizardTemplates(); }

BOOL CInfoPage::OnSetActive() {
  const BOOL result = CWizardPage::OnSetActive();
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return result;
}

void CInfoPage::OnCommand(int nID) {
  if (nID == int(IDC_SOUND_SETTINGS)) vlplay::OpenSoundSettings();
}

// ---- CRunPage -----------------------------------------------------------------------

CRunPage::CRunPage() : CWizardPage(IDD_WIZARD_RUN) { vlplay::RegisterWizardTemplates(); }

void CRunPage::Setup(CVlplayDoc* pDoc, CExecItem* pItem, const CNamePage* pName,
                     CInstallSet* pSet) {
  m_pDoc = pDoc;
  m_pItem = pItem;
  m_pName = pName;
  m_pSet = pSet;
}

QString CRunPage::StoredImage() const {
  // The images the install would start from without a choice here (the wizard's).
  if (!m_pItem) return {};
  if (!m_pItem->m_DiscImages.isEmpty()) return m_pItem->m_DiscImages.first();
  if (!m_pDoc || !m_pName || !m_pName->TitleFound() || !m_pSet || !m_pSet->IsOpen()) return {};
  const QStringList images = m_pDoc->GetDiscImages(LONG(m_pSet->GetBookmark()));
  return images.isEmpty() ? QString() : images.first();
}

QLabel* CRunPage::ReadmeBox() const {
  return qobject_cast<QLabel*>(GetDlgItem(int(IDC_WIZARD_README)));
}

BOOL CRunPage::OnSetActive() {
  const BOOL result = CWizardPage::OnSetActive();
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  QString line;
  // A read-me that cannot be read counts as missing.
  const bool shown = m_pItem && vlplay::ReadFirstLine(m_pItem->m_Install_Readme, &line);
  m_strReadme = shown ? line : QString();
  if (QLabel* box = ReadmeBox()) box->setVisible(shown);
  const QString title = m_pItem ? m_pItem->m_Publisher + QLatin1Char('\n') + m_pItem->m_Title : QString();
  if (title != m_strImageTitle) m_strDiscImage.clear();
  ShowDiscImage();
  UpdateData(FALSE);
  return result;
}

void CRunPage::ShowDiscImage() {
  // Only a CD can be an image.
  const bool cd = m_pItem && m_pItem->m_Install_Media == 0;
  if (QWidget* button = GetDlgItem(int(IDC_BROWSE_DISC_IMAGE))) button->setVisible(cd);
  if (auto* name = qobject_cast<QLabel*>(GetDlgItem(int(IDC_DISC_IMAGE)))) {
    name->setVisible(cd);
    const QString image = !cd                        ? QString()
                          : m_strDiscImage.isEmpty() ? StoredImage()
                                                     : m_strDiscImage;
    name->setText(image.mid(image.lastIndexOf(QLatin1Char('\\')) + 1));
  }
}

void CRunPage::OnCommand(int nID) {
  if (nID != int(IDC_BROWSE_DISC_IMAGE) || !m_pItem) return;
  const QString chosen = vlplay::BrowseForDiscImage(GetSheet(), m_strDiscImage);
  if (chosen.isEmpty()) return;
  if (const QString problem = vlplay::CheckDiscImageFile(platform::DosToHostPath(chosen), nullptr);
      !problem.isEmpty()) {
    vlplay::ViewMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_strDiscImage = chosen;
  m_strImageTitle = m_pItem->m_Publisher + QLatin1Char('\n') + m_pItem->m_Title;
  ShowDiscImage();
}

BOOL CRunPage::DoDataExchange(BOOL bSaveAndValidate) {
  QLabel* box = ReadmeBox();
  if (!box) return FALSE;
  if (!bSaveAndValidate) box->setText(m_strReadme);
  return TRUE;
}

namespace vlplay {

BOOL ReadFirstLine(const QString& dosPath, QString* line) {
  if (dosPath.isEmpty()) return FALSE;
  const QString host = platform::DosToHostPath(dosPath);
  if (host.isEmpty() || !QFileInfo(host).isFile()) return FALSE;
  QFile file(host);
  if (!file.open(QIODevice::ReadOnly)) return FALSE;
  // One line is all that is shown; a file without line breaks is read up to a
  // bound, not whole.
  constexpr qint64 kMaxLine = 64 * 1024;
  QByteArray bytes;
  char c = 0;
  while (bytes.size() < kMaxLine && file.getChar(&c)) {
    if (c == '\n' || c == '\r') break;
    bytes.append(c);
  }
  if (file.error() != QFileDevice::NoError) return FALSE;
  // Written on Windows: UTF-8 when it is valid UTF-8, else the Western code page.
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) text = QString::fromLatin1(bytes);
  if (line) *line = text;
  return TRUE;
}

}  // namespace vlplay
