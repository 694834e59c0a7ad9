/*
 * Computes the geometry of the difference histogram without painting it. LayoutDifferenceHistogram
 * filters the unit's records with IsHistogramRecordShown, lets DifferenceHistogramRange pick the
 * left axis from those records alone, and then turns each of them into a pixel rectangle that
 * starts at the zero line. The range has to be known before the first bar is placed, since both
 * the vertical scale and the zero line come from it.
 */
#include "modules/tracecompare/view/DifferenceHistogram.h"

#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "views/core/DyeTables.h"

#include <algorithm>

namespace {

constexpr double MinSpan = 0.001;

double BarValue(int compareType, const St_CompareData &record)
{
    switch (compareType) {
    case ctMLPARatio:
    case ctMLPARegression:
        return record.Ratio;
    case ctGenoType:
        // Scores are cut at 10 while the axis may reach 12, so a score of 50 gives a bar that
        // still ends below the top edge.
        return std::clamp(double(record.Score), -10.0, 10.0);
    default:
        return record.PoissonDiff;
    }
}

} // namespace

bool IsHistogramRecordShown(const St_CompareData &record, const St_HistogramFrame &frame)
{
    if (!record.Site || (record.ComparePeak && !IsComparePeakAlive(record.ComparePeak)))
        return false;
    // The dye indexes ShownDyes, so it is checked against both ends first; a dye without an entry
    // counts as hidden.
    const int dye = record.Site->Dye;
    if (dye < 0 || dye >= static_cast<int>(frame.ShownDyes.size()) || !frame.ShownDyes[static_cast<size_t>(dye)])
        return false;
    const double size = record.Site->GetSize();
    return size >= frame.XMin && size <= frame.XMax;
}

void DifferenceHistogramRange(int compareType, const std::vector<const St_CompareData *> &shown, double &bottom,
                              double &top)
{
    switch (compareType) {
    case ctPoissonDifference:
        bottom = -1.2;
        top = 1.2;
        return;
    case ctMLPARatio:
    case ctMLPARegression: {
        double largest = -999.0;
        for (const St_CompareData *record : shown)
            largest = std::max(largest, double(record->Ratio));
        bottom = 0.0;
        // A fifth of headroom is added, up to 3.0: a largest ratio of 1.5 gives 1.8, while 2.8
        // would give 3.36 and is capped. If the ratios are all 0 the top is 0 too, and the layout
        // draws nothing for lack of span.
        top = shown.empty() ? 1.2 : std::min(1.2 * largest, 3.0);
        return;
    }
    case ctGenoType: {
        if (shown.empty()) {
            bottom = -1.2;
            top = 1.2;
            return;
        }
        double largest = -999.0;
        double smallest = 999.0;
        for (const St_CompareData *record : shown) {
            largest = std::max(largest, double(record->Score));
            smallest = std::min(smallest, double(record->Score));
        }
        // Both ends move out by a fifth of the spread: scores from -2 to 8 give -4 to 10. The
        // clamps keep at least -1.2 to 1.2 in view, so the zero line stays inside even when all
        // scores share one sign.
        const double widen = 0.2 * (largest - smallest);
        top = std::clamp(largest + widen, 1.2, 12.0);
        bottom = std::clamp(smallest - widen, -12.0, -1.2);
        return;
    }
    default:
        return;
    }
}

St_HistogramLayout LayoutDifferenceHistogram(const ClTraceCompareUnit *unit, const St_HistogramFrame &frame)
{
    St_HistogramLayout layout;
    if (!unit || !unit->GetReference() || !unit->GetOption() || frame.TracePlotWidth < 1 || frame.PlotHeight < 1)
        return layout;
    const int type = unit->GetOption()->CompareType;
    std::vector<const St_CompareData *> shown;
    for (const St_CompareData *record : unit->GetCompareDataList().GetVector())
        if (IsHistogramRecordShown(*record, frame))
            shown.push_back(record);
    // The present range is set first because DifferenceHistogramRange leaves its outputs alone for
    // an unknown compare type.
    layout.AxisBottom = frame.AxisBottom;
    layout.AxisTop = frame.AxisTop;
    DifferenceHistogramRange(type, shown, layout.AxisBottom, layout.AxisTop);
    const double yTop = layout.AxisTop;
    const double yBottom = layout.AxisBottom;
    // Both spans are divisors below. The axis range chosen so far is still returned, with Drawn
    // left false.
    if (frame.XMax - frame.XMin < MinSpan || yTop - yBottom < MinSpan)
        return layout;
    const double xScale = frame.TracePlotWidth / (frame.XMax - frame.XMin);
    const double yScale = frame.PlotHeight / (yTop - yBottom);
    // A bar covers 60% of a base pair but at least 2 pixels: at 10 pixels per base pair it is 6
    // wide.
    const int width = std::max(2, static_cast<int>(0.6 * xScale));
    layout.Drawn = true;
    // The axis top lies at PlotTop and values grow upwards. With a height of 240 and a range of
    // -1.2 to 1.2 the scale is 100, so zero lies 120 below PlotTop and a value of 0.5 reaches 70
    // below it.
    layout.ZeroY = static_cast<int>(frame.PlotTop + yTop * yScale);
    for (const St_CompareData *record : shown) {
        const double value = std::min(BarValue(type, *record), yTop);
        St_HistogramBar bar;
        bar.Top = static_cast<int>((yTop - value) * yScale + 0.5) + frame.PlotTop;
        bar.Bottom = layout.ZeroY;
        bar.Left = static_cast<int>((record->Site->GetSize() - frame.XMin) * xScale + 0.5) + frame.PlotLeft - width / 2;
        bar.Right = bar.Left + width;
        bar.Colour = DyeChartColor(record->Site->Dye);
        if (type == ctGenoType && (record->Class == ccLoss || record->Class == ccGain))
            bar.Colour = MakeColor(255, 0, 0);
        bar.ControlProbe = record->Site->IsControlProbe();
        // This comes after the red of a loss or gain, so a control probe stays black whatever its
        // class.
        if (bar.ControlProbe)
            bar.Colour = MakeColor(0, 0, 0);
        layout.Bars.push_back(bar);
    }
    return layout;
}
