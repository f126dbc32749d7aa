#pragma once
// Makes sure that only one copy of the program runs: the first copy holds a named
// per-user object for its life; a later copy asks the first to restore and raise
// its top-level window with the given caption, and then gives up.
#include <QString>
#include <functional>
#include <memory>

#include "platform/win32.h"

namespace platform {
class NamedInstance;
}

class CInstanceGuard {
 public:
  CInstanceGuard();
  ~CInstanceGuard();  // releases the object, if held
  CInstanceGuard(const CInstanceGuard&) = delete;
  CInstanceGuard& operator=(const CInstanceGuard&) = delete;

  // 1 when this process is the first copy and now holds the object named name;
  // 0 when another copy holds it (that copy has been asked to bring its window
  // titled windowTitle to the front) or the object could not be created.
  BOOL Acquire(const QString& windowTitle, const QString& name);

  // Shows, un-minimises and raises the top-level window whose caption is exactly
  // title; false when there is none. This is what the first copy does when a later
  // copy asks.
  static bool ActivateWindow(const QString& title);

  // After an Acquire that returned 0: TRUE when another copy holds the name, FALSE
  // when the object could not be created.
  BOOL AnotherCopyRuns() const { return m_bOtherCopy; }

  // Called with the title of a request that found no window to raise (a copy that
  // serves automation clients has none yet); nothing is done then without one.
  void SetNoWindowHandler(std::function<void(const QString& title)> handler);

 private:
  std::unique_ptr<platform::NamedInstance> m_hMapping;
  QString m_strName;
  std::function<void(const QString&)> m_noWindow;
  BOOL m_bOtherCopy = FALSE;
};
