#pragma once
// The logic of the trisomy window and its dialogs without widgets: the points,
// curves and ranges of the marker-statistics plot, the marker of an edited
// peak, the window caption, and the texts, checks and style switch of the
// analysis settings and marker-statistics dialogs.

#include "modules/trisomy/model/Trisomy.h"
#include "modules/trisomy/settings/TrisomySettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ClPanel;
struct St_AllelePeak;

constexpr uint32_t TrisomyPlotGrey = 0x808080;
constexpr uint32_t TrisomyPlotBlue = 0x0000FF;
constexpr uint32_t TrisomyPlotRed = 0xFF0000;

struct St_TrisomyPlotPoint {
    double X = 0; // bp
    double Y = 0;
    std::string Label; // the unit number, 1-based
    uint32_t Colour = TrisomyPlotGrey; // 0xRRGGBB
};

// What the marker-statistics plot shows of a statistic.
struct St_TrisomyStatPlot {
    std::string LeftTitle;
    std::vector<St_TrisomyPlotPoint> Points;
    std::vector<St_TrisomyPlotPoint> Selected; // the selected unit's points
    std::vector<double> CurveX;                // bp, 101 values
    std::vector<double> Fit;                   // empty when the fit line is hidden
    std::vector<double> Lower, Upper;
    double XMax = 0; // bottom axis 0 .. XMax, bp
    double YMax = 0; // left axis 0 .. YMax
};

// Empty (no points, no curves, zero ranges) without a statistic or settings.
St_TrisomyStatPlot BuildTrisomyStatPlot(const St_TrisomyMarkerStat *stat, int selectedUnit);

// The first marker of the panel whose range holds the size strictly inside
// (1e-6 off both bounds), or -1.
int FindTrisomyMarkerOfSize(const ClPanel &panel, float size);
// The markers to reanalyse after edits of the peaks, ascending, each once.
std::vector<int> TrisomyMarkersOfPeaks(const ClPanel &panel, St_AllelePeak *const *peaks, int count);

// "Trisomy Analysis - Corrected Ratio" or "... - Raw Ratio".
std::string TrisomyWindowCaption(const St_TrisomyAnalysisSettings &settings);

// The four number fields of the analysis settings dialog, in check order:
// peak height, height ratio in percent, lower and upper trisomy ratio.
using TTrisomySettingsTexts = std::array<std::string, 4>;
TTrisomySettingsTexts TrisomySettingsTexts(const St_TrisomyAnalysisSettings &settings);
// The index of the first text that is not a number, or -1.
int CheckTrisomySettingsTexts(const TTrisomySettingsTexts &texts);
// The numbers into the record: the ratio times 0.01, the limits only with
// IsApplyMinMaxRatio. The texts must have passed the check.
void StoreTrisomySettingsTexts(const TTrisomySettingsTexts &texts, St_TrisomyAnalysisSettings &settings);

// The two records the analysis settings dialog edits and the style shown.
class ClTrisomySettingsEdit {
public:
    // Copies both styles' analysis records of the program; the style is the
    // program's (any value other than 1 is Classic).
    ClTrisomySettingsEdit();
    St_TrisomyAnalysisSettings &Current() { return Records[size_t(Style)]; }
    // Shows the other record; the caller stores its controls first.
    void SwitchStyle(int style) { Style = style == 1 ? 1 : 0; }
    // OK: the current record into the target and into the program's record of
    // its style; the program's style becomes the shown one.
    void Commit(St_TrisomyAnalysisSettings &target) const;

    std::array<St_TrisomyAnalysisSettings, 2> Records{St_TrisomyAnalysisSettings(0), St_TrisomyAnalysisSettings(1)};
    int Style = 0;
};

// The marker-statistics dialog: "y = 1 + a * x", "y = arctan( exp( a * x ) )", ...
std::string TrisomyFitLineText(const St_TrisomyMarkerStat &stat);
// The coefficient per base pair with 5 decimals.
std::string TrisomyCoefText(const St_TrisomyMarkerStat &stat);
// OK of the dialog: false, changing nothing, when the coefficient is not a
// number. Otherwise the layout (ratio 0, angle 2) and the raw switch go into
// the analysis's settings, which all its statistics share, the slope (per
// tenth of a base pair) into the statistic.
bool ApplyTrisomyStatDialog(St_TrisomyMarkerStat &stat, St_TrisomyAnalysisSettings &shared,
                            const std::string &coefText, bool angle, bool raw);

// What the plot remembers before the dialog, to tell whether the statistic changed.
struct St_TrisomyStatState {
    float Slope = 0;
    int ExponentialModel = 0;
    bool ShowInitData = false;

    explicit St_TrisomyStatState(const St_TrisomyMarkerStat &stat);
    // Slope moved by more than 1e-6, or model or raw switch changed.
    bool ChangedIn(const St_TrisomyMarkerStat &stat) const;
};
