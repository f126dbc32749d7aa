#include "mainwnd/framelinks.h"

#include "catalogue/categories.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/remotelink.h"
#include "res/resource.h"

QObject* CRemoteLinkAdapter::SignalSource() { return &m_link; }
BOOL CRemoteLinkAdapter::IsPresent() const { return m_link.IsRemotePresent(); }
void CRemoteLinkAdapter::OnActivate(quint32 windowNumber) { m_link.OnActivate(windowNumber); }
void CRemoteLinkAdapter::SetActive(bool active) {
  if (!active) m_link.OnDeactivate();
}
void CRemoteLinkAdapter::NotifyModal(BOOL closed) { m_link.NotifyModal(closed); }
void CRemoteLinkAdapter::SetMinimized(bool minimized) { m_link.SetFrameMinimized(minimized ? TRUE : FALSE); }

QWidget* CMainFrameAdapter::Window() const { return &m_frame; }
BOOL CMainFrameAdapter::IsBarButtonEnabled(int slot) const { return m_frame.IsBarButtonEnabled(slot); }
void CMainFrameAdapter::UpdateBarButtons() { m_frame.UpdateBarButtons(); }
BOOL CMainFrameAdapter::IsRemotePresent() const { return m_frame.IsRemotePresent(); }

FrameResult CMainFrameAdapter::SwitchView(int viewType, int category) {
  if (!IsViewType(viewType)) return FrameResult{false, 0, QString()};
  return FrameResult::Done(m_frame.SwitchView(viewType, category));
}
FrameResult CMainFrameAdapter::ShowContents() {
  m_frame.ShowContents();
  return FrameResult::Done(m_frame.GetActiveViewType());
}
FrameResult CMainFrameAdapter::ShowAllTitles() {
  m_frame.ShowAllTitles();
  return FrameResult::Done(m_frame.GetActiveViewType());
}
FrameResult CMainFrameAdapter::GoBack() {
  m_frame.GoBack();
  return FrameResult::Done(m_frame.GetActiveViewType());
}
FrameResult CMainFrameAdapter::OpenCategory(int category) {
  if (category < 0 || category >= kCategoryCount) return FrameResult{false, 0, QString()};
  m_frame.OpenCategory(category);
  return FrameResult::Done(m_frame.GetActiveViewType());
}

// The features answer for themselves: a dialog's result, whether the program
// started, and their own message when they are not there (then a cancel result). The
// request is carried out either way; the value says how it ended.
FrameResult CMainFrameAdapter::EditProgramProperties(CExecItem& item) {
  return FrameResult::Done(
      m_frame.Features().EditProgramProperties(m_frame.GetDocument(), &m_frame, item));
}
FrameResult CMainFrameAdapter::EditCategoryName(QString& title) {
  return FrameResult::Done(m_frame.Features().EditCategoryName(&m_frame, title));
}
FrameResult CMainFrameAdapter::RunProgram(const CExecItem& item) {
  return FrameResult::Done(m_frame.Features().RunProgram(m_frame.GetDocument(), &m_frame, item));
}
FrameResult CMainFrameAdapter::StartInstallWizard(const CExecItem* preset) {
  return FrameResult::Done(m_frame.StartInstallWizard(preset));
}
void CMainFrameAdapter::NotifyModal(BOOL closed) { m_frame.NotifyModal(closed); }
