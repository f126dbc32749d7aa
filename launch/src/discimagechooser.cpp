#include "launch/discimagechooser.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

#include "viewbase/discimagefile.h"

CDiscImageChooser::CDiscImageChooser(const QStringList& images, QWidget* parent)
    : QDialog(parent), m_images(images), m_list(new QListWidget(this)) {
  setWindowTitle(QString::fromLatin1(kTitle));
  for (qsizetype i = 0; i < images.size(); ++i) {
    const QString name = images[i].mid(images[i].lastIndexOf(QLatin1Char('\\')) + 1);
    m_list->addItem(QStringLiteral("Disc %1: %2").arg(i + 1).arg(name));
  }
  m_list->addItem(QString::fromLatin1(kOtherImage));
  m_list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Enter is the OK button's (the default one); a double click on an entry too.
  connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addWidget(buttons);
  m_list->setFocus();
}

void CDiscImageChooser::accept() {
  const int row = m_list->currentRow();
  if (row < 0) return;
  if (row < m_images.size()) {
    m_chosen = m_images[row];
  } else {
    // The file chooser; its Cancel leaves the list open.
    m_chosen = vlplay::BrowseForDiscImage(this, m_images.isEmpty() ? QString() : m_images.first());
    if (m_chosen.isEmpty()) return;
  }
  QDialog::accept();
}

QString CDiscImageChooser::Choose(const QStringList& images, QWidget* parent) {
  CDiscImageChooser chooser(images, parent);
  return chooser.exec() == QDialog::Accepted ? chooser.Chosen() : QString();
}
