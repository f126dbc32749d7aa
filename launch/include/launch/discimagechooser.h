#pragma once
// The disc image chooser of the "Incorrect CD-ROM" dialog: one list, worked with the
// arrow keys and OK, of the title's stored images ("Disc 1: NAME.ISO", ...) and a
// last entry that opens a file chooser for another image.
//
// A product dialog (template 276): the light face, the list in the dialog's font,
// OK and Cancel as the product's buttons with the remote's red and green discs when
// the window it opens over has remote navigation on (or, over any other window,
// when the remote is present), so the remote's coloured keys press them.
#include <QString>
#include <QStringList>

#include "res/resource.h"
#include "tessel41/dialogex.h"
#include "viewbase/discimagefile.h"

class QListWidget;

class CDiscImageChooser : public CDialogEx {
 public:
  static constexpr UINT IDD = IDD_DISC_IMAGE_CHOOSER;
  static constexpr const char* kTitle = "Choose a Disc Image";
  static constexpr const char* kOtherImage = "Another Disc Image...";
  static constexpr const char* kBrowseTitle = vlplay::kDiscImageBrowseTitle;

  // images: DOS paths, disc 1 first. The dialog is built at once (hidden).
  CDiscImageChooser(const QStringList& images, QWidget* parent);
  ~CDiscImageChooser() override;

  // The chosen image as a DOS path; empty when the user cancelled (here or in the
  // file chooser).
  QString Chosen() const { return m_chosen; }
  QListWidget* List() const { return m_list; }  // for tests

  // Runs the chooser; the chosen image or empty.
  static QString Choose(const QStringList& images, QWidget* parent);

  // Runs with VLPLAY's resources (templates registered on first use).
  int DoModal() override;
  // OK: the entry chosen in the list (OnOK).
  void accept() override;

 protected:
  // A stored image ends the dialog with it; the last entry opens the file chooser,
  // whose Cancel leaves the list open.
  void OnOK() override;

 private:
  QStringList m_images;
  QListWidget* m_list = nullptr;
  QString m_chosen;
};
