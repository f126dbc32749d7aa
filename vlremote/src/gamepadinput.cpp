/*
 * Reads game controllers through SDL and reports button and trigger presses as keys named PAD_
 * plus SDL's own name in upper case. A timer drives Poll, which drains SDL's event queue, opens
 * and closes controllers as they come and go, and then sets the pace for the next round. Nothing
 * is read until Start has succeeded, and held buttons give no repeats.
 */
#include "vlremote/gamepadinput.h"

#include <SDL.h>

namespace vlremote {
namespace {

// Polling: often while a controller is there, seldom while only waiting for one.
constexpr int kActivePollMs = 15;
constexpr int kIdlePollMs = 500;
// How far a trigger must go down to count as pressed, and come up to count as released.
constexpr int kTriggerPress = 16000;
// The gap between the two values keeps a trigger held near one of them from firing again and
// again: after a press at 16000, a dip to 12000 and back reports nothing.
constexpr int kTriggerRelease = 8000;

QString PadName(const char* sdlName) {
  return QStringLiteral("PAD_") + QString::fromLatin1(sdlName ? sdlName : "unknown").toUpper();
}

}  // namespace

CGamepadInput::CGamepadInput(QObject* parent) : QObject(parent) {
  connect(&m_poll, &QTimer::timeout, this, &CGamepadInput::Poll);
}

CGamepadInput::~CGamepadInput() {
  if (!m_started) return;
  for (void* c : std::as_const(m_controllers)) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool CGamepadInput::Start(QString* why) {
  if (m_started) return true;
  // The companion has no window: it must hear the controllers all the time.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (why) *why = QString::fromUtf8(SDL_GetError());
    return false;
  }
  // Set before the first Poll, which otherwise returns at once.
  m_started = true;
  m_poll.start(kIdlePollMs);
  Poll();  // the controllers there now arrive as "added"
  return true;
}

void CGamepadInput::UpdateInterval() {
  const int interval = m_controllers.isEmpty() ? kIdlePollMs : kActivePollMs;
  // Setting the interval of a running QTimer starts it afresh, so it is done only on a change.
  if (m_poll.interval() != interval) m_poll.setInterval(interval);
}

void CGamepadInput::Poll() {
  if (!m_started) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_CONTROLLERDEVICEADDED: {
        // The event's which is a device index when a controller is added; in the other events
        // handled here it is the instance id, the key of m_controllers.
        SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
        if (!c) break;
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (m_controllers.contains(id)) {
          SDL_GameControllerClose(c);  // already open: SDL counts the reference
          break;
        }
        m_controllers.insert(id, c);
        const char* name = SDL_GameControllerName(c);
        emit message(QStringLiteral("game controller: reading \"%1\"").arg(QString::fromUtf8(name ? name : "?")));
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        const int id = ev.cdevice.which;
        if (void* c = m_controllers.take(id)) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
          emit message(QStringLiteral("game controller: one went away"));
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
        if (m_controllers.contains(ev.cbutton.which))
          emit key(PadName(SDL_GameControllerGetStringForButton(
                       static_cast<SDL_GameControllerButton>(ev.cbutton.button))),
                   false);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        const auto axis = static_cast<SDL_GameControllerAxis>(ev.caxis.axis);
        if (axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) break;
        // One slot for each trigger of each controller: instance 3 with axis 4 gives 3 * 256 + 4 =
        // 772. A slot seen for the first time counts as released.
        const qint64 slot = (static_cast<qint64>(ev.caxis.which) << 8) | ev.caxis.axis;
        bool& down = m_triggerDown[slot];
        if (!down && ev.caxis.value >= kTriggerPress) {
          down = true;
          emit key(PadName(SDL_GameControllerGetStringForAxis(axis)), false);
        } else if (down && ev.caxis.value <= kTriggerRelease) {
          down = false;
        }
        break;
      }
      default:
        break;
    }
  }
  UpdateInterval();
}

}  // namespace vlremote
