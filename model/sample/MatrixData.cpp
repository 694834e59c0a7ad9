/*
 * Conditions a sample's raw traces in place, finds where usable data begin, and streams the matrix
 * with its range. The methods share Traces, DataStart and DataEnd; an unset start of -1 is treated
 * as scan 0 by the processing steps. FindDataStart picks peaks on the standard dye and passes them
 * to EstimateDataStart, whose answer it limits to the trace. Spike removal, baseline subtraction,
 * refinement and single-dye pull-up removal use that start, so a changed start changes their
 * results.
 */
#include "model/sample/MatrixData.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/core/SegmentRoutines.h"
#include "model/wmbind/WavemillBinding.h"
#include "panels/model/SizeStandard.h"
#include "platform/bytes/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Row of the matrix truncated toward zero.
std::vector<int> TruncatedRow(const DynMatrix &m, int row)
{
    const float *values = m.GetRow(row);
    std::vector<int> out(static_cast<size_t>(m.GetColCount()));
    for (size_t s = 0; s < out.size(); ++s)
        out[s] = static_cast<int>(values[s]);
    return out;
}

} // namespace

// Taking the smaller count keeps both the factor array and the matrix rows in bounds; channels
// past it keep their values.
int ClMatrixData::ScaleChannels(const float *factors, int count)
{
    const int n = std::min(Traces.GetRowCount(), count);
    for (int c = 0; c < n; ++c) {
        float *row = Traces.GetRow(c);
        for (int s = 0; s < Traces.GetColCount(); ++s)
            row[s] *= factors[c];
    }
    return n;
}

void ClMatrixData::SmoothData(int percent, bool fast)
{
    const int rows = Traces.GetRowCount(), cols = Traces.GetColCount();
    if (rows == 0 || cols == 0)
        return;
    const float fraction = static_cast<float>(percent * 0.01);
    auto smoothPair = [&](float *a, float *b) {
        if (fast)
            wmbind::Smooth_FastFFT(cols, a, b, fraction, 1.0f, 2);
        else
            wmbind::FFTSmooth(cols, a, b, fraction, 2);
    };
    // The library call smooths two channels at once. With five channels the pairs are 0/1 and 2/3,
    // and channel 4 goes with a zero-filled partner whose result is thrown away.
    for (int i = 0; i < rows / 2; ++i)
        smoothPair(Traces.GetRow(2 * i), Traces.GetRow(2 * i + 1));
    if (rows % 2) {
        std::vector<float> partner(static_cast<size_t>(cols), 0.0f);
        smoothPair(Traces.GetRow(rows - 1), partner.data());
    }
}

void ClMatrixData::RemoveSpikes()
{
    const int cols = Traces.GetColCount();
    const int start = std::max(0, DataStart);
    // Stops before the remaining length, cols - start, could become zero or negative.
    if (start >= cols)
        return;
    // The row pointer itself is moved forward, so the library never sees the scans before the data
    // start.
    for (int c = 0; c < Traces.GetRowCount(); ++c)
        wmbind::BXRemoveSpike(Traces.GetRow(c) + start, cols - start);
}

void ClMatrixData::SubtractBaseline()
{
    const int cols = Traces.GetColCount();
    if (cols == 0)
        return;
    // Unlike spike removal, this passes the whole row and gives the start as an argument.
    for (int c = 0; c < Traces.GetRowCount(); ++c)
        wmbind::BXFrag_BaseLine(Traces.GetRow(c), cols, std::max(0, DataStart), 30, 1000);
}

void ClMatrixData::RefineMatrix(bool flag)
{
    const int rows = Traces.GetRowCount(), cols = Traces.GetColCount();
    if (rows == 0 || cols == 0)
        return;
    wmbind::BXFrag_RefineMatrix(Traces.GetData(), rows, cols, std::max(0, DataStart), 10, 10, flag ? 1 : 0);
}

// One value over the limit halves all channels, which preserves the ratios between dyes. There is
// no second pass: with a limit of 30000, a value of 70000 ends at 35000.
void ClMatrixData::HalveIfAbove(float limit)
{
    const int rows = Traces.GetRowCount(), cols = Traces.GetColCount();
    bool above = false;
    for (int c = 0; c < rows && !above; ++c) {
        const float *row = Traces.GetRow(c);
        above = std::any_of(row, row + cols, [limit](float v) { return v > limit; });
    }
    if (above)
        Traces.GetMatrix() *= 0.5f;
}

void ClMatrixData::RemovePullUp(int dye, const ClMatrix<float> &coefficients, bool full)
{
    const int rows = Traces.GetRowCount(), cols = Traces.GetColCount();
    if (cols == 0)
        return;
    if (full) {
        // The product is completed in its own matrix before the assignment, so an exception from
        // the inversion or multiplication leaves the traces as they were. This branch ignores the
        // dye and the data range.
        const ClMatrix<float> product = InvertMatrix(coefficients) * Traces.GetMatrix();
        Traces.GetMatrix() = product;
        return;
    }
    if (dye < 0 || dye >= rows || coefficients.GetRowCount() < 1)
        return;
    const int first = std::max(0, DataStart);
    // With an unset DataEnd of -1 the range is empty and nothing is subtracted.
    const int last = std::min(cols, DataEnd);
    float *target = Traces.GetRow(dye);
    for (int i = 0; i < rows && i < coefficients.GetColCount(); ++i) {
        // Skipping the dye's own row means the sources stay unmodified while the target changes.
        // With k = 0.1, a source value of 500 lowers a target of 300 to 250.
        if (i == dye)
            continue;
        const float k = coefficients.GetRow(0)[i];
        const float *source = Traces.GetRow(i);
        for (int s = first; s < last; ++s)
            target[s] -= k * source[s];
    }
}

void ClMatrixData::FindDataStart(int standardDye, const ClSizeStandard *standard)
{
    if (standardDye < 0 || standardDye >= Traces.GetRowCount())
        return;
    const int cols = Traces.GetColCount();
    // These values stand when no peaks are found: the full trace then counts as usable. An invalid
    // dye returns earlier and leaves the old range.
    DataStart = 0;
    DataEnd = cols;
    const std::vector<int> trace = TruncatedRow(Traces, standardDye);
    std::vector<int> positions, heights;
    if (FindPeaks(trace, 0, cols, positions, heights, 100)) {
        RemoveClosePeaks(positions, heights, 8);
        const int sizes = standard ? static_cast<int>(standard->Sizes.size()) : 0;
        // The estimate is not bounded by itself, so it is clamped to a valid scan. The inner max
        // keeps the upper bound from falling below the lower one on an empty trace.
        DataStart = std::clamp(EstimateDataStart(trace, positions, heights, sizes), 0, std::max(0, cols - 1));
    }
    DataEnd = cols;
}

void ClMatrixData::CopyMatrixDataFrom(const ClMatrixData &source)
{
    Traces = source.Traces;
    DataStart = source.DataStart;
    DataEnd = source.DataEnd;
    SaturatedPeaks = source.SaturatedPeaks;
    PeaksUnderSaturation = source.PeaksUnderSaturation;
}

// Compares the tallest peak of each trace segment with a reference height to tell large early
// peaks from fragments of the standard. Too few segments, or no dominant peak, lead to a start at
// about three quarters of the way to an early peak. Otherwise the start is placed behind the last
// large peak and moved to a low point of the trace. The caller must clamp the result.
int EstimateDataStart(const std::vector<int> &T, const std::vector<int> &P, const std::vector<int> &H,
                      int sizeCount)
{
    const int peakCount = static_cast<int>(std::min(P.size(), H.size()));
    if (peakCount == 0)
        return 0;
    auto findLow = [&T](int x, int span, int bound, bool backward) {
        return FindLowestBetween(T, x, 0, bound, span, backward);
    };
    auto valueAt = [&T](int i) { return i >= 0 && i < static_cast<int>(T.size()) ? T[static_cast<size_t>(i)] : 0; };
    // Fallback start: with the first peak at scan 2000 this is 1500.
    const int byDefault = static_cast<int>(0.75 * P[0]);

    St_SegmentMaxima seg;
    PickSegmentMaxima(T, std::span<const int>(P.data(), static_cast<size_t>(peakCount)),
                      std::span<const int>(H.data(), static_cast<size_t>(peakCount)), seg, 20);
    const std::vector<int> &SH = seg.heights, &SP = seg.positions, &SC = seg.peakCounts;
    const int n = static_cast<int>(SH.size());
    if (n < 5)
        return byDefault;
    std::vector<int> R(static_cast<size_t>(n));
    std::iota(R.begin(), R.end(), 0);
    // R lists segment indexes from tallest to lowest, and SR(k) is the height at rank k. The
    // stable sort leaves equal heights in scan order.
    std::stable_sort(R.begin(), R.end(), [&SH](int a, int b) { return SH[size_t(a)] > SH[size_t(b)]; });
    auto SR = [&](int k) { return SH[size_t(R[size_t(k)])]; };

    // The reference is the height a third of the way down the ranking, so a few very tall peaks do
    // not set it. With n = 12 it is the fifth tallest segment.
    const int maxH = SR(0), refH = SR(n / 3), refPos = SP[size_t(R[size_t(n / 3)])];
    const int g0 = findLow(refPos, 10, refH, false);
    const int h0 = findLow(refPos, 10, valueAt(g0), true);
    // V is the lower of the two trace values found on either side of the reference peak. With maxH
    // 5000, refH 1000 and V 100, midLevel is 550, highLevel 3000, and the band runs from 600 to
    // 1500, both ends excluded.
    const int V = std::min(valueAt(g0), valueAt(h0));
    const int midLevel = (refH + V) / 2, highLevel = (maxH + refH) / 2;
    const int lowBand = static_cast<int>(0.6 * refH), highBand = static_cast<int>(1.5 * refH);
    const int minSeg = SR(n - 1);
    auto inBand = [&](int h) { return lowBand < h && h < highBand; };

    // A peak as tall as the weakest segment maximum is that segment's
    // tallest: a fragment inside the data, never cut off.
    int candidate = byDefault;
    for (int i = 0; i < peakCount / 2; ++i)
        if (H[size_t(i)] >= minSeg) {
            candidate = static_cast<int>(0.75 * P[size_t(i)]);
            break;
        }
    candidate = findLow(candidate, 8, midLevel, false);
    if (HasNoDominantEarlyValue(SH, lowBand, sizeCount))
        return candidate;

    int result;
    int limitSpan = 8; // the step-8 path has no limit position: the full span
    // The division is on integers, so the tallest must reach three times the reference to count as
    // dominant: 2999 / 1000 gives 2 and takes the default. Testing refH first also prevents a
    // division by zero.
    if (refH <= 0 || maxH / refH <= 2) {
        result = byDefault;
    } else {
        int u = -1, ku = -1;
        // Among the taller half of the ranks, this finds the segment above highLevel that lies
        // latest in the trace. u is its segment index and ku its rank.
        for (int k = 0; k < n / 2; ++k)
            if (SR(k) > highLevel && R[size_t(k)] > u) {
                u = R[size_t(k)];
                ku = k;
            }
        if (u < 0)
            return candidate;
        const int limitPosition = u + 2 < n ? SP[size_t(R[size_t(u + 2)])] : SP[size_t(R[size_t(u)])];
        result = candidate;
        // While some segment before u has a height within the band, the choice moves on to the
        // next rank up. A rank of 0 has nothing above it, so the loop is skipped and the candidate
        // stands.
        for (int k = ku; ku > 0 && k >= 0; --k) {
            bool banded = false;
            for (int s = 0; s < u && !banded; ++s)
                banded = inBand(SH[size_t(s)]);
            if (banded) {
                u = R[size_t(k)];
                result = SP[size_t(u)];
                ku = k;
            }
        }
        int s0 = -1;
        // Walking down to 0 and overwriting s0 leaves the earliest in-band segment. It must have a
        // low point on both sides; findLow returning the start position is read as none found.
        for (int s = u; s >= 0; --s) {
            const int pos = SP[size_t(s)];
            if (inBand(SH[size_t(s)]) && findLow(pos, 10, 2 * V, false) != pos && findLow(pos, 10, 2 * V, true) != pos)
                s0 = s;
        }
        if (s0 >= 0) {
            int high = -1;
            // Looks back from s0 for the nearest large segment. If there is none, fragments of the
            // standard begin without a large peak before them and the candidate is kept.
            for (int s = s0; s >= 0 && high < 0; --s)
                if (SH[size_t(s)] > highLevel)
                    high = s;
            if (high < 0)
                return candidate;
            u = high;
        }
        int first = 0;
        // Adding the peak counts of the earlier segments turns a segment index into a peak index.
        // With counts 3, 4, 5 and u = 2, the peaks run from 7 to 11.
        for (int s = 0; s < u; ++s)
            first += SC[size_t(s)];
        const int last = std::min(peakCount, first + SC[size_t(u)]) - 1;
        int v = first;
        // No break here: the last peak above highLevel in the segment wins.
        for (int p = first; p <= last; ++p)
            if (H[size_t(p)] > highLevel) {
                v = p;
                result = P[size_t(p)];
            }
        int banded = 0;
        for (int p = first; p <= v; ++p) {
            const int pos = P[size_t(p)];
            // The increment comes last in the condition, so only peaks that pass the band and both
            // low-point tests are counted. The third one becomes the new anchor v.
            if (inBand(H[size_t(p)]) && findLow(pos, 10, midLevel, false) != pos &&
                findLow(pos, 10, midLevel, true) != pos && ++banded == 3) {
                v = p;
                break;
            }
        }
        int step = 20;
        const int pv = P[size_t(v)];
        // Searches at most ten peaks, and no farther than one segment width, for an in-band peak
        // with a low point before it.
        for (int q = v; q < v + 10 && q < peakCount && P[size_t(q)] <= pv + seg.segmentWidth; ++q) {
            const int pq = P[size_t(q)];
            if (std::abs(pq - result) < 10 || !inBand(H[size_t(q)]))
                continue;
            const int g = findLow(pq, pq - pv, midLevel, true);
            if (g != pq) {
                // The start goes three quarters of the way from the anchor to the low point: 1000
                // and 1200 give 1150.
                result = static_cast<int>(pv + 0.75 * (g - pv));
                break;
            }
            step = pq - pv;
        }
        // Moves the start off the large peak itself when no low point was found, by 20 scans or by
        // the distance to the last in-band peak tried.
        if (pv == result)
            result += step;
        limitSpan = std::min(8, limitPosition - result);
    }
    // A span of zero or less means the result already reached the limit position, so it is not
    // moved further.
    if (limitSpan > 0)
        result = findLow(result, limitSpan, midLevel, false);
    return result;
}

bool ReadMatrixData(std::istream &in, ClMatrixData &layer)
{
    int32_t rows = 0, cols = 0;
    if (!ReadPlain(in, rows) || !ReadPlain(in, cols))
        return false;
    ClMatrix<float> values;
    // A dimension of zero or less is accepted as an empty matrix, and the range is still read.
    if (rows > 0 && cols > 0) {
        // The product is formed in 64 bits because two large int32 dimensions can overflow 32. The
        // 2 is the byte size of one stored value, and failbit makes later reads fail as well.
        if (!CountFitsStream(in, int64_t(rows) * cols, 2)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        std::vector<uint16_t> row(static_cast<size_t>(cols));
        values.Resize(rows, cols);
        for (int r = 0; r < rows; ++r) {
            if (!ReadPlainArray(in, row.data(), row.size()))
                return false;
            std::copy(row.begin(), row.end(), values.GetRow(r));
        }
    }
    int32_t start = 0, end = 0;
    if (!ReadPlain(in, start) || !ReadPlain(in, end))
        return false;
    // Assigned only after every read succeeded. The saturation lists are not part of the stored
    // form and keep their contents.
    layer.Traces.GetMatrix() = values;
    layer.DataStart = start;
    layer.DataEnd = end;
    return true;
}

void WriteMatrixData(std::ostream &out, const ClMatrixData &layer)
{
    const int32_t rows = layer.Traces.GetRowCount(), cols = layer.Traces.GetColCount();
    WritePlain(out, rows);
    WritePlain(out, cols);
    std::vector<uint16_t> row(static_cast<size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        const float *values = layer.Traces.GetRow(r);
        for (int c = 0; c < cols; ++c)
            row[size_t(c)] = static_cast<uint16_t>(std::clamp(std::lround(values[c]), 0L, 65535L));
        WritePlainArray(out, row.data(), row.size());
    }
    WritePlain(out, layer.DataStart);
    WritePlain(out, layer.DataEnd);
}
