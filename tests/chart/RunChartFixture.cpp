#include "RunChartFixture.h"

#include "model/io/Abidata.h"

#include <algorithm>

std::string IdentifilerRun(const std::string &fileName)
{
    return std::string(PLEXO_TEST_DATA_DIR) + "/runs/identifiler/" + fileName;
}

bool LoadRunTraces(const std::string &path, St_RunTraces &traces, std::string &error)
{
    abidata::St_ABIInfo info;
    ClMatrix<float> raw;
    AbifReadTargets targets;
    targets.Info = &info;
    targets.Raw = &raw;
    AbifReadOptions options;
    options.ReadInfo = 1;
    options.ReadRaw = 1;
    if (!ReadAbifFile(path, targets, options, &error))
        return false;
    traces.Dyes.clear();
    traces.ScanCount = raw.GetColCount();
    for (int dye = 0; dye < raw.GetRowCount(); ++dye)
        traces.Dyes.emplace_back(raw.GetRow(dye), raw.GetRow(dye) + raw.GetColCount());
    return !traces.Dyes.empty();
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
    if (low > high)
        return;
    const double span = std::max(1.0, high - low);
    model.LeftAxis().SetMinMax(low - span / 8, high + span / 10);
}
