#pragma once
// The allele report's settings: the style, its options and the options every
// allele report shares through the settings store.

#include "reports/settings/ReportSettings.h"

#include <vector>

enum En_AlleleReportStyle : int {
    arsAlleleList = 0,
    arsMarkerTable = 1,
    arsBinTable = 2,
    arsPeakTable = 3,
    arsAlleleCount = 4,
};
inline constexpr int AlleleReportStyleCount = 5;
extern const char *const AlleleReportStyleNames[AlleleReportStyleCount];

struct St_AlleleReportSettings : St_ReportSettings {
    bool AutoExtendDiploid = true;
    bool ShowDisabledSizePeaks = true; // stored and edited; no table reads it
    bool ShowAlleleName = true;
    bool ShowAlleleSize = false;
    bool ShowAlleleHeight = false;
    bool ShowAlleleArea = false;
    bool AbideByPanel = true;
    bool ShowTypeSymbol = true;
    bool ShowIntensity = false;
    bool ShowRawIntensity = false;
    bool ShowPeakArea = true;
    bool CustomBinSites = false;
    bool PTAbideByPanel = true;
    bool PTGroupByMarker = false;
    bool UseSizeRange = false;
    int SizeFrom = 0;
    int SizeTo = 1000;
    // Shared by every allele report: they point into the settings store.
    std::vector<int> *PeakTableColumns;
    std::vector<int> *GroupedPeakTableColumns;
    bool *ShowUncertainOnly;
    bool *ShowRejected;
    bool *HideExtraSampleName;

    // Style 1; every other field from the settings store's defaults.
    St_AlleleReportSettings();
    std::string GetStyleName() const override;
    // The store's allele-report defaults take every field but the style.
    void StoreAsDefaults() const;
};
