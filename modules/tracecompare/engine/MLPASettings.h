#pragma once
// The "MLPA" section of the settings file: the MLPA window's layout and the
// comparison options that every compare module starts from
// (St_TraceCompareOption::LoadFromSettings), kept by the trace-comparison
// module.

#include "moduleseam/Module.h"

struct St_MLPAConfig {
    float SampleListWidthPercent = 20.0f; // 1 to 99
    float TraceChartWidthPercent = 50.0f; // 1 to 99
    int RegressChartRow = 2;
    int RegressChartCol = 2;
    int RegressBoxHeight = 50; // 1 to 99
    bool IsShowStatisticsInfo = false;
    bool IsPrintStatInfo = false;
    bool IsPrintSummary = false;
    bool IsAdvanceSetting = false;
    bool IsRatioShowAsPercentage = false;
    int MLPAMethod = 1; // 0 or 1
    int QuantifyMethod = 0;
    float MinDosageRatio = 0.75f;  // [0, 50)
    float MaxDosageRatio = 1.3f;   // [MinDosageRatio, 50)
    float IncreConfidence = 0.01f; // [0, 1)
    float MinDistance = 0.05f;     // [0, 1)
    bool IsUseControl = false;
    int IsDoPopulation = 0; // 0 or 1
    float Population_StartRatio = 0.6f; // [0, 1]
    int IsDoDecreRegress = 1;           // 0 or 1
    float DecreConfidence = 0.01f;      // [0, 1)
    float DecUseProbePercent = 0.8f;    // [0, 1)
    bool IsApplyRegressRatio = false;
    bool IsByAllSignal = false;
    float MinAvePeakScore = 10.0f;
    float ReferenceSizeShift = 2.0f; // [0.5, 5]
};

// The program's values.
St_MLPAConfig &MLPAConfig();

// The section as the settings store exchanges it; values outside their
// ranges are replaced when read and before they are written.
St_SettingsSectionDef MLPASettingsSection();
