// Speed of sizing on the shared Identifiler runs: size-standard matching, its
// growth with extra peaks in the standard dye, and one sample's whole sizing.

#include "analysis/core/Resampling.h"
#include "analysis/core/SizeMatching.h"
#include "analysis/core/StandardPeaks.h"

#include "analysis/SizingFixtures.h"
#include "common/AbifTestTraces.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kStandardDye = 4;

std::vector<std::vector<int>> LoadRun(int index)
{
    std::vector<std::vector<int>> dyes;
    for (const std::vector<int16_t> &channel : LoadAbifTestRun(IdentifilerRunPaths().at(size_t(index))).channels)
        dyes.emplace_back(channel.begin(), channel.end());
    return dyes;
}

// The standard dye of the ladder run with factor x as many noise peaks as it
// has standard peaks, a quarter to 60 % of the standard's median height, at
// deterministic places away from the standard's peaks.
std::vector<int> WithNoisePeaks(const std::vector<int> &trace, int factor)
{
    std::vector<int> pos, h;
    FindStandardPeaks(trace, 0, int(trace.size()), pos, h, 16);
    if (factor == 0 || pos.empty())
        return trace;
    std::vector<int> sorted = h;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::vector<St_TestPeak> noise;
    unsigned seed = 12345;
    const int wanted = factor * int(pos.size());
    while (int(noise.size()) < wanted) {
        seed = seed * 1103515245u + 12345u;
        const int at = pos.front() + int((seed >> 8) % unsigned(pos.back() - pos.front()));
        if (std::any_of(pos.begin(), pos.end(), [&](int p) { return std::abs(p - at) < 40; }))
            continue;
        const double height = median * (0.25 + 0.35 * double((seed >> 4) % 1000) / 1000.0);
        noise.push_back({double(at), height, 3.0});
    }
    std::vector<int> out = trace;
    const std::vector<int> extra = MakeTrace(int(trace.size()), noise);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += extra[i];
    return out;
}

// MatchSizeStandard on a real run: detection, filtering, matching, centring.
void BM_MatchSizeStandard(benchmark::State &state)
{
    const std::vector<int> trace = LoadRun(int(state.range(0)))[kStandardDye];
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    std::vector<int> peaks;
    std::vector<St_Point> points;
    int16_t score = 0;
    for (auto _ : state) {
        MatchSizeStandard(standard, trace, 0, int(trace.size()), peaks, points, score);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["score"] = score;
    state.counters["peaks"] = double(peaks.size());
}
BENCHMARK(BM_MatchSizeStandard)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The combinatorial anchor search alone, on the ladder run's filtered peaks
// with 0, 1, 2 and 4 times as many noise peaks added.
void BM_MatchStandardCore(benchmark::State &state)
{
    const std::vector<int> trace = WithNoisePeaks(LoadRun(0)[kStandardDye], int(state.range(0)));
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    std::vector<int> pos, h;
    FindStandardPeaks(trace, 0, int(trace.size()), pos, h, 16);
    FilterStandardPeaks(trace, pos, h, 16);
    std::vector<St_Point> points;
    float score = 0;
    for (auto _ : state) {
        score = MatchStandardCore(standard, pos, h, points, true);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["score"] = score;
    state.counters["peaks"] = double(pos.size());
    state.counters["matched"] = double(points.size());
}
BENCHMARK(BM_MatchStandardCore)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// MatchSizeStandard on the ladder run with 0, 1, 2 and 4 times as many noise peaks.
void BM_MatchSizeStandardWithNoise(benchmark::State &state)
{
    const std::vector<int> trace = WithNoisePeaks(LoadRun(0)[kStandardDye], int(state.range(0)));
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    std::vector<int> peaks;
    std::vector<St_Point> points;
    int16_t score = 0;
    for (auto _ : state) {
        MatchSizeStandard(standard, trace, 0, int(trace.size()), peaks, points, score);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["score"] = score;
    state.counters["peaks"] = double(peaks.size());
}
BENCHMARK(BM_MatchSizeStandardWithNoise)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// One sample's whole sizing: standard detection and matching, the
// calibration worked out once, and the five dyes resampled with it.
void BM_WholeSampleSizing(benchmark::State &state)
{
    const std::vector<std::vector<int>> dyes = LoadRun(int(state.range(0)));
    const int method = int(state.range(1));
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    std::vector<int> peaks;
    std::vector<St_Point> points;
    int16_t score = 0;
    std::vector<std::vector<int>> sized(dyes.size());
    for (auto _ : state) {
        const std::vector<int> &standardTrace = dyes[kStandardDye];
        MatchSizeStandard(standard, standardTrace, 0, int(standardTrace.size()), peaks, points, score);
        ClSizeCalibration calibration;
        calibration.Prepare(points, int(standardTrace.size()), method);
        for (size_t d = 0; d < dyes.size(); ++d) {
            sized[d] = dyes[d];
            calibration.Resample(sized[d]);
        }
        benchmark::DoNotOptimize(sized.data());
    }
    state.counters["length"] = double(sized[0].size());
}
BENCHMARK(BM_WholeSampleSizing)
    ->ArgsProduct({{0, 1, 2, 3}, {SizeAlign_LocalSouthern, SizeAlign_Cubic}})
    ->Unit(benchmark::kMillisecond);

// The same with ResampleToSizeAxis per dye, which works the calibration out
// for every dye again.
void BM_WholeSampleSizingPerDye(benchmark::State &state)
{
    const std::vector<std::vector<int>> dyes = LoadRun(0);
    const int method = int(state.range(0));
    const ClSizeStandard standard = MakeStandard(StandardSizes16());
    std::vector<int> peaks;
    std::vector<St_Point> points;
    int16_t score = 0;
    std::vector<std::vector<int>> sized(dyes.size());
    for (auto _ : state) {
        const std::vector<int> &standardTrace = dyes[kStandardDye];
        MatchSizeStandard(standard, standardTrace, 0, int(standardTrace.size()), peaks, points, score);
        for (size_t d = 0; d < dyes.size(); ++d) {
            sized[d] = dyes[d];
            ResampleToSizeAxis(points, sized[d], method);
        }
        benchmark::DoNotOptimize(sized.data());
    }
}
BENCHMARK(BM_WholeSampleSizingPerDye)->Arg(SizeAlign_LocalSouthern)->Arg(SizeAlign_Cubic)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
