#pragma once
#include "platform/module.h"

namespace tessel41 {
// TESSEL41's resource table; its getters always read this one, whoever calls them.
const platform::Module& Module();
}  // namespace tessel41
