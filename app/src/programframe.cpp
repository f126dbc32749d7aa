#include "app/programframe.h"

#include "app/screenscale.h"

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "launch/execlauncher.h"
#include "mainwnd/framelinks.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/remotelink.h"
#include "views/viewexec.h"
#include "properties/categorydlg.h"
#include "properties/programpropertiesdlg.h"
#include "views/viewall.h"
#include "views/viewcontents.h"
#include "wizard/installwizard.h"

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

// Makes a view of type View as a child of parent, for frame; null (the frame keeps
// what it shows) when the view cannot be created, after the view's own message.
template <class View>
std::unique_ptr<IFrameView> MakeCatalogueView(QWidget* parent, CVlplayDoc* doc, IAppFrame& frame) {
  auto* view = new View(frame, parent);
  if (!view->Create(doc)) {
    delete view;
    return nullptr;
  }
  return std::make_unique<CFrameViewOf>(view, &view->Commands());
}

// The wizard's install programs go through the launcher, with its CD check and its
// MS-DOS handling, on a copy of the working entry.
class CLauncherInstallerRunner : public IInstallerRunner {
 public:
  explicit CLauncherInstallerRunner(IAppFrame& frame) : m_frame(frame) {}
  BOOL RunInstaller(const CExecItem& item, const QString& path, std::function<void()> onEnded) override {
    CExecItem copy = item;
    CExecLauncher launcher(&copy, m_frame, TRUE);
    // A disc image chosen at the CD dialog goes to the wizard's store.
    if (GetDiscImageStore()) launcher.SetDiscImageStore(GetDiscImageStore());
    return launcher.RunInstaller(path, std::move(onEnded));
  }

 private:
  IAppFrame& m_frame;
};

// The program's frame: the views, the remote link, and the dialogs and the launcher
// that the frame and its views start.
class CProgramFrame : public CMainFrame {
 public:
  CProgramFrame(CVlplayApp& app, CVlplayDoc& doc)
      : CMainFrame(&doc),
        m_host(app),
        m_installers(*this),
        m_link(app.RemotePresent),
        m_linkAdapter(m_link) {
    SetRemoteLink(&m_linkAdapter);
    SetViewFactory(kViewContents, &MakeCatalogueView<CViewContents>);
    SetViewFactory(kViewExec, &MakeCatalogueView<CViewExec>);
    SetViewFactory(kViewAll, &MakeCatalogueView<CViewAll>);
    // The companion's request to close goes through the application object, which
    // ends open dialogs before the window closes.
    disconnect(&m_link, &CRemoteLink::shutdownRequested, this, nullptr);
    QObject::connect(&m_link, &CRemoteLink::shutdownRequested, &app, &CVlplayApp::OnShutdownRequest);
    // A companion found late: the view is blocked and unblocked once, so that it draws
    // the key discs it now has.
    QObject::connect(&m_link, &CRemoteLink::remoteFound, this, [this, &app] {
      app.RemotePresent = TRUE;
      NotifyModal(FALSE);
      NotifyModal(TRUE);
    });
  }

  BOOL RunProgram(const CExecItem& item) override {
    // The launcher works on its own copy: it may fill in what it finds (the CD drive).
    CExecItem copy = item;
    CExecLauncher launcher(&copy, *this);
    // A disc image chosen at the CD dialog stays with the title.
    if (CVlplayDoc* doc = GetDocument())
      launcher.SetDiscImageStore([doc, title = item.m_Title](const QStringList& images) {
        const int index = doc->FindProgramByTitle(title);
        return index >= 0 && doc->SetDiscImages(doc->GetProgramUnique(index), images);
      });
    return launcher.Run();
  }
  int EditProgramProperties(CExecItem& item) override {
    CProgramPropertiesDlg dlg(&item, this);
    return dlg.DoModal();
  }
  int EditCategoryName(QString& title) override {
    CCategoryDlg dlg(this);
    dlg.m_strTitle = title;
    const int result = dlg.DoModal();
    if (result == IDOK) title = dlg.m_strTitle;
    return result;
  }

 protected:
  // The wizard searches the application's CD-ROM drives and starts install
  // programs through the launcher.
  int RunInstallWizard(CExecItem& entry, const CExecItem* preset) override {
    CInstallWizard wizard(GetDocument(), this, preset);
    wizard.SetDriveList(&m_host.DriveList());
    wizard.SetInstallerRunner(&m_installers);
    return wizard.Run(entry);
  }

 private:
  const ILaunchHost& m_host;
  CLauncherInstallerRunner m_installers;
  CRemoteLink m_link;
  CRemoteLinkAdapter m_linkAdapter;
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
    frame->SetTvMode(vlplay::CurrentScreenScale().tvMode ? TRUE : FALSE);
    frame->SetTvSwitch([&app, frame] { vlplay::SwitchTvMode(app, *frame); });
    return frame;
  };
  hooks.showFrame = [](QWidget* window) {
    if (auto* frame = qobject_cast<CMainFrame*>(window))
      frame->ShowInMode();
    else
      window->show();
  };
  hooks.probeRemote = [] { return CRemoteLink::Probe(); };
  return hooks;
}
