#include "launch/discimagechooser.h"

#include <QListWidget>

#include "launch/launchtemplates.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "viewbase/appframe.h"
#include "viewbase/discimagefile.h"

namespace {

// Remote navigation as the window below has it; over a window of another kind, as
// the main frame that window belongs to says about the remote's presence.
BOOL RemoteNavigationOf(QWidget* parent) {
  if (parent)
    if (const CThemedWindow* themed = CThemedWindow::FromHandle(parent->window()))
      return themed->IsIREnabled();
  return RemotePresentFor(parent);
}

}  // namespace

CDiscImageChooser::CDiscImageChooser(const QStringList& images, QWidget* parent)
    : CDialogEx(IDD, parent, RemoteNavigationOf(parent)), m_images(images) {
  vlplay::RegisterLaunchTemplates();
  {
    tessel41::ResourceModuleScope scope(&vlplay::Module());
    Create(IDD, parent);
  }
  m_list = qobject_cast<QListWidget*>(GetDlgItem(IDC_DISC_IMAGE_LIST));
  if (!m_list) m_list = new QListWidget(this);  // never without its list
  for (qsizetype i = 0; i < images.size(); ++i) {
    const QString name = images[i].mid(images[i].lastIndexOf(QLatin1Char('\\')) + 1);
    m_list->addItem(QStringLiteral("Disc %1: %2").arg(i + 1).arg(name));
  }
  m_list->addItem(QString::fromLatin1(kOtherImage));
  m_list->setCurrentRow(0);
  // Return is the OK button's (the default one); a double click on an entry too.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  m_list->setFocus();
}

CDiscImageChooser::~CDiscImageChooser() = default;

int CDiscImageChooser::DoModal() {
  vlplay::RegisterLaunchTemplates();
  tessel41::ResourceModuleScope scope(&vlplay::Module());
  return CDialogEx::DoModal();
}

void CDiscImageChooser::accept() { OnOK(); }

void CDiscImageChooser::OnOK() {
  const int row = m_list->currentRow();
  if (row < 0) return;
  if (row < m_images.size()) {
    m_chosen = m_images[row];
  } else {
    // The file chooser; its Cancel leaves the list open.
    m_chosen = vlplay::BrowseForDiscImage(this, m_images.isEmpty() ? QString() : m_images.first());
    if (m_chosen.isEmpty()) return;
  }
  EndDialog(IDOK);
}

QString CDiscImageChooser::Choose(const QStringList& images, QWidget* parent) {
  CDiscImageChooser chooser(images, parent);
  return chooser.DoModal() == IDOK ? chooser.Chosen() : QString();
}
