#pragma once
// The items of a command menu as the view tests reach them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "viewbase/commandtable.h"

namespace vltest {

// The menu's item of a command; nullptr when it has none.
inline QAction* Item(QMenu* menu, UINT id) {
  for (QAction* a : menu->actions())
    if (CommandIdOf(a) == id) return a;
  return nullptr;
}

// Chooses an item as a user does: the menu closes, then its command runs.
inline void Choose(QMenu* menu, UINT id) {
  QAction* action = Item(menu, id);
  ASSERT_NE(action, nullptr);
  menu->hide();
  action->trigger();
  QCoreApplication::sendPostedEvents();
}

}  // namespace vltest
