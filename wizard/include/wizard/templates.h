#pragma once
// The dialog templates of the install wizard's five pages, as tables for TESSEL41's
// template builder, registered with VLPLAY's resource module.
#include <vector>

#include "tessel41/dlgtemplate.h"

namespace vlplay {
// IDD_WIZARD_INTRO (259), IDD_WIZARD_NAME (260), IDD_WIZARD_CATEGORY (267),
// IDD_WIZARD_INFO (264) and IDD_WIZARD_RUN (261), in the order the wizard shows them.
std::vector<const tessel41::DialogTemplate*> WizardTemplates();  // for tests
// Registers the templates with VLPLAY's module; once is enough, more calls do nothing.
void RegisterWizardTemplates();
}  // namespace vlplay
