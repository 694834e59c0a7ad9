#pragma once
// The sections the program's analysis modules keep in the settings file, as
// their registrations add them, registered as one module for the store's
// tests, benchmarks and fuzz target.

#include "moduleseam/Module.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"
#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/msi/MSISettings.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/tracecompare/engine/MLPASettings.h"

inline constexpr const char *ModuleSectionsName = "Module sections";

inline void RegisterModuleSections(St_Module &module)
{
    module.Name = ModuleSectionsName;
    module.SettingsSections = {MLPASettingsSection(), MSISettingsSection(), MSMLPASettingsSection(),
                               LOHSettingsSection(), PrjCompareSettingsSection()};
}
