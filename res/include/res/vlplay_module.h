#pragma once
#include "platform/module.h"

namespace vlplay {
// VLPLAY's own resource table (the program's instance handle).
const platform::Module& Module();
// Fills the string table; defined in res/src/strings.cpp.
void AddStringTable(platform::Module& module);
}  // namespace vlplay
