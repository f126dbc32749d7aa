/*
 * Turns a resource filter string into the name filters of a Qt file dialog, runs that dialog and
 * hands the chosen file back as a DOS path. Both BrowseForFile forms end in the list form, which
 * joins the filters of its ids in the order given. Paths change form at the edges only: the
 * current directory goes to the host form on the way in, the answer to the DOS form on the way
 * out.
 */
#include "properties/filebrowse.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "res/vlplay_module.h"
#include "viewbase/pathutil.h"

namespace vlplay {

QStringList FileDialogFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Names and patterns alternate, so the step is two; a last name without patterns is passed over
  // by the i + 1 test.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = parts[i].trimmed();
    if (name.isEmpty()) break;  // the "||" that ends the list
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // "Config.sys Template (*.pmc)" already shows its patterns: drop them from the
    // name, the dialog puts the converted ones back.
    QString shown = name;
    static const QRegularExpression trailing(QStringLiteral(R"(\s*\(([^()]*)\)$)"));
    const QRegularExpressionMatch m = trailing.match(shown);
    if (m.hasMatch()) {
      QString listed = m.captured(1);
      listed.replace(QLatin1Char(';'), QLatin1Char(' '));
      // Only a list that equals the real patterns is dropped: "All (*.*)|*.*" becomes "All (*)",
      // while "Saves (old)|*.sav" keeps its note as "Saves (old) (*.sav)".
      if (listed.simplified() == parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' ')).simplified())
        shown = shown.left(m.capturedStart());
    }
    out << QStringLiteral("%1 (%2)").arg(shown, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

// Handed out by reference: a caller's change holds for the dialogs opened after it.
QFileDialog::Options& FileDialogOptions() {
  static QFileDialog::Options options;
  return options;
}

BOOL BrowseForFile(QWidget* parent, const QString& startPath, UINT filterId,
                   const QString& defaultExtension, QString* chosen) {
  return BrowseForFile(parent, startPath, {filterId}, defaultExtension, chosen);
}

BOOL BrowseForFile(QWidget* parent, const QString& startPath, std::initializer_list<UINT> filterIds,
                   const QString& defaultExtension, QString* chosen) {
  QStringList filters;
  for (UINT id : filterIds) filters << FileDialogFilters(Module().LoadString(id));
  const QString name = SplitFileName(startPath, TRUE);
  const QString folder = platform::DosToHostPath(platform::GetCurrentDirectory());

  QPointer<QFileDialog> dlg = new QFileDialog(parent, QStringLiteral("Open"));
  dlg->setOptions(FileDialogOptions());
  dlg->setAcceptMode(QFileDialog::AcceptOpen);
  // The platform's dialog takes a name that does not exist yet, too.
  dlg->setFileMode(QFileDialog::AnyFile);
  dlg->setNameFilters(filters);
  if (!folder.isEmpty()) dlg->setDirectory(folder);
  if (!name.isEmpty()) dlg->selectFile(name);
  const int answer = dlg->exec();
  if (!dlg) return FALSE;  // the parent went, and the dialog with it
  // Read before the delete, as the dialog owns the selection.
  const QStringList files = dlg->selectedFiles();
  delete dlg.data();
  if (answer != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) return FALSE;

  QString host = files.first();
  const QFileInfo info(host);
  // With "exe", a new name "GAME" becomes "GAME.exe"; an existing file "GAME" keeps its name. Dots
  // in folder names don't count.
  if (!defaultExtension.isEmpty() && !info.fileName().contains(QLatin1Char('.')) && !info.exists())
    host += QLatin1Char('.') + defaultExtension;
  if (chosen) *chosen = platform::HostToDosPath(host);
  return TRUE;
}

}  // namespace vlplay
