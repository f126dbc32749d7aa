/*
 * Gives Qt widgets the dialog-control data of Win32 windows: an id, a class name, style bits and
 * an attached object, stored as properties on the widget itself. Where no id, class or style was
 * set, the getters derive one from the object name or the Qt type. GetDlgItem and SendNotify both
 * rely on that id rule, the first to search a widget tree, the second to fill the header it sends
 * to the parent.
 */
#include "tessel41/dlgitem.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace tessel41 {

int GetDlgCtrlID(const QWidget* w) {
  if (!w) return 0;
  const QVariant v = w->property(kCtrlIdProperty);
  if (v.isValid()) return v.toInt();
  bool ok = false;
  // An object name counts only if it is wholly a number: "12" gives 12, "okButton" gives 0.
  const int id = w->objectName().toInt(&ok);
  return ok ? id : 0;
}

void SetDlgCtrlID(QWidget* w, int id) {
  if (w) w->setProperty(kCtrlIdProperty, id);
}

QWidget* GetDlgItem(const QWidget* parent, int id) {
  if (!parent) return nullptr;
  // Direct children are all tried before any subtree, so a nearer control wins over a nested one
  // with the same id. Id 0 needs the property set, because widgets without an id report 0 too.
  const auto direct = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : direct)
    if (GetDlgCtrlID(w) == id && (id != 0 || w->property(kCtrlIdProperty).isValid())) return w;
  for (QWidget* w : direct)
    if (QWidget* found = GetDlgItem(w, id)) return found;
  return nullptr;
}

QString GetWindowClass(const QWidget* w) {
  if (!w) return {};
  const QVariant v = w->property(kWndClassProperty);
  if (v.isValid()) return v.toString();
  if (qobject_cast<const QAbstractButton*>(w)) return QStringLiteral("Button");
  if (qobject_cast<const QLabel*>(w)) return QStringLiteral("Static");
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w))
    return QStringLiteral("Edit");
  if (qobject_cast<const QSlider*>(w)) return QStringLiteral("msctls_trackbar32");
  if (qobject_cast<const QProgressBar*>(w)) return QStringLiteral("msctls_progress32");
  if (qobject_cast<const QTabBar*>(w)) return QStringLiteral("SysTabControl32");
  return QString::fromLatin1(w->metaObject()->className());
}

DWORD GetWindowStyle(const QWidget* w) {
  if (!w) return 0;
  const QVariant v = w->property(kStyleProperty);
  if (v.isValid()) return static_cast<DWORD>(v.toUInt());
  if (auto* b = qobject_cast<const QPushButton*>(w)) return b->isDefault() ? BS_DEFPUSHBUTTON : 0;
  if (qobject_cast<const QCheckBox*>(w)) return 0x3;     // auto check box
  if (qobject_cast<const QRadioButton*>(w)) return 0x9;  // auto radio button
  return 0;
}

void SetWindowStyle(QWidget* w, DWORD style) {
  if (w) w->setProperty(kStyleProperty, static_cast<uint>(style));
}

QEvent::Type CNotifyEvent::Type() {
  // Kept static because each registration reserves a new event number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool SendNotify(QWidget* control, int code) {
  if (!control || !control->parentWidget()) return false;
  NMHDR header;
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT>(GetDlgCtrlID(control));
  header.code = code;
  CNotifyEvent event(header);
  // Delivery is synchronous, so the event can live on the stack. The result says only that it was
  // sent, not that the parent handled it.
  QCoreApplication::sendEvent(control->parentWidget(), &event);
  return true;
}

QObject* GetAttachedObject(const QWidget* w) {
  if (!w) return nullptr;
  return w->property(kAttachedProperty).value<QObject*>();
}

void SetAttachedObject(QWidget* w, QObject* object) {
  if (w) w->setProperty(kAttachedProperty, QVariant::fromValue(object));
}

}  // namespace tessel41
