/*
 * Loads the channels of a recorded run as float traces and turns them into a chart with one line
 * per dye, X on top and scans as units. Building replaces the series, sets the full scan range and
 * ends by fitting the left axis; a caller that narrows the top axis afterwards has to fit again,
 * since the fit uses the range passed to it.
 */
#include "RunChartFixture.h"

#include "common/AbifTestTraces.h"

#include <algorithm>
#include <cstdint>
#include <exception>

std::string IdentifilerRun(const std::string &fileName)
{
    return TestDataPath("runs/identifiler/" + fileName);
}

bool LoadRunTraces(const std::string &path, St_RunTraces &traces, std::string &error)
{
    try {
        // Loading comes before the clearing, so a load that throws leaves the traces as they were.
        const St_AbifTestRun run = LoadAbifTestRun(path);
        traces.Dyes.clear();
        for (const std::vector<int16_t> &channel : run.channels)
            traces.Dyes.emplace_back(channel.begin(), channel.end());
        traces.ScanCount = traces.Dyes.empty() ? 0 : static_cast<int>(traces.Dyes.front().size());
        return !traces.Dyes.empty();
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

QColor TraceDyeColor(int dye)
{
    static const QColor colors[5] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 128, 0)};
    return dye >= 0 && dye < 5 ? colors[dye] : QColor(128, 128, 128);
}

void BuildTraceChart(ClChartModel &model, const St_RunTraces &traces)
{
    model.DeleteAllSeries();
    model.SetMargins(2, 2, 2, 5);
    model.TopAxis().SetVisible(true);
    model.TopAxis().SetLabelSeparation(40);
    model.TopAxis().SetGridVisible(true);
    model.BottomAxis().SetVisible(false);
    model.LeftAxis().SetLabelSeparation(50);
    model.SetPanning(En_ChartDirection::Horizontal);
    for (std::size_t dye = 0; dye < traces.Dyes.size(); ++dye) {
        auto *series = model.AddSeries<ClFastLineSeries>();
        series->SetHorizontalAxis(En_AxisPosition::Top);
        series->SetColor(TraceDyeColor(static_cast<int>(dye)));
        series->SetPointsEvenlySpaced(0.0, 1.0, traces.Dyes[dye].data(), traces.Dyes[dye].size());
    }
    // The lower limit of 1 keeps the range from collapsing when there are no scans or just one.
    model.TopAxis().SetMinMax(0, std::max(1, traces.ScanCount - 1));
    FitTraceChart(model, 0, traces.ScanCount);
}

void FitTraceChart(ClChartModel &model, double xFrom, double xTo)
{
    double low = 1e300, high = -1e300;
    for (int s = 0; s < model.GetSeriesCount(); ++s) {
        double a = 0, b = 0;
        if (model.GetSeries(s)->IsActive() && model.GetSeries(s)->GetYExtentInside(xFrom, xTo, a, b)) {
            low = std::min(low, a);
            high = std::max(high, b);
        }
    }
    // The start values are still crossed if no active series has points in the range; the axis
    // then keeps its range.
    if (low > high)
        return;
    // A flat trace gets a span of 1. Otherwise 0..4000 becomes -500..4400, an eighth of room below
    // and a tenth above.
    const double span = std::max(1.0, high - low);
    model.LeftAxis().SetMinMax(low - span / 8, high + span / 10);
}
