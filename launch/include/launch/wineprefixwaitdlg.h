#pragma once
// The window a Windows program's launch waits behind while Wine's prefix is made:
// what is going on, a busy bar and Cancel. It is modal and titled with the
// program's name, so that the remote's keys reach it (Back is Escape, which cancels
// like the button). Cancelling gives up the launch; the prefix goes on being made.
#include <QDialog>

#include "platform/win32.h"

class QPushButton;

class CWinePrefixWaitDlg : public QDialog {
 public:
  static constexpr int IDC_PROGRESS = 1057;

  explicit CWinePrefixWaitDlg(QWidget* parent);
  ~CWinePrefixWaitDlg() override;

  QPushButton* CancelButton() const { return m_pCancel; }

 private:
  QPushButton* m_pCancel = nullptr;
};

namespace vlplay {
// The window while it is open (null otherwise).
CWinePrefixWaitDlg* OpenWinePrefixWaitDlg();
}  // namespace vlplay
