#pragma once
// The "MSI" section of the settings file, kept by the MSI module: the last
// analysis options and the window's display values.

#include "moduleseam/Module.h"

#include <string>

struct St_MSIConfig {
    int MinIntensity = 100;
    float MinLocalPercent = 0.15f;
    float LeftStutterPercent = 0.8f;
    float RightStutterPercent = 0.4f;
    bool DoFilterStutter = true;
    int QuantifyByMethod = 0;
    float LowerRatio = -0.5f;
    float UpperRatio = 0.5f;
    std::string GroupFileName;
    float ReferenceSizeShift = 0.0f;
    bool AdjustReference = true;
    bool ShowLoss = true;
    bool IsShowCurrentSizeRange = false;
};

// The program's values.
St_MSIConfig &MSIConfig();

// The section as the settings store exchanges it.
St_SettingsSectionDef MSISettingsSection();
