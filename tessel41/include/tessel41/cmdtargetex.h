#pragma once
// Automation on the D-Bus session bus.
//
// A running object registered under a ProgID owns the bus name of that ProgID and
// answers calls at object path "/" on the interface "com.velmora.Automation":
//   Invoke(i dispId, av args) -> av result     (empty array: no result)
// Every entry of an object's dispatch map can also be called by its name on the same
// interface with plain arguments. docs/remote-protocol.md has the whole mapping.
//
// CCmdTargetEx is the server side (an object that enters itself as running under a
// ProgID); COleDispatchDriverEx is the client that attaches to such an object.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "platform/classregistry.h"
#include "platform/win32.h"

using platform::DISPID;

namespace tessel41 {

inline constexpr const char kAutomationPath[] = "/";
inline constexpr const char kAutomationInterface[] = "com.velmora.Automation";
// Error names of a failed call.
inline constexpr const char kErrorUnknownName[] = "com.velmora.Automation.Error.UnknownName";
inline constexpr const char kErrorBadArguments[] = "com.velmora.Automation.Error.BadArguments";
inline constexpr const char kErrorException[] = "com.velmora.Automation.Error.Exception";

// The companion remote-control program: its ProgID, its method and its broadcasts.
inline constexpr const char kRemoteProgId[] = "vlremote.keys";
inline constexpr DISPID kRemoteSetTargetDispId = 1;
inline constexpr const char kRemoteInterface[] = "com.velmora.Remote";
inline constexpr const char kRemoteVisibleSignal[] = "RemoteVisible";
inline constexpr const char kOrvoShutdownSignal[] = "OrvoShutdown";

// The connection automation uses: the session bus unless a test or the program set
// another one.
QDBusConnection AutomationBus();
void SetAutomationBus(const QDBusConnection& connection);  // for tests
void ResetAutomationBus();  // for tests

// The bus name that stands for a ProgID: the ProgID itself, with "_" in front of any
// element that starts with a digit. Empty when the ProgID cannot name a bus service
// (null, empty, a single element, characters outside [A-Za-z0-9_-.], too long).
QString BusNameFromProgId(const char* progId);

// Whether a received message (a broadcast signal) comes from the current owner of the
// ProgID's bus name on that connection; others on the bus must not be obeyed. For
// tests.
BOOL IsSenderOwnerOf(const QDBusConnection& connection, const QDBusMessage& message,
                     const char* progId);

}  // namespace tessel41

class CCmdTargetEx : public QObject {
 public:
  // A dispatch method: gets the call's arguments, sets the result (left invalid for
  // none) and returns FALSE when the arguments do not fit.
  using DispatchMethod = std::function<BOOL(const QVariantList& args, QVariant* result)>;

  CCmdTargetEx();
  ~CCmdTargetEx() override;
  CCmdTargetEx(const CCmdTargetEx&) = delete;
  CCmdTargetEx& operator=(const CCmdTargetEx&) = delete;

  // Enters this object as the running object of the ProgID: exports it and takes the
  // ProgID's bus name. FALSE, with nothing registered, when the ProgID names no bus
  // service, the bus is not there, another peer owns the name or this connection
  // already exports a running object (one per connection).
  BOOL RegisterObject(const char* progId);
  // The same without waiting for the bus's answer: the object is exported and the
  // name asked for at once, and the bus gives the name before it passes on anything
  // this connection sends afterwards. FALSE when the ProgID names no bus service, the
  // bus is not there or an object is exported already; when the bus then refuses the
  // name, the registration is taken back and onRefused runs from the event loop.
  BOOL RegisterObjectWithoutWaiting(const char* progId, std::function<void()> onRefused);
  // Revokes the registration made by RegisterObject; nothing when there is none.
  void UnregisterObject();
  BOOL IsValid() const { return m_bValid; }
  void SetValid(BOOL bValid) { m_bValid = bValid; }
  DWORD GetRegisterCookie() const { return m_dwRegister; }  // for tests

  // Dispatch map: dispId -> name and method.
  void AddDispatchMethod(DISPID dispId, const QString& name, DispatchMethod method);

  // Handles one call by dispatch id; the default looks the id up in the map.
  // Returns FALSE for an unknown id or arguments the method refuses.
  virtual BOOL Invoke(DISPID dispId, const QVariantList& args, QVariant* result);

  // The unique bus name of the caller while a call is being handled, else empty.
  const QString& CurrentCaller() const { return m_currentCaller; }

  // Sends a signal from this object (path "/") on an interface, e.g. the companion's
  // broadcasts; FALSE when not registered or the bus refuses it. For tests.
  BOOL Broadcast(const char* interfaceName, const char* signalName,
                 const QVariantList& args = {});

 protected:
  BOOL m_bValid = FALSE;
  DWORD m_dwRegister = 0;

 private:
  class Exporter;
  friend class Exporter;
  struct Entry {
    QString name;
    DispatchMethod method;
  };
  std::map<DISPID, Entry> m_dispatchMap;
  BOOL Export(const char* progId);
  void Entered();
  std::unique_ptr<Exporter> m_exporter;
  QDBusConnection m_bus{QString()};  // where the object is registered
  QString m_busName;
  QString m_currentCaller;
};

class COleDispatchDriverEx {
 public:
  COleDispatchDriverEx();
  virtual ~COleDispatchDriverEx();
  COleDispatchDriverEx(const COleDispatchDriverEx&) = delete;
  COleDispatchDriverEx& operator=(const COleDispatchDriverEx&) = delete;

  // Attaches to the running object of the ProgID (the current owner of its bus name).
  // FALSE, with nothing attached, when the ProgID names no bus service or nobody owns it.
  BOOL AttachDispatch(const char* progId);
  // Lets go of the attached object.
  void ReleaseDispatch();
  BOOL IsAttached() const { return !m_owner.isEmpty(); }  // for tests
  BOOL IsValid() const { return m_bValid; }

  // Calls the attached object's method by dispatch id. FALSE when nothing is
  // attached, the object is gone or the call fails; pError then gets the reason.
  // For tests.
  BOOL InvokeHelper(DISPID dispId, const QVariantList& args, QVariant* pResult = nullptr,
                    QString* pError = nullptr);

  // The unique bus name of the attached object, empty when none.
  const QString& GetOwner() const { return m_owner; }  // for tests

  // Longest wait for a call's answer.
  static constexpr int kCallTimeoutMs = 5000;

 protected:
  BOOL m_bValid = FALSE;

 private:
  QDBusConnection m_bus{QString()};  // where the attached object was found
  QString m_owner;
};
