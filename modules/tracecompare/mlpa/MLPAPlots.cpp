/*
 * Fills and operates two charts on one dye of a compare unit: peak ratios against probe size, and
 * patient against control heights with a regression band. SetCompareUnit gathers the data and has
 * to come before UpdateChart, which fills the series. Points are sorted by x on the way into a
 * series, so each carries its item number as a label, and the base class turns these labels into
 * maps through which clicks and recolouring find the probe again. Menu actions change the unit's
 * adjustment or regression itself, redraw, and then tell the owner through callbacks. The status
 * triangle and the captions are painted after the chart.
 */
#include "modules/tracecompare/mlpa/MLPAPlots.h"

#include "analysis/core/IterativeRegression.h"
#include "model/sample/Sample.h"
#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "platform/messages/Messages.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The plots' palette.
const QColor PlotRed(255, 0, 0);
const QColor PlotGreen(0, 128, 0);
const QColor PlotLime(0, 255, 0);
const QColor PlotBlue(0, 0, 255);
const QColor PlotYellow(255, 255, 0);
const QColor PlotFuchsia(255, 0, 255);
const QColor PlotWhite(255, 255, 255);
const QColor BandGreen(0, 128, 64);

std::string Fixed(double value, int decimals)
{
    char text[64];
    // snprintf cuts the text to the buffer, so a huge value is shortened and does not write past
    // its end.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool NormalizationSucceeded(const ClTraceCompareUnit &unit, int dye)
{
    const ClSample *sample = unit.GetSample();
    // The dye is checked before it indexes the flags, as the ratio plot starts with dye -1; a unit
    // without a sample counts as failed.
    return sample && dye >= 0 && dye < CompareDyeCount && sample->Status.DyeFlags[dye] != 0;
}

const St_DyeStatistics *StatisticsOf(const ClTraceCompareUnit *unit, int dye)
{
    // Callers take the null result as "nothing to show" and leave their info text empty.
    if (!unit || dye < 0 || dye >= CompareDyeCount)
        return nullptr;
    return &unit->GetDyeStatistics(dye);
}

void ClassifyAll(ClTraceCompareUnit &unit)
{
    // The classes depend on the ratios, so this has to be run again whenever a control adjustment
    // has been applied or removed.
    for (St_CompareData *datum : unit.GetCompareDataList().GetVector())
        ClassifyCompareDatum(*datum, *unit.GetOption());
}

// (minimum, maximum) of the values, widened by the fraction of their span.
void Widen(double &minimum, double &maximum, double fraction)
{
    // The span is taken before either end moves, otherwise the upper end would be widened by too
    // much. With a fraction of 0.2, 100 to 200 becomes 80 to 220.
    const double span = maximum - minimum;
    minimum -= fraction * span;
    maximum += fraction * span;
}

} // namespace

St_PlotStatus GetPlotStatus(const ClTraceCompareUnit &unit, int dye)
{
    // The gravest finding wins: a bad sample hides a failed normalisation, which in turn hides the
    // deviation class. The text ends up as the triangle's hint.
    if (!unit.IsValidSample)
        return {PlotWhite, "Bad sample"};
    if (!NormalizationSucceeded(unit, dye))
        return {PlotRed, "Normalization failed"};
    switch (unit.DyeConsistencyClass(dye)) {
    // Class -1 is the good case and has no text, so the green triangle shows no hint.
    case -1:
        return {PlotGreen, ""};
    case 0:
        return {PlotYellow, "Large deviation"};
    default:
        return {PlotRed, "Deviation is too large"};
    }
}

std::vector<QPoint> StatusTriangleOf(const St_PlotRect &plot, int chartWidth, int chartHeight)
{
    // The legs are 10 pixels long but never more than a tenth of the chart: 400 x 300 gives 10, 80
    // x 60 gives 6.
    const int side = std::min({10, chartHeight / 10, chartWidth / 10});
    const QPoint p0(plot.Right - 3, plot.Bottom - 3);
    return {p0, QPoint(p0.x(), p0.y() - side), QPoint(p0.x() - side, p0.y())};
}

bool PointInBounds(const std::vector<QPoint> &points, int x, int y)
{
    if (points.empty())
        return false;
    // The test takes the bounding box with its edges, so the empty half of the square around a
    // triangle counts as a hit as well.
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return x >= left && x <= right && y >= top && y <= bottom;
}

std::string RegressionFitMarker(const ClTraceCompareUnit &unit, bool populationMode)
{
    // A marker is due only when the fit shown differs from the one the options ask for: options on
    // the population with a control fit shown give "Ctrl", the reverse gives "Pop".
    const bool population = unit.GetOption()->UsePopulation;
    if (population && !populationMode)
        return "Ctrl";
    if (populationMode && !population)
        return "Pop";
    return "";
}

void AddPointsSorted(ClChartSeries &series, std::vector<St_PlotPoint> points)
{
    // The stable sort keeps points of equal X in their given order, so the chart order is the same
    // at every redraw.
    std::stable_sort(points.begin(), points.end(),
                     [](const St_PlotPoint &a, const St_PlotPoint &b) { return a.X < b.X; });
    // After sorting, the index in the series no longer equals the probe's index. The label keeps
    // the item number, and RebuildPointMaps reads it back.
    for (const St_PlotPoint &p : points)
        series.AddXY(p.X, p.Y, QString::number(p.Item), p.Color);
}

// --- The base ---

ClMLPABasicPlot::ClMLPABasicPlot(ClChartModel &chart) : StatusTriangle(3, QPoint(0, 0)), m_chart(chart)
{
    chart.SetBackColor(Qt::white);
    chart.SetBackWallColor(Qt::white);
    chart.SetMargins(2, 2, 4, 2);
    chart.SetTitleVisible(false);
    chart.SetView3D(false);
    chart.SetZoomEnabled(false);
    chart.SetPanning(En_ChartDirection::None);
    chart.RightAxis().SetVisible(false);
    chart.TopAxis().SetVisible(false);
    chart.BottomAxis().SetTitle("Control");
    chart.BottomAxis().SetIncrement(0.1);
    chart.LeftAxis().SetTitle("Patient");
    chart.LeftAxis().SetIncrement(0.1);
    // The band and limit series are plain lines without point marks.
    const auto line = [&](const QColor &color, Qt::PenStyle style) {
        ClChartSeries *series = chart.AddSeries<ClLineSeries>();
        series->SetColor(color);
        series->SetPenStyle(style);
        series->Pointer().Visible = false;
        return series;
    };
    Series2 = line(BandGreen, Qt::SolidLine);
    Series3 = line(BandGreen, Qt::SolidLine);
    Series1 = chart.AddSeries<ClPointSeries>();
    Series1->SetColor(PlotRed);
    Series1->Pointer().HorizSize = Series1->Pointer().VertSize = 2;
    Series4 = line(PlotRed, Qt::DashLine);
    Series5 = line(PlotRed, Qt::DashLine);
    srsAbnormal = chart.AddSeries<ClPointSeries>();
    srsAbnormal->SetColor(PlotGreen);
    srsAbnormal->Pointer().HorizSize = srsAbnormal->Pointer().VertSize = 2;
    srsAbnormal->Pointer().Filled = false;
    // Both callbacks hold a pointer to this plot, so the destructor has to take them off the
    // chart.
    chart.OnAfterDraw = [this](QPainter &painter) { ChartAfterDraw(painter); };
    chart.OnClickSeries = [this](ClChartSeries *series, int index, St_ChartMouseEvent &event) {
        ChartClickSeries(series, index, event.Button);
    };
}

ClMLPABasicPlot::~ClMLPABasicPlot()
{
    // The chart is only referenced and may live on; a callback left in place would then call into
    // a destroyed plot.
    m_chart.OnAfterDraw = nullptr;
    m_chart.OnClickSeries = nullptr;
}

void ClMLPABasicPlot::RebuildPointMaps()
{
    const auto rebuild = [](const ClChartSeries &series, std::vector<int> &items) {
        // Entries start at -1, and a point whose label is not a number keeps that value, meaning
        // "no item".
        items.assign(size_t(series.Count()), -1);
        for (int i = 0; i < series.Count(); ++i) {
            bool ok = false;
            const int item = series.GetLabel(i).toInt(&ok);
            if (ok)
                items[size_t(i)] = item;
        }
    };
    // The maps mirror the series as they stand now, so they have to be rebuilt after every refill.
    rebuild(*Series1, PointItems);
    rebuild(*srsAbnormal, AbnormalPointItems);
}

// The old hint belongs to the previous unit; the next paint sets the new one. The derived plots
// call this first and then attach the unit.
void ClMLPABasicPlot::SetCompareUnit(ClTraceCompareUnit * /*unit*/, int /*dye*/) { StatusText.clear(); }

QColor ClMLPABasicPlot::ShownColor(const QColor &color) const
{
    // For a bad sample every point takes the white of the back wall, whatever its class.
    return CompareUnit && !CompareUnit->IsValidSample ? PlotWhite : color;
}

void ClMLPABasicPlot::ChartClickSeries(ClChartSeries *series, int pointIndex, Qt::MouseButton button)
{
    if ((series != Series1 && series != srsAbnormal) || button != Qt::LeftButton)
        return;
    // The selection is made first because the item reported below is looked up from SelectedIndex.
    SelectPoint(pointIndex, series);
    if (!OnPointClick)
        return;
    const std::vector<int> &items = series == Series1 ? PointItems : AbnormalPointItems;
    // The two point series have separate maps, and an index outside its map is reported as -1.
    const int item = SelectedIndex >= 0 && size_t(SelectedIndex) < items.size() ? items[size_t(SelectedIndex)] : -1;
    OnPointClick(item, CompareUnit);
}

void ClMLPABasicPlot::ChartAfterDraw(QPainter &painter)
{
    // Nothing is classified before a unit is attached.
    if (!CompareUnit)
        return;
    const St_PlotRect plot = m_chart.GetPlotRect();
    const QRect bounds = m_chart.GetBounds();
    // The triangle depends on the chart's size, so it is worked out at each paint and kept for
    // HintAt to test the mouse position against.
    StatusTriangle = StatusTriangleOf(plot, bounds.width(), bounds.height());
    const St_PlotStatus status = GetPlotStatus(*CompareUnit, Dye);
    StatusText = status.Text;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(status.Color);
    painter.drawPolygon(StatusTriangle.data(), int(StatusTriangle.size()));
    // Only a regression has a choice between control and population fit to mark here; a bad sample
    // gets no marker.
    if (CompareUnit->IsValidSample && CompareUnit->GetOption()->CompareType == ctMLPARegression) {
        const std::string marker = RegressionFitMarker(*CompareUnit, PopulationMode);
        if (!marker.empty()) {
            QFont font = painter.font();
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            const QString text = QString::fromStdString(marker);
            // The width in the bold font is needed to align the text with the right edge of the
            // plot. Drawing starts from the baseline, hence the ascent added to the top.
            const int width = QFontMetrics(font).horizontalAdvance(text);
            painter.drawText(QPoint(plot.Right - 2 - width, plot.Top + 2 + QFontMetrics(font).ascent()), text);
        }
    }
    painter.restore();
}

std::string ClMLPABasicPlot::HintAt(int x, int y) const
{
    return PointInBounds(StatusTriangle, x, y) ? StatusText : std::string();
}

void ClMLPABasicPlot::DrawPointLabel(QPainter &painter, const QString &text) const
{
    // The series may have been refilled since the selection was made, so the index is checked
    // against its present count.
    if (!SelectedSeries || SelectedIndex < 0 || SelectedIndex >= SelectedSeries->Count())
        return;
    const int px = m_chart.HorizontalAxisOf(*SelectedSeries).CalcPosValue(SelectedSeries->GetX(SelectedIndex));
    const int py = m_chart.VerticalAxisOf(*SelectedSeries).CalcPosValue(SelectedSeries->GetY(SelectedIndex));
    const QFontMetrics metrics(painter.font());
    const int cx = metrics.horizontalAdvance(text);
    const int cy = metrics.height();
    // The text is centred over the point and its frame stands 16 pixels above it, joined by the
    // red line. For a point at x = 100 and a text 30 wide, the text starts at 85 and the frame
    // runs from 83 to 117.
    const int left = px - cx / 2;
    const int bottom = py - 16;
    const int top = bottom - cy;
    painter.save();
    painter.setPen(PlotRed);
    painter.drawLine(px, py, px, py - 16);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(left - 2, top), QPoint(left + cx + 2, bottom)));
    painter.drawText(QPoint(left, top + metrics.ascent()), text);
    painter.restore();
}

// --- The ratio plot ---

ClMLPAHeightRatioPlot::ClMLPAHeightRatioPlot(ClChartModel &chart) : ClMLPABasicPlot(chart)
{
    chart.BottomAxis().SetTitle("Size (bps)");
    chart.LeftAxis().SetTitle("Peak Ratio");
    PopulationMode = true;
    // No real dye equals -1, so the first SetCompareUnit with one sees a change of dye and starts
    // with a fresh fit.
    Dye = -1;
}

void ClMLPAHeightRatioPlot::SetCompareUnit(ClTraceCompareUnit *unit, int dye)
{
    ClMLPABasicPlot::SetCompareUnit(unit, dye);
    CompareUnit = unit;
    if (unit) {
        HighRatio = unit->GetOption()->MaxRatio;
        LowRatio = unit->GetOption()->MinRatio;
        // The unit records whether it is adjusted by its control probes; the plot follows it
        // instead of keeping its own mode.
        PopulationMode = !unit->AdjustByControl;
    }
    // The fit survives repeated calls for the same dye and is dropped when the dye changes or the
    // unit reports new results. That report is used up here, so the next call keeps the new fit. A
    // dropped fit also allows automatic adjustment again.
    if ((unit && unit->ResultsChanged) || dye != Dye) {
        TrendFit.Reset();
        AdjustSuggested = false;
        AutoAdjust = true;
        if (unit)
            unit->ResultsChanged = false;
    }
    Dye = dye;
    if (!unit)
        return;
    // These lists run in parallel: entry j of each describes the same probe, so a new one has to
    // be cleared and filled along with the others.
    ProbeSizes.clear();
    ProbeRatios.clear();
    ControlFlags.clear();
    DataIndexes.clear();
    AbnormalFlags.clear();
    SuspectFlags.clear();
    const auto &data = unit->GetCompareDataList().GetVector();
    for (size_t i = 0; i < data.size(); ++i) {
        const St_CompareData &datum = *data[i];
        if (!datum.Site || datum.Site->Dye != dye)
            continue;
        // A negative ratio or the "no ratio" value cannot be drawn as it is; the probe is placed
        // at 0 and goes into the separate series of hollow points.
        const bool abnormal = datum.Ratio < 0.0f || IsNoRatioValue(datum.Ratio);
        ProbeSizes.push_back(datum.Site->GetSize());
        ProbeRatios.push_back(abnormal ? 0.0f : datum.Ratio);
        ControlFlags.push_back(datum.Site->IsControlProbe());
        // Sites of other dyes are skipped, so the position in the unit's whole list is kept beside
        // the probe's position here.
        DataIndexes.push_back(int(i));
        AbnormalFlags.push_back(abnormal);
        SuspectFlags.push_back(datum.ComparePeak && datum.ComparePeak->Peak &&
                               unit->IsSuspectPeak(*datum.ComparePeak->Peak));
    }
    // The old index refers to the lists just replaced.
    SelectedIndex = -1;
    if (!TrendFit.GetModel())
        AdjustSuggested = FitTrend();
    // A dye not yet adjusted is adjusted without being asked in two cases: the trend suggests it
    // and the user has not switched back to the population, or the unit is already in control mode
    // and a model exists.
    if (unit->IsValidSample && dye >= 0 && dye < CompareDyeCount && !unit->DyeAdjusted[dye] &&
        ((PopulationMode && AdjustSuggested && AutoAdjust) || (!PopulationMode && TrendFit.GetModel()))) {
        if (unit->ApplyControlAdjustment(dye, TrendFit, false)) {
            PopulationMode = false;
            // The nested call reloads the ratios the adjustment has changed; the DyeAdjusted test
            // above is what keeps it from adjusting again. Classification follows, since it needs
            // the new ratios.
            SetCompareUnit(unit, dye);
            ClassifyAll(*unit);
            if (OnUnitChanged)
                OnUnitChanged(unit);
        } else {
            PopulationMode = true;
        }
    }
    UpdateInfoText();
}

namespace {

struct St_TrendPoint {
    double Size, Ratio;
};

void MeanAndVariance(const std::vector<double> &values, double &mean, double &variance)
{
    // Both results are 0 for an empty list, and the variance stays 0 for a single value. Otherwise
    // it is the sample variance, divided by n - 1: 1, 2, 3 give mean 2 and variance 1.
    mean = variance = 0.0;
    if (values.empty())
        return;
    for (const double v : values)
        mean += v;
    mean /= double(values.size());
    if (values.size() < 2)
        return;
    for (const double v : values)
        variance += (v - mean) * (v - mean);
    variance /= double(values.size() - 1);
}

// Fits the model to the points, dropping the worst point (the first on ties)
// while more than keep remain; the kept points stay in points. Returns the
// sum of squared residuals of the kept points.
double TrimmedFit(ClDataFiter &fit, int type, std::vector<St_TrendPoint> &points, size_t keep)
{
    // The fit is made anew after each dropped point, as one outlier can bend the curve enough to
    // make good points look bad.
    const auto refit = [&] {
        std::vector<double> x, y;
        for (const St_TrendPoint &p : points) {
            x.push_back(p.Size);
            y.push_back(p.Ratio);
        }
        fit.Fit(type, x.data(), y.data(), int(points.size()));
    };
    refit();
    while (points.size() > keep) {
        size_t worst = 0;
        // Residuals are not negative, so starting from -1 lets even a perfect fit name a worst
        // point, and the strict comparison keeps the first of equals.
        double largest = -1.0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double residual = std::fabs(fit.Evaluate(points[i].Size) - points[i].Ratio);
            if (residual > largest) {
                largest = residual;
                worst = i;
            }
        }
        // Erasing keeps the order of the rest, and FitTrend relies on that when it takes the first
        // and last kept point as their span.
        points.erase(points.begin() + long(worst));
        refit();
    }
    double sse = 0.0;
    for (const St_TrendPoint &p : points) {
        const double r = fit.Evaluate(p.Size) - p.Ratio;
        sse += r * r;
    }
    return sse;
}

} // namespace

bool ClMLPAHeightRatioPlot::FitTrend()
{
    TrendFit.Reset();
    // The result says only whether an adjustment is advisable. TrendFit is filled in either case,
    // so the menu can still apply it when the answer is false.
    bool result = true;
    if (ProbeSizes.empty())
        return false;
    std::vector<St_TrendPoint> control;
    std::vector<double> controlRatios, otherRatios;
    for (size_t j = 0; j < ProbeSizes.size(); ++j) {
        // A control probe with a ratio of practically 0 would pull the trend down, so it is
        // counted with the other probes.
        if (ControlFlags[j] && ProbeRatios[j] > 1e-6f) {
            control.push_back({ProbeSizes[j], ProbeRatios[j]});
            controlRatios.push_back(ProbeRatios[j]);
        } else {
            otherRatios.push_back(ProbeRatios[j]);
        }
    }
    const size_t m = control.size();
    if (m < 1)
        return false;
    double meanC, varC, meanO, varO;
    MeanAndVariance(controlRatios, meanC, varC);
    MeanAndVariance(otherRatios, meanO, varO);
    // Distance between the group means in units of their combined spread; the small term avoids
    // dividing by zero. Means of 0.5 and 1.0 with variances of 0.01 give about 3.5, enough to
    // suggest an adjustment. A control mean of 0.7 suggests none, however large the distance,
    // because it lies between 0.6 and 1.4.
    const double t = std::fabs(meanC - meanO) / std::sqrt(varC + varO + 1e-6);
    if ((meanC > 0.6 && meanC < 1.4) || t < 2.4)
        result = false;
    // About a fifth of the control probes may be dropped, but at least 4 stay, or all when there
    // are fewer: 10 keep 8, 5 keep 4, 3 keep 3.
    size_t keep = size_t((1.0 - 0.2) * double(m) + 0.5);
    if (keep < 4)
        keep = std::min(m, size_t(4));
    ClDataFiter constant;
    std::vector<St_TrendPoint> kept = control;
    const double sseC = TrimmedFit(constant, FitType_Const, kept, keep);
    // Luminex sizes are only the probe index on a scale (see BuildLuminexPanel), and the level
    // alone is used, without a slope.
    if (CompareUnit && CompareUnit->GetOption()->IsLuminex) {
        TrendFit = constant;
        return result;
    }
    ClDataFiter line;
    // The constant fit has trimmed its own copy, so the line starts again from all control points
    // and may drop different ones.
    kept = control;
    const double sseL = TrimmedFit(line, FitType_Linear, kept, keep);
    const double spanAll = double(ProbeSizes.back()) - double(ProbeSizes.front());
    const double spanKept = kept.empty() ? 0.0 : kept.back().Size - kept.front().Size;
    // The line has to earn its place: its points must cover at least half the span from first to
    // last probe, it may not be negative at the last probe, and the constant's squared error must
    // be more than 1.5 times its own. With 0.20 for the line and 0.28 for the constant, 0.30 >=
    // 0.28 keeps the constant.
    if (0.5 * spanAll > spanKept || line.Evaluate(ProbeSizes.back()) < 0.0 || 1.5 * sseL >= sseC)
        TrendFit = constant;
    else
        TrendFit = line;
    return result;
}

QColor ClMLPAHeightRatioPlot::ProbeColor(int j) const
{
    const size_t k = size_t(j);
    // The order decides between overlapping cases: a control probe stays blue even outside the
    // limits, and a suspect peak shows only when its ratio is within them.
    if (ControlFlags[k])
        return PlotBlue;
    if (ProbeRatios[k] < LowRatio || ProbeRatios[k] > HighRatio)
        return PlotRed;
    // Abnormal probes are stored with ratio 0, which the limits above miss when the lower limit is
    // not above 0.
    if (AbnormalFlags[k])
        return PlotRed;
    if (SuspectFlags[k])
        return PlotFuchsia;
    return PlotLime;
}

void ClMLPAHeightRatioPlot::UpdateChart()
{
    if (!CompareUnit)
        return;
    ClChartModel &chart = Chart();
    const bool luminex = CompareUnit->GetOption()->IsLuminex;
    const int n = int(ProbeSizes.size());
    if (n > 0) {
        if (luminex) {
            // Luminex probes stand at 1 to n, so the axis from 0 to n + 2 leaves room at both
            // ends.
            chart.BottomAxis().SetMinMax(0, n + 2);
            chart.BottomAxis().SetTitle("Probe");
        } else {
            double lo = *std::min_element(ProbeSizes.begin(), ProbeSizes.end());
            double hi = *std::max_element(ProbeSizes.begin(), ProbeSizes.end());
            Widen(lo, hi, 0.2);
            chart.BottomAxis().SetMinMax(lo, hi);
        }
        chart.LeftAxis().SetMinMax(-0.2, 2.8);
    }
    Series1->Clear();
    srsAbnormal->Clear();
    std::vector<St_PlotPoint> ordinary, abnormal;
    double minX = 9999999, maxX = -9999999;
    for (int j = 0; j < n; ++j) {
        // Ratios above 2.5 are drawn at 2.5, which keeps them inside the axis that ends at 2.8.
        // The stored ratio is not changed, and the colour is still chosen from it.
        const St_PlotPoint point{luminex ? double(j + 1) : double(ProbeSizes[size_t(j)]),
                                 std::min(double(ProbeRatios[size_t(j)]), 2.5), j, ShownColor(ProbeColor(j))};
        (AbnormalFlags[size_t(j)] ? abnormal : ordinary).push_back(point);
        minX = std::min(minX, double(ProbeSizes[size_t(j)]));
        maxX = std::max(maxX, double(ProbeSizes[size_t(j)]));
    }
    // The limit lines run over the whole axis here; in the other case they run from the smallest
    // to the largest probe size.
    if (luminex) {
        minX = 0;
        maxX = n + 2;
    }
    AddPointsSorted(*Series1, std::move(ordinary));
    AddPointsSorted(*srsAbnormal, std::move(abnormal));
    Series2->Clear();
    Series3->Clear();
    Series2->AddXY(minX, HighRatio);
    Series2->AddXY(maxX, HighRatio);
    Series3->AddXY(minX, LowRatio);
    Series3->AddXY(maxX, LowRatio);
    // Comes last, as it reads the labels of the points just added.
    RebuildPointMaps();
}

void ClMLPAHeightRatioPlot::SelectPoint(int pointIndex, ClChartSeries *series)
{
    if (SelectedSeries && SelectedIndex >= 0 && SelectedIndex < SelectedSeries->Count()) {
        // The point selected before gets its own colour back first. When its entry no longer leads
        // to a probe, the method gives up and the new point is not selected either.
        const std::vector<int> &items = SelectedSeries == Series1 ? PointItems : AbnormalPointItems;
        if (size_t(SelectedIndex) >= items.size() || items[size_t(SelectedIndex)] < 0 ||
            size_t(items[size_t(SelectedIndex)]) >= ProbeSizes.size())
            return;
        SelectedSeries->SetPointColor(SelectedIndex, ShownColor(ProbeColor(items[size_t(SelectedIndex)])));
    }
    if (!series || pointIndex < 0 || pointIndex >= series->Count())
        return;
    // The old point was restored above, so at most one point is yellow at a time.
    series->SetPointColor(pointIndex, PlotYellow);
    SelectedSeries = series;
    SelectedIndex = pointIndex;
}

St_PlotMenuState ClMLPAHeightRatioPlot::GetMenuState() const
{
    St_PlotMenuState state;
    const bool valid = CompareUnit && CompareUnit->IsValidSample;
    // Switching to the control probes needs at least one of them on this dye.
    state.UseControlEnabled = valid && std::count(ControlFlags.begin(), ControlFlags.end(), true) >= 1;
    state.UsePopulationEnabled = valid;
    // Just one entry is visible, the one that leads to the other mode.
    state.UseControlVisible = PopulationMode;
    state.UsePopulationVisible = !PopulationMode;
    return state;
}

void ClMLPAHeightRatioPlot::MenuClick(bool /*useControl*/)
{
    if (!CompareUnit)
        return;
    ClTraceCompareUnit *unit = CompareUnit;
    bool done = false;
    // The present mode decides the direction, not the argument: the visible menu entry is always
    // the one for the opposite mode.
    if (PopulationMode) {
        if (unit->ApplyControlAdjustment(Dye, TrendFit, true)) {
            PopulationMode = false;
            AutoAdjust = true;
            done = true;
        }
    } else if (unit->RemoveControlAdjustment(Dye)) {
        PopulationMode = true;
        // Without this the SetCompareUnit below could apply the suggested adjustment again at once
        // and undo the user's choice.
        AutoAdjust = false;
        done = true;
    }
    if (!done)
        return;
    // SetCompareUnit writes the info text from these statistics, so they have to be computed
    // first.
    unit->ComputeDyeStatistics();
    SetCompareUnit(unit, Dye);
    UpdateChart();
    ClassifyAll(*unit);
    if (OnResultChanged)
        OnResultChanged();
    if (OnUnitChanged)
        OnUnitChanged(unit);
}

void ClMLPAHeightRatioPlot::TakeUnitFit()
{
    // Takes over the fit the unit was really adjusted with, in place of the one this plot worked
    // out; nothing changes for a dye that is not adjusted.
    if (CompareUnit && Dye >= 0 && Dye < CompareDyeCount && CompareUnit->DyeAdjusted[Dye]) {
        PopulationMode = false;
        TrendFit = CompareUnit->ControlFits[Dye];
    }
}

std::string ClMLPAHeightRatioPlot::AdjustCaption() const
{
    // The caption describes an adjustment in force, so a trend that was fitted but not applied
    // gives an empty text.
    if (PopulationMode || !CompareUnit || !CompareUnit->IsValidSample || Dye < 0 || Dye >= CompareDyeCount ||
        !CompareUnit->DyeAdjusted[Dye])
        return "";
    const ClDataFiter &fit = CompareUnit->ControlFits[Dye];
    return (fit.GetType() == FitType_Const ? "Adjust Ratio: " : "Adjust Line: ") + fit.GetEquationText();
}

void ClMLPAHeightRatioPlot::ChartAfterDraw(QPainter &painter)
{
    // The base paints its triangle first and restores the painter, so the caption starts from
    // clean settings.
    ClMLPABasicPlot::ChartAfterDraw(painter);
    const std::string caption = AdjustCaption();
    if (caption.empty())
        return;
    const St_PlotRect plot = Chart().GetPlotRect();
    painter.save();
    painter.setPen(Qt::black);
    painter.drawText(QPoint(plot.Left + 20, plot.Top + 2 + painter.fontMetrics().ascent()),
                     QString::fromStdString(caption));
    painter.restore();
}

void ClMLPAHeightRatioPlot::UpdateInfoText()
{
    InfoText.clear();
    const St_DyeStatistics *s = StatisticsOf(CompareUnit, Dye);
    if (!s)
        return;
    // The figures are read from the unit's statistics, not computed from the probes in the plot,
    // so those must be up to date when this runs.
    InfoText = std::string("Normalization: ") + (NormalizationSucceeded(*CompareUnit, Dye) ? "Succeeded" : "Failed") +
               "\n" + "Probe number: Total = " + std::to_string(s->CountAll) +
               ";  Normal = " + std::to_string(s->CountNormal) + ";  Control = " + std::to_string(s->CountControl) +
               "\nDistribution of ratios (Excluding zero and infinite):\n" + " Total:\tMean = " +
               Fixed(s->MeanAll, 3) + ";  Std Error = " + Fixed(s->SEAll, 3) + "\n Normal:\tMean = " +
               Fixed(s->MeanNormal, 3) + ";  Std Error = " + Fixed(s->SENormal, 3) + "\n Control:\tMean = " +
               Fixed(s->MeanControl, 3) + ";  Std Error = " + Fixed(s->SEControl, 3);
}

// --- The regression plot ---

ClMLPARegressionPlot::ClMLPARegressionPlot(ClChartModel &chart) : ClMLPABasicPlot(chart) {}

void ClMLPARegressionPlot::SetCompareUnit(ClTraceCompareUnit *unit, int dye)
{
    ClMLPABasicPlot::SetCompareUnit(unit, dye);
    CompareUnit = unit;
    Dye = dye;
    Regression = nullptr;
    DecrementRegression = nullptr;
    RedoneOnControl = false;
    if (unit && dye >= 0 && dye < CompareDyeCount) {
        // The plot points into the unit's own array, so the unit has to live as long as it is
        // attached, and a menu action changes the unit's fit directly.
        Regression = &unit->Regressions[dye];
        // A fit asked for on all probes that ended on the control probes was redone on them.
        RedoneOnControl = Regression->IsCalculated() && unit->GetOption()->UsePopulation && !Regression->useAll;
        if (unit->GetOption()->UseOutlierFilter)
            DecrementRegression = &unit->OutlierRegressions[dye];
    }
    UpdateInfoText();
}

QColor ClMLPARegressionPlot::PointColor(int point) const
{
    if (!CompareUnit)
        return PlotRed;
    // The point is an index into the regression's data, not into the sorted series; callers
    // holding a series index go through PointItems first.
    switch (CompareUnit->RegressionPointRole(Dye, point)) {
    case 1:
        return ShownColor(PlotBlue);
    case 2:
        return ShownColor(PlotLime);
    default:
        return ShownColor(PlotRed);
    }
}

void ClMLPARegressionPlot::UpdateChart()
{
    SelectedIndex = -1;
    SelectedSeries = nullptr;
    // The point series is switched off while it is filled and stays off when there is no
    // calculated fit, so a failed regression leaves the chart empty.
    Series1->SetActive(false);
    for (ClChartSeries *series : {Series1, Series2, Series3, Series4, Series5, srsAbnormal})
        series->Clear();
    if (!Regression || !Regression->IsCalculated())
        return;
    // The mode follows the fit as it was made, which may differ from the one the options asked
    // for; the marker in the corner depends on this difference.
    PopulationMode = Regression->useAll;
    const ClIterativeRegression &reg = *Regression;
    const size_t n = std::min(reg.x.size(), reg.y.size());
    if (n > 0) {
        double xMax = -1, yMax = -1, xMin = 999, yMin = 999;
        for (size_t h = 0; h < n; ++h) {
            xMax = std::max(xMax, double(reg.x[h]));
            xMin = std::min(xMin, double(reg.x[h]));
            yMax = std::max(yMax, double(reg.y[h]));
            yMin = std::min(yMin, double(reg.y[h]));
        }
        // Equal values would give an axis without length. With all x at 0.5 the range becomes -0.5
        // to 1.5, and the widening below makes it -1.3 to 2.3.
        if (xMax - xMin < 1e-7) {
            xMax += 1;
            xMin -= 1;
        }
        if (yMax - yMin < 1e-7) {
            yMax += 1;
            yMin -= 1;
        }
        Widen(xMin, xMax, 0.4);
        Widen(yMin, yMax, 0.4);
        Chart().BottomAxis().SetMinMax(xMin, xMax);
        Chart().LeftAxis().SetMinMax(yMin, yMax);
    }
    const bool decrement = DecrementRegression && DecrementRegression->IsCalculated();
    std::vector<St_PlotPoint> points, upper, lower, low, high;
    for (size_t h = 0; h < n; ++h) {
        const double x = reg.x[h];
        points.push_back({x, reg.y[h], int(h), PointColor(int(h))});
        double up = reg.GetUpperLimit(int(h));
        double down = reg.GetLowerLimit(int(h));
        // The band shown is the part common to both regressions, the lower of the upper limits and
        // the higher of the lower ones. The same index is used in both, so they must hold the same
        // points in the same order.
        if (decrement) {
            up = std::min(up, double(DecrementRegression->GetUpperLimit(int(h))));
            down = std::max(down, double(DecrementRegression->GetLowerLimit(int(h))));
        }
        // A 100 % limit has no bounded band: nothing of it is drawn.
        if (std::isfinite(up))
            upper.push_back({x, up, int(h), QColor()});
        if (std::isfinite(down))
            lower.push_back({x, down, int(h), QColor()});
        // The dosage limits are lines through the origin: a low ratio of 0.8 puts the point for x
        // = 0.5 at 0.4.
        if (reg.ratioLimits) {
            low.push_back({x, x * reg.ratioLow, int(h), QColor()});
            high.push_back({x, x * reg.ratioHigh, int(h), QColor()});
        }
    }
    AddPointsSorted(*Series1, std::move(points));
    // Lines get no item labels because clicks on them are ignored; they are sorted so that they
    // run from left to right.
    const auto addLine = [](ClChartSeries &series, std::vector<St_PlotPoint> line) {
        std::stable_sort(line.begin(), line.end(),
                         [](const St_PlotPoint &a, const St_PlotPoint &b) { return a.X < b.X; });
        for (const St_PlotPoint &p : line)
            series.AddXY(p.X, p.Y);
    };
    addLine(*Series2, std::move(upper));
    addLine(*Series3, std::move(lower));
    addLine(*Series4, std::move(low));
    addLine(*Series5, std::move(high));
    RebuildPointMaps();
    Series1->SetActive(true);
}

void ClMLPARegressionPlot::SelectPoint(int pointIndex, ClChartSeries *series)
{
    // A click on the point already selected, on another series or without a valid fit changes
    // nothing.
    if (pointIndex == SelectedIndex || !Regression || !Regression->IsCalculated() || series != Series1 ||
        pointIndex < 0 || pointIndex >= Series1->Count())
        return;
    // PointColor wants the regression's index, so the old series index is translated before its
    // colour is restored.
    if (SelectedIndex >= 0 && SelectedIndex < Series1->Count() && size_t(SelectedIndex) < PointItems.size())
        Series1->SetPointColor(SelectedIndex, PointColor(PointItems[size_t(SelectedIndex)]));
    Series1->SetPointColor(pointIndex, PlotYellow);
    SelectedSeries = Series1;
    SelectedIndex = pointIndex;
}

St_PlotMenuState ClMLPARegressionPlot::GetMenuState() const
{
    St_PlotMenuState state;
    const bool valid = CompareUnit && CompareUnit->IsValidSample;
    state.UseControlEnabled = state.UsePopulationEnabled = valid;
    // Without a regression this is false, and the entry for the population is the visible one.
    const bool population = Regression && Regression->useAll;
    state.UseControlVisible = population;
    state.UsePopulationVisible = !population;
    return state;
}

void ClMLPARegressionPlot::MenuClick(bool useControl)
{
    if (!CompareUnit || !Regression)
        return;
    // Calculate runs on the very object that holds these lists, so it is given copies.
    const std::vector<float> xs = Regression->x;
    const std::vector<float> ys = Regression->y;
    const std::vector<int> flags = Regression->refFlags;
    const St_TraceCompareOption options = *CompareUnit->GetOption();
    const size_t n = std::min({xs.size(), ys.size(), flags.size()});
    bool population = true;
    if (useControl) {
        // This is only a warning; the calculation still goes ahead on the control probes.
        if (RedoneOnControl && options.UseDosageRange)
            ShowMessage(DosageConflictMessage, "Confirm", En_MsgIcon::Warning);
        int valid = 0;
        // A control probe counts when both heights are above practically 0. With fewer than 3 the
        // method returns before touching the present fit.
        for (size_t i = 0; i < n; ++i)
            if (flags[i] && xs[i] > 1e-6f && ys[i] > 1e-6f)
                ++valid;
        if (valid < 3) {
            ShowMessage(ValidControlMessage, "Warning ...", En_MsgIcon::Warning);
            return;
        }
        population = false;
    }
    // The ratio limits go in as square roots, so 0.64 is passed as 0.8. Negative options are
    // raised to 0 first, as their root would be NaN.
    Regression->Calculate(xs.data(), ys.data(), flags.data(), int(n), options.ConfidenceLimit, false, population,
                          options.PopulationStartRatio, options.MinTDistance,
                          std::sqrt(std::max(options.MinRatio, 0.0f)), std::sqrt(std::max(options.MaxRatio, 0.0f)),
                          options.UseDosageRange, false);
    // The outlier fit was attached while its option was on; if the option has been turned off
    // since, a control fit marks it as not calculated, and UpdateChart no longer narrows the band
    // with it.
    if (DecrementRegression && !population && !options.UseOutlierFilter)
        DecrementRegression->calculated = false;
    // The unit has to take over the new fit before the chart asks it for point roles and before
    // the owner is told.
    CompareUnit->ApplyRegressionStatus(Dye);
    UpdateChart();
    if (OnResultChanged)
        OnResultChanged();
}

std::string ClMLPARegressionPlot::StdErrorCaption() const
{
    const bool calculated = Regression && Regression->IsCalculated();
    // The value is shown even after a failed fit, with the prefix as a warning, and is 0 when no
    // regression is attached.
    return std::string(calculated ? "" : "FAILED - ") + "Std Error: " + Fixed(Regression ? Regression->sd : 0.0f, 4);
}

void ClMLPARegressionPlot::ChartAfterDraw(QPainter &painter)
{
    ClMLPABasicPlot::ChartAfterDraw(painter);
    // The base accepts a missing unit by itself; the caption needs its own test, or it would show
    // "FAILED" on an empty plot.
    if (!CompareUnit)
        return;
    const St_PlotRect plot = Chart().GetPlotRect();
    painter.save();
    painter.setPen(Qt::black);
    painter.drawText(QPoint(plot.Left + 2, plot.Top + 2 + painter.fontMetrics().ascent()),
                     QString::fromStdString(StdErrorCaption()));
    painter.restore();
}

void ClMLPARegressionPlot::UpdateInfoText()
{
    InfoText.clear();
    const St_DyeStatistics *s = StatisticsOf(CompareUnit, Dye);
    if (!s)
        return;
    // Slope, intercept and error come from the unit's statistics, whereas StdErrorCaption reads
    // the regression object itself.
    InfoText = std::string("Normalization: ") + (NormalizationSucceeded(*CompareUnit, Dye) ? "Succeeded" : "Failed") +
               "\nProbe number: Total = " + std::to_string(s->CountAll) + ";  Normal = " +
               std::to_string(s->CountNormal) + ";  Control = " + std::to_string(s->CountControl) +
               "\nRegression line:  Slope = " + Fixed(s->Slope, 3) + ";  Intercept = " + Fixed(s->Intercept, 3) +
               ";  Std Error = " + Fixed(s->ResidualSD, 3) +
               "\nDistribution of the distances to regression line (Excluding zero):\n Total:\tMean = " +
               Fixed(s->MeanAll, 3) + ";  Std Error = " + Fixed(s->SEAll, 3) + "\n Normal:\tMean = " +
               Fixed(s->MeanNormal, 3) + ";  Std Error = " + Fixed(s->SENormal, 3) + "\n Control:\tMean = " +
               Fixed(s->MeanControl, 3) + ";  Std Error = " + Fixed(s->SEControl, 3);
}
