#pragma once
// The launcher's dialog templates: "Incorrect CD-ROM" (186), "Start MS-DOS Program"
// (209) and the CD dialog's disc image chooser (276), registered in VLPLAY's module
// on first use.
#include "tessel41/dlgtemplate.h"

namespace vlplay {
extern const tessel41::DialogTemplate kIncorrectCDTemplate;
extern const tessel41::DialogTemplate kStartDOSTemplate;
extern const tessel41::DialogTemplate kDiscImageChooserTemplate;
// Registers them with VLPLAY's module; idempotent.
void RegisterLaunchTemplates();
}  // namespace vlplay
