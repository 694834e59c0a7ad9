// Colour correction, decay correction and height normalisation of
// sequencing channels.
#include "wavemill/Matrix.h"
#include "wavemill/Baseline.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/Findpeak.h"
#include "wavemill/RefineMatrix.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>

namespace wavemill {

namespace {

// Corrects a set of channels in place: it removes the estimated leakage between them, evens out
// the change of height along the trace, then brings the channels to a similar height. Local peaks
// that no other channel tops supply the typical spacing, and the well separated ones show how far
// the other channels rise under them. Those ratios become one mixing matrix, applied scan by scan.
// Decay and height are measured afterwards on the unmixed values, so the order of the stages
// matters.
struct St_ChannelPeak {
    int channel;
    int index;
    int32_t scan;
};

// Gives every own peak the gaps to its neighbours among the peaks of all
// channels; returns the first gap before and every gap after.
ClWorkArray<int32_t> MeasurePeakGaps(ClWorkArray<PeakList> &own, int n)
{
    ClWorkArray<St_ChannelPeak> merged;
    for (int k = 0; k < own.Count(); ++k)
        for (int i = 0; i < own[k].Count(); ++i)
            merged.push_back(St_ChannelPeak{k, i, own[k][i].scan});
    std::stable_sort(merged.begin(), merged.end(),
                     [](const St_ChannelPeak &a, const St_ChannelPeak &b) { return a.scan < b.scan; });
    // Unless there are no peaks, this ends one entry longer than the peak list, as the trace's
    // ends act as neighbours of the outer peaks. Peaks at 10, 25 and 40 in 50 scans give 10, 15,
    // 15, 9.
    ClWorkArray<int32_t> gaps;
    int32_t previousAfter = 0;
    for (int m = 0; m < merged.Count(); ++m) {
        St_RefinePeak &peak = own[merged[m].channel][merged[m].index];
        peak.gapBefore = m == 0 ? peak.scan : previousAfter;
        peak.gapAfter = m + 1 < merged.Count() ? merged[m + 1].scan - peak.scan : n - peak.scan - 1;
        if (m == 0)
            gaps.push_back(peak.gapBefore);
        gaps.push_back(peak.gapAfter);
        previousAfter = peak.gapAfter;
    }
    return gaps;
}

void SelectIsolatedPeaks(const PeakList &peaks, PeakList &kept, int32_t minimumGap, int32_t minimumHeight)
{
    kept.clear();
    for (const St_RefinePeak &p : peaks)
        if (p.height >= minimumHeight && p.gapBefore >= minimumGap && p.gapAfter >= minimumGap)
            kept.push_back(p);
}

// Expects drops measured beforehand with the same window, so that drop and rise span the same
// scans; a record whose drops were never measured holds 0 and yields the invalid mark.
void MeasureCrossTalkSimple(const float *u, int n, const PeakList &peaks, ClWorkArray<float> &left,
                            ClWorkArray<float> &right, int window)
{
    constexpr float kInvalid = -1000.0f;
    const int half = window / 2;
    left.clear();
    right.clear();
    for (const St_RefinePeak &p : peaks) {
        const int s = p.scan;
        float l = std::fabs(p.leftDrop) < 0.00001f ? kInvalid : (u[s] - u[std::max(0, s - half)]) / p.leftDrop;
        float r = std::fabs(p.rightDrop) < 0.00001f ? kInvalid : (u[s] - u[std::min(n - 1, s + half)]) / p.rightDrop;
        // Ratios above one half are discarded too: a rise of 30 over a drop of 200 gives 0.15 and
        // stays, while a rise of 120 gives 0.6 and is marked invalid.
        if (std::fabs(l) > 0.5f)
            l = kInvalid;
        if (std::fabs(r) > 0.5f)
            r = kInvalid;
        left.push_back(l);
        right.push_back(r);
    }
}

float MedianOfValid(const ClWorkArray<float> &ratios)
{
    ClWorkArray<float> valid;
    for (float r : ratios)
        if (r >= -800.0f)
            valid.push_back(r);
    // Fewer than 11 usable ratios count as no cross-talk, so that side adds nothing to the
    // correction.
    return valid.Count() >= 11 ? SegmentQuantile(valid.data(), 0, valid.Count(), 0.5f) : 0.0f;
}

// Sets the diagonal of column i to 1 minus the other entries when they sum to
// at most 0.8 in magnitude.
bool NormaliseColumn(ClMatrix<float> &e, int i)
{
    float sum = 0.0f;
    for (int r = 0; r < e.GetRowCount(); ++r)
        if (r != i)
            sum += e.At(r, i);
    // Beyond the limit the diagonal stays as the matrix product left it. Otherwise the column sums
    // to 1, so the channel's signal is redistributed without changing its total: entries of -0.1
    // and -0.2 give a diagonal of 1.3.
    if (std::fabs(sum) > 0.8f)
        return false;
    e.At(i, i) = 1.0f - sum;
    return true;
}

// Least-squares fit of r = A e^(-lambda x) through the logarithms.
bool FitDecay(const ClWorkArray<float> &r, const ClWorkArray<float> &x, float &amplitude, float &rate)
{
    const int count = r.Count();
    if (count < 3)
        return false;
    float sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (int i = 0; i < count; ++i) {
        // A ratio of 0 or less has no logarithm and enters as 0, as if it were 1.
        const float y = r[i] > 0.0f ? std::log(r[i]) : 0.0f;
        sumX += x[i];
        sumY += y;
        sumXX += x[i] * x[i];
        sumXY += x[i] * y;
    }
    const float n = static_cast<float>(count);
    const float det = n * sumXX - sumX * sumX;
    if (det == 0.0f)
        return false;
    const float slope = (n * sumXY - sumX * sumY) / det;
    rate = -slope;
    amplitude = std::exp(sumY / n + rate * (sumX / n));
    return true;
}

void CorrectDecayAndScale(float **channels, int c, int n)
{
    // A trailing partial block is ignored, so a trace shorter than 500 scans gets neither decay
    // correction nor scaling.
    const int blocks = n / 500;
    int dataEnd = 0;
    bool haveFit = false;
    float bestAmplitude = 0, bestRate = 0, bestChange = 0;
    ClWorkArray<int32_t> peaks, heights;
    for (int k = 0; k < c; ++k) {
        const float *v = channels[k];
        const int32_t threshold = std::max(30, FindChannelPeaks(channels, c, n, k, peaks, true));
        if (peaks.Count() <= 20)
            continue;
        ClWorkArray<float> ratios, positions;
        int32_t reference = 0;
        for (int b = 0; b < blocks; ++b) {
            heights.clear();
            for (int32_t s : peaks)
                if (s >= 500 * b && s <= 500 * (b + 1))
                    heights.push_back(TruncInt(v[s]));
            if (heights.Count() <= 3)
                continue;
            std::sort(heights.begin(), heights.end());
            const int32_t u = heights[heights.Count() * 4 / 5];
            // A block no higher than a fifth of the reference is skipped, so faded stretches do
            // not steer the fit.
            if (u > 5 && int64_t(u) < 500 * int64_t(threshold) && u > reference / 5) {
                ratios.push_back(static_cast<float>(threshold) / static_cast<float>(u));
                positions.push_back(static_cast<float>(500 * b + 250));
                // The reference follows accepted blocks of the first half only: with 7 blocks,
                // those numbered 0 to 3.
                if (b <= (blocks + 1) / 2 - 1)
                    reference = u;
            }
        }
        if (ratios.Count() <= 4)
            continue;
        dataEnd = std::max(dataEnd, TruncInt(positions.back()) + 250);
        float amplitude = 0, rate = 0;
        if (!FitDecay(ratios, positions, amplitude, rate))
            continue;
        // The fit whose factor differs least between scan 0 and scan n wins. Its single curve is
        // applied to all channels, which keeps their relative heights within a scan.
        const float change = std::fabs(amplitude * std::exp(-rate * static_cast<float>(n)) - amplitude);
        if (!haveFit || change < bestChange) {
            haveFit = true;
            bestAmplitude = amplitude;
            bestRate = rate;
            bestChange = change;
        }
    }
    if (haveFit)
        for (int z = 0; z < n; ++z) {
            const float factor = bestAmplitude * std::exp(-bestRate * static_cast<float>(z));
            for (int k = 0; k < c; ++k)
                channels[k][z] *= factor;
        }

    const int end = dataEnd > 500 ? dataEnd : n;
    for (int k = 0; k < c; ++k) {
        float *v = channels[k];
        const int32_t q80 = FindChannelPeaks(channels, c, end, k, peaks, true);
        int64_t sum = 0;
        int counted = 0;
        for (int b = 0; b < end / 500; ++b) {
            heights.clear();
            for (int32_t s : peaks)
                if (s > 500 * b && s < 500 * (b + 1))
                    heights.push_back(TruncInt(v[s]));
            const int64_t limit = 100 * int64_t(q80);
            if (heights.Count() > 5) {
                std::sort(heights.begin(), heights.end());
                const int count = heights.Count();
                // The third highest peak is tested and the second highest is summed, so the size
                // of a single stray top peak has no influence.
                if (limit > heights[count - 3]) {
                    sum += heights[count - 2];
                    ++counted;
                }
            } else if (heights.Count() >= 3 && limit > heights[2]) {
                // With three to five peaks the third smallest is used: the top one of three, the
                // middle one of five.
                sum += heights[2];
                ++counted;
            }
        }
        if (counted == 0)
            continue;
        const int64_t mean = sum / counted;
        if (mean <= 0)
            continue;
        // Brings the mean block height to 2000: a mean of 500 gives a factor of 4, and a value of
        // 3000 is then capped at 10000.
        const float scale = 2000.0f / static_cast<float>(mean);
        for (int z = 0; z < n; ++z)
            v[z] = std::min(v[z] * scale, 10000.0f);
    }
}

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL WavemillRefineMatrix(float **channels, int32_t channelCount, int32_t count)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        const int c = channelCount;
        const int n = count;
        if (channels == nullptr || c <= 0 || n <= 0)
            return 1;
        ClWorkArray<PeakList> own(static_cast<size_t>(c));
        ClWorkArray<int32_t> found;
        int total = 0;
        for (int k = 0; k < c; ++k) {
            const float *v = channels[k];
            if (!FindLocalPeaks(v, n, found, 1))
                continue;
            for (int32_t s : found) {
                bool mine = true;
                // Only a strictly higher channel takes the peak away, so on a tie both channels
                // keep it.
                for (int j = 0; j < c && mine; ++j)
                    if (j != k && channels[j][s] > v[s])
                        mine = false;
                if (!mine)
                    continue;
                St_RefinePeak peak;
                peak.scan = s;
                peak.height = TruncInt(v[s]);
                own[k].push_back(peak);
                ++total;
            }
        }
        // Too few peaks to measure the gaps between them: nothing to correct.
        if (total <= 2)
            return 1;
        // This also fills the gaps inside own, which the choice of isolated peaks reads; sorting
        // the returned list does not disturb them.
        ClWorkArray<int32_t> gaps = MeasurePeakGaps(own, n);
        std::sort(gaps.begin(), gaps.end());
        // Gaps sorted to 9, 10, 15, 15 give the median 15, a window of 12 scans and a minimum gap
        // of 6.
        const int32_t window = TruncInt(gaps[gaps.Count() / 2] * 0.8);
        const int32_t minimumGap = TruncInt(window * 0.5);

        ClMatrix<float> left(c, c, 0.0f), right(c, c, 0.0f);
        PeakList isolated;
        ClWorkArray<int32_t> heights;
        ClWorkArray<float> leftRatios, rightRatios;
        for (int k = 0; k < c; ++k) {
            if (own[k].Count() <= 4)
                continue;
            heights.clear();
            for (const St_RefinePeak &p : own[k])
                heights.push_back(p.height);
            std::sort(heights.begin(), heights.end());
            const int32_t minimum = std::min(TruncInt(heights[heights.Count() / 2] * 0.7), 500);
            SelectIsolatedPeaks(own[k], isolated, minimumGap, minimum);
            if (isolated.Count() <= 2)
                continue;
            MeasurePeakDrops(channels[k], n, isolated, window);
            for (int j = 0; j < c; ++j) {
                if (j == k)
                    continue;
                MeasureCrossTalkSimple(channels[j], n, isolated, leftRatios, rightRatios, window);
                left.At(k, j) = MedianOfValid(leftRatios);
                right.At(k, j) = MedianOfValid(rightRatios);
            }
        }

        // Indices swap here: left and right take the source channel first, f the receiving one.
        // Ratios of 0.2 and 0.1 from channel 0 into channel 1 put -0.15 at row 1, column 0.
        ClMatrix<float> f(c, c, 0.0f);
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                f.At(j, i) = i == j ? 1.0f : -(left.At(i, j) + right.At(i, j)) / 2.0f;
        ClMatrix<float> e(c, c, 0.0f);
        for (int i = 0; i < c; ++i)
            e.At(i, i) = 1.0f;
        // One factor per source channel. Because e is multiplied on the right, the last channel's
        // correction acts first on the data, and another order can give a different matrix.
        for (int i = 0; i < c; ++i) {
            ClMatrix<float> step(c, c, 0.0f);
            for (int r = 0; r < c; ++r)
                step.At(r, r) = 1.0f;
            for (int r = 0; r < c; ++r)
                step.At(r, i) = f.At(r, i);
            e = e * step;
        }
        for (int i = 0; i < c; ++i)
            NormaliseColumn(e, i);

        // Holds the scan's old values, since the channels are overwritten row by row and later
        // rows still need them.
        ClWorkArray<float> column(static_cast<size_t>(c));
        for (int z = 0; z < n; ++z) {
            for (int j = 0; j < c; ++j)
                column[j] = channels[j][z];
            for (int r = 0; r < c; ++r) {
                float sum = 0.0f;
                for (int j = 0; j < c; ++j)
                    sum += e.At(r, j) * column[j];
                channels[r][z] = sum;
            }
        }
        CorrectDecayAndScale(channels, c, n);
        return 1;
    });
}

} // extern "C"
