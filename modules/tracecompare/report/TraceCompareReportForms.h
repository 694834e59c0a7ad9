#pragma once
// What the two report settings dialogs show and take back, without widgets:
// the Poisson dialog's bounds are checked when it closes with OK.

#include "modules/tracecompare/report/TraceCompareReport.h"

#include <string>

struct St_PoissonReportForm {
    enum class En_Field { None, MinEqual, MaxEqual };

    std::string MinEqualText, MaxEqualText; // 2 decimals
    bool ShowLoss = true, ShowEquivalent = false, ShowGain = true;
    bool ShowStatus = false, ShowValue = true;
    bool AbideByPanel = true;

    static constexpr const char *Caption = "Trace Compare Report -- Poisson Difference";
    static constexpr const char *ClassificationTitle = " Classification - Poisson Difference [-1, 1]";

    void Fill(const St_TCReportSettings &settings, const St_TraceCompareOption &options);
    // The upper bound, then the lower, must be numbers: the first that is not
    // shows "Please input a float number!" and is the field to focus.
    bool CloseQuery(En_Field &focus) const;
    // After OK: the check boxes into the settings, the bounds into the options.
    void Store(St_TCReportSettings &settings, St_TraceCompareOption &options) const;
};

struct St_MLPAReportForm {
    std::string Caption; // "Report Settings - " and the compare type's name
    std::string RatioItem; // "Height Ratio" or "Area Ratio" by the options' QuantifyBy
    bool ShowLoss = true, ShowEquivalent = false, ShowGain = true;
    bool ShowStatus = false, ShowValue = true;
    int ValueItem = 0; // ValueKind - 1
    bool RatioPercent = false;
    bool AbideByPanel = true;
    bool Vertical = true;

    static constexpr const char *ValueItems[4] = {"Peak Ratio", "Peak Height", "Peak Area", "Probability"};

    void Fill(const St_TCReportSettings &settings, const St_TraceCompareOption &options);
    // The radio group is enabled exactly while the value is shown.
    bool ValueKindEnabled() const { return ShowValue; }
    // After OK: the settings, and the percentage switch into the settings store.
    void Store(St_TCReportSettings &settings) const;
};
