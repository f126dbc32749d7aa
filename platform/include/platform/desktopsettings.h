#pragma once
// The desktop's own switch for starting programs from inserted media (a CD's own
// menu, a stick's autorun): GNOME's "autorun-never" of org.gnome.desktop.media-handling,
// reached through GSettings.
//
// The switch is there only when that schema is installed, is not relocatable, has
// the key as a boolean and the key is writable (not locked down). Otherwise every
// call answers FALSE and nothing is changed: the desktop has no switch we may use.
// The schema is looked up before any settings object is made, so a machine without
// it never reaches GLib's abort for an unknown schema.
#include "platform/win32.h"

namespace platform {

class IDesktopAutoRun {
 public:
  virtual ~IDesktopAutoRun() = default;
  // TRUE with *never = the switch's value when the desktop has the switch.
  virtual BOOL GetAutorunNever(BOOL* never) = 0;
  // TRUE when the switch was set and handed on to the desktop's settings store.
  virtual BOOL SetAutorunNever(BOOL never) = 0;
};

// The process's desktop switch, through GSettings' default backend and schemas.
IDesktopAutoRun& DesktopAutoRun();

}  // namespace platform
