#include "wavemill/RefineMatrix.h"

#include "model/base/Matrix.h"
#include "wavemill/Findpeak.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wavemill {

void ShellSort(int32_t *values, int count, bool ascending)
{
    for (int gap = count / 2; gap >= 1; gap /= 2) {
        for (int i = gap; i < count; ++i) {
            const int32_t value = values[i];
            int j = i;
            for (; j >= gap && values[j - gap] > value; j -= gap)
                values[j] = values[j - gap];
            values[j] = value;
        }
    }
    if (!ascending)
        std::reverse(values, values + count);
}

void ScoreChannelPeaks(const int32_t *t, int n, int from, int to, const PeakList &peaks, int noiseWindow,
                       ClWorkArray<float> &scores, ClWorkArray<int32_t> &starts, ClWorkArray<int32_t> &ends)
{
    const int count = peaks.Count();
    scores.assign(static_cast<size_t>(count), 1.0f);
    starts.assign(static_cast<size_t>(count), 0);
    ends.assign(static_cast<size_t>(count), 0);
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    ClWorkArray<int32_t> samples;
    ClWorkArray<int32_t> positions;
    for (int s = from + 4; s < to - 4; ++s) {
        if (t[s - 2] < t[s] && t[s] > t[s + 2] && t[s - 4] < t[s - 2] && t[s + 4] < t[s + 2]) {
            samples.push_back(std::abs(t[s] - t[s - 4]) + std::abs(t[s] - t[s + 4]));
            positions.push_back(s);
            s += 2;
        }
    }
    if (samples.empty()) {
        for (int s = from + 1; s < to - 1; ++s) {
            if (t[s - 1] < t[s] && t[s] > t[s + 1]) {
                samples.push_back(4 * (std::abs(t[s] - t[s - 1]) + std::abs(t[s] - t[s + 1])));
                positions.push_back(s);
            }
        }
    }
    if (samples.empty())
        return;
    double globalNoise = 10.0;
    if (samples.Count() >= 3 * count) {
        ClWorkArray<int32_t> sorted(samples);
        ShellSort(sorted.data(), sorted.Count(), true);
        globalNoise = sorted[(sorted.Count() - count) * 30 / 100];
    }
    ClWorkArray<int32_t> local;
    for (int i = 0; i < count; ++i) {
        const int p = peaks[i].scan;
        const int leftLimit = i == 0 ? std::max(from, p - 100) : std::max(peaks[i - 1].scan + 3, p - 100);
        const int rightLimit = i == count - 1 ? std::min(to, p + 100) : std::min(peaks[i + 1].scan - 3, p + 100);
        int start = p - 4, end = p + 4;
        float bestLeft = 0.0f, bestRight = 0.0f;
        for (int m = p - 2; m >= leftLimit; --m) {
            const int d = t[p] - t[m];
            const float slope = static_cast<float>(d) / static_cast<float>(p - m);
            if (d > 0 && slope > bestLeft) {
                bestLeft = slope;
                start = m;
            }
        }
        for (int m = p + 2; m <= rightLimit; ++m) {
            const int d = t[p] - t[m];
            const float slope = static_cast<float>(d) / static_cast<float>(m - p);
            if (d > 0 && slope > bestRight) {
                bestRight = slope;
                end = m;
            }
        }
        starts[i] = start;
        ends[i] = end;
        const int lo = std::max(0, p - noiseWindow);
        const int hi = std::min(to, p + noiseWindow);
        local.clear();
        for (auto it = std::lower_bound(positions.begin(), positions.end(), lo);
             it != positions.end() && *it <= hi; ++it)
            local.push_back(samples[it - positions.begin()]);
        int peaksInRange = 0;
        for (const St_RefinePeak &peak : peaks)
            if (peak.scan >= lo && peak.scan <= hi)
                ++peaksInRange;
        double localNoise = 10.0;
        if (2 * peaksInRange < local.Count()) {
            ShellSort(local.data(), local.Count(), true);
            localNoise = local[(local.Count() - peaksInRange) * 20 / 100];
        }
        const double product = globalNoise * localNoise;
        const double noise = product > 100.0 ? std::sqrt(product) : 10.0;
        scores[i] = static_cast<float>((bestLeft + bestRight) * 4.0 / (noise * 6.0));
    }
}

void MergeClosePeaks(PeakList &peaks, int half)
{
    int i = 0;
    while (i < peaks.Count()) {
        int partner = -1;
        if (i > 0 && peaks[i].scan - peaks[i - 1].scan < 2 * half)
            partner = i - 1;
        else if (i + 1 < peaks.Count() && peaks[i + 1].scan - peaks[i].scan < 2 * half)
            partner = i + 1;
        if (partner < 0) {
            ++i;
            continue;
        }
        const int removed = peaks[partner].height < peaks[i].height ? partner : i;
        peaks.erase(peaks.begin() + removed);
        // Only the neighbours of the removed peak can have become a close pair.
        i = std::max(0, std::min(i, removed) - 2);
    }
    for (St_RefinePeak &p : peaks)
        p.gapBefore = p.gapAfter = half;
}

void SelectStrongPeaks(PeakList &peaks, int32_t minimumHeight)
{
    std::erase_if(peaks, [&](const St_RefinePeak &p) { return p.height < minimumHeight; });
}

void MeasurePeakDrops(const float *v, int n, PeakList &peaks, int window)
{
    for (St_RefinePeak &p : peaks) {
        p.leftDrop = v[p.scan] - v[std::max(0, p.scan - window / 2)];
        p.rightDrop = v[p.scan] - v[std::min(n - 1, p.scan + window / 2)];
    }
}

void MeasureCrossTalk(const float *u, int n, const PeakList &peaks, int half, ClWorkArray<float> &left,
                      ClWorkArray<float> &right)
{
    constexpr float kInvalid = -1000.0f;
    const int count = peaks.Count();
    left.assign(static_cast<size_t>(count), kInvalid);
    right.assign(static_cast<size_t>(count), kInvalid);
    ClWorkArray<int32_t> heights;
    for (const St_RefinePeak &p : peaks)
        heights.push_back(p.height);
    std::sort(heights.begin(), heights.end());
    int at = count - 5;
    if (at < 0)
        at = TruncInt(0.5 * count);
    else
        at = std::min(at, TruncInt(0.7 * count));
    const int32_t reference = heights[at] / 3;
    for (int i = 0; i < count; ++i) {
        const St_RefinePeak &p = peaks[i];
        const int s = p.scan;
        const float riseLeft = u[s] - u[std::max(0, s - half)];
        const float riseRight = u[s] - u[std::min(n - 1, s + half)];
        float l = std::fabs(p.leftDrop) < 0.00001f ? kInvalid : riseLeft / p.leftDrop;
        float r = std::fabs(p.rightDrop) < 0.00001f ? kInvalid : riseRight / p.rightDrop;
        if (l > 0.99f || l < -1.0f)
            l = kInvalid;
        if (r > 0.99f || r < -1.0f)
            r = kInvalid;
        if ((riseLeft < 1.0f || riseRight < 1.0f) && (p.height < reference || u[s] > p.height / 5))
            l = r = kInvalid;
        left[i] = l;
        right[i] = r;
    }
}

void TrimmedMeanVariance(const float *values, int count, float fraction, double &variance, double &mean)
{
    ClWorkArray<char> excluded(static_cast<size_t>(std::max(count, 0)), 0);
    auto measure = [&] {
        double sum = 0.0;
        int remaining = 0;
        for (int i = 0; i < count; ++i)
            if (!excluded[i]) {
                sum += values[i];
                ++remaining;
            }
        if (remaining == 0)
            return false;
        mean = sum / remaining;
        double squares = 0.0;
        for (int i = 0; i < count; ++i)
            if (!excluded[i])
                squares += (values[i] - mean) * (values[i] - mean);
        variance = squares / remaining;
        return true;
    };
    mean = 0.0;
    variance = 0.0;
    if (!measure())
        return;
    const int rounds = count <= 2 ? 0 : TruncInt(count * fraction + 0.5);
    for (int r = 0; r < rounds; ++r) {
        int farthest = -1;
        for (int i = 0; i < count; ++i)
            if (!excluded[i] && (farthest < 0 || std::fabs(values[i] - mean) > std::fabs(values[farthest] - mean)))
                farthest = i;
        if (farthest < 0)
            break;
        excluded[farthest] = 1;
        if (!measure())
            break;
    }
}

namespace {

// Median of the ratios when they agree well enough, else 0.
float LeakageEntry(const ClWorkArray<float> &ratios)
{
    if (ratios.empty())
        return 0.0f;
    double variance = 0.0, mean = 0.0;
    TrimmedMeanVariance(ratios.data(), ratios.Count(), 0.3f, variance, mean);
    if (!(std::fabs(mean) * 0.5 > std::sqrt(variance)))
        return 0.0f;
    return SegmentQuantile(ratios.data(), 0, ratios.Count(), 0.5f);
}

float CombinedEntry(float left, float right)
{
    const float combined = (left + right) / 2.0f;
    if (!(left > 0.1f) || !(right > 0.1f))
        return std::fabs(left - right) > 0.1f ? 0.0f : combined;
    return left > 2.0f * right || right > 2.0f * left ? 0.0f : combined;
}

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

int32_t WAVEMILL_CALL BXFrag_RefineMatrix(float **channels, int32_t channelCount, int32_t count, int32_t start,
                                          int32_t window, int32_t minHeight, int32_t dyeOrderCheck)
{
    const int c = channelCount;
    const int n = count;
    if (channels == nullptr || c <= 0 || n <= 0)
        return 1;
    const int half = std::max(0, window / 2);
    const int w = 2 * half;
    start = std::max(0, start);

    ClWorkArray<PeakList> own(static_cast<size_t>(c));
    ClWorkArray<int32_t> found;
    for (int k = 0; k < c; ++k) {
        const float *v = channels[k];
        if (!FindLocalPeaks(v, n, found, 1))
            continue;
        for (int32_t s : found) {
            if (s < start)
                continue;
            const int lo = std::max(0, s - half), hi = std::min(n - 1, s + half);
            const float lowest = *std::min_element(v + lo, v + hi + 1);
            if (std::fabs(v[s] - std::max(0.0f, lowest)) < 30.0f)
                continue;
            bool highest = true;
            for (int j = 0; j < c && highest; ++j) {
                if (j == k)
                    continue;
                for (int z = std::max(0, s - half + 1); z <= std::min(n - 1, s + half - 1) && highest; ++z)
                    if (channels[j][z] > v[z])
                        highest = false;
            }
            if (!highest)
                continue;
            St_RefinePeak peak;
            peak.scan = s;
            peak.height = TruncInt(v[s]);
            peak.gapBefore = peak.gapAfter = half;
            own[k].push_back(peak);
        }
    }

    ClMatrix<float> leakage(c, c, 0.0f);
    for (int k = 0; k < c; ++k)
        leakage.At(k, k) = 1.0f;
    ClWorkArray<int32_t> integerTrace(static_cast<size_t>(n));
    ClWorkArray<float> scores, leftRatios, rightRatios, validLeft, validRight;
    ClWorkArray<int32_t> starts, ends;
    for (int k = 0; k < c; ++k) {
        PeakList &peaks = own[k];
        const float *v = channels[k];
        MergeClosePeaks(peaks, half);
        if (peaks.empty())
            continue;
        ClWorkArray<int32_t> heights;
        for (const St_RefinePeak &p : peaks)
            heights.push_back(p.height);
        std::sort(heights.begin(), heights.end());
        int32_t minimum = TruncInt(heights[heights.Count() / 2] * 0.7);
        minimum = std::min(minimum, 500);
        if (minimum < minHeight)
            minimum = minHeight;
        SelectStrongPeaks(peaks, minimum);
        if (peaks.empty())
            continue;
        for (int z = 0; z < n; ++z)
            integerTrace[z] = TruncInt(v[z]);
        ScoreChannelPeaks(integerTrace.data(), n, 0, n - 1, peaks, 250, scores, starts, ends);
        for (int i = peaks.Count() - 1; i >= 0; --i)
            if (!(scores[i] > 0.5f && (scores[i] > 5.0f || ends[i] - starts[i] > 5)))
                peaks.erase(peaks.begin() + i);
        if (peaks.empty())
            continue;
        MeasurePeakDrops(v, n, peaks, w);
        for (int j = 0; j < c; ++j) {
            if (j == k)
                continue;
            MeasureCrossTalk(channels[j], n, peaks, half, leftRatios, rightRatios);
            validLeft.clear();
            validRight.clear();
            for (int i = 0; i < peaks.Count(); ++i) {
                if (leftRatios[i] >= -800.0f)
                    validLeft.push_back(leftRatios[i]);
                if (rightRatios[i] >= -800.0f)
                    validRight.push_back(rightRatios[i]);
            }
            leakage.At(k, j) = CombinedEntry(LeakageEntry(validLeft), LeakageEntry(validRight));
        }
        if (dyeOrderCheck == 0)
            continue;
        // Leakage must not grow with the distance from the channel; the dye
        // order is the channels' own order.
        bool ordered = true;
        for (int x = 2; !(k - x < 0 && k + x >= c) && ordered; ++x) {
            if (k - x >= 0) {
                const float nearer = leakage.At(k, k - x + 1), farther = leakage.At(k, k - x);
                if (nearer >= 0.01f && farther >= 0.01f && nearer < farther)
                    ordered = false;
            }
            if (k + x < c) {
                const float nearer = leakage.At(k, k + x - 1), farther = leakage.At(k, k + x);
                if (nearer >= 0.01f && farther >= 0.01f && nearer < farther)
                    ordered = false;
            }
        }
        for (int j = 0; j < c; ++j) {
            if (j == k || leakage.At(k, j) == 0.0f)
                continue;
            if (!ordered) {
                leakage.At(k, j) = 0.0f;
                continue;
            }
            // A correction that makes channel j rougher is dropped.
            const float f = leakage.At(k, j);
            const float *u = channels[j];
            double plain = 0.0, corrected = 0.0;
            for (int z = start + 2; z < n; z += 2) {
                plain += std::fabs(u[z] - u[z - 2]);
                corrected += std::fabs((u[z] - f * v[z]) - (u[z - 2] - f * v[z - 2]));
            }
            if (corrected > 1.01 * plain)
                leakage.At(k, j) = 0.0f;
        }
    }

    bool identity = true;
    for (int k = 0; k < c; ++k)
        for (int j = 0; j < c; ++j)
            if (j != k && leakage.At(k, j) != 0.0f)
                identity = false;
    if (identity)
        return 1;
    const ClMatrix<float> unmix = InvertMatrix(leakage * leakage.Transpose()) * leakage;
    ClWorkArray<float> factors(static_cast<size_t>(c) * static_cast<size_t>(c));
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            factors[i * c + j] = unmix.At(i, j);
    // Block by block of scans: the old values are kept, then each new channel
    // is summed over j in order, as one scan at a time would.
    constexpr int kBlock = 256;
    ClWorkArray<float> oldBlock(static_cast<size_t>(c) * kBlock);
    const float *u = factors.data();
    float *old = oldBlock.data();
    for (int z0 = 0; z0 < n; z0 += kBlock) {
        const int length = std::min(kBlock, n - z0);
        for (int j = 0; j < c; ++j)
            std::copy_n(channels[j] + z0, length, old + j * kBlock);
        for (int i = 0; i < c; ++i) {
            float *out = channels[i] + z0;
            std::fill_n(out, length, 0.0f);
            for (int j = 0; j < c; ++j) {
                const float factor = u[i * c + j];
                const float *in = old + j * kBlock;
                for (int z = 0; z < length; ++z)
                    out[z] += factor * in[z];
            }
        }
    }
    return 1;
}

} // extern "C"
