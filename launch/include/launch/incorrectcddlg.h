#pragma once
// "Incorrect CD-ROM" (dialog 186): asks for the program's CD, with the program's
// picture (or the program icon when there is none) beside the message. Retry (IDOK)
// looks again, Select Another (IDCANCEL) gives up. Disc Image... offers the title's
// disc images and a file chooser for another one: a choice ends the dialog as Retry
// does, with the image in m_strChosenImage for the caller to insert.
#include <QString>
#include <QStringList>

#include "res/resource.h"
#include "tessel41/dialogex.h"
#include "viewbase/velimage.h"

class IAppFrame;

// The Disc Image... button.
inline constexpr UINT IDC_CD_DISC_IMAGE = 1098;

class CIncorrectCDDlg : public CDialogEx {
 public:
  static constexpr UINT IDD = IDD_INCORRECT_CD;

  // Over frame's window; frame hears when the dialog opens and closes.
  CIncorrectCDDlg(const QString& cdTitle, const QString& bitmap, IAppFrame& frame, BOOL bIREnabled);
  ~CIncorrectCDDlg() override;

  // Runs with VLPLAY's resources (templates registered on first use).
  int DoModal() override;

  BOOL OnInitDialog() override;
  void OnActivate(UINT nState, QWidget* pWndOther, BOOL bMinimized) override;
  void OnNcDestroy() override;
  // The remote-control program's window was shown (wParam 1) or hidden (0): the
  // blips are hidden while it is up.
  LONG OnRemoteVisible(UINT wParam);

  QString m_strMessage;  // control 1000
  CVelImage m_image;     // control 1031
  BOOL m_bPictureShown = FALSE;
  QString m_strBitmap;
  QString m_strCDTitle;
  QStringList m_DiscImages;  // the title's images offered (DOS paths, disc 1 first)
  QString m_strChosenImage;  // set when the dialog ended with an image chosen

 protected:
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  BOOL OnCommand(int nID) override;

 private:
  IAppFrame& m_frame;
};
