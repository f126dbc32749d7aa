/*
 * Lets the user pick a disc image, checks it, words the reason when it is refused, and stores it
 * in a program's record. Paths come in as host paths and are stored as DOS paths, so a file counts
 * as usable only if its name converts both ways. Checking reports through a string that is empty
 * on success; SetProgramDiscImageFromFile shows that string and leaves the record untouched.
 */
#include "viewbase/discimagefile.h"

#include <QFileDialog>
#include <QFileInfo>

#include "catalogue/discimages.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "viewbase/viewmsgbox.h"

namespace vlplay {

using platform::DiscImageError;

namespace {

// The string table's filters ("Disc Images|*.iso;...|All Files|*.*||") as the file
// dialog's.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts come in pairs of name and patterns, and an empty name ends the list. "Disc
  // Images|*.iso;*.img|All Files|*.*||" gives "Disc Images (*.iso *.img)" and "All Files (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QStringLiteral("*.*"), QStringLiteral("*"));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}

}  // namespace

QString BrowseForDiscImage(QWidget* parent, const QString& near) {
  QFileDialog dialog(parent, QString::fromLatin1(kDiscImageBrowseTitle));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(Module().LoadString(IDS_FILTER_DISC_IMAGES)));
  // The dialog opens in the folder of the given DOS path; if that has no host path, the dialog's
  // default folder is used.
  const QString host = near.isEmpty() ? QString() : platform::DosToHostPath(near);
  if (!host.isEmpty()) dialog.setDirectory(QFileInfo(host).absolutePath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return platform::HostToDosPath(dialog.selectedFiles().first());
}

QString DiscImageFailureText(const QString& image, DiscImageError error, const platform::DiscImageInfo& info) {
  auto text = [](UINT id) { return Module().LoadString(id); };
  // The message names the file that info reports as bad, if there is one, otherwise the image
  // itself.
  const QString file = info.badFile.isEmpty() ? image : platform::HostToDosPath(info.badFile);
  QString reason;
  switch (error) {
    case DiscImageError::Missing:
      reason = text(IDS_IMAGE_MISSING).arg(file);
      break;
    case DiscImageError::Unreadable:
      reason = text(IDS_IMAGE_UNREADABLE).arg(file);
      break;
    case DiscImageError::NotAnImage:
      reason = text(IDS_IMAGE_NOT_AN_IMAGE);
      break;
    case DiscImageError::Truncated:
      reason = text(IDS_IMAGE_TRUNCATED);
      break;
    case DiscImageError::NoFuse:
      reason = text(IDS_IMAGE_NO_FUSE);
      break;
    default:
      reason = text(IDS_IMAGE_MOUNT_FAILED);
      break;
  }
  // Both values go in with one arg call, so a "%1" or "%2" inside a file name is not taken for a
  // placeholder.
  return text(IDS_DISC_IMAGE_FAILED).arg(image, reason);
}

// Returns an empty string for a usable image, otherwise the text to show. dosPath is written only
// on success.
QString CheckDiscImageFile(const QString& hostPath, QString* dosPath) {
  if (hostPath.isEmpty()) return DiscImageFailureText(QString(), DiscImageError::Missing, {});
  const QString absolute = QFileInfo(hostPath).absoluteFilePath();
  const QString dos = platform::HostToDosPath(absolute);
  platform::DiscImageInfo info;
  // A name that does not lead back to the file as a DOS path cannot be stored.
  if (dos.isEmpty() || platform::DosToHostPath(dos) != absolute)
    return DiscImageFailureText(dos.isEmpty() ? hostPath : dos, DiscImageError::Missing, info);
  const DiscImageError error = platform::InspectDiscImage(absolute, &info);
  if (error != DiscImageError::None) return DiscImageFailureText(dos, error, info);
  if (dosPath) *dosPath = dos;
  return {};
}

BOOL SetProgramDiscImageFromFile(CVlplayDoc& doc, int index, const QString& hostPath) {
  if (!doc.HasProgram(index)) return FALSE;
  QString dos;
  if (const QString problem = CheckDiscImageFile(hostPath, &dos); !problem.isEmpty()) {
    ViewMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // All edits are made on this local copy; the document changes only through UpdateProgram at the
  // end.
  CExecItem item;
  if (!doc.GetProgram(index, item)) return FALSE;
  QStringList& images = item.m_DiscImages;
  // A new image takes the place of the first entry and leaves the rest: [A, B] with C becomes [C,
  // B]. An image already listed, or an empty list, goes through WithDiscImageFirst instead.
  bool had = false;
  for (const QString& image : images) had = had || catalogue::SameDiscImage(image, dos);
  if (had || images.isEmpty())
    images = catalogue::WithDiscImageFirst(images, dos);
  else
    images[0] = dos;
  // The CD title the document filled in from the title stays empty.
  if (item.m_CD_Title == item.m_Title) item.m_CD_Title.clear();
  return doc.UpdateProgram(index, item);
}

}  // namespace vlplay
