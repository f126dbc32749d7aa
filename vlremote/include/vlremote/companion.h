#pragma once
// The companion on the session bus: owns "vlremote.keys", answers SetKeyTarget
// (dispatch id 1) at path "/", and turns input keys into PostChar and PostKey calls
// to the last caller's frame and into the broadcasts RemoteVisible and OrvoShutdown.
// docs/remote-protocol.md is the contract.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "vlremote/keymap.h"

namespace vlremote {

inline constexpr const char kBusName[] = "vlremote.keys";
inline constexpr const char kObjectPath[] = "/";
inline constexpr const char kAutomationInterface[] = "com.velmora.Automation";
inline constexpr const char kRemoteInterface[] = "com.velmora.Remote";
inline constexpr const char kFramePath[] = "/Frame";
inline constexpr const char kFrameInterface[] = "com.velmora.Playmoor.Frame";
// The frame's signal "KeyTargetActive(b)": whether it is the active key target now.
inline constexpr const char kTargetActiveSignal[] = "KeyTargetActive";
inline constexpr int kSetKeyTargetDispId = 1;
// The name every running copy of the program owns on the bus; SetKeyTarget is taken
// only from its owner.
inline constexpr const char kProgramBusName[] = "Vlplay.Document";

class CRemoteCompanion : public QObject {
  Q_OBJECT
 public:
  CRemoteCompanion(const QDBusConnection& bus, CKeyMap keyMap, QObject* parent = nullptr);
  ~CRemoteCompanion() override;

  // Exports "/" and takes the bus name. False, with nothing exported, when the bus is
  // not there or another connection owns the name; *why says which.
  bool Register(QString* why = nullptr);

  // The current key target: the unique name of the last SetKeyTarget caller (empty
  // when none, or once it has left the bus) and its window handle.
  const QString& TargetName() const { return m_target; }  // for tests
  quint32 TargetWindow() const { return m_window; }  // for tests
  bool HintVisible() const { return m_hintVisible; }  // for tests
  // The key target is the active program: from its SetKeyTarget (sent as its window
  // is activated) until its frame says "KeyTargetActive" false (another program is
  // in front, its window is minimized while a started program runs) or it leaves.
  bool TargetActive() const { return m_targetActive; }  // for tests
  const CKeyMap& keyMap() const { return m_keyMap; }

  // Handles a SetKeyTarget call (also reached through Invoke) that IsProgram let
  // through; public for the dispatch object.
  void SetKeyTarget(const QString& caller, quint32 window);
  // Whether the unique name caller owns kProgramBusName now (asks the bus).
  bool IsProgram(const QString& caller) const;

 public slots:
  // One key from an input: its name (KEY_RED, PAD_A, ...) and whether it is the
  // device's auto-repeat of a held key.
  void OnKey(const QString& keyName, bool repeat);

 signals:
  // For the log: what became of a key.
  void keyHandled(const QString& keyName, const QString& what);
  // TargetActive() changed: the remote receivers are taken (true) or let go.
  void targetActiveChanged(bool active);

 private slots:
  void OnNameOwnerChanged(const QDBusMessage& message);
  void OnTargetActive(const QDBusMessage& message);

 private:
  class Exporter;
  void Watch(const QString& name);
  void Unwatch();
  void SetTargetActive(bool active);
  // No key target any more (it left the bus, or has no frame object).
  void DropTarget();
  void ShowHint(bool visible);
  // PostChar(window, charCode) or PostKey(window, keysym) to the target, not waiting.
  void Post(const QString& method, quint32 code);

  QDBusConnection m_bus;
  CKeyMap m_keyMap;
  std::unique_ptr<Exporter> m_exporter;
  bool m_registered = false;
  QString m_target;
  quint32 m_window = 0;
  QString m_watched;  // the name whose NameOwnerChanged we are subscribed to
  bool m_hintVisible = false;
  bool m_targetActive = false;
  int m_pendingCalls = 0;
  // Last delivery of each held key, for the repeat limit.
  QHash<QString, qint64> m_lastDelivery;
  QElapsedTimer m_clock;
};

}  // namespace vlremote
