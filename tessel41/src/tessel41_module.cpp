// TESSEL41's own resource table.
#include "tessel41/module.h"

namespace tessel41 {
const platform::Module& Module() {
  static platform::Module module("tessel41");
  return module;
}
}  // namespace tessel41
