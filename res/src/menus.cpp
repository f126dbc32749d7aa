// The program's menu resources: the program menu of the category and all-titles
// views, and the category menu of the start screen.
#include "res/menus.h"

#include "res/resource.h"

namespace vlplay {
namespace {

constexpr MenuItemResource kSeparator{0, nullptr};

constexpr MenuItemResource kProgramMenu[] = {
    {ID_PROGRAM_RUN, "&Run"},
    {ID_PROGRAM_DELETE, "&Delete"},
    kSeparator,
    {ID_PROGRAM_NEW, "Ne&w"},
    {ID_AUTO_ARRANGE, "&Auto Arrange"},
    kSeparator,
    {ID_PROGRAM_PROPERTIES, "&Properties"},
};

constexpr MenuItemResource kCategoryMenu[] = {
    {ID_PROGRAM_RUN, "&Open"},
    {ID_PROGRAM_PROPERTIES, "&Properties"},
};

const MenuResource kMenus[] = {
    {IDR_PROGRAM_MENU, kProgramMenu},
    {IDR_CATEGORY_MENU, kCategoryMenu},
};

}  // namespace

const MenuResource* FindMenuResource(UINT id) {
  for (const MenuResource& menu : kMenus)
    if (menu.id == id) return &menu;
  return nullptr;
}

}  // namespace vlplay
