/*
 * Lets the launcher run to its end in a test process with nobody at the screen. The host, frame
 * and session note the calls made to them, and the events they share through one list show the
 * order across all three. ModalScript looks for the active modal window from a timer, which keeps
 * firing inside the modal loop the launcher is blocked in, so its steps must be queued before the
 * launcher runs. The drive, runner and resource helpers change settings that outlive the call, so
 * tests make them before the launch and renew them between cases.
 */
#include "launch_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>

#include "core/startupfiles.h"
#include "platform/classregistry.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"
#include "tessel41/dialogex.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"

using namespace platform;
namespace startup = vlplay::startup;

namespace launchtest {

// ---- host, frame, session -----------------------------------------------------------

TestHost::TestHost() : events(&ownEvents) { ILaunchHost::SetCurrent(this); }
// The bases stop being current when they are destroyed.
TestHost::~TestHost() = default;
void TestHost::RestoreAutoPlay() { *events << QStringLiteral("autoplay restored"); }

// The window is really shown, so that minimizing and restoring it can be read back through
// isMinimized().
TestFrame::TestFrame(QStringList* ev) : window(std::make_unique<QWidget>()), events(ev) {
  window->setWindowTitle(QStringLiteral("Playmoor"));
  window->resize(320, 240);
  window->show();
}
TestFrame::~TestFrame() = default;

// Opens nothing and reports IDOK at once. The entry is copied, so a test can look at it after the
// launcher is done; a null preset leaves the event but no item.
int TestFrame::StartInstallWizard(const CExecItem* preset) {
  if (preset) wizardItems << *preset;
  *events << QStringLiteral("wizard");
  return IDOK;
}

void TestFrame::NotifyModal(BOOL closed) { modalCalls << closed; }

TestSession::TestSession(QStringList* ev, bool acc) : events(ev), accept(acc) {
  IDosSession::SetCurrent(this);
}
TestSession::~TestSession() = default;

// The request is recorded before accept is looked at, so a refused start can be examined as well.
// With accept false the answer comes from the base class.
IDosSession::Result TestSession::Start(const Request& request) {
  requests << request;
  *events << QStringLiteral("session");
  // Read inside the call because the files may differ again by the time the test gets control
  // back.
  startup::ReadDosFile(QString::fromLatin1(startup::kAutoexec.live), &autoexecAtStart);
  startup::ReadDosFile(QString::fromLatin1(startup::kConfig.live), &configAtStart);
  startup::ReadDosFile(QString::fromLatin1(startup::kMsdos.live), &msdosAtStart);
  startup::ReadDosFile(request.gameScript, &scriptAtStart);
  if (frameWindow) windowMinimizedAtStart = frameWindow->isMinimized();
  return accept ? Result{true, 0} : IDosSession::Start(request);
}

// ---- modal windows ------------------------------------------------------------------

ModalScript::ModalScript() {
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
  m_timer.start(20);
}

ModalScript::~ModalScript() { m_timer.stop(); }

ModalScript& ModalScript::Box(const QString& button, std::function<void(QWidget*)> before) {
  // The empty last field marks this as no title step; Poll tells title steps by that field alone.
  m_steps.push_back(Step{0, button, 0, std::move(before), QString()});
  return *this;
}

ModalScript& ModalScript::Dialog(UINT id, int button, std::function<void(QWidget*)> before) {
  m_steps.push_back(Step{id, QString(), button, std::move(before), QString()});
  return *this;
}

// The title must not be empty, or Poll would treat the step as one for a box or dialog. The answer
// travels in the step's before field.
ModalScript& ModalScript::Window(const QString& title, std::function<void(QWidget*)> answer) {
  m_steps.push_back(Step{0, QString(), 0, std::move(answer), title});
  return *this;
}

// Handles at most one window per tick: notes it in seen, takes the front step, and answers or
// fails. On a mismatch the step is used up and the window is still closed, so the launcher returns
// and the test can report.
void ModalScript::Poll() {
  QWidget* w = QApplication::activeModalWidget();
  // A window is answered once; the next one may be a new object at the same address.
  if (!w || !w->isVisible() || w->property("answered").toBool()) return;
  // Set before any answer, since the window can still be up at the next tick and would then use up
  // a second step.
  w->setProperty("answered", true);
  auto* box = qobject_cast<QMessageBox*>(w);
  auto* dlg = dynamic_cast<CDialogEx*>(w);
  if (box) {
    seen << QStringLiteral("box: ") + box->text();
    boxTexts << box->text();
  } else if (dlg) {
    seen << QStringLiteral("dialog %1").arg(dlg->GetTemplateId());
  } else {
    seen << QStringLiteral("window ") + w->windowTitle();
  }
  // Closing the window keeps the launcher from waiting forever; the count lets the test fail
  // afterwards.
  if (m_steps.empty()) {
    ++unexpected;
    if (box && box->escapeButton()) box->escapeButton()->click();
    else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
    return;
  }
  // Taken off the queue before its callback runs, so a window opened from there meets the
  // following step.
  Step step = m_steps.front();
  m_steps.pop_front();
  if (!step.windowTitle.isEmpty()) {
    // Named by its title, also a product dialog (the disc image chooser).
    if (box || w->windowTitle() != step.windowTitle) {
      ADD_FAILURE() << "expected window " << step.windowTitle.toStdString() << ", got "
                    << seen.last().toStdString();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    // Queued, as the click below: a window it opens runs its own event loop, in
    // which this timer would not fire again.
    QTimer::singleShot(0, w, [answer = step.before, w] { answer(w); });
    return;
  }
  // Runs to its end before the button is pressed, so files placed here are there when the launcher
  // looks again.
  if (step.before) step.before(w);
  // The window's kind picks the branch, not the step's: a Dialog step that meets a message box
  // finds no button of its empty name and fails.
  if (box) {
    // The mnemonic mark is dropped, so "&Yes" matches a step that says "Yes".
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove(QLatin1Char('&')) == step.boxButton) {
        b->click();
        return;
      }
    ADD_FAILURE() << "no button " << step.boxButton.toStdString() << " on the box";
    box->reject();
    return;
  }
  if (!dlg || dlg->GetTemplateId() != step.dialogId) {
    ADD_FAILURE() << "expected dialog " << step.dialogId << ", got " << seen.last().toStdString();
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(w, step.buttonId));
  if (!button) {
    ADD_FAILURE() << "dialog " << step.dialogId << " has no button " << step.buttonId;
    static_cast<QDialog*>(dlg)->reject();
    return;
  }
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// ---- drives, runner -----------------------------------------------------------------

QStringList MapCdDrives(const QStringList& letters) {
  SetMediaDetection(false);
  QStringList folders;
  for (const QString& l : letters) {
    const QString folder = vltest::MakeTempDir(QStringLiteral("cd-") + l);
    // Only the first character of each entry counts. Folders keep the order of the letters: for
    // {"D", "F"}, index 1 is the folder of F:.
    EXPECT_TRUE(SetDriveMapping(l.at(0), folder, DRIVE_CDROM));
    folders << folder;
  }
  return folders;
}

// Joined as it stands, so rest begins with a slash, as in C("/Games").
QString C(const QString& rest) { return DriveHostRoot('C') + rest; }

void SetWindowsRunner(const QString& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Playmoor\\Programs", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, "WindowsRunner", text), ERROR_SUCCESS);
  RegCloseKey(key);
}

QString InstallRecordingRunner(const QString& record) {
  const QString script = vltest::MakeTempDir(QStringLiteral("runner")) + QStringLiteral("/runner.sh");
  // The text goes to a .part file that is then renamed, so a reader polling for the record never
  // finds half of it. The path stands in single quotes in the script and must not contain one.
  const QByteArray text = "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                          record.toLocal8Bit() + ".part' && mv '" + record.toLocal8Bit() +
                          ".part' '" + record.toLocal8Bit() + "'\n";
  EXPECT_TRUE(vltest::WriteFile(script, text));
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetWindowsRunner(script);
  return script;
}

QStringList WaitForRecord(const QString& record, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QFile f(record);
    if (f.exists() && f.open(QIODevice::ReadOnly))
      return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sleeps without running the event loop, so timers and queued calls of this thread wait until
    // the caller handles events again.
    QThread::msleep(20);
  }
  return {};
}

void UseProgramResources() {
  tessel41::SetCurrentResourceModule(&vlplay::Module());
  EXPECT_EQ(RegisterServer(QStringLiteral(VL_VELIMAGE_PATH)), S_OK);
}

}  // namespace launchtest
