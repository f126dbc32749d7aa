#pragma once
// A frame over a real catalogue, with views that record what the frame tells them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "mainwnd/mainframe.h"
#include "platform/document.h"
#include "viewbase/commandtable.h"

namespace frametest {

// What one view heard.
struct ViewLog {
  std::vector<long> hints;
  std::vector<platform::CView*> senders;
  std::vector<QChar> chars;
  std::vector<BOOL> remoteVisible;
};

// A view as the frame sees it: a plain window that is one of the document's views,
// with the page commands whose enable state the test sets.
class RecordingView : public IFrameView, public platform::CView {
 public:
  RecordingView(int type, QWidget* parent, CVlplayDoc* doc, ViewLog* log)
      : m_type(type), m_window(new QWidget(parent)), m_log(log) {
    m_window->setObjectName(QStringLiteral("view%1").arg(type));
    if (doc) doc->AddView(this);
    m_commands.Add(300, {[this] { ++nextPages; }, [this] { return canNext; }, {}});
    m_commands.Add(301, {[this] { ++prevPages; }, [this] { return canPrev; }, {}});
  }
  ~RecordingView() override {
    if (GetDocument()) GetDocument()->RemoveView(this);
  }
  QWidget* Window() const override { return m_window; }
  platform::CView* DocumentView() const override { return const_cast<RecordingView*>(this); }
  const CCommandTable* Commands() const override { return &m_commands; }
  void HandleChar(QChar ch) override {
    m_log->chars.push_back(ch);
    if (onChar) onChar(ch);
  }
  void OnRemoteVisible(BOOL blocked) override { m_log->remoteVisible.push_back(blocked); }
  void OnUpdate(platform::CView* sender, long hint, void*) override {
    m_log->hints.push_back(hint);
    m_log->senders.push_back(sender);
  }

  int m_type;
  BOOL canNext = FALSE;
  BOOL canPrev = FALSE;
  int nextPages = 0;
  int prevPages = 0;
  std::function<void(QChar)> onChar;

 private:
  QWidget* m_window;
  ViewLog* m_log;
  CCommandTable m_commands;
};

// The frame with the application's part recorded: the dialogs and the launcher
// answer as the test sets them, the wizard sees a fresh entry and ends as told.
class TestMainFrame : public CMainFrame {
 public:
  using CMainFrame::CMainFrame;

  BOOL RunProgram(const CExecItem& item) override {
    requests << QStringLiteral("RunProgram %1").arg(item.m_Title);
    return FALSE;
  }
  int EditProgramProperties(CExecItem& item) override {
    requests << QStringLiteral("EditProgramProperties %1").arg(item.m_Title);
    return IDCANCEL;
  }
  int EditCategoryName(QString& title) override {
    requests << QStringLiteral("EditCategoryName %1").arg(title);
    return IDCANCEL;
  }

  QStringList requests;
  int wizardResult = ID_WIZFINISH;
  int wizardRuns = 0;
  QString wizardPublisher;
  bool wizardDefaults = false;  // the entry had a fresh entry's values
  const CExecItem* wizardPreset = nullptr;

 protected:
  int RunInstallWizard(CExecItem& entry, const CExecItem* preset) override {
    ++wizardRuns;
    wizardPublisher = entry.m_Publisher;
    wizardDefaults = entry.m_CD_Autodetect == 1 && entry.m_Default_Start == 1 && entry.m_Installed == 0 &&
                     entry.m_Category == 0 && entry.m_DOS_Game == 0 && entry.m_Install_Media == 0 &&
                     entry.m_Title.isEmpty();
    wizardPreset = preset;
    return wizardResult;
  }
};

// Four categories "Cat 0".."Cat 3", one program each; the document open on it. The
// frame makes recording views unless a test registers others.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cattest::MakeCatalogue({{"Alpha", "Pub", 0}, {"Beta", "Pub", 1}, {"Gamma", "Pub", 2}});
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    frame = std::make_unique<TestMainFrame>(doc.get());
    RegisterRecordingViews();
  }
  void TearDown() override {
    frame.reset();
    doc.reset();
  }

  // Views 1, 2 and 3 that record into logs[type].
  void RegisterRecordingViews() {
    for (int type = 1; type <= 3; ++type)
      frame->SetViewFactory(type, [this, type](QWidget* parent, CVlplayDoc* d, IAppFrame&) {
        auto view = std::make_unique<RecordingView>(type, parent, d, &logs[type]);
        views[type] = view.get();
        return view;
      });
  }
  void CreateAndShow() {
    ASSERT_TRUE(frame->Create());
    frame->show();
    QApplication::processEvents();
  }

  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<TestMainFrame> frame;
  ViewLog logs[4];
  RecordingView* views[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Answers the next message box with its default button once it shows, recording its
// text; closes any modal window if none shows, so no test hangs.
inline void AnswerNextBox(QString* text, int tries = 300) {
  QTimer::singleShot(10, [text, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      *text = box->text();
      box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
      box->close();
    } else if (tries > 0) {
      AnswerNextBox(text, tries - 1);
    } else if (w) {
      ADD_FAILURE() << "no message box showed";
      w->close();
    }
  });
}

}  // namespace frametest
