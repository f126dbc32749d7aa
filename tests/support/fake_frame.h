#pragma once
// A main frame for view, panel and launcher tests: it answers the queries as the
// test sets them and records every request it gets, carrying none of them out unless
// told to (editProgram, editCategory). Tests that need more derive from it.
#include <QString>
#include <QStringList>
#include <functional>

#include "catalogue/execitem.h"
#include "res/resource.h"
#include "viewbase/appframe.h"

namespace vltest {

class FakeFrame : public IAppFrame {
 public:
  QWidget* Window() const override { return window; }
  BOOL IsBarButtonEnabled(int slot) const override {
    return slot >= 0 && slot < 4 && barEnabled[slot];
  }
  void UpdateBarButtons() override { ++barUpdates; }
  BOOL IsRemotePresent() const override { return remotePresent; }

  int SwitchView(int viewType, int category) override {
    requests << QStringLiteral("SwitchView %1 %2").arg(viewType).arg(category);
    return 0;
  }
  void ShowContents() override { requests << QStringLiteral("ShowContents"); }
  void ShowAllTitles() override { requests << QStringLiteral("ShowAllTitles"); }
  void GoBack() override { requests << QStringLiteral("GoBack"); }
  void OpenCategory(int category) override { requests << QStringLiteral("OpenCategory %1").arg(category); }
  BOOL RunProgram(const CExecItem& item) override {
    requests << QStringLiteral("RunProgram %1").arg(item.m_Title);
    return FALSE;
  }
  int EditProgramProperties(CExecItem& item) override {
    requests << QStringLiteral("EditProgramProperties %1").arg(item.m_Title);
    return editProgram ? editProgram(item) : IDCANCEL;
  }
  int EditCategoryName(QString& title) override {
    requests << QStringLiteral("EditCategoryName %1").arg(title);
    return editCategory ? editCategory(title) : IDCANCEL;
  }
  int StartInstallWizard(const CExecItem* preset) override {
    requests << QStringLiteral("StartInstallWizard %1").arg(preset ? preset->m_Title : QString());
    return IDCANCEL;
  }
  void NotifyModal(BOOL closed) override { requests << QStringLiteral("NotifyModal %1").arg(closed); }

  QWidget* window = nullptr;
  bool remotePresent = false;
  bool barEnabled[4] = {false, false, false, false};
  int barUpdates = 0;
  std::function<int(CExecItem&)> editProgram;
  std::function<int(QString&)> editCategory;
  QStringList requests;
};

}  // namespace vltest
