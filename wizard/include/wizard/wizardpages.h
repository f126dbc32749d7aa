#pragma once
// The five pages of the install wizard, on templates 259, 260, 267, 264 and 261.
// They hold no data of their own beyond what the wizard hands them: the working
// item, which the name and category pages fill, and the install set, whose current
// row becomes the title chosen on the name page.
#include <QString>

#include "platform/win32.h"
#include "wizard/wizardsheet.h"

class CExecItem;
class CInstallSet;
class CVlplayDoc;
class QComboBox;
class QLabel;
class QListWidget;

// Welcome text; Next only.
class CIntroPage : public CWizardPage {
 public:
  CIntroPage();
  BOOL OnSetActive() override;
};

// Publisher (combo 1033: "All Titles", then the catalogue's publishers) and title
// (sorted list 1037 of the install set's titles). Leaving the page looks the chosen
// title up in the install set and copies its row into the working item.
class CNamePage : public CWizardPage {
 public:
  CNamePage();
  // preset may be null; the others must live as long as the page.
  void Setup(CVlplayDoc* pDoc, CInstallSet* pSet, CExecItem* pItem, const CExecItem* pPreset);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // The publisher combo's selection changed (by the user, or for the preset).
  void OnSelChangePublisher();
  // Whether the last lookup on leaving the page found the title: then, and only
  // then, the install set's current row is that title.
  BOOL TitleFound() const { return m_bFound; }

  QString m_strPublisher;  // the chosen publisher text ("All Titles" included)
  QString m_strTitle;      // the chosen title text

 protected:
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;

 private:
  QComboBox* Publishers() const;
  QListWidget* Titles() const;
  void FillTitles();

  CVlplayDoc* m_pDoc = nullptr;
  CInstallSet* m_pSet = nullptr;
  CExecItem* m_pItem = nullptr;
  const CExecItem* m_pPreset = nullptr;
  BOOL m_bFound = FALSE;
};

// The category the title goes into (combo 1052 of the category names).
class CCategoryPage : public CWizardPage {
 public:
  CCategoryPage();
  void Setup(CVlplayDoc* pDoc, CExecItem* pItem, const CExecItem* pPreset);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The working item's category = the selected entry's index (-1: none selected).
  BOOL OnKillActive() override;

 private:
  QComboBox* Categories() const;

  CVlplayDoc* m_pDoc = nullptr;
  CExecItem* m_pItem = nullptr;
  const CExecItem* m_pPreset = nullptr;
};

// Advice about the sound card; "Settings..." (1065) opens the desktop's sound
// settings (wizard/soundsettings.h).
class CInfoPage : public CWizardPage {
 public:
  CInfoPage();
  BOOL OnSetActive() override;

 protected:
  void OnCommand(int nID) override;
};

// The last page: the first line of the title's read-me file in box 1053 (hidden
// when there is no file to read), and Finish. For a title installed from CD-ROM,
// "Disc Image..." (1081) picks a disc image to install from; an image that cannot be
// used is said and not taken. Box 1080 names the image the install starts from: the
// one chosen, else the title's first disc image.
class CRunPage : public CWizardPage {
 public:
  CRunPage();
  // pName and pSet: the page that finds the chosen title and the set it is found in,
  // whose current row is then that title (its stored images are read from pDoc).
  void Setup(CVlplayDoc* pDoc, CExecItem* pItem, const CNamePage* pName = nullptr,
             CInstallSet* pSet = nullptr);

  BOOL OnSetActive() override;

  QString m_strReadme;  // the read-me text shown
  // The disc image chosen for the title on the page (a DOS path), empty when none;
  // dropped when another title is chosen.
  QString m_strDiscImage;

 protected:
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  void OnCommand(int nID) override;

 private:
  QLabel* ReadmeBox() const;
  void ShowDiscImage();

  // The title's own first disc image (a DOS path), or empty.
  QString StoredImage() const;

  QString m_strImageTitle;  // the title m_strDiscImage was chosen for

  CVlplayDoc* m_pDoc = nullptr;
  CExecItem* m_pItem = nullptr;
  const CNamePage* m_pName = nullptr;
  CInstallSet* m_pSet = nullptr;
};

namespace vlplay {
// The first line of the file at a DOS path, without its line break (LF, CR LF or a
// lone CR), read as Windows text. FALSE when the file is missing or cannot be read.
BOOL ReadFirstLine(const QString& dosPath, QString* line);
}  // namespace vlplay
