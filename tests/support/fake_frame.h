/*
 * Stands in as the application's main frame for as long as it lives, so views under test reach it
 * through IAppFrame. Queries answer from the public fields, and each request is added to requests
 * as text, in the order of the calls, for the test to compare.
 */
#pragma once
// A main frame for view tests: it answers the queries as the test sets them and
// records every request it gets, carrying none of them out unless told to.
#include <QString>
#include <QStringList>
#include <functional>

#include "catalogue/execitem.h"
#include "viewbase/appframe.h"

namespace vltest {

class FakeFrame : public IAppFrame {
 public:
  FakeFrame() { IAppFrame::SetMainFrame(this); }
  // Clears the main frame and does not restore an earlier one, so only one of these should be
  // alive at a time.
  ~FakeFrame() override { IAppFrame::SetMainFrame(nullptr); }

  BOOL IsBarButtonEnabled(int slot) const override {
    // Slots outside 0 to 3, such as -1 or 4, count as disabled and never index the array.
    return slot >= 0 && slot < 4 && barEnabled[slot];
  }
  BOOL IsRemotePresent() const override { return remotePresent; }

  FrameResult ShowContents() override { return Record(QStringLiteral("ShowContents")); }
  FrameResult ShowAllTitles() override { return Record(QStringLiteral("ShowAllTitles")); }
  FrameResult OpenCategory(int category) override {
    return Record(QStringLiteral("OpenCategory %1").arg(category));
  }
  FrameResult RunProgram(const CExecItem& item) override {
    return Record(QStringLiteral("RunProgram %1").arg(item.m_Title));
  }
  FrameResult EditProgramProperties(CExecItem& item) override {
    // Recorded before the hook runs, so the entry shows the title as it was before any edit.
    requests << QStringLiteral("EditProgramProperties %1").arg(item.m_Title);
    if (editProgram) return editProgram(item);
    return FrameResult::NotAvailable(QStringLiteral("The Program Properties dialog"));
  }
  FrameResult EditCategoryName(QString& title) override {
    requests << QStringLiteral("EditCategoryName %1").arg(title);
    if (editCategory) return editCategory(title);
    return FrameResult::NotAvailable(QStringLiteral("The Category dialog"));
  }

  bool remotePresent = false;
  bool barEnabled[4] = {false, false, false, false};
  // Optional hooks that play the dialogs and may change their argument; left empty, the request is
  // answered as not available.
  std::function<FrameResult(CExecItem&)> editProgram;
  std::function<FrameResult(QString&)> editCategory;
  QStringList requests;

 private:
  FrameResult Record(const QString& what) {
    requests << what;
    return FrameResult::Done();
  }
};

}  // namespace vltest
