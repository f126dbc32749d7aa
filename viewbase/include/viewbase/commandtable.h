#pragma once
// Commands by id, as the framework's message maps route them: each window that
// handles commands keeps a CCommandTable (id -> handler and its enable/check
// query); a CCommandRoute lists the tables in the order a command looks for its
// handler, the active view first and then the frame. The first table that has the
// command decides whether it is enabled and runs it; a command no table has is
// disabled.
//
// Menus and bar buttons never keep their own state: a menu asks the route each time
// it is about to open, a bar button each time it paints, and running a command asks
// once more, so a command that has become disabled meanwhile does nothing.
#include <QObject>
#include <functional>
#include <map>
#include <vector>

#include "platform/win32.h"

class QAbstractButton;
class QMenu;
class QWidget;

namespace vlplay {
struct MenuResource;
}

struct CCommand {
  std::function<void()> run;
  std::function<BOOL()> enabled;  // empty: always enabled
  std::function<BOOL()> checked;  // empty: never checked
};

struct CCommandState {
  BOOL handled = FALSE;  // some table has the command
  BOOL enabled = FALSE;
  BOOL checked = FALSE;
};

class CCommandTable {
 public:
  // Adds the command, replacing one of the same id.
  void Add(UINT id, CCommand command);
  void Remove(UINT id);
  const CCommand* Find(UINT id) const;

  // The command's state in this table alone.
  CCommandState Query(UINT id) const;
  // Runs the command when this table has it and it is enabled now; TRUE when it ran.
  BOOL Execute(UINT id) const;

 private:
  std::map<UINT, CCommand> m_commands;
};

// The chain of tables a command goes through. A link is asked for its table each
// time, so a link can follow the frame's active view; a link without a table (no
// active view yet) is passed over.
class CCommandRoute : public QObject {
  Q_OBJECT
 public:
  using Link = std::function<const CCommandTable*()>;

  explicit CCommandRoute(QObject* parent = nullptr);

  void Append(Link link);
  // A table that outlives the route.
  void Append(const CCommandTable* table);

  // The state from the first table that has the command; not handled, disabled and
  // unchecked when none has it.
  CCommandState Query(UINT id) const;
  // Runs the command in the first table that has it, when it is enabled there now.
  // TRUE when it ran.
  BOOL Execute(UINT id) const;
  // Runs the command once control is back in the event loop (Execute then, so it
  // runs only if it is still enabled). Menus and buttons post their commands: a
  // command may open a dialog with its own loop or replace the very button or menu
  // whose event handler chose it, and neither may happen while that handler is
  // still on the call stack.
  void Post(UINT id);

 private:
  const CCommand* Find(UINT id) const;
  std::vector<Link> m_links;
};

// The pop-up of a menu resource: one action per item carrying its command id, a
// separator where the resource has one. Each time the menu is about to show, every
// item takes its enabled and checked state from the route; choosing an item posts
// its command to the route (it runs after the menu has closed and its handler has
// returned). The menu belongs to parent (or to the
// caller when parent is null); once the route is gone the menu does nothing.
QMenu* CreateCommandMenu(const vlplay::MenuResource& menu, CCommandRoute* route,
                         QWidget* parent = nullptr);
// The same from the menu resource's id; nullptr when the program has no such menu.
QMenu* CreateCommandMenu(UINT menuId, CCommandRoute* route, QWidget* parent = nullptr);
// Sets every command item of the menu from the route (what showing the menu does).
void UpdateCommandMenu(QMenu* menu, const CCommandRoute& route);
// The command id of an action of such a menu; 0 for a separator or another action.
UINT CommandIdOf(const QObject* action);

// Binds a bar button to a command: a click posts it to the route, and the
// button takes its enabled state from the route each time it is shown or painted.
void BindCommandButton(QAbstractButton* button, UINT id, CCommandRoute* route);
// Sets the enabled state of every button bound below root (root included) now.
void UpdateCommandButtons(QWidget* root);
