#pragma once
// HDMI-CEC keys for the key map, without libcec: a CEC user control code becomes the
// name the key map knows, the kernel's name where it is the same key ("KEY_BLUE" for
// F1, the blue key), else "CEC_" and the code in two hex digits ("CEC_55").
#include <QString>

namespace vlremote {

// The key map's name of a CEC user control code (0x00 to 0xFF).
QString CecKeyName(unsigned code);

// libcec reports a key twice: when pressed (duration 0) and when let go (its
// duration). A television repeats the press while the key is held. Report() says
// whether a report is a key to pass on, and whether it is a repeat.
class CCecKeyTracker {
 public:
  bool Report(unsigned code, unsigned duration, bool* repeat);

 private:
  int m_down = -1;  // the key held now, -1 for none
};

}  // namespace vlremote
