// Speed of the whole analysis of one real sample (processing, size calling,
// allele calling), of its steps and of the raw-layer operations.

#include "SampleFixtures.h"

#include <benchmark/benchmark.h>



namespace {

// Times the analysis of real runs as a whole, then its three main steps, then single operations on
// the raw layer. The panel, size standard and options are shared by all benchmarks through Kit.
// The steps build on each other: ProcessRawData comes first, then CallSizes, SubtractBaseline on
// the allele layer and CallAlleles, and each pass starts again from ProcessRawData on the same
// sample.
struct St_Kit {
    std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    St_DataProcOption options = IdentifilerOptions();
};

St_Kit &Kit()
{
    // Built on the first call, which the benchmarks make before their timed loops, so loading is
    // not measured.
    static St_Kit kit;
    return kit;
}

void BM_AnalyseSample(benchmark::State &state)
{
    St_Kit &kit = Kit();
    const auto run = IdentifilerRuns[state.range(0)];
    auto sample = LoadRun(run, SampleType_Normal, kit.panel.get(), kit.standard.get());
    for (auto _ : state) {
        sample->ProcessRawData(kit.options, StageSized);
        benchmark::DoNotOptimize(sample->CallSizes(kit.options, false)); // every pass sizes anew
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
    auto sample = LoadRun(IdentifilerRuns[1], SampleType_Normal, kit.panel.get(), kit.standard.get());
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // For steps 1 and 2 the clock stands still until the measured call. Each way through the
        // loop ends with it running, so the next pass can pause it again.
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
        // Preparation for CallAlleles, done before the clock resumes and so not part of its time.
        sample->AlleleData.SubtractBaseline();
        state.ResumeTiming();
        sample->CallAlleles(kit.options, IdentifilerAnalysisType, nullptr, nullptr);
    }
    state.SetLabel(step == 0 ? "ProcessRawData" : step == 1 ? "CallSizes" : "CallAlleles");
}
BENCHMARK(BM_AnalysisStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One raw-layer operation on a fresh copy of the positive control's traces.
void BM_LayerOperation(benchmark::State &state)
{
    St_Kit &kit = Kit();
    auto sample = LoadRun(IdentifilerRuns[1], SampleType_Normal, kit.panel.get(), kit.standard.get());
    sample->FindDataStart(StageRaw);
    const int op = static_cast<int>(state.range(0));
    ClMatrixData layer;
    for (auto _ : state) {
        state.PauseTiming();
        // The operations change the traces in place, so without a new copy later passes would work
        // on data already treated.
        layer.CopyMatrixDataFrom(sample->RawData);
        state.ResumeTiming();
        switch (op) {
        case 0: layer.FindDataStart(4, kit.standard.get()); break;
        case 1: layer.SubtractBaseline(); break;
        case 2: layer.RepairSaturation(4); break;
        case 3: layer.RemoveSpikes(); break;
        case 4: layer.SmoothData(75, true); break;
        default: layer.RefineMatrix(true); break;
        }
    }
    // Indexed by op, so the order must follow the switch above, and the length must fit the range
    // registered below.
    static const char *const names[] = {"FindDataStart", "SubtractBaseline", "RepairSaturation",
                                        "RemoveSpikes",  "SmoothData fast", "RefineMatrix"};
    state.SetLabel(names[op]);
}
BENCHMARK(BM_LayerOperation)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
