/*
 * Turns trisomy results and settings into plain values that a window can show, and writes edited
 * values back. BuildTrisomyStatPlot reads one marker statistic and scales its points, fit curve
 * and limits for drawing. The settings texts go through a check and only then into a record, since
 * the storing step converts without catching errors. ClTrisomySettingsEdit works on copies of the
 * two records in TrisomyConfig until Commit. Distances and slopes are kept in tenths of a base
 * pair and converted to base pairs for display.
 */
#include "modules/trisomy/forms/TrisomyForms.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <exception>

St_TrisomyStatPlot BuildTrisomyStatPlot(const St_TrisomyMarkerStat *stat, int selectedUnit)
{
    St_TrisomyStatPlot plot;
    if (!stat || !stat->settings)
        return plot;
    const St_TrisomyAnalysisSettings &s = *stat->settings;
    const bool area = s.QuantifyByMethod == 1;
    plot.LeftTitle = area ? "Peak Area Ratio" : "Peak Height Ratio";
    if (!s.IsShowInitData)
        plot.LeftTitle = "Corrected Peak Ratio";
    if (s.LayoutType == 2)
        plot.LeftTitle = area ? "arctan(Area Ratio)" : "arctan(Height Ratio)";

    // The three arrays are parallel; stopping at the shortest keeps every index below n valid in
    // all of them.
    const int n = int(std::min({stat->x.size(), stat->y.size(), stat->unitIndex.size()}));
    double maxDistance = 0, maxY = 0;
    for (int i = 0; i < n; ++i) {
        St_TrisomyPlotPoint point;
        point.Y = stat->GetPointValue(i, false);
        point.X = stat->x[size_t(i)] * 0.1;
        point.Label = std::to_string(stat->unitIndex[size_t(i)] + 1);
        const int label = size_t(i) < stat->labels.size() ? stat->labels[size_t(i)] : -1;
        // Grey means the statistic was not computed. Otherwise only label 1 is blue, so a missing
        // label, taken as -1, is drawn red like the labels 0 and 2.
        point.Colour = !stat->computed ? TrisomyPlotGrey : label == 1 ? TrisomyPlotBlue : TrisomyPlotRed;
        maxDistance = std::max(maxDistance, double(stat->x[size_t(i)]));
        maxY = std::max(maxY, point.Y);
        plot.Points.push_back(point);
    }
    const double xMax = 1.2 * maxDistance; // tenths of a base pair
    // The axis leaves a fifth of headroom but never ends below 2.5: a largest Y of 2 gives 2.4 and
    // so 2.5, while 3 gives 3.6.
    plot.YMax = std::max(1.2 * maxY, 2.5);
    plot.XMax = xMax * 0.1;
    for (int j = 0; j <= 100; ++j) {
        // The fit and threshold functions expect tenths, so x stays in tenths and only CurveX is
        // scaled. With a largest distance of 400, xMax is 480 and step 50 evaluates x = 240, drawn
        // at 24 bp.
        const float x = float(j * xMax / 100);
        const float fit = stat->GetFitValue(x);
        plot.CurveX.push_back(x * 0.1);
        // GetFitValue returns a plain ratio, so the angle layout is applied here;
        // GetThresholdValue below already maps its result to the layout.
        plot.Fit.push_back(s.LayoutType == 2 ? std::atan(fit) : fit);
        plot.Lower.push_back(stat->GetThresholdValue(x, s.LowerRatio));
        plot.Upper.push_back(stat->GetThresholdValue(x, s.UpperRatio));
    }
    if (selectedUnit >= 0)
        for (int i : FindIndices(stat->unitIndex, selectedUnit))
            if (i < n) {
                // unitIndex may be longer than the other arrays, and Points has just n entries,
                // hence the bound on i.
                St_TrisomyPlotPoint point = plot.Points[size_t(i)];
                point.Label = std::to_string(selectedUnit + 1);
                plot.Selected.push_back(point);
            }
    // The fit describes uncorrected ratios, so it is dropped when the points are shown already
    // divided by it.
    if (!(s.IsShowInitData && s.IsShowFitLine))
        plot.Fit.clear();
    return plot;
}

int FindTrisomyMarkerOfSize(const ClPanel &panel, float size)
{
    for (int m = 0; m < panel.Loci.GetCount(); ++m) {
        float lower = 0, upper = 0;
        panel.Loci.GetItem(m)->GetRange(lower, upper);
        if (lower + 1e-6f < size && size < upper - 1e-6f)
            return m;
    }
    return -1;
}

std::vector<int> TrisomyMarkersOfPeaks(const ClPanel &panel, St_AllelePeak *const *peaks, int count)
{
    std::vector<int> markers;
    for (int i = 0; i < count; ++i)
        if (peaks && peaks[i])
            if (const int m = FindTrisomyMarkerOfSize(panel, peaks[i]->Size); m >= 0)
                markers.push_back(m);
    std::sort(markers.begin(), markers.end());
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    return markers;
}

std::string TrisomyWindowCaption(const St_TrisomyAnalysisSettings &settings)
{
    return std::string("Trisomy Analysis") + (settings.IsUseCorrectedRatio ? " - Corrected Ratio" : " - Raw Ratio");
}

namespace {

bool IsNumber(const std::string &text)
{
    try {
        (void)TextToFloat(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

TTrisomySettingsTexts TrisomySettingsTexts(const St_TrisomyAnalysisSettings &s)
{
    // The height ratio is kept as a fraction and edited in percent: 0.15 appears as 15 with two
    // decimals.
    return {FloatToText(s.MinPeakHeight, 0), FloatToText(s.MinHeightRatio * 100.0, 2), FloatToText(s.LowerRatio, 2),
            FloatToText(s.UpperRatio, 2)};
}

int CheckTrisomySettingsTexts(const TTrisomySettingsTexts &texts)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (!IsNumber(texts[i]))
            return int(i);
    return -1;
}

void StoreTrisomySettingsTexts(const TTrisomySettingsTexts &texts, St_TrisomyAnalysisSettings &s)
{
    // TextToFloat can throw on bad text, which would leave the record partly written; this is why
    // the check has to come first.
    s.MinPeakHeight = float(TextToFloat(texts[0]));
    s.MinHeightRatio = float(TextToFloat(texts[1]) * 0.01);
    if (s.IsApplyMinMaxRatio) {
        s.LowerRatio = float(TextToFloat(texts[2]));
        s.UpperRatio = float(TextToFloat(texts[3]));
    }
}

ClTrisomySettingsEdit::ClTrisomySettingsEdit()
{
    Records[0] = TrisomyConfig.TrisomySettings.Analysis;
    Records[1] = TrisomyConfig.QSTRTrisomySettings.Analysis;
    Style = TrisomyConfig.AnalysisStyle == 1 ? 1 : 0;
}

void ClTrisomySettingsEdit::Commit(St_TrisomyAnalysisSettings &target) const
{
    const St_TrisomyAnalysisSettings &record = Records[size_t(Style)];
    // Only the shown style's record is written out. Edits to the other style's record stay in
    // Records and do not reach TrisomyConfig.
    target = record;
    (Style == 1 ? TrisomyConfig.QSTRTrisomySettings : TrisomyConfig.TrisomySettings).Analysis = record;
    TrisomyConfig.AnalysisStyle = Style;
}

std::string TrisomyFitLineText(const St_TrisomyMarkerStat &stat)
{
    const std::string formula = stat.exponentialModel ? "exp( a * x )" : "1 + a * x";
    const bool angle = stat.settings && stat.settings->LayoutType != 0;
    return angle ? "y = arctan( " + formula + " )" : "y = " + formula;
}

// The slope applies per tenth of a base pair, so 0.0012 is displayed as 0.012 per base pair.
std::string TrisomyCoefText(const St_TrisomyMarkerStat &stat) { return FloatToText(stat.slope * 10.0, 5); }

bool ApplyTrisomyStatDialog(St_TrisomyMarkerStat &stat, St_TrisomyAnalysisSettings &shared,
                            const std::string &coefText, bool angle, bool raw)
{
    if (!IsNumber(coefText))
        return false;
    shared.LayoutType = angle ? 2 : 0;
    shared.IsShowInitData = raw;
    // Undoes the factor of TrisomyCoefText: an entered 0.012 is stored as 0.0012.
    stat.slope = float(TextToFloat(coefText) * 0.1);
    return true;
}

St_TrisomyStatState::St_TrisomyStatState(const St_TrisomyMarkerStat &stat)
    : Slope(stat.slope), ExponentialModel(stat.exponentialModel),
      ShowInitData(stat.settings && stat.settings->IsShowInitData)
{
}

bool St_TrisomyStatState::ChangedIn(const St_TrisomyMarkerStat &stat) const
{
    // The tolerance absorbs the trip through five-decimal text. Rounding moves the coefficient by
    // at most 0.000005, hence the slope by 0.0000005, so confirming an untouched dialog does not
    // count as a change.
    return std::fabs(stat.slope - Slope) > 1e-6f || stat.exponentialModel != ExponentialModel ||
           (stat.settings && stat.settings->IsShowInitData) != ShowInitData;
}
