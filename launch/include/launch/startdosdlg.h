#pragma once
// "Start MS-DOS Program" (dialog 209): the question before the restart into MS-DOS
// mode. Its check box writes "NoMSDOSWarning" at once, on every click.
#include <QPointer>

#include "res/resource.h"
#include "tessel41/dialogex.h"

class IAppFrame;
class QLabel;

class CStartDOSDlg : public CDialogEx {
 public:
  static constexpr UINT IDD = IDD_START_DOS;

  // Over frame's window; frame hears when the dialog opens and closes.
  CStartDOSDlg(IAppFrame& frame, BOOL bIREnabled);
  ~CStartDOSDlg() override;

  int DoModal() override;

  BOOL OnInitDialog() override;
  void OnNcDestroy() override;
  // The check box was clicked: its state goes to "NoMSDOSWarning" (1 ticked, 0 not).
  void OnNoWarningClicked();
  // The remote-control program's window was shown (wParam 1) or hidden (0): as in
  // the CD dialog, the blips are hidden while it is up.
  LONG OnRemoteVisible(UINT wParam);

  QPointer<QWidget> m_iconPlace;  // control 1004, where the question mark is drawn

 protected:
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
  BOOL OnCommand(int nID) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  IAppFrame& m_frame;
};
