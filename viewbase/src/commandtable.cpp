/*
 * Maps numeric ids to commands with optional enabled and checked predicates, and keeps menus and
 * buttons in step with them. A route searches a list of tables for an id; menu items and buttons
 * hold just the id and reach the command through the route. Menus ask for state when about to
 * show, buttons before they paint. A click is posted, and its id is looked up when the event loop
 * delivers it, so the tables may change in between.
 */
#include "viewbase/commandtable.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QVariant>

#include "res/menus.h"

namespace {

const char kCommandIdProperty[] = "commandId";

// A missing predicate has a default: a command without enabled counts as enabled, one without
// checked as unchecked.
CCommandState StateOf(const CCommand& command) {
  CCommandState s;
  s.handled = TRUE;
  s.enabled = command.enabled ? (command.enabled() ? TRUE : FALSE) : TRUE;
  s.checked = command.checked ? (command.checked() ? TRUE : FALSE) : FALSE;
  return s;
}

// Asks the enabled predicate again at the moment of running, so a posted command that was disabled
// meanwhile is refused. TRUE means the handler was called, not that it succeeded.
BOOL Run(const CCommand& command) {
  if (!StateOf(command).enabled || !command.run) return FALSE;
  // The handler may replace or remove its own entry (or the whole table): run a copy.
  const std::function<void()> run = command.run;
  run();
  return TRUE;
}

// Keeps a bar button's enabled state with its command: asks the route before the
// button paints and when it is shown.
class CommandButtonLink : public QObject {
 public:
  CommandButtonLink(QAbstractButton* button, UINT id, CCommandRoute* route)
      : QObject(button), m_button(button), m_id(id), m_route(route) {
    // BindCommandButton and UpdateCommandButtons find the link by this name, so the three places
    // must agree.
    setObjectName(QStringLiteral("commandButtonLink"));
    button->installEventFilter(this);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] {
      if (m_route) m_route->Post(m_id);
    });
  }

  void Update() {
    // Once the route is destroyed m_route reads null and the button goes disabled.
    const bool enabled = m_route && m_route->Query(m_id).enabled;
    // No change, no repaint: setting the same state does nothing.
    if (m_button->isEnabled() != enabled) m_button->setEnabled(enabled);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_button && (event->type() == QEvent::Paint || event->type() == QEvent::Show))
      Update();
    // Returning false lets the event go on to the button, which then paints with the state just
    // set.
    return false;
  }

 private:
  QAbstractButton* m_button;
  UINT m_id;
  QPointer<CCommandRoute> m_route;
};

}  // namespace

// An id already present gets its command replaced.
void CCommandTable::Add(UINT id, CCommand command) { m_commands[id] = std::move(command); }

void CCommandTable::Remove(UINT id) { m_commands.erase(id); }

const CCommand* CCommandTable::Find(UINT id) const {
  auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : &it->second;
}

CCommandState CCommandTable::Query(UINT id) const {
  const CCommand* c = Find(id);
  return c ? StateOf(*c) : CCommandState{};
}

BOOL CCommandTable::Execute(UINT id) const {
  const CCommand* c = Find(id);
  return c ? Run(*c) : FALSE;
}

CCommandRoute::CCommandRoute(QObject* parent) : QObject(parent) {}

// Links are kept as callables and asked at each lookup, so one may return null now and a table
// later. An empty link is dropped here because Find calls them unchecked.
void CCommandRoute::Append(Link link) {
  if (link) m_links.push_back(std::move(link));
}

// Keeps the pointer, not a copy: the table must outlive its use by the route.
void CCommandRoute::Append(const CCommandTable* table) {
  if (table) m_links.push_back([table] { return table; });
}

// Tables are asked in the order they were appended and the first with the id wins, even if its
// command is disabled; later tables are then not consulted.
const CCommand* CCommandRoute::Find(UINT id) const {
  for (const Link& link : m_links)
    if (const CCommandTable* table = link())
      if (const CCommand* c = table->Find(id)) return c;
  return nullptr;
}

CCommandState CCommandRoute::Query(UINT id) const {
  const CCommand* c = Find(id);
  return c ? StateOf(*c) : CCommandState{};
}

BOOL CCommandRoute::Execute(UINT id) const {
  const CCommand* c = Find(id);
  return c ? Run(*c) : FALSE;
}

// The route is the context object, so a call still queued when the route is destroyed is dropped.
// The result of Execute is lost.
void CCommandRoute::Post(UINT id) {
  QMetaObject::invokeMethod(this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

QMenu* CreateCommandMenu(const vlplay::MenuResource& resource, CCommandRoute* route,
                         QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const vlplay::MenuItemResource& item : resource.items) {
    if (item.IsSeparator()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setProperty(kCommandIdProperty, item.id);
    const UINT id = item.id;
    if (route)
      QObject::connect(action, &QAction::triggered, route, [route, id] { route->Post(id); });
  }
  if (!route) {
    // Nothing to ask and nothing to run: every item stays disabled.
    for (QAction* action : menu->actions()) action->setEnabled(action->isSeparator());
    return menu;
  }
  QPointer<QMenu> guard(menu);
  QObject::connect(menu, &QMenu::aboutToShow, route, [route, guard] {
    if (guard) UpdateCommandMenu(guard, *route);
  });
  // Until it is first shown the menu says what the route says now.
  UpdateCommandMenu(menu, *route);
  return menu;
}

// Returns null when the id has no menu resource, so the caller must check.
QMenu* CreateCommandMenu(UINT menuId, CCommandRoute* route, QWidget* parent) {
  const vlplay::MenuResource* resource = vlplay::FindMenuResource(menuId);
  return resource ? CreateCommandMenu(*resource, route, parent) : nullptr;
}

void UpdateCommandMenu(QMenu* menu, const CCommandRoute& route) {
  for (QAction* action : menu->actions()) {
    const UINT id = CommandIdOf(action);
    // Separators and actions without a stored id give 0 and are left as they are.
    if (!id) continue;
    const CCommandState s = route.Query(id);
    action->setEnabled(s.enabled);
    // An item is checkable only while it is checked, so an unchecked one shows as a plain item.
    action->setCheckable(s.checked);
    action->setChecked(s.checked);
  }
}

UINT CommandIdOf(const QObject* action) {
  const QVariant v = action ? action->property(kCommandIdProperty) : QVariant();
  return v.isValid() ? v.toUInt() : 0;
}

void BindCommandButton(QAbstractButton* button, UINT id, CCommandRoute* route) {
  if (!button) return;
  // A button bound again follows its new command only.
  const QObjectList children = button->children();
  for (QObject* child : children)
    if (child->objectName() == QLatin1String("commandButtonLink")) delete child;
  auto* link = new CommandButtonLink(button, id, route);
  link->Update();
}

void UpdateCommandButtons(QWidget* root) {
  if (!root) return;
  // The search covers all descendants. It asks for plain QObject because the link class has no
  // Q_OBJECT macro for findChildren to match on; the cast below picks out the real links.
  QList<QObject*> links = root->findChildren<QObject*>(QStringLiteral("commandButtonLink"));
  for (QObject* o : links)
    if (auto* link = dynamic_cast<CommandButtonLink*>(o)) link->Update();
}
