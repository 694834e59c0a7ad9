#pragma once
// The logic of the MSI forms, headless: the fields and checks of the analysis
// settings, display settings and print-option dialogs, the print-option
// record, the reference overlay of the MSI chart and its Y fit, and the texts
// of the MSI window's tree.

#include "modules/instability/msi/MSIAnalysis.h"
#include "reports/print/PrintOptions.h"

#include "analysis/core/ColorArithmetic.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char *MSINoPanelMessage = "MSI analysis cannot run without a panel!";
inline constexpr const char *MSIInvalidValueMessage = "Invalid value!";
inline constexpr const char *MSIShiftRangeMessage = "Shift distance should be within 0~5 bps!";
inline constexpr const char *MSIUnexpectedErrorMessage = "Unexpected error encountered!";

// The checked edits of the analysis settings, in the order they are checked.
enum class En_MSISettingsField { None = -1, MinIntensity, MinPercent, MinRatio, MaxRatio, LeftStutter, RightStutter };

struct St_MSIAnalysisSettingsForm {
    std::string GroupFile;
    std::string MinRatio, MaxRatio;
    int QuantifyBy = 0;
    std::string MinIntensity;
    std::string MinPercent;
    bool FilterStutter = true;
    std::string LeftStutter, RightStutter;
    bool ShowLoss = true;

    void Load(const St_MSIOptions &options);
    // The edit that failed (the last one read), or None.
    En_MSISettingsField FirstInvalidField() const;
    // Only after FirstInvalidField gave None; the stutter ratios only while the filter is on.
    void Store(St_MSIOptions &options) const;
};

// The reference size shift and the peak normalisation of the "MSI" settings section.
struct St_MSIDisplayForm {
    std::string Shift;
    bool AdjustReference = true;

    void Load();
    // The message of a refused shift, empty when it is accepted.
    std::string Check() const;
    // Only after Check gave no message.
    void Store() const;
};

// The MSI print settings; one record for the program run.
struct St_MSIPrintOption {
    static constexpr uint8_t OutputPreview = 0, OutputPrint = 1, OutputNone = 255;
    uint8_t Output = OutputNone;
    uint8_t Groups = 0;  // 0 all, 1 the selected ones
    uint8_t Markers = 0; // 0 all, 1 the selected ones
    bool PrintReference = false;
    bool ShowHistogram = true;
    bool *UseCurrentSizeRange; // the "MSI" block's flag
    std::vector<St_StringSelection> GroupSelection;
    std::vector<St_StringSelection> MarkerSelection;
    float XMin = 0.0f, XMax = 0.0f; // the viewer's X range at the print

    St_MSIPrintOption();
};
St_MSIPrintOption &MSIPrintOption();

// The print dialog's copy of the record; written back only when not cancelled.
struct St_MSIPrintForm {
    int Groups = 0, Markers = 0;
    bool PrintReference = false, ShowHistogram = true, UseCurrentSizeRange = false;
    std::vector<std::string> GroupNames, MarkerNames;
    std::vector<bool> GroupFlags, MarkerFlags;

    void Load(const St_MSIPrintOption &option);
    // output: 0 preview, 1 print, else cancelled (nothing is copied).
    bool Store(St_MSIPrintOption &option, uint8_t output) const;
};

// The reference trace laid over a unit's chart.
inline constexpr float MSIOverlayWeight = 0.6f;
// RGB(247, 101, 101): the mix of RGB(235, 255, 255) and red by the weight.
TColorValue MSIOverlayColour();

struct St_MSIOverlay {
    int Dye = -1; // -1: no overlay (no reference or no shown dye)
    std::vector<double> X, Y;
};
// The reference's allele-layer trace of the first shown dye, shifted left by
// shift base pairs, scaled by the unit's dye ratio when normalising and the
// ratio differs from 1 by more than 0.05.
St_MSIOverlay BuildMSIOverlay(const ClMSIUnit &unit, const bool *shownDyes, int dyeCount, float shift,
                              bool normalise);

// The chart's Y fit over the overlay: the X window of the axis, the overlay
// points inside it and, fitting by alleles, the reference's highest peak.
struct St_MSIYRangeInput {
    double AxisMin = 0, AxisMax = 0;
    int SamplePoints = 0;
    int PlotHeight = 0;
    bool ByAlleles = false;
    int BaseBottom = 0, BaseTop = 0;
    const bool *ShownDyes = nullptr;
    int DyeCount = 0;
};
void CalcMSIYRange(const ClMSIUnit &unit, const St_MSIOverlay &overlay, const St_MSIYRangeInput &in, int &bottom,
                   int &top);

// Tree texts of the window.
std::string MSIGroupNodeText(int number); // "Group " and the number from 1
std::string MSIReferenceNodeText(const ClSample &sample);
// Image of a unit's node: reference 1, sample 3, one more while its chart is open, 5 for a disabled sample.
int MSIUnitImage(const ClSample *sample, bool isReference, bool open);
