/*
 * Sizing turns a layer whose trace columns are scans into one whose columns are steps along the
 * size axis. Matching finds the standard's peaks in one dye and yields scan-to-size points;
 * mapping builds a calibration from those points and resamples every channel with it. Mapping
 * works on local copies and stores them together at the end, so a failure midway leaves the
 * traces, range and saturation records as they were. Matching has to come first, while the traces
 * are still in scans.
 */
#include "model/sample/SizeData.h"

#include "analysis/core/Interpolation.h"
#include "analysis/core/Resampling.h"
#include "analysis/core/SizeMatching.h"
#include "panels/model/SizeStandard.h"

#include <algorithm>
#include <istream>
#include <utility>

namespace {

// Drops fractions toward zero, so 812.9 becomes 812. The vector is resized on each call, so a
// buffer whose length was changed by resampling can be reused.
void TruncateRow(const float *row, int count, std::vector<int> &out)
{
    out.resize(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s)
        out[size_t(s)] = static_cast<int>(row[s]);
}

} // namespace

// When matching fails, the traces stay in scans, but StandardPeaks and quality already describe
// the failed attempt.
bool ClSizeData::CallSizes(const ClSizeStandard &standard, int dye, uint8_t method, std::vector<St_Point> &points,
                           int16_t &quality)
{
    if (!MatchSizes(standard, dye, points, quality))
        return false;
    return MapScansToSizes(dye, method, points);
}

bool ClSizeData::MatchSizes(const ClSizeStandard &standard, int dye, std::vector<St_Point> &points,
                            int16_t &quality)
{
    // The old peaks are cleared here so that they cannot be taken for the result of this call; a
    // quality of -1 marks that no matching was tried.
    if (dye < 0 || dye >= Traces.GetRowCount() || Traces.GetColCount() == 0) {
        StandardPeaks.clear();
        quality = -1;
        return false;
    }
    std::vector<int> trace;
    TruncateRow(Traces.GetRow(dye), Traces.GetColCount(), trace);
    const int first = std::max(0, DataStart);
    // A negative DataEnd means up to the last column, and a larger one is clamped. With 5000
    // columns, -1 and 6000 both give 5000, while 4000 stays 4000.
    const int last = DataEnd < 0 ? Traces.GetColCount() : std::min(DataEnd, Traces.GetColCount());
    std::vector<int> peaks;
    const bool ok = MatchSizeStandard(standard, trace, first, last, peaks, points, quality);
    // Stored even when matching failed, so the peaks that were found remain available.
    StandardPeaks.assign(peaks.begin(), peaks.end());
    return ok;
}

bool ClSizeData::MapScansToSizes(int dye, uint8_t method, const std::vector<St_Point> &points)
{
    const int rows = Traces.GetRowCount(), cols = Traces.GetColCount();
    if (dye < 0 || dye >= rows || cols == 0)
        return false;
    // One calibration serves every channel: the rows all have the scan count.
    ClSizeCalibration calibration;
    if (!calibration.Prepare(points, cols, method))
        return false;
    std::vector<int> work;
    TruncateRow(Traces.GetRow(dye), cols, work);
    if (!calibration.Resample(work))
        return false;
    // The standard dye is resampled first, and its length sets the width of the whole matrix.
    const int length = static_cast<int>(work.size());
    ClMatrix<float> sized(rows, length);
    std::copy(work.begin(), work.end(), sized.GetRow(dye));
    for (int c = 0; c < rows; ++c) {
        if (c == dye)
            continue;
        TruncateRow(Traces.GetRow(c), cols, work);
        if (!calibration.Resample(work))
            return false;
        float *row = sized.GetRow(c);
        // Channels must share one width: a longer result is cut and a shorter one is padded with
        // zeros up to length.
        const auto end = std::copy_n(work.begin(), std::min<size_t>(work.size(), size_t(length)), row);
        std::fill(end, row + length, 0.0f);
    }

    std::vector<ST_SaturatePeak> saturated = SaturatedPeaks;
    if (!saturated.empty()) {
        const size_t n = points.size();
        std::vector<double> X(n), Y(n), Q, out;
        for (size_t k = 0; k < n; ++k) {
            X[k] = points[k].x;
            Y[k] = points[k].y;
        }
        // Each record adds three queries in a fixed order, which the write-back below relies on:
        // record 1 owns entries 3, 4 and 5.
        for (const ST_SaturatePeak &r : saturated) {
            Q.push_back(r.Position);
            Q.push_back(r.FlatStart);
            Q.push_back(r.FlatEnd);
        }
        // Sized beforehand because the cubic routine gets only a raw pointer to write through.
        out.assign(Q.size(), 0.0);
        const bool mapped = method == 1
                                ? CubicSizeInterpolation(int(n), X.data(), Y.data(), int(Q.size()), Q.data(), out.data())
                                : LocalSouthern(X, Y, Q, out);
        if (!mapped || out.size() != Q.size())
            return false;
        for (size_t i = 0; i < saturated.size(); ++i) {
            saturated[i].Position = static_cast<int32_t>(out[3 * i]);
            saturated[i].FlatStart = static_cast<int32_t>(out[3 * i + 1]);
            saturated[i].FlatEnd = static_cast<int32_t>(out[3 * i + 2]);
        }
    }
    // Nothing can return false from here on, so matrix, range and saturation records change
    // together. StandardPeaks are not converted and keep their scan positions.
    Traces.GetMatrix() = std::move(sized);
    DataEnd = length;
    SaturatedPeaks = std::move(saturated);
    return true;
}

void ClSizeData::CopySizeDataFrom(const ClSizeData &source)
{
    CopyMatrixDataFrom(source);
    SizePeaks.CopyFrom(source.SizePeaks);
    StandardPeaks = source.StandardPeaks;
}

bool ReadSizeData(std::istream &in, ClSizeData &layer)
{
    // Reading into a temporary keeps a half-read form out of the layer. StandardPeaks are not
    // taken from it, so the layer keeps its own.
    ClSizeData read;
    if (!ReadMatrixData(in, read) || !ReadSizePeakTable(in, read.SizePeaks))
        return false;
    layer.Traces = read.Traces;
    layer.DataStart = read.DataStart;
    layer.DataEnd = read.DataEnd;
    layer.SizePeaks.CopyFrom(read.SizePeaks);
    return true;
}

void WriteSizeData(std::ostream &out, const ClSizeData &layer)
{
    WriteMatrixData(out, layer);
    WriteSizePeakTable(out, layer.SizePeaks);
}
