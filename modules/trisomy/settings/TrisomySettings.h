#pragma once
// The trisomy module's settings: analysis options, report switches and print
// switches, with defaults for the two analysis styles (0 Classic, 1 QST*R).

#include "moduleseam/Module.h"
#include "reports/settings/ReportSettings.h"

#include <cstdint>
#include <string>

class ClIniFile;

struct St_TrisomyAnalysisSettings {
    float MinPeakHeight{};
    float MinHeightRatio{};
    uint8_t AnalysisMethod{};   // 0 t-distribution, 1 height ratio
    uint8_t AnalysisDataType{}; // 0 ratio, 1 log2, 2 arctan
    bool IsUseCorrectedRatio{};
    bool IsApplyMinMaxRatio{};
    bool IsDevidedByLargerSize{};
    int32_t QuantifyByMethod{}; // 0 peak height, 1 peak area
    float LowerRatio{};
    float UpperRatio{};
    int32_t LayoutType{};
    bool IsShowFitLine{};
    bool IsShowInitData{};
    uint8_t Style{}; // never stored

    explicit St_TrisomyAnalysisSettings(int style = 0) { SetDefaults(style); }
    void SetDefaults(int style);
    bool operator==(const St_TrisomyAnalysisSettings &) const = default;
};

struct St_TrisomyReportSettings : St_ReportSettings {
    bool REP_IsShowPeakNumber{};
    bool REP_IsShowTrisomyType{};
    bool REP_IsShowPeakSize{};
    bool REP_IsShowPeakRatio{};
    bool REP_IsShowPeakHeight{};
    bool REP_IsShowPeakArea{};
    bool REP_IsShowPeakStartEnd{};
    bool REP_IsShowOddScore{};
    bool REP_IsShowOnlyTrisomy{};
    bool REP_IsHideExtraSampleNames{};

    explicit St_TrisomyReportSettings(int style = 0) { SetDefaults(style); }
    void SetDefaults(int style);
    std::string GetStyleName() const override { return "Trisomy Report"; }
    bool operator==(const St_TrisomyReportSettings &other) const;
};

struct St_TrisomyPrintSettings {
    bool PR_IsShowAlleleSize{};
    bool PR_IsShowAlleleHeightArea{};
    bool PR_IsShowAlleleRatio{};
    bool PR_IsShowOddScore{};
    bool PR_IsShowRatioPlot{};
    bool PR_IsAutoScaleMarker{};
    uint8_t PR_ShowSizeRange{}; // 0 current, 1 all markers, 2 custom range
    int32_t PR_CustomStartSize{}; // bp
    int32_t PR_CustomEndSize{};  // bp

    explicit St_TrisomyPrintSettings(int style = 0) { SetDefaults(style); }
    // A style other than 0 or 1 sets only the custom range.
    void SetDefaults(int style);
    bool operator==(const St_TrisomyPrintSettings &) const = default;
};

struct St_TrisomySettings {
    St_TrisomyAnalysisSettings Analysis;
    St_TrisomyReportSettings Report;
    St_TrisomyPrintSettings Print;

    explicit St_TrisomySettings(int style = 0) : Analysis(style), Report(style), Print(style) {}
    void SetDefaults(int style);
    bool operator==(const St_TrisomySettings &) const = default;

    // The 33 keys of the record; each missing key keeps the field's value.
    // False without a file.
    bool ReadFromIni(const ClIniFile *ini, const std::string &section);
    // False without a file or when a write fails.
    bool WriteToIni(ClIniFile *ini, const std::string &section) const;
};

// The trisomy module's settings of the program, its own sections of the
// settings file: "Trisomy" with the current style (0 Classic, 1 QST*R) and the
// Classic record, "QSTRTrisomy" with the QST*R record.
struct St_TrisomyConfig {
    int AnalysisStyle = 0;
    St_TrisomySettings TrisomySettings{0};
    St_TrisomySettings QSTRTrisomySettings{1};
};

extern St_TrisomyConfig TrisomyConfig;

// The trisomy settings of the current analysis style.
St_TrisomySettings &GetTrisomySettings();

// The trisomy module: its settings sections.
void RegisterTrisomyModule(St_Module &module);
