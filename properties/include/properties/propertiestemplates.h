#pragma once
// The dialog templates of the Program Properties dialog and its five pages, as
// tables of the program's resource module.
#include <vector>

#include "tessel41/dlgtemplate.h"

namespace vlplay {

// Registers the subsystem's templates (these and the Category dialog's) with the
// program's resource module (once; later calls do nothing).
void RegisterPropertiesTemplates();

// The templates: the dialog (255) and the General (252), Picture (253), CD Check
// (256), Run Mode (254) and Install (266) pages.
std::vector<const tessel41::DialogTemplate*> PropertiesTemplates();  // for tests

}  // namespace vlplay
