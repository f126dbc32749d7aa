#pragma once
// The program's menu resources as data. Each menu resource is one pop-up (the
// context menus are all the views use of a menu); the commands reach the active
// view and then the frame through the command table (viewbase/commandtable.h).
#include <span>

#include "platform/win32.h"

namespace vlplay {

struct MenuItemResource {
  UINT id;           // command id; 0 for a separator
  const char* text;  // caption with its "&" mnemonic; nullptr for a separator
  bool IsSeparator() const { return id == 0; }
};

struct MenuResource {
  UINT id;
  std::span<const MenuItemResource> items;
};

// The menu resource of that id (IDR_PROGRAM_MENU, IDR_CATEGORY_MENU), or nullptr
// when the program has none.
const MenuResource* FindMenuResource(UINT id);

}  // namespace vlplay
