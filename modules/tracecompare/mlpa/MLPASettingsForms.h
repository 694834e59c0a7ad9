#pragma once
// The logic of the MLPA analysis and display settings dialogs: the option
// record shown as the dialogs' fields, the checks made when they close with
// OK, and the fields copied back.

#include <string>

class St_TraceCompareOption;

// The analysis settings dialog's fields, as shown.
struct St_MLPAAnalysisFields {
    int Method = 0; // 0 "MLPA Ratio", 1 "MLPA Regression T-Dist"
    int QuantifyBy = 0;
    std::string MinRatio, MaxRatio;
    bool UseControl = false;
    bool UsePopulation = false;
    std::string ConfidenceLimit; // percent
    std::string MinPeakScore;
    bool MinDistanceOn = false;
    std::string MinDistance;
    bool OutlierFilter = false;
    std::string OutlierConfidence; // percent
    std::string OutlierProbes;     // percent, an integer
    bool DosageRange = false;
    std::string MinRegRatio, MaxRegRatio;
};

// The field that failed a check; None when all pass.
enum class En_MLPAAnalysisField {
    None,
    MinPeakScore,
    MinRatio,
    MaxRatio,
    ConfidenceLimit,
    OutlierConfidence,
    OutlierProbes,
    MinDistance,
    MinRegRatio,
    MaxRegRatio,
};

inline constexpr const char *MLPAInvalidValueMessage = "Invalid value!";

St_MLPAAnalysisFields MLPAAnalysisFieldsOf(const St_TraceCompareOption &options);
// The first field of the chosen method that fails (for a pair out of order,
// the second of the pair). A confidence limit must lie above 0 and at most 100 %.
En_MLPAAnalysisField CheckMLPAAnalysisFields(const St_MLPAAnalysisFields &fields);
// The checked fields into the record; the other method's fields stay.
void StoreMLPAAnalysisFields(const St_MLPAAnalysisFields &fields, St_TraceCompareOption &options);

inline constexpr const char *MLPAShiftRangeMessage = "Shift distance should be within 0.5~5 bps!";

// The display dialog's shift text: "" with the value when it is a number
// from 0.5 to 5, else the message to show.
std::string CheckReferenceShift(const std::string &text, float &value);

// A number field's value; false when the whole text is not a number.
bool ParseFieldNumber(const std::string &text, double &value);
