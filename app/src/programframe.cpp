#include "app/programframe.h"

#include "catalogue/vlplaydoc.h"
#include "mainwnd/framelinks.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/remotelink.h"
#include "mainwnd/viewexec.h"
#include "properties/categorydlg.h"
#include "views/viewall.h"
#include "views/viewcontents.h"

namespace {

// A catalogue view as the frame sees it: its window, its commands, its keys.
class CFrameViewOf : public IFrameView {
 public:
  CFrameViewOf(CAppView* view, const CCommandTable* commands) : m_view(view), m_commands(commands) {}

  QWidget* Window() const override { return m_view; }
  platform::CView* DocumentView() const override { return m_view; }
  const CCommandTable* Commands() const override { return m_commands; }
  void HandleChar(QChar ch) override { m_view->OnChar(ch); }
  void OnRemoteVisible(BOOL blocked) override { m_view->OnRemoteVisible(blocked); }

 private:
  CAppView* m_view;
  const CCommandTable* m_commands;
};

// Makes a view of type View as a child of parent; null (the frame keeps what it
// shows) when the view cannot be created, after the view's own message.
template <class View>
std::unique_ptr<IFrameView> MakeCatalogueView(QWidget* parent, CVlplayDoc* doc) {
  auto* view = new View(parent);
  if (!view->Create(doc)) {
    delete view;
    return nullptr;
  }
  return std::make_unique<CFrameViewOf>(view, &view->Commands());
}

// The dialogs and the launcher that exist; the rest say they are not available yet.
class CProgramFeatures : public CFrameFeatures {
 public:
  int EditCategoryName(QWidget* parent, QString& title) override {
    CCategoryDlg dlg(parent);
    dlg.m_strTitle = title;
    const int result = dlg.DoModal();
    if (result == IDOK) title = dlg.m_strTitle;
    return result;
  }
};

class CProgramFrame : public CMainFrame {
 public:
  CProgramFrame(CVlplayApp& app, CVlplayDoc& doc)
      : CMainFrame(&doc), m_link(app.RemotePresent), m_linkAdapter(m_link), m_appFrame(*this) {
    SetRemoteLink(&m_linkAdapter);
    SetFeatures(&m_features);
    SetViewFactory(1, &MakeCatalogueView<CViewContents>);
    SetViewFactory(2, &MakeCatalogueView<CViewExec>);
    SetViewFactory(3, &MakeCatalogueView<CViewAll>);
    // The companion's request to close goes through the application object, which
    // ends open dialogs before the window closes.
    disconnect(&m_link, &CRemoteLink::shutdownRequested, this, nullptr);
    QObject::connect(&m_link, &CRemoteLink::shutdownRequested, &app, &CVlplayApp::OnShutdownRequest);
    QObject::connect(&m_link, &CRemoteLink::remoteFound, &app, [&app] { app.RemotePresent = TRUE; });
    IAppFrame::SetMainFrame(&m_appFrame);
  }
  ~CProgramFrame() override { IAppFrame::SetMainFrame(nullptr); }

 private:
  CProgramFeatures m_features;
  CRemoteLink m_link;
  CRemoteLinkAdapter m_linkAdapter;
  CMainFrameAdapter m_appFrame;
};

}  // namespace

CFrameHooks MakeProgramFrameHooks() {
  CFrameHooks hooks;
  hooks.createFrame = [](CVlplayApp& app, CVlplayDoc& doc) -> QWidget* {
    auto* frame = new CProgramFrame(app, doc);
    if (!frame->Create()) {
      delete frame;
      return nullptr;
    }
    frame->setWindowTitle(app.GetTitle());
    return frame;
  };
  hooks.probeRemote = [] { return CRemoteLink::Probe(); };
  return hooks;
}
