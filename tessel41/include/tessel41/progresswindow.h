#pragma once
// A plain progress window's parts: a text, a bar without a percentage and a Cancel
// button centred below them, laid out in a dialog the caller owns.
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tessel41 {

struct ProgressWindowParts {
  QLabel* text;
  QProgressBar* bar;
  QPushButton* cancel;
};

// The bar and the button carry barId and IDCANCEL as a template's controls would (as
// object name and "controlId"), so tests and callers find them by id.
ProgressWindowParts BuildProgressWindow(QDialog* dialog, const QString& text, int barId);

}  // namespace tessel41
