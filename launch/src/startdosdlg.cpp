/*
 * Asks whether to restart in MS-DOS mode and stores the "do not show again" choice as soon as it
 * is clicked. The question mark is painted by the dialog itself, at the spot of a hidden control
 * that DoDataExchange looks up. The other buttons go to the base class.
 */
#include "launch/startdosdlg.h"

#include <QApplication>
#include <QPainter>
#include <QIcon>
#include <QStyle>

#include "core/settings.h"
#include "launch/launchtemplates.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "viewbase/appframe.h"

CStartDOSDlg::CStartDOSDlg(IAppFrame& frame, BOOL bIREnabled)
    : CDialogEx(IDD, frame.Window(), bIREnabled), m_frame(frame) {}

CStartDOSDlg::~CStartDOSDlg() = default;

int CStartDOSDlg::DoModal() {
  vlplay::RegisterLaunchTemplates();
  tessel41::ResourceModuleScope scope(&vlplay::Module());
  return CDialogEx::DoModal();
}

BOOL CStartDOSDlg::DoDataExchange(BOOL) {
  m_iconPlace = GetDlgItem(IDC_DOS_ICON);
  return TRUE;
}

BOOL CStartDOSDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  UpdateData(FALSE);
  if (m_bIREnabled) EnableAutoIR();
  // Paired with the TRUE in OnNcDestroy; without that the frame would go on counting this dialog
  // as open.
  m_frame.NotifyModal(FALSE);
  return TRUE;
}

BOOL CStartDOSDlg::OnCommand(int nID) {
  if (nID != static_cast<int>(IDC_NO_MSDOS_WARNING)) return CDialogEx::OnCommand(nID);
  OnNoWarningClicked();
  return TRUE;
}

void CStartDOSDlg::OnNoWarningClicked() {
  // Written at once: the choice stands even when the user then cancels.
  vlplay::settings::NoMSDOSWarning.Set(IsDlgButtonChecked(IDC_NO_MSDOS_WARNING) ? 1 : 0);
}

void CStartDOSDlg::OnNcDestroy() {
  CDialogEx::OnNcDestroy();
  m_frame.NotifyModal(TRUE);
}

void CStartDOSDlg::paintEvent(QPaintEvent* event) {
  // The base class paints first, so that its background does not cover the icon.
  CDialogEx::paintEvent(event);
  // Null until the exchange has run, or when the control does not exist.
  if (!m_iconPlace) return;
  // The system's question mark at the place holder's top-left corner, in the size
  // of a system icon.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this);
  // The place holder supplies only the position; its own 16 by 16 size is not used.
  const QPoint at = m_iconPlace->mapTo(this, QPoint(0, 0));
  QPainter p(this);
  icon.paint(&p, QRect(at, QSize(size, size)));
}

LONG CStartDOSDlg::OnRemoteVisible(UINT wParam) {
  ShowBlips(wParam == 0);
  return 0;
}
