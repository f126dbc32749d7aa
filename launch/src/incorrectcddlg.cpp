/*
 * Tells the user that a CD is not in the drive, showing its title and picture, and takes a disc
 * image as another way on. DoModal registers the templates before the base class builds the
 * window, OnInitDialog fills in text and picture, and OnCommand ends the dialog once an image is
 * chosen. The frame is told of opening and closing, so the two calls must stay paired.
 */
#include "launch/incorrectcddlg.h"

#include "launch/discimagechooser.h"
#include "launch/launchtemplates.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "viewbase/appframe.h"

CIncorrectCDDlg::CIncorrectCDDlg(const QString& cdTitle, const QString& bitmap, IAppFrame& frame,
                                 BOOL bIREnabled)
    : CDialogEx(IDD, frame.Window(), bIREnabled), m_strBitmap(bitmap), m_strCDTitle(cdTitle),
      m_frame(frame) {}

CIncorrectCDDlg::~CIncorrectCDDlg() = default;

int CIncorrectCDDlg::DoModal() {
  vlplay::RegisterLaunchTemplates();
  tessel41::ResourceModuleScope scope(&vlplay::Module());
  return CDialogEx::DoModal();
}

BOOL CIncorrectCDDlg::DoDataExchange(BOOL bSaveAndValidate) {
  // The exchange can run repeatedly, but the control may be subclassed only once.
  if (!m_image.GetSafeHwnd()) m_image.SubclassDlgItem(IDC_CD_PICTURE, this);
  if (bSaveAndValidate)
    m_strMessage = GetDlgItemText(IDC_CD_MESSAGE);
  else
    SetDlgItemText(IDC_CD_MESSAGE, m_strMessage);
  return TRUE;
}

BOOL CIncorrectCDDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  if (m_bIREnabled) EnableAutoIR();
  // The string is a printf format with one %s; the title is put in as it stands.
  QString format = vlplay::Module().LoadString(IDS_CD_NOT_IN_DRIVE);
  const qsizetype at = format.indexOf(QLatin1String("%s"));
  // Only the first %s is replaced: in "Insert %s now", at is 7 and two characters make way for the
  // title.
  m_strMessage = at < 0 ? format : format.replace(at, 2, m_strCDTitle);
  // Binds the picture control before the picture goes in.
  DoDataExchange(FALSE);
  m_bPictureShown = m_image.SetImage(m_strBitmap);
  UpdateData(FALSE);
  m_frame.NotifyModal(FALSE);
  return TRUE;
}

void CIncorrectCDDlg::OnActivate(UINT nState, QWidget* pWndOther, BOOL bMinimized) {
  // The template creates this icon hidden, so it appears only when SetImage returned FALSE.
  if (!m_bPictureShown)
    if (QWidget* icon = GetDlgItem(IDC_PICTURE_ICON)) icon->show();
  CDialogEx::OnActivate(nState, pWndOther, bMinimized);
}

BOOL CIncorrectCDDlg::OnCommand(int nID) {
  if (nID != int(IDC_CD_DISC_IMAGE)) return CDialogEx::OnCommand(nID);
  // A cancelled choice leaves the dialog as it was.
  const QString image = CDiscImageChooser::Choose(m_DiscImages, this);
  if (image.isEmpty()) return TRUE;
  // Retry also ends with IDOK; a non-empty m_strChosenImage marks this case.
  m_strChosenImage = image;
  EndDialog(IDOK);
  return TRUE;
}

void CIncorrectCDDlg::OnNcDestroy() {
  CDialogEx::OnNcDestroy();
  m_frame.NotifyModal(TRUE);
}

LONG CIncorrectCDDlg::OnRemoteVisible(UINT wParam) {
  ShowBlips(wParam == 0);
  return 0;
}
