#pragma once
// The "MSMLPA" section of the settings file, kept by the MS-MLPA module, and
// the values of it that the MS-MLPA views use directly, outside the option
// record.

#include "moduleseam/Module.h"

#include <string>

struct St_MSMLPAConfig {
    int QuantifyByMethod = 0;
    std::string GroupFileName;
    int MethylationAnaysisType = 0; // key "Methylation Anaysis Type"
    float Prom_MinMetRatio = 0.3f;
    float Geno_Max0AlleleRatio = 0.3f;
    float Geno_Min2AlleleRatio = 0.7f;
    bool DoSlopeCorrection = true;
    bool IsAdjustByControl = false;
    float ReferenceSizeShift = 3.0f;
    int PlotMaxCol = 2; // read as floats, truncated
    int PlotMaxRow = 2;
    bool IsReportVertical = true;
    bool IsShowCurrentSizeRange = false;
};

// The program's values.
St_MSMLPAConfig &MSMLPAConfig();

// The section as the settings store exchanges it.
St_SettingsSectionDef MSMLPASettingsSection();

constexpr int MSMLPAPlotGridMaximum = 5;

struct St_MSMLPA_DisplaySettings {
    float ReferenceSizeShift = 3.0f; // bp by which the reference trace is drawn shifted
    int PlotMaxCol = 2;              // 1 to 5
    int PlotMaxRow = 2;              // 1 to 5
    bool IsReportVertical = true;
    bool IsShowCurrentSizeRange = false;
    bool ShowPeakRatioInPercentage = false;
};

// From the settings store; the plot grid's columns and rows clamped to 1..5.
St_MSMLPA_DisplaySettings LoadMSMLPADisplaySettings();
// Into the settings store (clamped the same way); it reaches the file at its next save.
void StoreMSMLPADisplaySettings(const St_MSMLPA_DisplaySettings &settings);
// 1..5.
int ClampMSMLPAPlotGrid(int value);
