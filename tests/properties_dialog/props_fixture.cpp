/*
 * Gives the dialog tests a record that passes the checks, the files it names, and timers that play
 * the user. ValidItem writes its files through WriteDosFile and MakeBmp, and Open shows the dialog
 * on a caller's record. A modal box or file dialog blocks the test's own code, so BoxWatcher and
 * FileDialogDriver must exist before the call that raises it and act from inside its event loop.
 * SetUp puts the resource module in place before a dialog is made, and TearDown takes the two down
 * in reverse.
 */
#include "props_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "platform/classregistry.h"
#include "platform/drivemap.h"
#include "properties/filebrowse.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"
#include "tessel41/dlgitem.h"

namespace pdtest {

bool WriteDosFile(const QString& dosPath, const QByteArray& data) {
  // A path on a drive that is not mapped comes back empty and counts as a failure here.
  const QString host = platform::DosToHostPath(dosPath);
  return !host.isEmpty() && vltest::WriteFile(host, data);
}

QByteArray MakeBmp(int width, int height, QColor colour) {
  // BMP rows are padded to a multiple of four bytes: width 20 stays 20, width 21 becomes 24.
  const int stride = (width + 3) & ~3;
  // File header, info header and a full palette give 1078 bytes, so a 20 by 20 picture makes a
  // file of 1078 + 400 = 1478 bytes.
  const quint32 offset = 14 + 40 + 256 * 4;
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s << quint16(0x4D42) << quint32(offset + quint32(stride * height)) << quint16(0) << quint16(0)
    << quint32(offset);
  s << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(8) << quint32(0)
    << quint32(0) << qint32(0) << qint32(0) << quint32(256) << quint32(0);
  // Palette entries are stored blue, green, red, reserved. Entry 0 is black, entry 1 the wanted
  // colour, and the rest are greys that no pixel uses.
  s << quint8(0) << quint8(0) << quint8(0) << quint8(0);
  s << quint8(colour.blue()) << quint8(colour.green()) << quint8(colour.red()) << quint8(0);
  for (int i = 2; i < 256; ++i) s << quint8(i) << quint8(i) << quint8(i) << quint8(0);
  // Every pixel is palette index 1.
  const QByteArray row(stride, '\1');
  for (int y = 0; y < height; ++y) s.writeRawData(row.constData(), stride);
  return out;
}

bool RegisterPictureControl() {
  return platform::RegisterServer(QStringLiteral(VL_VELIMAGE_PATH)) == platform::S_OK;
}

CExecItem ValidItem() {
  WriteDosFile(QStringLiteral("C:\\GAMES\\MAZE.EXE"));
  WriteDosFile(QStringLiteral("C:\\PICS\\MAZE.BMP"), MakeBmp(20, 20, Qt::red));
  WriteDosFile(QStringLiteral("C:\\VELMORA\\MAZE.PMA"));
  WriteDosFile(QStringLiteral("C:\\VELMORA\\MAZE.PMC"));
  CExecItem item;
  item.m_Title = QStringLiteral("Maze");
  item.m_Publisher = QStringLiteral("Fenland");
  item.m_Exec_Path = QStringLiteral("C:\\GAMES\\MAZE.EXE");
  item.m_Command_Line = QStringLiteral("/fast");
  item.m_Bitmap = QStringLiteral("C:\\PICS\\MAZE.BMP");
  item.m_CD_Title = QStringLiteral("Maze CD");
  item.m_CD_Check_Path = QStringLiteral("\\MAZE\\MAZE.EXE");
  item.m_CD_Autodetect = TRUE;
  item.m_DOS_Game = TRUE;
  item.m_Default_Start = FALSE;
  item.m_DOS_Exec = QStringLiteral("C:\\VELMORA\\MAZE.PMA");
  item.m_DOS_Config = QStringLiteral("C:\\VELMORA\\MAZE.PMC");
  item.m_Installed = TRUE;
  item.m_Install_Program = QStringLiteral("D:\\SETUP.EXE");
  item.m_Install_Readme = QStringLiteral("D:\\README.TXT");
  item.m_Install_Media = 2;
  item.m_Category = 3;
  return item;
}

BoxWatcher::BoxWatcher() {
  m_timer.setInterval(10);
  QObject::connect(&m_timer, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The property marks a box as answered, so a later tick that still finds it open neither
    // clicks again nor records its text twice.
    if (!box || !box->isVisible() || box->property("pdtestSeen").toBool()) return;
    box->setProperty("pdtestSeen", true);
    texts << box->text();
    const QList<QAbstractButton*> buttons = box->buttons();
    if (!buttons.isEmpty()) buttons.first()->click();
  });
  m_timer.start();
}

BoxWatcher::~BoxWatcher() { m_timer.stop(); }

FileDialogDriver::FileDialogDriver(std::function<void(QFileDialog*)> fn) {
  QObject::connect(&m_poll, &QTimer::timeout, [this, fn] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (m_done || !dlg || !dlg->isVisible()) return;
    // Set before fn runs, because fn may spin the event loop and a further tick would otherwise
    // call it again.
    m_done = true;
    m_poll.stop();
    fn(dlg);
  });
  m_guard.setSingleShot(true);
  // Fires once, 20 seconds after construction, and fails the test only if a file dialog is modal
  // at that moment.
  QObject::connect(&m_guard, &QTimer::timeout, [] {
    if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "a file dialog was left open";
      dlg->reject();
    }
  });
  m_poll.start(10);
  m_guard.start(20000);
}

FileDialogDriver::~FileDialogDriver() = default;

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

QLineEdit* EditOf(CDialogEx* page, int id) {
  return page ? qobject_cast<QLineEdit*>(page->GetDlgItem(id)) : nullptr;
}

int ShownPage(const CProgramPropertiesDlg& dlg) {
  int shown = -1;
  for (int i = 0; i < CProgramPropertiesDlg::kPageCount; ++i) {
    // isHidden looks at the page's own state, so the answer does not depend on the dialog itself
    // being on screen.
    if (!dlg.GetPage(i) || dlg.GetPage(i)->isHidden()) continue;
    if (shown >= 0) return -1;
    shown = i;
  }
  return shown;
}

void DialogTest::SetUp() {
  m_scope = std::make_unique<tessel41::ResourceModuleScope>(&vlplay::Module());
  // A native dialog would not be a widget the driver could find and operate.
  vlplay::FileDialogOptions() = QFileDialog::DontUseNativeDialog;
}

void DialogTest::TearDown() {
  // The dialog goes while its resource module is still in scope.
  m_dlg.reset();
  m_scope.reset();
}

CProgramPropertiesDlg* DialogTest::Open(CExecItem* item) {
  // A second Open in the same test destroys the earlier dialog, so pointers to it or its controls
  // are dead from here on.
  m_dlg = std::make_unique<CProgramPropertiesDlg>(item);
  EXPECT_TRUE(m_dlg->Create(IDD_PROGRAM_PROPERTIES));
  m_dlg->show();
  m_dlg->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
  return m_dlg.get();
}

void DialogTest::Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (dir.isEmpty() || !w) return;
  QDir().mkpath(dir);
  w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace pdtest
