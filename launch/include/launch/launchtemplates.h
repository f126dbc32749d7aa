#pragma once
// The launcher's dialog templates: "Incorrect CD-ROM" (186) and "Start MS-DOS
// Program" (209), registered in VLPLAY's module on first use.
#include "tessel41/dlgtemplate.h"

namespace vlplay {
extern const tessel41::DialogTemplate kIncorrectCDTemplate;
extern const tessel41::DialogTemplate kStartDOSTemplate;
// Registers both with VLPLAY's module; idempotent.
void RegisterLaunchTemplates();
}  // namespace vlplay
