#pragma once
// The values of the settings store's "MSMLPA" section that the MS-MLPA views
// use directly, outside the option record.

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
