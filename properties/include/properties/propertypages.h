#pragma once
// The five pages of the Program Properties dialog. Each is a child dialog built from
// its template inside the dialog's tab control; it holds the values of one group of
// record fields and moves them to and from its controls on request (UpdateData:
// TRUE reads the controls, FALSE fills them). The pages add the Browse buttons, the
// Run Mode page's enabling rules, the Picture page's preview and the focus each page
// takes when it is shown.
#include <QString>
#include <QStringList>

#include "catalogue/execitem.h"
#include "tessel41/dialogex.h"
#include "viewbase/velimage.h"

class QLineEdit;
class QShowEvent;

class CPropertyPageBase : public CDialogEx {
 public:
  CPropertyPageBase(UINT nIDTemplate);

  // The edit with that id, or null.
  QLineEdit* Edit(int nID) const;

 protected:
  BOOL OnInitDialog() override;
  // Puts the focus on the edit with that id and selects all its text, caret at the
  // end.
  void FocusEdit(int nID);
  // Connects a push button of the page to fn.
  template <class Fn>
  void OnClicked(int nID, Fn fn);
};

// Resource 252, caption "General".
class CGeneralPage : public CPropertyPageBase {
 public:
  // Characters the Title edit takes from the keyboard or a paste; a longer title
  // already stored is shown whole and kept.
  static constexpr int kTitleLimit = 64;

  CGeneralPage();

  QString m_strTitle;
  QString m_strStartProgram;
  QString m_strCommandLine;
  QString m_strWorkingFolder;  // shown, never filled nor read by the dialog
  QString m_strPublisher;

  // What the last Browse chose: nothing yet, a Windows or MS-DOS program, or a Linux
  // program (a desktop entry or an executable), whose part of the record is then
  // m_browsedLinux. The dialog makes the record that kind on OK.
  enum class Browsed { Nothing, Windows, Linux };
  Browsed m_browsed = Browsed::Nothing;
  CLinuxProgram m_browsedLinux;

  void OnBrowse();
  // Puts a chosen file into the page as Browse does (for the file dialog's answer).
  void TakeBrowsedFile(const QString& path);

 protected:
  BOOL OnInitDialog() override;
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  void showEvent(QShowEvent* event) override;
};

// Resource 253, caption "Picture".
class CPicturePage : public CPropertyPageBase {
 public:
  CPicturePage();
  ~CPicturePage() override;

  QString m_strPicturePath;
  CVelImage m_picture;  // control 1030

  // Asks the picture control to show path; shows the placeholder icon (1059) when it
  // shows nothing (no path, no such file, or a file that is no picture), hides it
  // when it shows the picture. The control's answer.
  BOOL ShowPicture(const QString& path);
  // Whether the placeholder icon is up.
  bool IsPlaceholderShown() const;  // for tests
  void OnBrowse();

 protected:
  BOOL OnInitDialog() override;
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetPlaceholder(bool shown);
  BOOL m_bPictureShown = FALSE;
};

// Resource 256, caption "CD Check".
class CCDCheckPage : public CPropertyPageBase {
 public:
  CCDCheckPage();

  QString m_strCDTitle;
  QString m_strCDCheckPath;
  BOOL m_bAutoDetect = FALSE;
  // The title's disc images, as the field holds them: DOS paths separated by ';'.
  QString m_strDiscImages;

  // The Browse dialog for the disc image: the chosen file becomes the first disc. A
  // file that cannot be a disc is said as a dropped one is, and the field keeps what
  // it had, with the focus.
  void OnBrowseImage();

  // The field's images (DOS paths), trimmed, empty entries left out.
  static QStringList SplitImages(const QString& field);
  // The message for an image (a DOS path) that cannot be a title's disc, the one a
  // drop on a card gives; empty when it can be.
  static QString ImageProblem(const QString& image);

  // The Browse dialog starts on the first CD-ROM drive: its root followed by the
  // check path without its drive (the drive's root itself for an empty path).
  void OnBrowse();

 protected:
  BOOL OnInitDialog() override;
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  void showEvent(QShowEvent* event) override;
};

// Resource 254, caption "Run Mode".
class CRunModePage : public CPropertyPageBase {
 public:
  CRunModePage();

  int m_nRunMode = -1;  // 0 without restarting Windows, 1 MS-DOS mode, -1 none
  QString m_strAutoexecFile;
  QString m_strConfigFile;
  BOOL m_bUseDefault = FALSE;
  BOOL m_bPrompt = FALSE;

  // The enabling of the run mode's controls for a run mode and the state of "Use
  // default startup files": in MS-DOS mode everything is enabled except the two
  // template edits, which are enabled only while the default files are not used;
  // otherwise the edits, both Browse buttons and both check boxes are disabled.
  void ApplyRunMode(BOOL msdos, BOOL useDefault);

  void OnRunWindows();
  void OnRunMsdos();
  void OnUseDefault();
  void OnBrowseAutoexec();
  void OnBrowseConfig();

 protected:
  BOOL OnInitDialog() override;
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
};

// Resource 266, caption "Install".
class CInstallPage : public CPropertyPageBase {
 public:
  CInstallPage();

  QString m_strInstallProgram;
  int m_nInstallFrom = -1;  // list position: CD-ROM, Floppy Diskette, Install Program Path
  QString m_strReadme;
  BOOL m_bInstalled = FALSE;

  void OnBrowseProgram();
  void OnBrowseReadme();

 protected:
  BOOL OnInitDialog() override;
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  void showEvent(QShowEvent* event) override;
};
