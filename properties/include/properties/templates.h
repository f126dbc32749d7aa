#pragma once
// The dialog templates of the properties subsystem, as tables for TESSEL41's
// template builder, registered with VLPLAY's resource module.
#include "tessel41/dlgtemplate.h"

namespace vlplay {
// IDD_CATEGORY (272): the Category dialog.
const tessel41::DialogTemplate& CategoryDlgTemplate();
// Registers the subsystem's templates with VLPLAY's module; once is enough, more
// calls do nothing.
void RegisterPropertiesTemplates();
}  // namespace vlplay
