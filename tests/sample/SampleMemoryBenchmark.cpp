// Heap held by one loaded and analysed real sample, counted through the
// global allocation functions (a program of its own, so that the counting
// does not slow the timed benchmarks).

#include "SampleFixtures.h"

#include "settings/FragConfig.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> liveBytes{0};

} // namespace

// Live heap bytes, counted through the global allocation functions.
void *operator new(std::size_t size)
{
    auto *block = static_cast<std::size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    liveBytes += static_cast<long long>(size);
    return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
}

void operator delete(void *p) noexcept
{
    if (!p)
        return;
    auto *block = reinterpret_cast<std::size_t *>(static_cast<char *>(p) - sizeof(std::max_align_t));
    liveBytes -= static_cast<long long>(*block);
    std::free(block);
}

void operator delete(void *p, std::size_t) noexcept { operator delete(p); }

namespace {

// Heap held by one loaded and analysed sample, raw traces included.
void BM_AnalysedSampleMemory(benchmark::State &state)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    const St_DataProcOption options = IdentifilerOptions();
    const auto run = IdentifilerRuns[state.range(0)];
    long long held = 0;
    for (auto _ : state) {
        const long long before = liveBytes;
        auto sample = LoadRun(run, SampleType_Normal, panel.get(), standard.get());
        sample->ProcessRawData(options, StageSized);
        sample->CallSizes(options);
        sample->CallAlleles(options, IdentifilerAnalysisType, nullptr, nullptr);
        held = liveBytes - before;
    }
    state.counters["held_bytes"] = static_cast<double>(held);
    state.SetLabel(run);
}
BENCHMARK(BM_AnalysedSampleMemory)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
