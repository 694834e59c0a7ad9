// The trisomy run over 400 real samples (the four Identifiler runs 100 times;
// and 400 of the three non-ladder runs, as a screening plate holds them) and
// the reanalysis of one marker; the trimmed slope fit over a marker's normal
// points against the plain scan; the quantitative methods on 96 entries of
// the real dosage runs.
#include "modules/trisomy/model/QuantitativeAnalysis.h"
#include "modules/trisomy/model/Trisomy.h"

#include "PlainTrimmedFit.h"

#include "reports/ReportFixtures.h"
#include "settings/DataProcOption.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// Times the full trisomy run, the reanalysis of one marker, two versions of the trimmed slope fit
// and the two quantitative methods. The plate project and the dosage runs are costly to prepare,
// so each is built once on first use and then shared by later calls. Preparation stands before the
// timed loops, and a benchmark whose samples could not be prepared reports an error instead of a
// time. The fits work on generated points from a fixed seed, so both versions get the same input
// for the same number of distances.
struct St_Plate {
    // The folder and the message sink are declared before the project, so they exist while it is
    // built and outlive it.
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    // The four runs a hundred times make 400 samples. The pointer is null when the project could
    // not be made, which the benchmarks test before they use it.
    std::unique_ptr<ClProject> project = MakeIdentifilerProject(100);
};

St_Plate &Plate()
{
    // A local static is built on the first call, so a run that filters out the plate benchmarks
    // does not pay for it.
    static St_Plate plate;
    return plate;
}

// 400 units: every enabled sample, or the non-ladder samples repeated.
void FillTrisomy(ClTrisomy &trisomy, ClProject &project, bool withLadders)
{
    std::vector<ClSample *> enabled, chosen;
    project.Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled)
        if (withLadders || sample->GetDisplayName(false) != "Identifiler LADDER.fsa")
            chosen.push_back(sample);
    // Goes round the chosen samples until 400 units are added. With 300 non-ladder samples, k =
    // 300 takes the first one again. The check for an empty list also keeps the modulo from
    // dividing by zero.
    for (size_t k = 0; k < 400 && !chosen.empty(); ++k)
        trisomy.AddSample(chosen[k % chosen.size()]);
}

void BM_TrisomyFullRun(benchmark::State &state)
{
    ClProject *project = Plate().project.get();
    if (!project) {
        // SkipWithError does not leave the function, so the return is needed before the null
        // project is used.
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    ClTrisomy trisomy;
    FillTrisomy(trisomy, *project, state.range(0) != 0);
    for (auto _ : state) {
        trisomy.Run();
        // Uses the result so that the optimiser cannot drop the work.
        benchmark::DoNotOptimize(trisomy.GetMarkerStatCount());
    }
    state.counters["samples"] = double(trisomy.GetCount());
    state.counters["markers"] = double(trisomy.GetMarkerStatCount());
}
// Argument 0 leaves the ladders out, 1 takes them in.
BENCHMARK(BM_TrisomyFullRun)->ArgName("ladders")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TrisomyReanalyzeMarker(benchmark::State &state)
{
    ClProject *project = Plate().project.get();
    if (!project) {
        state.SkipWithError("the plate could not be analysed");
        return;
    }
    ClTrisomy trisomy;
    FillTrisomy(trisomy, *project, state.range(0) != 0);
    // One untimed full run comes first, so the reanalysis starts on a finished analysis.
    trisomy.Run();
    for (auto _ : state)
        trisomy.ReanalyzeMarker(3);
}
BENCHMARK(BM_TrisomyReanalyzeMarker)->ArgName("ladders")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 5700 normal points, as a marker of the plate with ladders gives them, over
// the given number of distinct distances (tenths of a base pair) with
// distinct ratios: the plate's repeated runs give about 50 distances, a plate
// of different runs a few hundred.
void TrimmedFitPoints(int distances, std::vector<float> &x, std::vector<float> &y)
{
    // The fixed seed makes the points the same in every run of the program.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tenths(0, 900);
    std::normal_distribution<float> noise(0.0f, 0.08f);
    // Distances are drawn with repeats possible, so the given number is an upper limit on how many
    // differ.
    std::vector<float> d(static_cast<size_t>(distances));
    for (float &v : d)
        v = float(tenths(random));
    x.clear();
    y.clear();
    for (int i = 0; i < 5700; ++i) {
        x.push_back(d[size_t(random()) % d.size()]);
        y.push_back(1.0f + 0.0004f * x.back() + noise(random));
    }
}

void BM_TrimmedSlopeFit(benchmark::State &state)
{
    std::vector<float> x, y;
    TrimmedFitPoints(int(state.range(0)), x, y);
    for (auto _ : state) {
        // Fresh copies give every round the same points, whatever the fit does to its vectors. The
        // copying is part of the measured time.
        std::vector<float> fx = x, fy = y;
        float slope = 0;
        FitTrimmedSlope(fx, fy, 0.5f, slope, 0);
        benchmark::DoNotOptimize(slope);
    }
}
BENCHMARK(BM_TrimmedSlopeFit)->ArgName("distances")->Arg(50)->Arg(400)->Arg(5700)->Unit(benchmark::kMillisecond);

void BM_PlainTrimmedSlopeFit(benchmark::State &state)
{
    std::vector<float> x, y;
    TrimmedFitPoints(int(state.range(0)), x, y);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainTrimmedFit(x, y, 0.5f, 0, 0).slope);
}
// The plain scan has no 5700 case, so the two fits can be compared at 50 and 400 distances only.
BENCHMARK(BM_PlainTrimmedSlopeFit)->ArgName("distances")->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

// Loads and calls the dosage runs with one size standard and one marker. The samples hold plain
// pointers to both, so they are declared last and are destroyed first. For the same reason the
// object must stay where it was built.
struct St_DosageRuns {
    ClSizeStandard standard;
    ClPanel panel;
    std::vector<std::unique_ptr<ClSample>> samples;

    St_DosageRuns()
    {
        standard.DyeIndex = 4;
        standard.Sizes = {60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300, 314,
                          320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
        // These lists run parallel to Sizes and need its length; they are filled before
        // UpdateDisabledList is called.
        standard.SIZESTDFLAG.assign(standard.Sizes.size(), 1);
        standard.SizeComments.assign(standard.Sizes.size(), "");
        standard.Heights.assign(standard.Sizes.size(), 0);
        standard.Widths.assign(standard.Sizes.size(), 0);
        standard.UpdateDisabledList();
        auto *marker = new ClLocus("assays", 0, true);
        // Marker bounds are in base pairs, while the regions of the benchmark below are in tenths:
        // 290 here is 2900 there.
        marker->LowerBoundary = 140;
        marker->UpperBoundary = 290;
        panel.Loci.Add(marker);
        St_DataProcOption options;
        SetDefaultsForAnalysisType(options, 2);
        for (const auto &entry : std::filesystem::directory_iterator(TestDataPath("runs/prt-cnv"))) {
            // rfind with position 0 can match only at the start, so this keeps the files whose
            // names begin with the prefix.
            if (entry.path().filename().string().rfind("Multi_K", 0) != 0)
                continue;
            auto sample = std::make_unique<ClSample>();
            if (!sample->LoadSampleFile(entry.path().string()))
                continue;
            // Panel and standard are set first, then the raw data is processed, sized, freed of
            // its baseline if the options ask for it, and called. A run that cannot be loaded or
            // sized is left out, so the list may end up empty.
            sample->Panel = &panel;
            sample->SizeStandard = &standard;
            sample->ProcessRawData(options, StageSized);
            if (!sample->CallSizes(options))
                continue;
            if (options.DoBaselineSubtract)
                sample->AlleleData.SubtractBaseline();
            sample->CallAlleles(options, 2, nullptr, nullptr);
            samples.push_back(std::move(sample));
        }
    }
};

void BM_QuantitativeBothMethods96(benchmark::State &state)
{
    // The function may be called several times while the iteration count is settled; the static
    // keeps the runs from being loaded again.
    static St_DosageRuns runs;
    if (runs.samples.empty()) {
        state.SkipWithError("the dosage runs could not be sized");
        return;
    }
    std::vector<std::unique_ptr<St_QuantitativeAnalysis>> analyses;
    for (int k = 0; k < 96; ++k) {
        auto analysis = std::make_unique<St_QuantitativeAnalysis>(runs.samples[size_t(k) % runs.samples.size()].get());
        analysis->data[0].RegionStart = 1400;
        analysis->data[0].RegionEnd = 2900;
        analyses.push_back(std::move(analysis));
    }
    // This one keeps the option's default method; the other is set to method 1.
    St_QuantitativeOption curtain, deconvolute;
    deconvolute.AnalysisMethod = 1;
    for (auto _ : state)
        for (auto &analysis : analyses) {
            AnalyzeDyePeaks(analysis->sample, analysis.get(), &curtain, 0);
            AnalyzeDyePeaks(analysis->sample, analysis.get(), &deconvolute, 0);
        }
    // Both methods write to the same analysis, so the counter shows the peaks as the
    // deconvolution, called last, left them.
    state.counters["peaks"] = double(analyses[0]->data[0].Peaks.size());
}
BENCHMARK(BM_QuantitativeBothMethods96)->Unit(benchmark::kMillisecond);

} // namespace
