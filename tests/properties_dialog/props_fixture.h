#pragma once
// What the dialog's tests share: an open dialog on a record, the product message
// boxes and file dialogs answered as a user would, DOS files on the test's drives.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include "catalogue/execitem.h"
#include "properties/programpropertiesdlg.h"
#include "res/resource.h"
#include "tessel41/dib.h"

class QFileDialog;
class QLineEdit;

// Readable test failures for texts (the catalogue fixture has the same).
#include "catalogue_fixture.h"

namespace pdtest {

// Writes a file at a DOS path (its folders made); false on failure.
bool WriteDosFile(const QString& dosPath, const QByteArray& data = QByteArray("x"));
// An 8-bit BMP of one colour.
QByteArray MakeBmp(int width, int height, QColor colour);
// Registers the picture control from where it was built.
bool RegisterPictureControl();

// A record that passes every check: title, publisher and start program set, a
// picture that exists, MS-DOS mode with existing template files.
CExecItem ValidItem();

// Answers every product message box (the application's name as title) with its
// first button, and keeps their texts.
class BoxWatcher {
 public:
  BoxWatcher();
  ~BoxWatcher();
  QStringList texts;

 private:
  QTimer m_timer;
};

// While it lives, runs fn once on the first modal file dialog that comes up
// (polling); a dialog still open after a while is rejected so that a test never
// hangs.
class FileDialogDriver {
 public:
  explicit FileDialogDriver(std::function<void(QFileDialog*)> fn);
  ~FileDialogDriver();

 private:
  QTimer m_poll;
  QTimer m_guard;
  bool m_done = false;
};

// The text of a string table entry.
QString Text(UINT id);

// The edit with that id on a page.
QLineEdit* EditOf(CDialogEx* page, int id);

// The tab of the one page the dialog shows; -1 when it shows none or several.
int ShownPage(const CProgramPropertiesDlg& dlg);

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the dialog (modeless, as the modal run would) on item and shows it active.
  CProgramPropertiesDlg* Open(CExecItem* item);
  // Saves a picture of w as <name>.png into $VL_SCREENSHOT_DIR when that is set.
  static void Shot(QWidget* w, const QString& name);

  std::unique_ptr<tessel41::ResourceModuleScope> m_scope;
  std::unique_ptr<CProgramPropertiesDlg> m_dlg;
};

}  // namespace pdtest
