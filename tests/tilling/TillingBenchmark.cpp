// The whole TILLING analysis of 96 traces of about 9 000 frames: the nine
// shared AFLP runs, each replicated with random stretches and shifts.

#include "modules/tilling/core/Tilling.h"

#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandardXml.h"
#include "sample/SampleFixtures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sys/resource.h>

namespace {

std::vector<std::unique_ptr<ClSample>> LoadWarpedRuns(int count)
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(PLEXO_TEST_DATA_DIR) + "/runs/aflp"))
        if (entry.path().extension() == ".fsa")
            files.push_back(entry.path().string());
    // Directory order is unspecified; sorting it, with the fixed seed below, gives each file the
    // same stretches and shifts on every run.
    std::sort(files.begin(), files.end());
    std::mt19937 random(34);
    std::uniform_real_distribution<double> stretch(0.98, 1.02);
    std::uniform_real_distribution<double> shift(-30, 30);
    std::vector<std::unique_ptr<ClSample>> samples;
    for (int i = 0; i < count; ++i) {
        auto sample = std::make_unique<ClSample>();
        if (!sample->LoadSampleFile(files[static_cast<std::size_t>(i) % files.size()]))
            throw std::runtime_error("run not loaded");
        ClMatrix<float> &m = sample->RawData.Traces.GetMatrix();
        // A copy, since the loop overwrites m and would otherwise interpolate from columns it has
        // already changed.
        const ClMatrix<float> source = m;
        const double a = stretch(random);
        const double b = shift(random);
        for (int r = 0; r < m.GetRowCount(); ++r)
            for (int c = 0; c < m.GetColCount(); ++c) {
                // Column c takes the source value at c * a + b, linearly interpolated: a = 1.01, b
                // = -30 and c = 150 give x = 121.5, half of column 121 and half of 122. The upper
                // clamp keeps k + 1 inside the row.
                const double x = std::clamp(c * a + b, 0.0, double(m.GetColCount() - 2));
                const int k = static_cast<int>(x);
                m.At(r, c) = static_cast<float>(source.At(r, k) * (k + 1 - x) + source.At(r, k + 1) * (x - k));
            }
        samples.push_back(std::move(sample));
    }
    return samples;
}

void BM_TillingAnalysis96(benchmark::State &state)
{
    TempFolder folder;
    const std::string standardFile = folder.File("LIZ500.xml");
    SaveSizeStandardXml(*MakeIdentifilerStandard(), standardFile);
    // Declared before the model, so the samples are destroyed after it and the raw pointers it is
    // given stay valid throughout.
    auto samples = LoadWarpedRuns(96);
    ClTilling model;
    for (auto &sample : samples)
        model.AddSample(sample.get());
    model.Options.SizeStdFile = standardFile;
    model.ApplyOptions();
    // Loading and warping stay outside the timed loop; every iteration analyses the same model
    // again.
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Analyze());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes; it is the peak of the whole process, loading included.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_TillingAnalysis96)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
