/*
 * Builds the inside of a progress dialog from top to bottom, a text line, a bar and a centred
 * Cancel button, and hands back pointers to widgets that the dialog owns.
 */
#include "tessel41/progresswindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/win32.h"

namespace tessel41 {

ProgressWindowParts BuildProgressWindow(QDialog* dialog, const QString& text, int barId) {
  ProgressWindowParts parts{};
  auto* layout = new QVBoxLayout(dialog);
  parts.text = new QLabel(text, dialog);
  layout->addWidget(parts.text);
  parts.bar = new QProgressBar(dialog);
  // The id goes in twice, because QelFindDlgItem tries the controlId property first and the object
  // name second.
  parts.bar->setObjectName(QString::number(barId));
  parts.bar->setProperty("controlId", barId);
  parts.bar->setTextVisible(false);
  layout->addWidget(parts.bar);
  auto* row = new QHBoxLayout;
  row->addStretch();
  parts.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  parts.cancel->setObjectName(QString::number(IDCANCEL));
  parts.cancel->setProperty("controlId", IDCANCEL);
  row->addWidget(parts.cancel);
  row->addStretch();
  layout->addLayout(row);
  return parts;
}

}  // namespace tessel41
