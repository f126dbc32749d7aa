#pragma once
// What a dialog control carries of its Win32 self: its control id, its window class
// name and its style, plus the library object attached to it (a subclassing object
// such as CButtonEx). The dialog builder sets the first three as dynamic properties;
// widgets made without them get values from their Qt type, so the controls also work
// on plain Qt widgets.
#include <QEvent>
#include <QRect>
#include <QString>

#include "platform/win32.h"

class QObject;
class QPainter;
class QWidget;

// Owner-draw request, as the platform hands it to a control's DrawItem.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_TAB = 101;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_FOCUS = 0x10;

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  QWidget* hwndItem = nullptr;
  QPainter* hDC = nullptr;
  QRect rcItem;  // right/bottom exclusive, as a RECT
  quintptr itemData = 0;
};

// A control's notification to its parent (sent as a CNotifyEvent).
struct NMHDR {
  QWidget* hwndFrom = nullptr;
  UINT idFrom = 0;
  int code = 0;
};
constexpr int TCN_SELCHANGE = -551;

// Button styles and states.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr UINT BST_PUSHED = 0x4;
constexpr UINT BST_FOCUS = 0x8;

namespace tessel41 {

inline constexpr const char kCtrlIdProperty[] = "controlId";     // int
inline constexpr const char kWndClassProperty[] = "vlWndClass";  // QString, e.g. "Button"
inline constexpr const char kStyleProperty[] = "vlStyle";        // uint, the Win32 style
inline constexpr const char kAttachedProperty[] = "vlAttached";  // QObject* of the library

// The control id: the property, else an object name that is a decimal number, else 0.
int GetDlgCtrlID(const QWidget* w);
void SetDlgCtrlID(QWidget* w, int id);

// The child with that id (as GetDlgCtrlID reads it): the direct children first, in
// child order, then deeper descendants. Null when there is none.
QWidget* GetDlgItem(const QWidget* parent, int id);

// Window class name: the property, else one derived from the Qt type ("Button",
// "Static", "Edit", "msctls_trackbar32", "msctls_progress32", "SysTabControl32").
QString GetWindowClass(const QWidget* w);

// Window style: the property, else for push buttons 0 or 1 (default push button).
DWORD GetWindowStyle(const QWidget* w);
void SetWindowStyle(QWidget* w, DWORD style);

// A control's notification, sent to its parent widget with QCoreApplication::sendEvent
// (the parent's event() sees type CNotifyEvent::Type()).
class CNotifyEvent : public QEvent {
 public:
  explicit CNotifyEvent(const NMHDR& header) : QEvent(Type()), m_header(header) {}
  static QEvent::Type Type();
  const NMHDR& Header() const { return m_header; }

 private:
  NMHDR m_header;
};

// Sends the notification to the control's parent; false when it has none.
bool SendNotify(QWidget* control, int code);

// The library object attached to the control, null when none.
QObject* GetAttachedObject(const QWidget* w);
void SetAttachedObject(QWidget* w, QObject* object);

}  // namespace tessel41
