// Speed of the whole analysis of one real sample (processing, size calling,
// allele calling) and the heap it holds once analysed.

#include "SampleFixtures.h"

#include "app/config/FragConfig.h"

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

const char *const Runs[] = {"Identifiler LADDER.fsa", "Positive Control.fsa", "Negative Control.fsa",
                            "MIX05case2_victim.fsa"};

struct St_Kit {
    std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    St_DataProcOption options = IdentifilerOptions();
};

St_Kit &Kit()
{
    static St_Kit kit;
    return kit;
}

void BM_AnalyseSample(benchmark::State &state)
{
    St_Kit &kit = Kit();
    const auto run = Runs[state.range(0)];
    auto sample = LoadRun(run, SampleType_Normal, kit.panel.get(), kit.standard.get());
    FragConfig.OldCalibrationAnswered = true; // every pass sizes anew
    FragConfig.KeepOldCalibration = false;
    for (auto _ : state) {
        sample->ProcessRawData(kit.options, StageSized);
        benchmark::DoNotOptimize(sample->CallSizes(kit.options));
        sample->AlleleData.SubtractBaseline();
        benchmark::DoNotOptimize(sample->CallAlleles(kit.options, IdentifilerAnalysisType, nullptr, nullptr));
    }
    state.SetLabel(run);
}
BENCHMARK(BM_AnalyseSample)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The three steps apart, on the positive control.
void BM_AnalysisStep(benchmark::State &state)
{
    St_Kit &kit = Kit();
    auto sample = LoadRun(Runs[1], SampleType_Normal, kit.panel.get(), kit.standard.get());
    FragConfig.OldCalibrationAnswered = true;
    FragConfig.KeepOldCalibration = false;
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (step != 0)
            state.PauseTiming();
        sample->ProcessRawData(kit.options, StageSized);
        if (step == 0)
            continue;
        if (step == 1)
            state.ResumeTiming();
        sample->CallSizes(kit.options);
        if (step == 1)
            continue;
        sample->AlleleData.SubtractBaseline();
        state.ResumeTiming();
        sample->CallAlleles(kit.options, IdentifilerAnalysisType, nullptr, nullptr);
    }
    state.SetLabel(step == 0 ? "ProcessRawData" : step == 1 ? "CallSizes" : "CallAlleles");
}
BENCHMARK(BM_AnalysisStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Heap held by one loaded and analysed sample, raw traces included.
void BM_AnalysedSampleMemory(benchmark::State &state)
{
    St_Kit &kit = Kit();
    const auto run = Runs[state.range(0)];
    long long held = 0;
    for (auto _ : state) {
        const long long before = liveBytes;
        auto sample = LoadRun(run, SampleType_Normal, kit.panel.get(), kit.standard.get());
        sample->ProcessRawData(kit.options, StageSized);
        sample->CallSizes(kit.options);
        sample->CallAlleles(kit.options, IdentifilerAnalysisType, nullptr, nullptr);
        held = liveBytes - before;
    }
    state.counters["held_bytes"] = static_cast<double>(held);
    state.SetLabel(run);
}
BENCHMARK(BM_AnalysedSampleMemory)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
