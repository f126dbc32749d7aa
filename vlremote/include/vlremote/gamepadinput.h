#pragma once
// Game controllers through SDL's game controller API. Buttons are named "PAD_" and
// SDL's name of the button in capitals (PAD_A, PAD_LEFTSHOULDER, PAD_DPLEFT, ...);
// the triggers count as the buttons PAD_LEFTTRIGGER and PAD_RIGHTTRIGGER. A
// controller has no auto-repeat: a held button is one press.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vlremote {

class CGamepadInput : public QObject {
  Q_OBJECT
 public:
  explicit CGamepadInput(QObject* parent = nullptr);
  ~CGamepadInput() override;

  // Starts SDL's controller subsystem; false (with *why) when it cannot.
  bool Start(QString* why = nullptr);
  int OpenControllers() const { return static_cast<int>(m_controllers.size()); }  // for tests
  // Reads what SDL has queued now (the timer does this on its own).
  void Poll();

 signals:
  void key(const QString& keyName, bool repeat);
  void message(const QString& text);

 private:
  void UpdateInterval();

  bool m_started = false;
  QTimer m_poll;
  QHash<int, void*> m_controllers;      // instance id -> SDL_GameController*
  QHash<qint64, bool> m_triggerDown;    // (instance id, axis) -> pressed
};

}  // namespace vlremote
