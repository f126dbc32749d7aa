#pragma once
// The dialog templates of the properties subsystem, as tables for TESSEL41's
// template builder, registered with VLPLAY's resource module.
#include "properties/propertiestemplates.h"
#include "tessel41/dlgtemplate.h"

namespace vlplay {
// IDD_CATEGORY (272): the Category dialog.
const tessel41::DialogTemplate& CategoryDlgTemplate();
}  // namespace vlplay
