#include "launch/wineprefixwaitdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/resource.h"
#include "res/vlplay_module.h"

CWinePrefixWaitDlg::CWinePrefixWaitDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(vlplay::Module().LoadString(IDS_FRAME_CAPTION));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(vlplay::Module().LoadString(IDS_PREPARING_WINE), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QString::number(IDC_PROGRESS));
  bar->setProperty("controlId", IDC_PROGRESS);
  bar->setTextVisible(false);
  bar->setRange(0, 0);  // busy: wineboot says nothing of how far it is
  layout->addWidget(bar);
  auto* row = new QHBoxLayout;
  row->addStretch();
  m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_pCancel->setObjectName(QString::number(IDCANCEL));
  m_pCancel->setProperty("controlId", IDCANCEL);
  row->addWidget(m_pCancel);
  row->addStretch();
  layout->addLayout(row);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  setModal(true);
  setFixedWidth(360);
}

CWinePrefixWaitDlg::~CWinePrefixWaitDlg() = default;
