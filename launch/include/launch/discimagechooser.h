#pragma once
// The disc image chooser of the "Incorrect CD-ROM" dialog: one list, worked with the
// arrow keys and OK, of the title's stored images ("Disc 1: NAME.ISO", ...) and a
// last entry that opens a file chooser for another image.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "viewbase/discimagefile.h"

class QListWidget;

class CDiscImageChooser : public QDialog {
 public:
  static constexpr const char* kTitle = "Choose a Disc Image";
  static constexpr const char* kOtherImage = "Another Disc Image...";
  static constexpr const char* kBrowseTitle = vlplay::kDiscImageBrowseTitle;

  // images: DOS paths, disc 1 first.
  CDiscImageChooser(const QStringList& images, QWidget* parent);

  // The chosen image as a DOS path; empty when the user cancelled (here or in the
  // file chooser).
  QString Chosen() const { return m_chosen; }
  QListWidget* List() const { return m_list; }  // for tests

  // Runs the chooser; the chosen image or empty.
  static QString Choose(const QStringList& images, QWidget* parent);

  void accept() override;

 private:
  QStringList m_images;
  QListWidget* m_list;
  QString m_chosen;
};
