#include "cataloguewnd/updateprogressdlg.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include "tessel41/progresswindow.h"

namespace {
constexpr qint64 kPumpIntervalMs = 20;
}

std::function<void(CUpdateProgressDlg&)>& CUpdateProgressDlg::PumpHook() {
  static std::function<void(CUpdateProgressDlg&)> hook;
  return hook;
}

CUpdateProgressDlg::CUpdateProgressDlg(long total) : QDialog(nullptr), m_nTotal(total) {
  setWindowTitle(QStringLiteral("Playmoor"));
  setObjectName(QString::number(IDD));
  const tessel41::ProgressWindowParts parts =
      tessel41::BuildProgressWindow(this, QStringLiteral("Updating database entries..."), IDC_PROGRESS);
  m_pProgress = parts.bar;
  m_pCancel = parts.cancel;
  connect(m_pCancel, &QPushButton::clicked, this, &CUpdateProgressDlg::OnCancel);
  setFixedSize(260, 110);
}

CUpdateProgressDlg::~CUpdateProgressDlg() = default;

BOOL CUpdateProgressDlg::Create() {
  // The whole count is the range: a bar limited to 16 bits would wrap beyond
  // 65535 entries.
  // (A range of 0 to 0 would show a busy bar for an empty update file.)
  m_pProgress->setRange(0, static_cast<int>(qMax<long>(m_nTotal, 1)));
  m_pProgress->setValue(0);
  m_nStepped = 0;
  show();
  m_sincePump.start();
  return TRUE;
}

void CUpdateProgressDlg::Step() {
  if (m_nStepped >= m_pProgress->maximum()) return;
  ++m_nStepped;
  // The bar repaints at once on every visible change; moving it in steps of a
  // fraction of a percent keeps a merge of many entries fast.
  const long shown = m_pProgress->value();
  if ((m_nStepped - shown) * 400 >= m_pProgress->maximum() || m_nStepped == m_pProgress->maximum())
    m_pProgress->setValue(static_cast<int>(m_nStepped));
}

void CUpdateProgressDlg::PumpMessages() {
  if (PumpHook()) PumpHook()(*this);
  if (!m_sincePump.isValid() || m_sincePump.elapsed() >= kPumpIntervalMs) {
    // Timers and socket notifiers stay due until the normal event loop runs again,
    // after the merge: their handlers may use the catalogue.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    m_sincePump.restart();
  }
}

void CUpdateProgressDlg::DestroyWindow() { hide(); }

void CUpdateProgressDlg::OnCancel() {
  m_bCancelled = TRUE;
  hide();
}

void CUpdateProgressDlg::reject() { OnCancel(); }
