#pragma once
// Disc image files the user gives a title by hand (a drop on its card or cell, a
// Browse): the check that tells a bad image at once, with the message that names the
// image and why, and the store that makes a dropped image the title's disc.
#include <QString>

#include "platform/discimage.h"
#include "platform/win32.h"

class CVlplayDoc;
class QWidget;

namespace vlplay {

// The open-file dialog for one disc image, titled kDiscImageBrowseTitle, with the
// string table's disc image filters, opened in the folder of near (a DOS path, may
// be empty): the chosen file's DOS path, or empty on Cancel.
inline constexpr const char* kDiscImageBrowseTitle = "Open Disc Image";
QString BrowseForDiscImage(QWidget* parent, const QString& near);

// String 180 for an image that cannot be used: image (a DOS path) and the reason
// (strings 181 to 187; the file the error is about, else image itself).
QString DiscImageFailureText(const QString& image, platform::DiscImageError error,
                             const platform::DiscImageInfo& info);

// Checks the image file at hostPath as it is read to be mounted: empty when it can
// be a title's disc (*dosPath is then its DOS path), else the message to show.
QString CheckDiscImageFile(const QString& hostPath, QString* dosPath);

// Makes the image file at hostPath the first disc of the title at that position of
// the current category, in place of the one it had (a later disc of the title's
// moves up instead), written with the title as the properties dialog writes it. An
// image that cannot be used is said (string 180) and nothing changes. FALSE when
// it is refused or the catalogue cannot be written.
BOOL SetProgramDiscImageFromFile(CVlplayDoc& doc, int index, const QString& hostPath);

}  // namespace vlplay
