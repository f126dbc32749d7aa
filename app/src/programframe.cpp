#include "app/programframe.h"

#include "catalogue/vlplaydoc.h"
#include "mainwnd/framelinks.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/remotelink.h"

namespace {

class CProgramFrame : public CMainFrame {
 public:
  CProgramFrame(CVlplayApp& app, CVlplayDoc& doc)
      : CMainFrame(&doc), m_link(app.RemotePresent), m_linkAdapter(m_link), m_appFrame(*this) {
    SetRemoteLink(&m_linkAdapter);
    // The companion's request to close goes through the application object, which
    // ends open dialogs before the window closes.
    disconnect(&m_link, &CRemoteLink::shutdownRequested, this, nullptr);
    QObject::connect(&m_link, &CRemoteLink::shutdownRequested, &app, &CVlplayApp::OnShutdownRequest);
    QObject::connect(&m_link, &CRemoteLink::remoteFound, &app, [&app] { app.RemotePresent = TRUE; });
    IAppFrame::SetMainFrame(&m_appFrame);
  }
  ~CProgramFrame() override { IAppFrame::SetMainFrame(nullptr); }

 private:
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
