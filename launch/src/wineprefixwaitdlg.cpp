/*
 * Shows a modal wait window with a busy bar while the Wine prefix is prepared; Cancel rejects the
 * dialog, which is how its user learns of it.
 */
#include "launch/wineprefixwaitdlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/progresswindow.h"

CWinePrefixWaitDlg::CWinePrefixWaitDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(vlplay::Module().LoadString(IDS_FRAME_CAPTION));
  const tessel41::ProgressWindowParts parts =
      tessel41::BuildProgressWindow(this, vlplay::Module().LoadString(IDS_PREPARING_WINE), IDC_PROGRESS);
  parts.text->setWordWrap(true);
  parts.bar->setRange(0, 0);  // busy: wineboot says nothing of how far it is
  m_pCancel = parts.cancel;
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  setModal(true);
  // With the width fixed, longer text wraps and needs more height instead.
  setFixedWidth(360);
}

CWinePrefixWaitDlg::~CWinePrefixWaitDlg() = default;
