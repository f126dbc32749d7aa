#pragma once
// A main frame for the benchmarks: no remote, no bar buttons, and every request
// carried out as nothing (the benchmarks time drawing and paging, not the frame).
#include "res/resource.h"
#include "viewbase/appframe.h"

namespace vlbench {

class Frame : public IAppFrame {
 public:
  QWidget* Window() const override { return nullptr; }
  BOOL IsBarButtonEnabled(int) const override { return FALSE; }
  void UpdateBarButtons() override {}
  BOOL IsRemotePresent() const override { return FALSE; }
  int SwitchView(int, int) override { return 0; }
  void ShowContents() override {}
  void ShowAllTitles() override {}
  void GoBack() override {}
  void OpenCategory(int) override {}
  int EditProgramProperties(CExecItem&) override { return IDCANCEL; }
  int EditCategoryName(QString&) override { return IDCANCEL; }
  BOOL RunProgram(const CExecItem&) override { return FALSE; }
  int StartInstallWizard(const CExecItem*) override { return IDCANCEL; }
  void NotifyModal(BOOL) override {}
};

}  // namespace vlbench
