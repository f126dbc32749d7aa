// VLPLAY's resource table: the string table and the bitmaps, icons and cursors.
#include "res/vlplay_module.h"

namespace vlplay {
const platform::Module& Module() {
  static platform::Module* module = [] {
    auto* m = new platform::Module("vlplay");
    AddStringTable(*m);
    return m;
  }();
  return *module;
}
}  // namespace vlplay
