#pragma once
// The pieces that join the frame to what it works with: the remote link as the
// frame's IRemoteLink, and the frame as the IAppFrame that views and dialogs reach
// through IAppFrame::MainFrame().
#include "mainwnd/frameseams.h"
#include "viewbase/appframe.h"

class CMainFrame;
class CRemoteLink;

// CRemoteLink as the frame's link to the companion (neither owns the other).
class CRemoteLinkAdapter : public IRemoteLink {
 public:
  explicit CRemoteLinkAdapter(CRemoteLink& link) : m_link(link) {}

  QObject* SignalSource() override;
  BOOL IsPresent() const override;
  void OnActivate(quint32 windowNumber) override;
  void SetActive(bool active) override;
  void NotifyModal(BOOL closed) override;
  void SetMinimized(bool minimized) override;

 private:
  CRemoteLink& m_link;
};

// The frame as the views and dialogs see it. Requests go to the frame and the
// features it holds; a feature that is not plugged in says so and reports failure.
class CMainFrameAdapter : public IAppFrame {
 public:
  explicit CMainFrameAdapter(CMainFrame& frame) : m_frame(frame) {}

  QWidget* Window() const override;
  BOOL IsBarButtonEnabled(int slot) const override;
  void UpdateBarButtons() override;
  BOOL IsRemotePresent() const override;
  FrameResult SwitchView(int viewType, int category) override;
  FrameResult ShowContents() override;
  FrameResult ShowAllTitles() override;
  FrameResult GoBack() override;
  FrameResult OpenCategory(int category) override;
  FrameResult EditProgramProperties(CExecItem& item) override;
  FrameResult EditCategoryName(QString& title) override;
  FrameResult RunProgram(const CExecItem& item) override;
  FrameResult StartInstallWizard(const CExecItem* preset) override;
  void NotifyModal(BOOL closed) override;

 private:
  CMainFrame& m_frame;
};
