#pragma once
// The "LOH" section of the settings file, kept by the LOH module: the window's
// layout and display values and the last analysis options.

#include "moduleseam/Module.h"

#include <string>

struct St_LOHConfig {
    float SampleListWidthPercent = 20.0f; // 1 to 99
    float TraceChartWidthPercent = 50.0f; // 1 to 99
    int LOHStatBoxHeight = 40;            // 1 to 99
    int LOHStatChartRow = 2;              // 1 to 5
    int LOHStatChartCol = 2;              // 1 to 5
    float ReferenceSizeShift = 0.0f;
    bool AdjustReference = true;
    int QuantifyByMethod = 0;
    bool IsUseSynControl = false;
    float MinLOHRatio = 0.7f;
    float MaxLOHRatio = 1.3f;
    std::string GroupFileName;
    bool IsShowAlleleName = true;
    bool IsShowAlleleHeight = true;
    bool IsShowAlleleArea = false;
    bool IsShowLOHScore = true;
    bool IsShowCurrentSizeRange = false;
};

// The program's values.
St_LOHConfig &LOHConfig();

// The section as the settings store exchanges it; values outside their
// ranges are replaced or clamped when read and before they are written.
St_SettingsSectionDef LOHSettingsSection();
