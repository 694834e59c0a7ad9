/*
 * Runs trace corrections over one stage layer of a sample array and works out the values behind
 * the dye and axis controls. RunRawDataCommand applies one chosen correction to each layer that
 * holds data, while RunManualPullUp first asks for a dye, a matrix and a mode. The pull-up matrix
 * goes from the settings to the asker and, once accepted, back to the settings; the dye stays in a
 * file-level variable between calls. The axis functions carry one St_AxisRanges from the
 * controller's present ranges back to its setters, with a separate check of the bounds.
 */
#include "views/core/RawDataCommands.h"

#include "app/project/SampleArray.h"
#include "model/sample/ProjectHooks.h"
#include "settings/FragConfig.h"
#include "views/core/ChartController.h"

#include <algorithm>

void SecondDerivativeTrace(float *values, int n)
{
    if (n <= 8)
        return;
    // The loop writes in place, so without the copy c[i - 4] would already be a result. A straight
    // slope 1, 5, 9 gives 10 - 1 - 9 = 0; a peak 2, 10, 3 gives 15.
    const std::vector<float> c(values, values + n);
    for (int i = 4; i < n - 4; ++i)
        values[i] = std::max(0.0f, 2 * c[i] - c[i - 4] - c[i + 4]);
}

int RunRawDataCommand(ClSampleArray &samples, uint8_t stage, En_RawDataCommand command)
{
    if (command == En_RawDataCommand::Derivative && stage != 0)
        return 0;
    int changed = 0;
    for (int i = 0; i < samples.GetCount(); ++i) {
        ClSample &sample = *samples.GetItem(i);
        ClMatrixData &layer = sample.GetData(stage);
        if (layer.Traces.GetRowCount() == 0 || layer.Traces.GetColCount() == 0)
            continue;
        switch (command) {
        case En_RawDataCommand::SpikeRemoval:
            layer.RemoveSpikes();
            break;
        case En_RawDataCommand::Saturation: {
            std::vector<ST_SaturatePeak> saturated;
            std::vector<ST_PeakUnderSaturate> under;
            layer.RepairSaturation(sample.Status.StandardDye, saturated, under);
            break;
        }
        case En_RawDataCommand::Smooth:
            layer.SmoothData(75, true);
            break;
        case En_RawDataCommand::Baseline:
            layer.SubtractBaseline();
            break;
        case En_RawDataCommand::RefineMatrix:
            layer.RefineMatrix(sample.GetFileType() == FileType_ABI || sample.GetFileType() == FileType_SpectruMedix);
            break;
        case En_RawDataCommand::Derivative:
            for (int c = 0; c < layer.Traces.GetRowCount(); ++c)
                SecondDerivativeTrace(layer.Traces.GetRow(c), layer.Traces.GetColCount());
            break;
        }
        ++changed;
    }
    // The traces now differ from the saved ones, the derivative included: a
    // later save must not store it as raw data unnoticed.
    if (samples.GetCount() > 0)
        MarkProjectModified();
    return changed;
}

// With five dyes, {2} leads to 3, {4} wraps to 0, and {1, 3} falls back to its first entry, 1.
// None or all shown starts at 0.
int NextSingleDye(const std::vector<int> &shown, int dyeCount)
{
    if (shown.empty() || int(shown.size()) >= dyeCount)
        return 0;
    if (shown.size() == 1)
        return shown[0] + 1 >= dyeCount ? 0 : shown[0] + 1;
    return shown[0];
}

ClMatrix<float> PullUpMatrixFromSettings(int n)
{
    ClMatrix<float> m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m.At(i, j) = i < 5 && j < 5 ? FragConfig.PullupCoeficient[i][j] : (i == j ? 1.0f : 0.0f);
    return m;
}

void StorePullUpMatrix(const ClMatrix<float> &matrix)
{
    // A matrix smaller than the table leaves the other entries alone: four dyes keep row 4 and
    // column 4 as stored.
    for (int i = 0; i < std::min(matrix.GetRowCount(), 5); ++i)
        for (int j = 0; j < std::min(matrix.GetColCount(), 5); ++j)
            FragConfig.PullupCoeficient[i][j] = matrix.At(i, j);
}

namespace {
int g_pullUpDye = -1;
}

void ResetManualPullUpDye() { g_pullUpDye = -1; }

bool RunManualPullUp(ClSampleArray &samples, uint8_t stage, const TPullUpAsker &ask)
{
    if (samples.GetCount() == 0)
        return false;
    ClSample &first = *samples.GetItem(0);
    // The first sample's dye count sets the matrix size used for the whole array.
    const int n = first.GetData(stage).Traces.GetRowCount();
    // A dye remembered from samples with more dyes may be out of range here, so it falls back to
    // the standard dye, as does the initial -1.
    if (g_pullUpDye < 0 || g_pullUpDye >= n)
        g_pullUpDye = first.Status.StandardDye;
    ClMatrix<float> matrix = PullUpMatrixFromSettings(n);
    bool full = true;
    int dye = g_pullUpDye;
    const bool ok = n > 0 && ask(dye, matrix, full);
    if (ok) {
        g_pullUpDye = dye;
        for (int i = 0; i < samples.GetCount(); ++i)
            samples.GetItem(i)->GetData(stage).RemovePullUp(dye, matrix, full);
        StorePullUpMatrix(matrix);
    }
    MarkProjectModified();
    return ok;
}

St_AxisRanges ProposeAxisRanges(const ClChartController &controller, bool autoY)
{
    St_AxisRanges r;
    float xMin = 0;
    float xMax = 0;
    controller.GetXRange(xMin, xMax);
    r.XFrom = int(xMin);
    r.XTo = int(xMax);
    float yMin = 0;
    float yMax = 0;
    // When the controller has no Y range, the defaults 0 and 1000 stay.
    if (controller.GetYRange(1, yMin, yMax)) {
        r.YFrom = int(yMin);
        r.YTo = int(yMax);
    }
    r.SetY = !autoY;
    return r;
}

void ApplyAxisRanges(ClChartController &controller, const St_AxisRanges &ranges)
{
    controller.SetAutoY(!ranges.SetY);
    if (ranges.SetY)
        controller.SetAxisRanges(float(ranges.XFrom), float(ranges.XTo), float(ranges.YFrom), float(ranges.YTo));
    else
        controller.SetXRange(float(ranges.XFrom), float(ranges.XTo), nullptr);
}

int CheckAxisRanges(const St_AxisRanges &ranges)
{
    // Equal bounds are refused too, and X is tested first, so 1 is returned when both pairs are
    // wrong.
    if (!(ranges.XFrom < ranges.XTo))
        return 1;
    if (ranges.SetY && !(ranges.YFrom < ranges.YTo))
        return 2;
    return 0;
}
