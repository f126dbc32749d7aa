#include "launch/discimagechooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

#include "launch/launchtemplates.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "viewbase/appframe.h"

namespace {

// "Disc Images|*.iso;*.cue;*.bin|All Files|*.*||" as the file dialog's filters.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QStringLiteral("*.*"), QStringLiteral("*"));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}

// The open-file dialog for one image; its DOS path, or empty on Cancel.
QString BrowseForImage(QWidget* parent, const QString& near) {
  QFileDialog dialog(parent, QString::fromLatin1(CDiscImageChooser::kBrowseTitle));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(vlplay::Module().LoadString(IDS_FILTER_DISC_IMAGES)));
  const QString host = near.isEmpty() ? QString() : platform::DosToHostPath(near);
  if (!host.isEmpty()) dialog.setDirectory(QFileInfo(host).absolutePath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return platform::HostToDosPath(dialog.selectedFiles().first());
}

// Remote navigation as the window below has it; over a window of another kind, as
// the remote's presence says.
BOOL RemoteNavigationOf(QWidget* parent) {
  if (parent)
    if (const CThemedWindow* themed = CThemedWindow::FromHandle(parent->window()))
      return themed->IsIREnabled();
  return IAppFrame::MainFrame().IsRemotePresent();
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
    m_chosen = BrowseForImage(this, m_images.isEmpty() ? QString() : m_images.first());
    if (m_chosen.isEmpty()) return;
  }
  EndDialog(IDOK);
}

QString CDiscImageChooser::Choose(const QStringList& images, QWidget* parent) {
  CDiscImageChooser chooser(images, parent);
  return chooser.DoModal() == IDOK ? chooser.Chosen() : QString();
}
