#pragma once
// Shared pieces of the dialog tests: a module of their own with its templates, and a
// way to act on a modal dialog once its loop runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/module.h"
#include "tessel41/dlgtemplate.h"

namespace dlgtest {

inline const platform::Module& Module() {
  static platform::Module module("dlgtest");
  return module;
}

// Calls fn with the modal window once it is shown and active; closes whatever modal
// window there is if that never happens, so that no test hangs.
inline void WhenModal(std::function<void(QWidget*)> fn, int tries = 300) {
  QTimer::singleShot(10, [fn, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->isActiveWindow()) {
      fn(w);
    } else if (tries > 0) {
      WhenModal(fn, tries - 1);
    } else if (w) {
      ADD_FAILURE() << "modal window never became active";
      w->close();
    }
  });
}

}  // namespace dlgtest
