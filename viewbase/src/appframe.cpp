#include "viewbase/appframe.h"

namespace {
IAppFrame* g_mainFrame = nullptr;

IAppFrame& BaseFrame() {
  static IAppFrame frame;
  return frame;
}
}  // namespace

FrameResult FrameResult::NotAvailable(const QString& feature) {
  return FrameResult{false, 0, QStringLiteral("%1 is not available yet.").arg(feature)};
}

IAppFrame::~IAppFrame() {
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

QWidget* IAppFrame::Window() const { return nullptr; }
BOOL IAppFrame::IsBarButtonEnabled(int) const { return FALSE; }
BOOL IAppFrame::IsRemotePresent() const { return FALSE; }
void IAppFrame::UpdateBarButtons() {}

FrameResult IAppFrame::SwitchView(int, int) {
  return FrameResult::NotAvailable(QStringLiteral("Switching views"));
}
FrameResult IAppFrame::ShowContents() {
  return FrameResult::NotAvailable(QStringLiteral("The start screen"));
}
FrameResult IAppFrame::ShowAllTitles() {
  return FrameResult::NotAvailable(QStringLiteral("The all-titles view"));
}
FrameResult IAppFrame::GoBack() {
  return FrameResult::NotAvailable(QStringLiteral("Going back to the previous view"));
}
FrameResult IAppFrame::OpenCategory(int) {
  return FrameResult::NotAvailable(QStringLiteral("Opening a category"));
}
FrameResult IAppFrame::EditProgramProperties(CExecItem&) {
  return FrameResult::NotAvailable(QStringLiteral("The Program Properties dialog"));
}
FrameResult IAppFrame::EditCategoryName(QString&) {
  return FrameResult::NotAvailable(QStringLiteral("The Category dialog"));
}
FrameResult IAppFrame::RunProgram(const CExecItem&) {
  return FrameResult::NotAvailable(QStringLiteral("Starting programs"));
}
FrameResult IAppFrame::StartInstallWizard(const CExecItem*) {
  return FrameResult::NotAvailable(QStringLiteral("The install wizard"));
}
void IAppFrame::NotifyModal(BOOL) {}

IAppFrame& IAppFrame::MainFrame() { return g_mainFrame ? *g_mainFrame : BaseFrame(); }
void IAppFrame::SetMainFrame(IAppFrame* frame) { g_mainFrame = frame; }
