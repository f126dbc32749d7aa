#pragma once
// The small modeless window that shows the update merge's progress, with a Cancel
// button that works while the merge runs.
#include <QDialog>
#include <QElapsedTimer>
#include <functional>

#include "platform/win32.h"

class QProgressBar;
class QPushButton;

class CUpdateProgressDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 270;
  static constexpr int IDC_PROGRESS = 1057;

  explicit CUpdateProgressDlg(long total);
  ~CUpdateProgressDlg() override;

  // Makes and shows the window, without a parent, and sets up the bar.
  BOOL Create();
  void Step();
  // Lets the window's pending events (the Cancel click) be handled; called by the
  // merge after every entry, before it reads m_bCancelled. Runs the event loop at
  // most every few milliseconds so that the merge stays fast, and never runs
  // timers or socket notifiers (see CCatalogueUi for what else is held back).
  void PumpMessages();
  void DestroyWindow();

  long m_nTotal;
  BOOL m_bCancelled = FALSE;

  // Called on each PumpMessages with the dialog (lets a caller without a user
  // press Cancel at a chosen moment).
  static std::function<void(CUpdateProgressDlg&)>& PumpHook();

 protected:
  void reject() override;

 private:
  void OnCancel();

  QProgressBar* m_pProgress = nullptr;
  QPushButton* m_pCancel = nullptr;
  QElapsedTimer m_sincePump;
  long m_nStepped = 0;
};
