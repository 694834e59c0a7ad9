// The colour refinement's peak search and scoring against plain one-scan-at-a-
// time forms of the same rules, on real traces and on noisy synthetic ones
// full of ties, plateaus and odd lengths.
#include "wavemill/Findpeak.h"
#include "wavemill/RefineMatrix.h"
#include "wavemill/Toolfuncs.h"

#include "common/AbifTestTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace wavemill {
namespace {

struct St_TestTrace {
    std::string name;
    std::vector<float> values;
};

// Small integers with many equal neighbours, a few tall peaks, a plateau and
// fractional and negative values.
std::vector<float> NoisyTrace(int n, uint32_t seed, float scale)
{
    std::vector<float> v(static_cast<size_t>(n));
    uint32_t x = seed;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        float value = static_cast<float>((x >> 24) % 7) * scale - 1.5f;
        if (i % 97 < 9)
            value += static_cast<float>(400 - 90 * std::abs(i % 97 - 4));
        if (i % 501 >= 200 && i % 501 < 212)
            value = 250.0f;
        v[static_cast<size_t>(i)] = value;
    }
    return v;
}

std::vector<St_TestTrace> TestTraces()
{
    std::vector<St_TestTrace> traces;
    const St_AbifTestRun run = LoadAbifTestRun(IdentifilerRunPaths()[1]);
    for (size_t k = 0; k < run.channels.size(); ++k)
        traces.push_back({"real dye " + std::to_string(k), {run.channels[k].begin(), run.channels[k].end()}});
    for (int n : {11, 12, 13, 19, 20, 21, 64, 1001, 4099})
        traces.push_back({"noise " + std::to_string(n), NoisyTrace(n, static_cast<uint32_t>(n), 1.0f)});
    traces.push_back({"fine noise", NoisyTrace(3001, 7u, 0.25f)});
    std::vector<float> dips = NoisyTrace(2003, 5u, 1.0f);
    for (size_t i = 40; i < dips.size(); i += 61)
        dips[i] = -20.0f;
    dips[1000] = NAN;
    traces.push_back({"dips and NaN", dips});
    std::vector<float> flat(500, 3.0f);
    traces.push_back({"flat", flat});
    return traces;
}

// The scoring as one scan at a time, with full sorts for the noise ranks.
void PlainScoreChannelPeaks(const int32_t *t, int n, int from, int to, const PeakList &peaks, int noiseWindow,
                            std::vector<float> &scores, std::vector<int32_t> &starts, std::vector<int32_t> &ends)
{
    const int count = peaks.Count();
    scores.assign(static_cast<size_t>(count), 1.0f);
    starts.assign(static_cast<size_t>(count), 0);
    ends.assign(static_cast<size_t>(count), 0);
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    std::vector<int32_t> samples, positions;
    for (int s = from + 4; s < to - 4; ++s)
        if (t[s - 2] < t[s] && t[s] > t[s + 2] && t[s - 4] < t[s - 2] && t[s + 4] < t[s + 2]) {
            samples.push_back(std::abs(t[s] - t[s - 4]) + std::abs(t[s] - t[s + 4]));
            positions.push_back(s);
            s += 2;
        }
    if (samples.empty())
        for (int s = from + 1; s < to - 1; ++s)
            if (t[s - 1] < t[s] && t[s] > t[s + 1]) {
                samples.push_back(4 * (std::abs(t[s] - t[s - 1]) + std::abs(t[s] - t[s + 1])));
                positions.push_back(s);
            }
    if (samples.empty())
        return;
    double globalNoise = 10.0;
    if (static_cast<int>(samples.size()) >= 3 * count) {
        std::vector<int32_t> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        globalNoise = sorted[(sorted.size() - static_cast<size_t>(count)) * 30 / 100];
    }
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
        starts[static_cast<size_t>(i)] = start;
        ends[static_cast<size_t>(i)] = end;
        const int lo = std::max(0, p - noiseWindow), hi = std::min(to, p + noiseWindow);
        std::vector<int32_t> local;
        for (size_t j = 0; j < positions.size(); ++j)
            if (positions[j] >= lo && positions[j] <= hi)
                local.push_back(samples[j]);
        int peaksInRange = 0;
        for (const St_RefinePeak &peak : peaks)
            if (peak.scan >= lo && peak.scan <= hi)
                ++peaksInRange;
        double localNoise = 10.0;
        if (2 * peaksInRange < static_cast<int>(local.size())) {
            std::sort(local.begin(), local.end());
            localNoise = local[(local.size() - static_cast<size_t>(peaksInRange)) * 20 / 100];
        }
        const double product = globalNoise * localNoise;
        const double noise = product > 100.0 ? std::sqrt(product) : 10.0;
        scores[static_cast<size_t>(i)] = static_cast<float>((bestLeft + bestRight) * 4.0 / (noise * 6.0));
    }
}

// Local maxima above the threshold (and dips below it in mode -1), one scan at a time.
std::vector<int32_t> PlainLocalPeaks(const std::vector<float> &trace, int mode)
{
    const float *v = trace.data();
    const int n = static_cast<int>(trace.size());
    int32_t threshold = mode == 1 || mode == -1 ? TruncInt(SegmentQuantile(v, 0, n, 0.6f))
                                                : static_cast<int32_t>(SumTruncated(v, n) / n);
    if (threshold < 0)
        threshold = 5;
    const float t = static_cast<float>(threshold);
    std::vector<int32_t> found;
    for (int k = 5; k < n - 5; ++k) {
        bool accepted = v[k] > t && v[k] > v[k - 2] && v[k] > v[k - 1] && v[k] >= v[k + 1] && v[k] >= v[k + 2];
        if (!accepted && mode == -1 && v[k] < t) {
            accepted = true;
            for (int o = 1; o <= 5 && accepted; ++o)
                accepted = v[k] < v[k - o] && v[k] < v[k + o];
        }
        if (!accepted)
            continue;
        if (found.empty() || k - found.back() > 5)
            found.push_back(k);
        else if (v[k] < t && v[found.back()] < t && v[k] != v[found.back()])
            found.back() = k;
    }
    return found;
}

TEST(FindLocalPeaks, AgreesWithTheScanAtATimeFormInEveryMode)
{
    for (const St_TestTrace &trace : TestTraces())
        for (int mode : {0, 1, 3, -1}) {
            const std::vector<int32_t> expected = PlainLocalPeaks(trace.values, mode);
            ClWorkArray<int32_t> peaks = {-7};
            const bool found = FindLocalPeaks(trace.values.data(), static_cast<int>(trace.values.size()), peaks, mode);
            EXPECT_EQ(found, !expected.empty()) << trace.name << " mode " << mode;
            if (found)
                EXPECT_EQ(std::vector<int32_t>(peaks.begin(), peaks.end()), expected) << trace.name << " mode " << mode;
            else
                EXPECT_EQ(std::vector<int32_t>(peaks.begin(), peaks.end()), std::vector<int32_t>{-7}) << trace.name;
        }
}

TEST(ScoreChannelPeaks, AgreesWithTheScanAtATimeForm)
{
    for (const St_TestTrace &trace : TestTraces()) {
        const int n = static_cast<int>(trace.values.size());
        std::vector<int32_t> t(trace.values.size());
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = TruncInt(trace.values[i]);
        // Peaks every 23 scans, so that flanks reach both limits, plus the ends.
        PeakList peaks;
        for (int s = 0; s < n; s += 23) {
            St_RefinePeak p;
            p.scan = s;
            peaks.push_back(p);
        }
        for (auto [from, to] : {std::pair{0, n - 1}, std::pair{3, n - 2}, std::pair{-5, n + 5}}) {
            ClWorkArray<float> scores;
            ClWorkArray<int32_t> starts, ends;
            std::vector<float> plainScores;
            std::vector<int32_t> plainStarts, plainEnds;
            ScoreChannelPeaks(t.data(), n, from, to, peaks, 250, scores, starts, ends);
            PlainScoreChannelPeaks(t.data(), n, from, to, peaks, 250, plainScores, plainStarts, plainEnds);
            const std::string where = trace.name + " from " + std::to_string(from);
            EXPECT_EQ(std::vector<float>(scores.begin(), scores.end()), plainScores) << where;
            EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.end()), plainStarts) << where;
            EXPECT_EQ(std::vector<int32_t>(ends.begin(), ends.end()), plainEnds) << where;
        }
    }
}

// The trimmed mean and variance with every pass over all values, as rounds of
// exclusion flags.
void PlainTrimmedMeanVariance(const float *values, int count, float fraction, double &variance, double &mean)
{
    std::vector<char> excluded(static_cast<size_t>(std::max(count, 0)), 0);
    auto measure = [&] {
        double sum = 0.0;
        int remaining = 0;
        for (int i = 0; i < count; ++i)
            if (!excluded[static_cast<size_t>(i)]) {
                sum += values[i];
                ++remaining;
            }
        if (remaining == 0)
            return false;
        mean = sum / remaining;
        double squares = 0.0;
        for (int i = 0; i < count; ++i)
            if (!excluded[static_cast<size_t>(i)])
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
            if (!excluded[static_cast<size_t>(i)] &&
                (farthest < 0 || std::fabs(values[i] - mean) > std::fabs(values[farthest] - mean)))
                farthest = i;
        if (farthest < 0)
            break;
        excluded[static_cast<size_t>(farthest)] = 1;
        if (!measure())
            break;
    }
}

TEST(TrimmedMeanVariance, AgreesWithFullPassesEveryRound)
{
    std::vector<float> pool = NoisyTrace(200, 3u, 0.01f);
    for (size_t i = 0; i < pool.size(); i += 7)
        pool[i] = -pool[i] * 0.001f; // small ratios of both signs among the large values
    pool[50] = 0.31f;
    pool[51] = 0.31f; // ties for the farthest value
    std::vector<float> withNaN(pool.begin(), pool.begin() + 12);
    withNaN[0] = NAN;
    std::vector<float> laterNaN(pool.begin(), pool.begin() + 12);
    laterNaN[5] = NAN;
    for (float fraction : {0.0f, 0.3f, 0.5f, 0.99f, 1.0f, 2.0f})
        for (const std::vector<float> *values : {&pool, &withNaN, &laterNaN})
            for (int count = 0; count <= std::min<int>(static_cast<int>(values->size()), 120); count += count < 12 ? 1 : 9) {
                double variance = -1, mean = -1, plainVariance = -2, plainMean = -2;
                TrimmedMeanVariance(values->data(), count, fraction, variance, mean);
                PlainTrimmedMeanVariance(values->data(), count, fraction, plainVariance, plainMean);
                const std::string where = std::to_string(count) + " values, fraction " + std::to_string(fraction);
                EXPECT_TRUE(std::memcmp(&mean, &plainMean, sizeof mean) == 0) << where << ": " << mean << " " << plainMean;
                EXPECT_TRUE(std::memcmp(&variance, &plainVariance, sizeof variance) == 0)
                    << where << ": " << variance << " " << plainVariance;
            }
}

TEST(LowestOf, FindsWhatMinElementFindsAlsoWithNaN)
{
    const float nan = NAN;
    const std::vector<std::vector<float>> windows = {
        {3},
        {5, 4, 6},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1},
        {2, 2, 1, 1, 3, 3, 1, 2, 4, 5, 6, 7},
        {nan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {4, nan, 2, 3, 1, 5, 6, 7, nan, 9, 10},
        {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, nan},
        {-0.0f, 0.0f, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -3},
    };
    for (size_t w = 0; w < windows.size(); ++w) {
        const std::vector<float> &v = windows[w];
        for (int lo = 0; lo < static_cast<int>(v.size()); ++lo)
            for (int hi = lo; hi < static_cast<int>(v.size()); ++hi) {
                const float expected = *std::min_element(v.data() + lo, v.data() + hi + 1);
                const float got = LowestOf(v.data(), lo, hi);
                if (expected != expected)
                    EXPECT_TRUE(got != got) << "window " << w << " " << lo << ".." << hi;
                else
                    EXPECT_EQ(got, expected) << "window " << w << " " << lo << ".." << hi;
            }
    }
}

TEST(AnyAbove, SeesAnOtherChannelAboveAnywhereInTheRange)
{
    std::vector<std::vector<float>> traces(3, std::vector<float>(20, 1.0f));
    for (float &x : traces[1])
        x = 5.0f;
    std::vector<float *> rows;
    for (std::vector<float> &t : traces)
        rows.push_back(t.data());
    EXPECT_FALSE(AnyAbove(rows.data(), 3, 1, 0, 19)) << "channel 1 tops the others everywhere";
    EXPECT_TRUE(AnyAbove(rows.data(), 3, 0, 3, 3)) << "channel 1 above channel 0";
    for (int at : {0, 3, 4, 7, 8, 12, 19}) {
        traces[2][static_cast<size_t>(at)] = 6.0f;
        for (int lo = 0; lo < 20; ++lo)
            for (int hi = lo; hi < 20; ++hi)
                EXPECT_EQ(AnyAbove(rows.data(), 3, 1, lo, hi), lo <= at && at <= hi) << at << " in " << lo << ".." << hi;
        traces[2][static_cast<size_t>(at)] = NAN;
        EXPECT_FALSE(AnyAbove(rows.data(), 3, 1, 0, 19)) << "NaN is never above";
        traces[2][static_cast<size_t>(at)] = 1.0f;
    }
}

TEST(SumRoughness, AgreesWithOneRunningSumPerChannel)
{
    const std::vector<float> a = NoisyTrace(1003, 11u, 1.0f), b = NoisyTrace(1003, 12u, 0.25f);
    const std::vector<float> c = NoisyTrace(1003, 13u, 3.0f);
    for (int count = 1; count <= 10; ++count)
        for (auto [start, n] : {std::pair{0, 1003}, std::pair{1, 1003}, std::pair{5, 1000}, std::pair{0, 9},
                                std::pair{3, 4}, std::pair{990, 1003}}) {
            std::vector<St_Roughness> items(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                St_Roughness &r = items[static_cast<size_t>(i)];
                r.u = i % 3 == 0 ? a.data() : i % 3 == 1 ? b.data() : c.data();
                r.v = i % 2 == 0 ? c.data() : a.data();
                r.f = 0.013f * static_cast<float>(i + 1);
                r.corrected = i % 2 == 1 || count == 1;
                r.sum = i == 2 ? 7.5 : 0.0;
            }
            std::vector<St_Roughness> plain = items;
            for (St_Roughness &r : plain)
                for (int z = start + 2; z < n; z += 2)
                    r.sum += r.corrected ? std::fabs((r.u[z] - r.f * r.v[z]) - (r.u[z - 2] - r.f * r.v[z - 2]))
                                         : std::fabs(r.u[z] - r.u[z - 2]);
            SumRoughness(items.data(), count, start, n);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(items[static_cast<size_t>(i)].sum, plain[static_cast<size_t>(i)].sum)
                    << count << " items from " << start << " to " << n << ", item " << i;
        }
}

// Both forms of the unmixing, and AVX2 where the processor has it, give what
// one scan at a time gives, also for signed zeros, infinities and NaN.
TEST(UnmixChannels, AgreesWithOneScanAtATime)
{
    for (int c : {1, 3, 4, 5, 6})
        for (int n : {1, 7, 8, 9, 257, 1003}) {
            std::vector<std::vector<float>> original;
            for (int k = 0; k < c; ++k) {
                std::vector<float> t = NoisyTrace(n, static_cast<uint32_t>(31 * k + n), 0.37f);
                if (n > 8) {
                    t[3] = -0.0f;
                    t[4] = 0.0f;
                    t[5] = k == 1 ? INFINITY : 0.0f;
                    t[7] = k == 2 ? NAN : -1e30f;
                }
                original.push_back(t);
            }
            std::vector<float> factors(static_cast<size_t>(c * c));
            // The last row all negative: at scan 4 its products are all -0.
            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j) {
                    const int e = i * c + j;
                    factors[static_cast<size_t>(e)] = i == c - 1 ? -0.05f * static_cast<float>(j + 1)
                                                      : i == j   ? 1.0f
                                                      : e % 4 == 1 ? -0.0f
                                                                   : -0.031f * static_cast<float>(e);
                }
            std::vector<std::vector<float>> expected = original;
            for (int z = 0; z < n; ++z)
                for (int i = 0; i < c; ++i) {
                    float sum = 0.0f;
                    for (int j = 0; j < c; ++j)
                        sum += factors[static_cast<size_t>(i * c + j)] * original[static_cast<size_t>(j)][static_cast<size_t>(z)];
                    expected[static_cast<size_t>(i)][static_cast<size_t>(z)] = sum;
                }
            for (bool avx2 : {false, true}) {
                std::vector<std::vector<float>> channels = original;
                std::vector<float *> rows;
                for (std::vector<float> &t : channels)
                    rows.push_back(t.data());
                UnmixChannels(rows.data(), c, n, factors.data(), avx2);
                for (int k = 0; k < c; ++k)
                    for (int z = 0; z < n; ++z) {
                        const float got = channels[static_cast<size_t>(k)][static_cast<size_t>(z)];
                        const float want = expected[static_cast<size_t>(k)][static_cast<size_t>(z)];
                        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                            << c << " channels of " << n << ", channel " << k << " scan " << z << (avx2 ? " (AVX2)" : "");
                    }
            }
        }
    if (!ProcessorHasAvx2())
        GTEST_LOG_(INFO) << "no AVX2 on this processor: only the SSE2 form was compared";
}

} // namespace
} // namespace wavemill
