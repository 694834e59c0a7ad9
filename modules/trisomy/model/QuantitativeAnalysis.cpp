/*
 * Measures the peaks of one dye, either by area or by height freed of overlap, and picks a
 * regularly spaced series of peaks. AnalyzeDyePeaks collects the sample's peaks inside the dye's
 * region, takes an integer copy of the trace and hands both to the curtain or the deconvolution
 * path, whose results land in the same per-dye record. The record's two flags tell which results
 * are current. SelectPeakSeries works apart from this through the peaks' Deleted marks, which a
 * later curtain analysis uses as a filter.
 */
#include "modules/trisomy/model/QuantitativeAnalysis.h"

#include "analysis/core/PeakFinding.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr int kCurtainMargin = 3;
constexpr int kCurtainWindow = 40;
constexpr int kBoundsMargin = 3;
constexpr int kBoundsWindow = 30;
constexpr float kTwoPi = 6.2831852f;
// Beyond this exponent the Gaussian tail is taken as exactly zero, as exp(-50) is negligible
// beside any peak height.
constexpr float kMaxExponent = 50.0f;

void Deconvolute(const std::vector<int> &trace, const std::vector<int> &x, const std::vector<int> &h,
                 St_QuantitativeAnalysis::St_DeconvolutedData &d)
{
    const int n = int(x.size());
    std::vector<int> starts, ends;
    FindPeakBounds(trace, x, starts, ends, kBoundsMargin, kBoundsWindow);
    const int last = int(trace.size()) - 1;
    std::vector<float> valid;
    for (int i = 0; i < n; ++i) {
        std::vector<float> xs, ys;
        // The bounds may reach past the trace, so they are cut to it; e is exclusive and may equal
        // the trace size.
        const int s = std::max(starts[size_t(i)], 0), e = std::min(ends[size_t(i)], last + 1);
        for (int p = s; p < e; ++p) {
            xs.push_back(float(p));
            ys.push_back(float(trace[size_t(p)]));
        }
        const float w = EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), float(x[size_t(i)]), float(h[size_t(i)]));
        if (w > 0)
            valid.push_back(w);
    }
    // Failed estimates stay out of the common width; without one the dye is
    // left not deconvoluted.
    if (valid.empty())
        return;
    std::sort(valid.begin(), valid.end(), std::greater<float>());
    // The median resists single bad estimates. The order is descending, so an even count takes the
    // smaller of the two middle values: 5, 4, 3, 2 gives 3.
    const float width = valid[valid.size() / 2];
    d.Widths.assign(size_t(n), width);
    std::vector<float> positions(x.begin(), x.end()), heights(h.begin(), h.end());
    // The heights are replaced in place, which is why a float copy is passed and the observed h
    // stays untouched.
    DeconvoluteHeights(positions.data(), heights.data(), d.Widths.data(), n);
    d.Positions = x;
    d.FitHeights.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        d.FitHeights[size_t(i)] = TruncToInt32(heights[size_t(i)]);
    d.Deconvoluted = true;
}

} // namespace

std::vector<int> IntegerTrace(const ClSample &sample, int dye)
{
    const DynMatrix &traces = sample.AlleleData.Traces;
    std::vector<int> trace;
    if (dye < 0 || dye >= traces.GetRowCount())
        return trace;
    const float *row = traces.GetRow(dye);
    trace.resize(size_t(traces.GetColCount()));
    for (size_t k = 0; k < trace.size(); ++k)
        trace[k] = TruncToInt32(row[k]);
    return trace;
}

float CurtainArea(const std::vector<int> &trace, int start, int end)
{
    float area = 0;
    const int last = int(trace.size()) - 1;
    // Each step reads k + 1, so k stops before the last point. For the trace 0, 3, 4, 1 with start
    // 0 and end 3 the terms are 1, 3 and 2, giving 6. The sum is formed in 64 bits so two large
    // values cannot overflow.
    for (int k = std::max(start, 0); k < end && k < last; ++k)
        area += float((int64_t(trace[size_t(k)]) + trace[size_t(k + 1)]) / 2);
    return area;
}

int GaussianArea(float width, int fitHeight)
{
    // A width of 5 points and a height of 1000 give 5 x 1000 x 2.5066 x 0.1, truncated to 1253.
    return TruncToInt32(double(width) * fitHeight * std::sqrt(kTwoPi) * 0.1);
}

void AnalyzeDyePeaks(ClSample *sample, St_QuantitativeAnalysis *analysis, const St_QuantitativeOption *option, int dye)
{
    if (!sample || !analysis || !option || dye < 0 || dye >= QuantitativeDyeCount)
        return;
    St_QuantitativeAnalysis::St_DeconvolutedData &d = analysis->data[dye];
    // Cleared before any early return, because the result vectors keep their former contents and
    // must not pass as matching the new peak list.
    d.Deconvoluted = d.Curtained = false;
    const int lo = d.RegionStart, hi = d.RegionEnd;
    const bool curtain = option->AnalysisMethod == 0;
    std::vector<St_AllelePeak *> kept;
    // Deleted peaks are left out only for the curtain method; in a deconvolution they still take
    // part and lower their neighbours' heights. Both methods treat list neighbours as neighbours
    // on the trace, so the peaks must come in ascending position.
    for (St_AllelePeak *p : sample->AlleleData.PassingPeaks)
        if (p->Dye == dye && p->Position > lo && p->Position < hi && !(curtain && p->Deleted))
            kept.push_back(p);
    d.Peaks = kept;
    if (kept.empty())
        return;
    std::vector<int> x, h;
    for (const St_AllelePeak *p : kept) {
        x.push_back(p->Position);
        h.push_back(p->Height);
    }
    const std::vector<int> trace = IntegerTrace(*sample, dye);
    if (option->AnalysisMethod == 1) {
        Deconvolute(trace, x, h, d);
    } else if (curtain) {
        FindCurtainBounds(trace, lo, hi, x, h, d.Starts, d.Ends, d.Valleys, option->PeakBoundary);
        d.Areas.resize(kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            d.Areas[i] = d.Ends[i] <= d.Starts[i] ? 0.0f : CurtainArea(trace, d.Starts[i], d.Ends[i]);
        d.Curtained = true;
    }
}

void FindCurtainBounds(const std::vector<int> &trace, int regionStart, int regionEnd, const std::vector<int> &positions,
                       const std::vector<int> &heights, std::vector<int> &starts, std::vector<int> &ends,
                       std::vector<int> &valleys, float boundary)
{
    const int n = int(std::min(positions.size(), heights.size()));
    starts.assign(size_t(n), 0);
    ends.assign(size_t(n), 0);
    // Valley i lies left of peak i and valley i + 1 right of it, so adjacent peaks share one
    // entry.
    valleys.assign(size_t(n) + 1, 0);
    if (n == 0)
        return;
    const int last = int(trace.size()) - 1;
    // Clamping keeps reads inside the trace even when a region or peak position lies outside it;
    // an empty trace reads as 0.
    auto inside = [&](int p) { return std::clamp(p, 0, std::max(last, 0)); };
    auto value = [&](int p) { return last >= 0 ? trace[size_t(inside(p))] : 0; };
    for (int i = 0; i < n; ++i) {
        const int x = positions[size_t(i)];
        // A height of 1000 with a boundary of 0.15 gives a threshold of 150.
        const int t = TruncToInt32(double(heights[size_t(i)]) * boundary);
        // The 40-point window limits the left search of the first peak only; later peaks may
        // search back to 3 points past the preceding peak.
        const int lo = inside(i == 0 ? std::max(regionStart, x - kCurtainWindow)
                                     : std::max(regionStart, positions[size_t(i - 1)] + kCurtainMargin));
        const int hi = inside(i == n - 1 ? std::min(x + kCurtainWindow, regionEnd)
                                         : std::min(x + kCurtainWindow, positions[size_t(i + 1)] - kCurtainMargin));
        const int from = inside(x);
        // The limit itself is the start when the trace never falls below the threshold on the way
        // out; the end is handled alike.
        starts[size_t(i)] = lo;
        for (int p = from; p >= lo; --p)
            if (value(p) < t) {
                starts[size_t(i)] = p;
                break;
            }
        ends[size_t(i)] = hi;
        for (int p = from; p <= hi; ++p)
            if (value(p) < t) {
                ends[size_t(i)] = p;
                break;
            }
        // Only the first peak needs its own left valley, since every later one uses the right
        // valley found for the peak before it.
        if (i == 0) {
            int best = x, bestValue = value(x);
            for (int p = lo; p < x; ++p)
                if (value(p) < bestValue) {
                    best = p;
                    bestValue = value(p);
                }
            valleys[0] = best;
        }
        // Strict comparison keeps the minimum nearest the peak when several are equal. If nothing
        // is lower than the peak point, the valley is the peak position itself.
        int best = x, bestValue = value(x);
        for (int p = x; p < hi; ++p)
            if (value(p) < bestValue) {
                best = p;
                bestValue = value(p);
            }
        valleys[size_t(i) + 1] = best;
    }
    // Cutting at the valleys keeps neighbouring areas apart. With a valley at 120, an end of 125
    // becomes 120 and a following start of 118 becomes 121.
    starts[0] = std::max(starts[0], valleys[0]);
    for (int i = 0; i + 1 < n; ++i) {
        ends[size_t(i)] = std::min(ends[size_t(i)], valleys[size_t(i) + 1]);
        starts[size_t(i) + 1] = std::max(starts[size_t(i) + 1], valleys[size_t(i) + 1] + 1);
    }
    ends[size_t(n) - 1] = std::min(ends[size_t(n) - 1], valleys[size_t(n)]);
}

void DeconvoluteHeights(const float *x, float *h, const float *w, int n)
{
    if (n <= 1)
        return;
    // Each sweep subtracts from the original heights, so these are saved before h is overwritten.
    const std::vector<float> observed(h, h + n);
    std::vector<float> coupling(size_t(n) - 1, 0.0f);
    for (int p = 0; p + 1 < n; ++p) {
        const int d = TruncToInt32(double(x[p + 1]) - x[p]);
        // A zero width has no tail.
        if (w[p] == 0.0f)
            continue;
        // The coupling is exp(-d² / (2 w²)): a distance of 10 at width 5 gives exp(-2), about
        // 0.135. One value serves both directions between two peaks, which relies on neighbours
        // having the same width, as Deconvolute passes them.
        const float c = 0.5f / (w[p] * w[p]);
        const float e = float(d) * float(d) * c;
        coupling[size_t(p)] = e < kMaxExponent ? std::exp(-e) : 0.0f;
    }
    // The count of sweeps is fixed instead of testing for convergence; 11 peaks get 6. With
    // heights 100 and 50 and a coupling of 0.1, the first sweep gives 95 and 40.5, the second
    // 95.95 and 40.405.
    const int sweeps = n / 10 + 5;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        h[0] = observed[0] - coupling[0] * h[1];
        for (int s = 1; s + 1 < n; ++s)
            h[s] = observed[size_t(s)] - (coupling[size_t(s)] * h[s + 1] + coupling[size_t(s) - 1] * h[s - 1]);
        h[n - 1] = observed[size_t(n) - 1] - coupling[size_t(n) - 2] * h[n - 2];
    }
}

void SelectPeakSeries(const std::vector<St_AllelePeak *> &peaks, int peakCount, int spacing, int from, int to)
{
    const int n = int(peaks.size());
    // Positions are tenths of a base. A spacing of 3 accepts steps from 20 to 40 and gives up on a
    // series once the gap exceeds 60.
    const int stepLow = 10 * (spacing - 1), stepHigh = 10 * (spacing + 1), gapEnd = 20 * spacing;
    std::vector<int> best;
    int64_t bestSum = 0;
    // Every peak in the range is tried as the start of a series. The early breaks need peaks in
    // ascending position.
    for (int j = 0; j < n; ++j) {
        if (peaks[size_t(j)]->Position < from)
            continue;
        if (peaks[size_t(j)]->Position > to)
            break;
        std::vector<int> series = {j};
        int64_t sum = peaks[size_t(j)]->Height;
        int last = j;
        for (int k = j + 1; k < n; ++k) {
            const St_AllelePeak *pk = peaks[size_t(k)];
            if (pk->Position < from)
                continue;
            if (pk->Position > to)
                break;
            const int d = pk->Position - peaks[size_t(last)]->Position;
            if (d >= stepLow && d <= stepHigh) {
                if (k + 1 < n && peaks[size_t(k) + 1]->Position - peaks[size_t(last)]->Position <= stepHigh &&
                    peaks[size_t(k) + 1]->Height > pk->Height)
                    continue; // the taller next peak takes this step
                series.push_back(k);
                last = k;
                sum += pk->Height;
            } else if (d > gapEnd) {
                break;
            }
            if (int(series.size()) >= peakCount)
                break;
        }
        const int64_t c = int64_t(series.size()), b = int64_t(best.size());
        // A series wins if it is at least as long with a larger sum, if it has over half the
        // length and over three times the mean height, or if its sum is over 20 times larger.
        // Against 6 peaks totalling 6000, 4 peaks totalling 13000 win by the second test, as 78000
        // exceeds 72000. The 64-bit values keep these products from overflowing.
        if ((c >= b && sum > bestSum) || (c > b / 2 && sum * b > 3 * bestSum * c) || sum > 20 * bestSum) {
            best = series;
            bestSum = sum;
        }
    }
    // Everything is marked first, including peaks outside the range, so without a series all
    // listed peaks stay deleted.
    for (St_AllelePeak *p : peaks)
        p->Deleted = 1;
    for (int i : best)
        peaks[size_t(i)]->Deleted = 0;
}
