#pragma once
// Shared pieces of the launcher tests: an application host and a main frame of the
// tests' own, a script of answers for the modal windows the launcher opens, CD-ROM
// drives made of folders, and a Windows runner that records how it was started.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "catalogue/execitem.h"
#include "core/dossession.h"
#include "launch/launchhost.h"
#include "support/fake_frame.h"
#include "viewbase/appframe.h"

namespace launchtest {

// The application's state as the launcher sees it, with the four MS-DOS settings
// set directly and every call recorded in events.
class TestHost : public ILaunchHost {
 public:
  TestHost();
  ~TestHost() override;
  void RestoreAutoPlay() override;

  void SetGameScriptFile(const QString& s) { m_strGameScriptFile = s; }
  void SetRestartProgram(const QString& s) { m_strRestartProgram = s; }
  void SetAutoexecFile(const QString& s) { m_strAutoexecFile = s; }
  void SetConfigFile(const QString& s) { m_strConfigFile = s; }

  QStringList* events = nullptr;  // shared with the session and the frame
  QStringList ownEvents;
};

// A main frame with a real top-level window.
class TestFrame : public vltest::FakeFrame {
 public:
  explicit TestFrame(QStringList* events);
  ~TestFrame() override;
  QWidget* Window() const override { return window.get(); }
  int StartInstallWizard(const CExecItem* preset) override;
  void NotifyModal(BOOL closed) override;

  std::unique_ptr<QWidget> window;
  QStringList* events;
  QList<CExecItem> wizardItems;
  QList<BOOL> modalCalls;
};

// A session that records its request and what the start-up files held at the moment
// it was asked, then starts or refuses as told.
class TestSession : public IDosSession {
 public:
  TestSession(QStringList* events, bool accept);
  ~TestSession() override;
  Result Start(const Request& request) override;

  QStringList* events;
  bool accept;
  QList<Request> requests;
  QByteArray autoexecAtStart, configAtStart, msdosAtStart, scriptAtStart;
  QWidget* frameWindow = nullptr;  // whose state is noted at the start
  bool windowMinimizedAtStart = false;
};

// Answers the launcher's modal windows in order. A step names the window it expects
// (a message box, or a dialog by template id) and what to press; before runs first,
// with the window (to fill a CD drive, grab a picture, click a check box).
class ModalScript {
 public:
  struct Step {
    UINT dialogId = 0;      // 0: the product message box
    QString boxButton;      // message box: the text of the button to press
    int buttonId = IDOK;    // dialog: the id of the button to press
    std::function<void(QWidget*)> before;
    QString windowTitle;  // another window: `before` answers it
  };
  ModalScript();
  ~ModalScript();
  ModalScript& Box(const QString& button, std::function<void(QWidget*)> before = {});
  ModalScript& Dialog(UINT id, int button, std::function<void(QWidget*)> before = {});
  // A window that is not a message box, by its title (a template dialog too);
  // answer closes it (accepts or rejects it).
  ModalScript& Window(const QString& title, std::function<void(QWidget*)> answer);

  // What was seen, in order: "box: <text>" or "dialog <id>".
  QStringList seen;
  QStringList boxTexts;
  // Windows that came when no step was left (closed with Cancel / Escape).
  int unexpected = 0;
  bool Done() const { return m_steps.empty(); }

 private:
  void Poll();
  std::deque<Step> m_steps;
  QTimer m_timer;
};

// CD-ROM letters standing for folders (only these: mounted media are not looked
// for). Returns the host folders in the order given.
QStringList MapCdDrives(const QStringList& letters);

// Host path below drive C:.
QString C(const QString& rest);

// Makes a Windows runner script that writes its working folder and then each
// argument, one a line, to record (atomically, when it is done), and configures it.
QString InstallRecordingRunner(const QString& record);
// Configures the Windows runner (empty: none).
void SetWindowsRunner(const QString& text);
// The record's lines once it is written (empty after a while when it never is).
QStringList WaitForRecord(const QString& record, int timeoutMs = 20000);

// The VLPLAY module current and the picture control registered.
void UseProgramResources();

}  // namespace launchtest
