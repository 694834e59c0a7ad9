// Speed of the panel files, the GeneMapper import and the marker algorithms.

#include "common/AbifTestTraces.h"
#include "panels/markers/PanelMatching.h"
#include "panels/markers/SummaryCurves.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/PanelXml.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

// The data folder is set at compile time, so the benchmarks do not depend on the working
// directory.
std::string KitFile(const std::string &name) { return std::string(PLEXO_TEST_DATA_DIR) + "/panels/" + name; }

// Gives the benchmarks a panel of realistic size. The panel file goes first, because bins are
// matched to panels already imported, and at(0) throws if the import produced none.
ClPanel FusionPanel()
{
    ClGeneMapperImport import;
    import.ImportForeignPanelFile(KitFile("PowerPlex_Fusion_Panels_IDX_v1.0.txt"));
    import.ImportForeignBinFile(KitFile("PowerPlex_Fusion_Bins_IDX_v1.0.txt"));
    ClPanel panel;
    GMPanelToPanel(import.Panels.at(0), panel);
    return panel;
}

// Each pass starts with a new importer, so the time covers opening, reading and matching both
// files and freeing the result.
void BM_ImportGeneMapperKit(benchmark::State &state)
{
    for (auto _ : state) {
        ClGeneMapperImport import;
        import.ImportForeignPanelFile(KitFile("PowerPlex_Fusion_Panels_IDX_v1.0.txt"));
        import.ImportForeignBinFile(KitFile("PowerPlex_Fusion_Bins_IDX_v1.0.txt"));
        benchmark::DoNotOptimize(import.Panels.data());
    }
}
BENCHMARK(BM_ImportGeneMapperKit)->Unit(benchmark::kMicrosecond);

// Saving and loading use the same file name. Benchmarks run one after the other, and each of the
// two writes the file itself and removes it at the end.
std::string TempPanelPath() { return (std::filesystem::temp_directory_path() / "plexo_bench_panel.xml").string(); }

void BM_SavePanelXml(benchmark::State &state)
{
    const ClPanel panel = FusionPanel();
    const std::string path = TempPanelPath();
    // From the second pass on, the file exists and is overwritten.
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePanelXml(panel, path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SavePanelXml)->Unit(benchmark::kMicrosecond);

void BM_LoadPanelXml(benchmark::State &state)
{
    const std::string path = TempPanelPath();
    // The file is written before the loop, so only the reading is timed.
    SavePanelXml(FusionPanel(), path);
    for (auto _ : state) {
        ClPanel panel;
        benchmark::DoNotOptimize(LoadPanelXml(panel, path));
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPanelXml)->Unit(benchmark::kMicrosecond);

void BM_PanelStreamRoundTrip(benchmark::State &state)
{
    const ClPanel panel = FusionPanel();
    for (auto _ : state) {
        // A new stream for each pass keeps the records from piling up and lets reading begin at
        // the start.
        std::stringstream stream;
        ClPanel::WriteToStream(stream, panel);
        ClPanel read;
        ClPanel::ReadFromStream(stream, read);
        benchmark::DoNotOptimize(read.Loci.GetCount());
    }
}
BENCHMARK(BM_PanelStreamRoundTrip)->Unit(benchmark::kMicrosecond);

// The four real Identifiler runs as trace matrices (5 dyes x 13 450 points).
std::vector<ClMatrix<float>> RunMatrices()
{
    std::vector<ClMatrix<float>> matrices;
    for (const std::string &path : IdentifilerRunPaths()) {
        const St_AbifTestRun run = LoadAbifTestRun(path);
        const int rows = static_cast<int>(run.channels.size());
        const int columns = static_cast<int>(run.channels.at(0).size());
        // The first channel sets the width. A shorter channel keeps zeros at its end and a longer
        // one is cut there.
        ClMatrix<float> matrix(rows, columns, 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < columns && i < static_cast<int>(run.channels[size_t(r)].size()); ++i)
                matrix.At(r, i) = run.channels[size_t(r)][size_t(i)];
        matrices.push_back(std::move(matrix));
    }
    return matrices;
}

void BM_BuildSummaryCurves(benchmark::State &state)
{
    const std::vector<ClMatrix<float>> matrices = RunMatrices();
    std::vector<St_MarkerSample> samples(matrices.size());
    // The samples only point to the matrices, so that vector has to outlive them and must not grow
    // after this.
    for (size_t i = 0; i < matrices.size(); ++i)
        samples[i].SizedTraces = &matrices[i];
    ClMatrix<float> average, maximum;
    for (auto _ : state) {
        BuildSummaryCurves(samples, average, maximum);
        benchmark::DoNotOptimize(average.GetData());
    }
}
BENCHMARK(BM_BuildSummaryCurves)->Unit(benchmark::kMicrosecond);

void BM_FindCurvePeaks(benchmark::State &state)
{
    const std::vector<ClMatrix<float>> matrices = RunMatrices();
    std::vector<St_MarkerSample> samples(matrices.size());
    for (size_t i = 0; i < matrices.size(); ++i)
        samples[i].SizedTraces = &matrices[i];
    ClMatrix<float> average, maximum;
    // The curves are built once outside the loop, which leaves only the peak search in the timing.
    BuildSummaryCurves(samples, average, maximum);
    const int count = average.GetColCount();
    for (auto _ : state) {
        St_PeakTable peaks;
        // Searches the whole width of the first dye, with a fresh peak table on each pass so that
        // no earlier peaks remain.
        FindCurvePeaks(average.GetRow(0), maximum.GetRow(0), count, 0, count, 100, 8, peaks);
        benchmark::DoNotOptimize(peaks.GetCount());
    }
}
BENCHMARK(BM_FindCurvePeaks)->Unit(benchmark::kMicrosecond);

// The blue markers of the Fusion panel against a curve of Gaussian peaks on
// their bins, shifted by 2 bp.
void BM_MatchPanelToSamples(benchmark::State &state)
{
    const ClPanel source = FusionPanel();
    const int count = 6000;
    std::vector<float> curve(count, 0.0f);
    for (const ClLocus *locus : source.Loci.GetVector()) {
        if (locus->DyeIndex != 0)
            continue;
        for (const St_Allele *bin : locus->GetVector()) {
            // The curve has ten points per bp, so its 6000 points reach to 600 bp. A bin at 100.0
            // gets its peak at point 1020, which is (100 + 2) * 10, with 0.5 added for rounding.
            const int centre = static_cast<int>((bin->Size + 2.0f) * 10.0f + 0.5f);
            // The peak has a sigma of 3 points, or 0.3 bp, and is drawn 15 points to either side.
            // At that distance it has fallen from 1000 to about 0.004, so the cut does not matter.
            // The bounds keep it inside the curve, and overlapping peaks add up.
            for (int i = std::max(0, centre - 15); i < std::min(count, centre + 16); ++i)
                curve[size_t(i)] += 1000.0f * std::exp(-0.5f * float((i - centre) * (i - centre)) / 9.0f);
        }
    }
    const std::vector<St_MarkerSample> samples(1);
    for (auto _ : state) {
        // Matching gets a panel it may change, so each pass works on a new copy. Copying and
        // setting the heights are therefore part of the measured time.
        ClPanel panel = source;
        for (ClLocus *locus : panel.Loci.GetVector())
            for (St_Allele *bin : locus->GetVector())
                bin->Height = 1000;
        benchmark::DoNotOptimize(MatchPanelToSamples(&panel, 0, samples, curve.data(), curve.data(), count, 80));
    }
}
BENCHMARK(BM_MatchPanelToSamples)->Unit(benchmark::kMicrosecond);

} // namespace

// Expands to the program's main function, so it has to stand outside the namespace.
BENCHMARK_MAIN();
