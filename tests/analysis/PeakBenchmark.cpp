// Speed of the peak routines that allele calling runs on every dye: tops,
// scores against the local noise and peak bounds, on the dyes of the shared
// positive-control run (raw traces).

#include "analysis/core/PeakFinding.h"

#include "common/AbifTestTraces.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

std::vector<std::vector<int>> LoadRun(int index)
{
    std::vector<std::vector<int>> dyes;
    for (const std::vector<int16_t> &channel : LoadAbifTestRun(IdentifilerRunPaths().at(size_t(index))).channels)
        dyes.emplace_back(channel.begin(), channel.end());
    return dyes;
}

// The tops of every dye above a tenth of its tallest point, as allele calling asks.
std::vector<std::vector<int>> TopsOf(const std::vector<std::vector<int>> &dyes)
{
    std::vector<std::vector<int>> tops;
    for (const std::vector<int> &d : dyes) {
        std::vector<int> positions, heights;
        const int tallest = *std::max_element(d.begin(), d.end());
        FindPeaks(d, 0, int(d.size()), positions, heights, tallest / 10);
        tops.push_back(positions);
    }
    return tops;
}

void BM_FindPeaks(benchmark::State &state)
{
    const std::vector<std::vector<int>> dyes = LoadRun(1);
    std::vector<int> positions, heights;
    for (auto _ : state) {
        for (const std::vector<int> &d : dyes) {
            FindPeaks(d, 0, int(d.size()), positions, heights, int(state.range(0)));
            benchmark::DoNotOptimize(positions.data());
        }
    }
}
BENCHMARK(BM_FindPeaks)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ScorePeaks(benchmark::State &state)
{
    const std::vector<std::vector<int>> dyes = LoadRun(1);
    const std::vector<std::vector<int>> tops = TopsOf(dyes);
    std::vector<float> scores, probabilities;
    size_t peaks = 0;
    for (auto _ : state) {
        peaks = 0;
        for (size_t d = 0; d < dyes.size(); ++d) {
            ScorePeaks(dyes[d], 0, int(dyes[d].size()), tops[d], scores, probabilities);
            benchmark::DoNotOptimize(scores.data());
            peaks += tops[d].size();
        }
    }
    state.counters["peaks"] = double(peaks);
}
BENCHMARK(BM_ScorePeaks)->Unit(benchmark::kMicrosecond);

void BM_FindPeakBounds(benchmark::State &state)
{
    const std::vector<std::vector<int>> dyes = LoadRun(1);
    const std::vector<std::vector<int>> tops = TopsOf(dyes);
    std::vector<int> starts, ends;
    for (auto _ : state) {
        for (size_t d = 0; d < dyes.size(); ++d) {
            FindPeakBounds(dyes[d], tops[d], starts, ends, 3, 30);
            benchmark::DoNotOptimize(starts.data());
        }
    }
}
BENCHMARK(BM_FindPeakBounds)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
