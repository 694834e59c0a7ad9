/*
 * Condenses the sized traces of many samples into an average and a maximum curve per dye, finds
 * peaks on both and thins the resulting table. BuildSummaryCurves scales the average towards the
 * level of the maximum, and FindCurvePeaks applies the same height and slope limits to both
 * curves. Its table is ordered by position, which RemoveShadowedPeaks relies on when it stops at
 * the edge of its window. IntPercentile supplies the reference levels and reorders the array it is
 * given, so callers hand it a copy or a scratch list.
 */
#include "panels/markers/SummaryCurves.h"

#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"

#include <algorithm>
#include <cstdlib>

int IntPercentile(int *values, int count, float percent)
{
    if (!values || count <= 0)
        return 0;
    std::sort(values, values + count);
    // 50 percent of 4 values is index 2, the upper middle one; 100 percent would be index 4 and is
    // clamped to 3.
    const int index = TruncToInt32(static_cast<double>(percent) * 0.01 * count);
    return values[std::clamp(index, 0, count - 1)];
}

void BuildSummaryCurves(const std::vector<St_MarkerSample> &samples, ClMatrix<float> &average,
                        ClMatrix<float> &maximum)
{
    average = ClMatrix<float>();
    maximum = ClMatrix<float>();
    if (samples.empty() || !samples.front().SizedTraces)
        return;
    // The first sample sets the number of rows, the longest trace the number of columns. Shorter
    // traces add nothing beyond their end, yet n still counts their samples there.
    const int rows = samples.front().SizedTraces->GetRowCount();
    int columns = 0;
    for (const St_MarkerSample &sample : samples)
        if (sample.SizedTraces)
            columns = std::max(columns, sample.SizedTraces->GetColCount());
    average = ClMatrix<float>(rows, columns, 0.0f);
    maximum = ClMatrix<float>(rows, columns, 0.0f);
    const float n = static_cast<float>(samples.size());
    for (const St_MarkerSample &sample : samples) {
        if (!sample.SizedTraces)
            continue;
        const ClMatrix<float> &traces = *sample.SizedTraces;
        const int ownRows = std::min(rows, traces.GetRowCount());
        const int points = std::min(columns, traces.GetColCount());
        for (int r = 0; r < ownRows; ++r) {
            const float *trace = traces.GetRow(r);
            float *avg = average.GetRow(r);
            float *max = maximum.GetRow(r);
            for (int i = 0; i < points; ++i) {
                avg[i] += trace[i] / n;
                max[i] = std::max(max[i], trace[i]);
            }
        }
    }
    // Scale each average row by the ratio of the segment maxima of both curves,
    // leaving out the first four of 50 segments.
    const int length = columns / 50;
    for (int r = 0; r < rows; ++r) {
        float *avg = average.GetRow(r);
        const float *max = maximum.GetRow(r);
        float sumAverage = 0.0f, sumMaximum = 0.0f;
        // With 5000 columns a segment has 100 points and the sums cover points 400 to 4999. Below
        // 50 columns length is 0, the sums stay 0 and the row is not scaled.
        for (int s = 4; s < 50; ++s) {
            int topAverage = 0, topMaximum = 0;
            for (int i = s * length; i < (s + 1) * length; ++i) {
                topAverage = std::max(topAverage, TruncToInt32(avg[i]));
                topMaximum = std::max(topMaximum, TruncToInt32(max[i]));
            }
            sumAverage += static_cast<float>(topAverage);
            sumMaximum += static_cast<float>(topMaximum);
        }
        if (sumAverage > 0.001f && sumMaximum > 0.001f) {
            const float factor = sumMaximum / sumAverage;
            for (int i = 0; i < columns; ++i)
                avg[i] *= factor;
        }
    }
}

namespace {

// One curve's candidate list: positions, heights and bounds, in step.
struct St_CurvePeaks {
    std::vector<int> positions, heights, starts, ends;

    void Erase(size_t k)
    {
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(k));
        heights.erase(heights.begin() + static_cast<std::ptrdiff_t>(k));
        starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(k));
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(k));
    }
};

int MedianHeight(const std::vector<int> &heights)
{
    std::vector<int> copy = heights;
    return IntPercentile(copy.data(), static_cast<int>(copy.size()), 50.0f);
}

// Drops peaks that are too narrow, too flat or not steep enough.
void ShapeTest(const std::vector<int> &trace, St_CurvePeaks &peaks, int slopeLimit)
{
    for (size_t k = peaks.positions.size(); k-- > 0;) {
        const int p = peaks.positions[k], s = peaks.starts[k], e = peaks.ends[k];
        const int wl = p - s, wr = e - p;
        const int rise = trace[size_t(p)] - trace[size_t(std::clamp(s, 0, int(trace.size()) - 1))];
        const int fall = trace[size_t(p)] - trace[size_t(std::clamp(e, 0, int(trace.size()) - 1))];
        // The width tests come first and keep 0 out of the divisions. One steep flank is enough: a
        // slopeLimit of 37 asks for 12 per point, so a rise of 120 over 8 points, 15 per point,
        // passes.
        if (wl < 3 || wr < 3 || rise < 1 || fall < 1 || std::max(rise / wl, fall / wr) < slopeLimit / 3)
            peaks.Erase(k);
    }
}

} // namespace

bool FindCurvePeaks(const float *average, const float *maximum, int count, int first, int last, int minHeight,
                    int distance, St_PeakTable &peaks)
{
    if (first < 0)
        first = 0;
    if (last > count)
        last = count - 1;
    std::vector<int> a(static_cast<size_t>(std::max(count, 0))), m(a.size());
    for (int i = 0; i < count; ++i) {
        a[size_t(i)] = TruncToInt32(average[i]);
        m[size_t(i)] = TruncToInt32(maximum[i]);
    }
    St_CurvePeaks onAverage, onMaximum;
    FindPeaks(a, first, last, onAverage.positions, onAverage.heights, minHeight);
    FindPeaks(m, first, last, onMaximum.positions, onMaximum.heights, minHeight);
    if (onAverage.positions.empty() && onMaximum.positions.empty())
        return false;
    // Has to run before FindPeakBounds: it thins only positions and heights, and bounds made
    // earlier would no longer be in step.
    RemoveClosePeaks(onAverage.positions, onAverage.heights, distance);
    RemoveClosePeaks(onMaximum.positions, onMaximum.heights, distance);

    int slopeLimit = 3 * minHeight / 4;
    // For a minHeight of 50 the limit is 37, or 50 when both curves are low, so ShapeTest asks for
    // 12 or 16 per point. An empty curve has median 0 and counts as low.
    if (MedianHeight(onAverage.heights) < 200 && MedianHeight(onMaximum.heights) < 200)
        slopeLimit = 50;
    FindPeakBounds(a, onAverage.positions, onAverage.starts, onAverage.ends, 3, 30);
    FindPeakBounds(m, onMaximum.positions, onMaximum.starts, onMaximum.ends, 3, 30);
    ShapeTest(a, onAverage, slopeLimit);
    ShapeTest(m, onMaximum, slopeLimit);

    // Peaks of the maximum curve near one of the average curve are the same peak.
    for (size_t k = onMaximum.positions.size(); k-- > 0;) {
        for (int p : onAverage.positions) {
            if (std::abs(onMaximum.positions[k] - p) < distance) {
                onMaximum.Erase(k);
                break;
            }
        }
    }
    // Peaks of the average curve form the base; those left on the maximum curve alone, such as a
    // peak that few samples show, are inserted by position.
    St_CurvePeaks merged = onAverage;
    for (size_t k = 0; k < onMaximum.positions.size(); ++k) {
        size_t at = 0;
        while (at < merged.positions.size() && merged.positions[at] <= onMaximum.positions[k])
            ++at;
        const auto offset = static_cast<std::ptrdiff_t>(at);
        merged.positions.insert(merged.positions.begin() + offset, onMaximum.positions[k]);
        merged.heights.insert(merged.heights.begin() + offset, onMaximum.heights[k]);
        merged.starts.insert(merged.starts.begin() + offset, onMaximum.starts[k]);
        merged.ends.insert(merged.ends.begin() + offset, onMaximum.ends[k]);
    }
    for (size_t k = 0; k < merged.positions.size(); ++k) {
        const int p = merged.positions[k];
        if (p - merged.starts[k] < 4)
            merged.starts[k] = p - 4;
        if (merged.ends[k] - p < 4)
            merged.ends[k] = p + 4;
    }
    const int n = static_cast<int>(merged.positions.size());
    std::vector<int> sorted = merged.positions, index(size_t(std::max(n, 1)));
    ShellSortWithIndex(sorted.data(), index.data(), n, true);
    peaks.Clear();
    for (int k = 0; k < n; ++k) {
        const size_t source = size_t(index[size_t(k)]);
        St_Peak *peak = peaks.New();
        peak->Position = merged.positions[source];
        // Heights come from the maximum curve even for peaks found on the average;
        // MatchPanelToSamples replaces them afterwards.
        peak->Height = TruncToInt32(maximum[peak->Position]);
        peak->Start = merged.starts[source];
        peak->End = merged.ends[source];
    }
    return peaks.GetCount() > 0;
}

int RemoveMinorPeaks(St_PeakTable &peaks, float fraction)
{
    const int n = peaks.GetCount();
    if (n == 0)
        return -1;
    std::vector<int> heights;
    for (const St_Peak *peak : peaks.GetVector())
        heights.push_back(peak->Height);
    // For fewer than 10 peaks this is the tallest one. With a reference of 1000 and a fraction of
    // 0.25, a peak of 249 goes and one of 250 stays.
    const int reference = IntPercentile(heights.data(), n, 90.0f);
    const int threshold = TruncToInt32(fraction * static_cast<float>(reference));
    for (int k = n - 1; k >= 0; --k)
        if (peaks.GetItem(k)->Height < threshold)
            peaks.DeleteAt(k);
    return reference;
}

void RemoveShadowedPeaks(St_PeakTable &peaks, int reference, float fraction, int window)
{
    const int n = peaks.GetCount();
    if (n == 0)
        return;
    std::vector<const St_Peak *> list(peaks.GetVector().begin(), peaks.GetVector().end());
    std::vector<int> shadow(static_cast<size_t>(n));
    std::vector<char> kept(size_t(n), 1);
    for (int i = 0; i < n; ++i) {
        // A peak above three times the reference casts its shadow as if it had the reference
        // height: with reference 1000 and fraction 0.25, a height of 5000 shadows below 250, but
        // 2500 shadows below 625.
        const int h = list[size_t(i)]->Height > 3 * reference ? reference : list[size_t(i)]->Height;
        shadow[size_t(i)] = TruncToInt32(fraction * static_cast<float>(h));
    }
    auto shadowed = [&](int i, int j) {
        const int height = list[size_t(i)]->Height;
        // A peak loses when it lies under the neighbour's shadow height, even if that neighbour is
        // itself dropped, or when it is lower than a neighbour still kept. Equal heights do not
        // drop each other by the second rule.
        return height < shadow[size_t(j)] || (height < list[size_t(j)]->Height && kept[size_t(j)]);
    };
    // This pass looks only to the right, where no peak has been judged yet, so all of them count
    // as kept; the second pass looks left and sees the outcome of this one. A peak exactly window
    // points away is outside.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n && list[size_t(j)]->Position < list[size_t(i)]->Position + window; ++j)
            if (shadowed(i, j)) {
                kept[size_t(i)] = 0;
                break;
            }
    for (int i = n - 1; i >= 1; --i)
        for (int j = i - 1; j >= 0 && list[size_t(j)]->Position > list[size_t(i)]->Position - window; --j)
            if (shadowed(i, j)) {
                kept[size_t(i)] = 0;
                break;
            }
    // Deleting waits until both passes are done because list points into the table, and runs
    // backwards so that the lower indices still match kept.
    for (int k = n - 1; k >= 0; --k)
        if (!kept[size_t(k)])
            peaks.DeleteAt(k);
}
