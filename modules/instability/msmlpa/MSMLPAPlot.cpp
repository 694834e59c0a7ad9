/*
 * Turns the compare data of one unit and dye into plot points, and from these derives the control
 * curve, the point colours and the x range. Collection comes first, because the fit, the colours
 * and the range all read its points, while the threshold lines come from the options and feed the
 * colour choice. The grid part is independent of the data: it lays out the cells by plot count and
 * area, and the scroll position is then read from that layout. No state is kept between calls.
 */
#include "modules/instability/msmlpa/MSMLPAPlot.h"

#include "analysis/core/DataFit.h"
#include "analysis/core/Interpolation.h"
#include "model/base/PeakSites.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"

#include <algorithm>
#include <cmath>

void GetMSMLPAThresholds(const St_MSMLPA_Options &options, float &upper, float &lower)
{
    if (options.AnalysisType == matGenomicImprinting) {
        upper = options.Geno_Min2AlleleRatio;
        lower = options.Geno_Max0AlleleRatio;
    } else {
        upper = options.Prom_MinMetRatio;
        // Collected points hold no negative ratio, so with this line at 0 only the upper line or
        // the abnormal flag turns a point red.
        lower = 0;
    }
}

std::vector<St_MSMLPA_PlotPoint> CollectMSMLPAPlotPoints(const ClMSMLPA_Unit &unit, int dye)
{
    std::vector<St_MSMLPA_PlotPoint> points;
    const std::vector<St_CompareData *> &data = unit.GetCompareDataList().GetVector();
    for (size_t i = 0; i < data.size(); ++i) {
        const St_CompareData &datum = *data[i];
        if (!datum.Site || datum.Site->Dye != dye)
            continue;
        St_MSMLPA_PlotPoint p;
        p.Size = datum.Site->GetSize();
        // The flag reads the raw ratio before it is raised to 0: a ratio of -1 gives Ratio 0 with
        // Abnormal set.
        p.Abnormal = datum.Ratio < 0;
        p.Ratio = p.Abnormal ? 0.0f : datum.Ratio;
        p.Control = datum.Site->IsControlProbe();
        // The index counts in the whole compare-data list, not among the points of this dye, so it
        // can be used on the unit directly.
        p.DataIndex = int(i);
        points.push_back(p);
    }
    return points;
}

namespace {

// Fits the type to the pairs, dropping the pair of the largest absolute
// residual (the first on ties) until keep remain; the sum of squared residuals.
double TrimmedFit(ClDataFiter &fit, int type, std::vector<double> x, std::vector<double> y, size_t keep)
{
    // Each drop is followed by a new fit, so the next worst pair is judged against the current
    // curve. Ten pairs with keep 8 take three fits. The vectors are copies, which leaves the
    // caller's pairs whole for the second type.
    for (;;) {
        fit.Fit(type, x.data(), y.data(), int(x.size()));
        if (x.size() <= keep || !fit.GetModel())
            break;
        size_t worst = 0;
        double largest = -1;
        for (size_t k = 0; k < x.size(); ++k)
            if (const double r = std::fabs(fit.Evaluate(x[k]) - y[k]); r > largest) {
                largest = r;
                worst = k;
            }
        x.erase(x.begin() + std::ptrdiff_t(worst));
        y.erase(y.begin() + std::ptrdiff_t(worst));
    }
    // Without a model the sum stays 0 and looks like a perfect fit, so a caller has to check the
    // model as well.
    double sse = 0;
    if (fit.GetModel())
        for (size_t k = 0; k < x.size(); ++k)
            sse += (fit.Evaluate(x[k]) - y[k]) * (fit.Evaluate(x[k]) - y[k]);
    return sse;
}

} // namespace

bool FitMSMLPAControlCurve(const std::vector<St_MSMLPA_PlotPoint> &points, ClDataFiter &holder)
{
    // Cleared first, so that the early return below leaves no curve of an earlier call in the
    // holder.
    holder.Reset();
    std::vector<double> x, y;
    std::vector<float> control, others;
    for (const St_MSMLPA_PlotPoint &p : points)
        if (p.Control && p.Ratio > 0.000001f) {
            x.push_back(p.Size);
            y.push_back(p.Ratio);
            control.push_back(p.Ratio);
        } else {
            others.push_back(p.Ratio);
        }
    if (x.empty())
        return false;
    float mc = 0, mo = 0;
    const float vc = MeanAndVariance(control.data(), int(control.size()), mc);
    const float vo = others.empty() ? 0.0f : MeanAndVariance(others.data(), int(others.size()), mo);
    // The small term keeps the divisor above zero when both variances are 0. Means 0.5 and 1.0
    // with variances 0.01 and 0.03 give 0.5 / 0.2, about 2.5, which passes the 2.4 limit.
    const double z = std::fabs(double(mc) - double(mo)) / std::sqrt(double(vc) + double(vo) + 0.000001);
    const bool significant = (mc <= 0.6f || mc >= 1.4f) && z >= 2.4;
    const size_t n = x.size();
    // Rounds 80 % to the nearest count: 10 probes keep 8. Up to four probes are all kept, as 3
    // probes give 2 here and are raised back to 3.
    size_t keep = size_t(TruncToInt32(0.8 * double(n) + 0.5));
    if (keep < 4)
        keep = std::min(n, size_t(4));
    ClDataFiter constant, linear;
    const double sse0 = TrimmedFit(constant, FitType_Const, x, y, keep);
    const double sse1 = TrimmedFit(linear, FitType_Linear, x, y, keep);
    // The line has to bring the squared error below two thirds of the constant's: with 0.10 for
    // the constant, 0.08 keeps the constant and 0.05 takes the line.
    holder.Assign(1.5 * sse1 >= sse0 || !linear.GetModel() ? constant : linear);
    return significant;
}

En_PlotPointColour MSMLPAPointColour(const St_MSMLPA_PlotPoint &point, float upper, float lower, bool compared)
{
    if (!compared)
        return En_PlotPointColour::White;
    // Tested before the thresholds, so a control probe stays blue even outside the lines.
    if (point.Control)
        return En_PlotPointColour::Blue;
    if (point.Abnormal || point.Ratio < lower || point.Ratio > upper)
        return En_PlotPointColour::Red;
    return En_PlotPointColour::Green;
}

double MSMLPAPlotY(float ratio) { return std::min(double(ratio), 2.5); }

void GetMSMLPAPlotXRange(const std::vector<St_MSMLPA_PlotPoint> &points, double &from, double &to)
{
    if (points.empty()) {
        from = 0;
        to = 1;
        return;
    }
    double lo = points.front().Size, hi = lo;
    for (const St_MSMLPA_PlotPoint &p : points) {
        lo = std::min(lo, double(p.Size));
        hi = std::max(hi, double(p.Size));
    }
    // Sizes 100 to 200 give an axis from 80 to 220. A single size has no spread, and the fixed
    // margin of 1 keeps the axis from having zero width.
    const double margin = hi > lo ? 0.2 * (hi - lo) : 1.0;
    from = lo - margin;
    to = hi + margin;
}

St_MSMLPA_PlotGrid ArrangeMSMLPAPlotGrid(int n, int maxCols, int maxRows, int width, int height)
{
    St_MSMLPA_PlotGrid grid;
    const int columns = std::min(ClampMSMLPAPlotGrid(maxCols), n);
    if (columns <= 0)
        return grid;
    const int rows = (n + columns - 1) / columns;
    // Only the rows visible at once share the height, and further rows run on below the area.
    // Seven plots in 3 columns make 3 rows; with 2 visible in a height of 600, each is 300 high
    // and the third starts at 600.
    const int cellHeight = height / std::min(rows, ClampMSMLPAPlotGrid(maxRows));
    if (cellHeight < 10 || width < 10)
        return grid;
    grid.Ready = true;
    grid.Columns = columns;
    grid.CellWidth = width / columns;
    grid.CellHeight = cellHeight;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns, col = i % columns;
        grid.Cells.push_back({width * col / columns, cellHeight * row, grid.CellWidth, cellHeight});
    }
    return grid;
}

int MSMLPAPlotScrollPosition(const St_MSMLPA_PlotGrid &grid, int index, int maxRows, int scroll, int clientHeight)
{
    if (!grid.Ready || index < 0 || size_t(index) >= grid.Cells.size())
        return scroll;
    const St_MSMLPA_PlotCell &cell = grid.Cells[size_t(index)];
    const int top = cell.Top - scroll; // in the visible part
    const int rowTop = cell.Height * (index / grid.Columns);
    // A cell with no more than its upper half in view counts as below. With cells of 300 in an
    // area of 600 and scroll 0, a cell at 600 is past the limit of 450, so the position becomes
    // 600.
    if (ClampMSMLPAPlotGrid(maxRows) == 1 || top >= clientHeight - cell.Height / 2)
        return rowTop;
    if (top + cell.Height / 2 > 0)
        return scroll;
    // Above the visible part: its row at the top as well.
    return rowTop;
}
