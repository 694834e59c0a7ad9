// Loading the shared real run files: parse and normalise one .fsa run, and
// the reader on its own.

#include "common/AbifTestTraces.h"
#include "model/io/Abidata.h"
#include "model/io/Bx1_fileio.h"
#include "model/sample/Sample.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The argument picks one of the four runs. The path is looked up before the loop, so only loading
// is timed.
void BM_LoadFsaSample(benchmark::State &state)
{
    const std::string path = IdentifilerRunPaths()[size_t(state.range(0))];
    for (auto _ : state) {
        // A fresh sample per iteration keeps earlier data from shortening the work; its
        // construction and destruction are timed too.
        ClSample sample;
        if (!sample.LoadSampleFile(path))
            state.SkipWithError("load failed");
        // Uses the result, so that the compiler cannot drop the load.
        benchmark::DoNotOptimize(sample.RawData.Traces.GetRow(4));
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(BM_LoadFsaSample)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Reads the same first run without building a sample, so the difference to BM_LoadFsaSample/0 is
// the cost of the work around the reader.
void BM_ReadAbifFile(benchmark::State &state)
{
    const std::string path = IdentifilerRunPaths()[0];
    for (auto _ : state) {
        abidata::St_ABIInfo info;
        ClMatrix<float> raw;
        AbifReadTargets targets;
        targets.Info = &info;
        targets.Raw = &raw;
        AbifReadOptions options;
        options.ReadInfo = options.ReadRaw = 1;
        if (!ReadAbifFile(path, targets, options))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(raw.GetRow(0));
    }
}
BENCHMARK(BM_ReadAbifFile)->Unit(benchmark::kMicrosecond);

void BM_LoadBx1Sample(benchmark::State &state)
{
    // Preparation outside the timed loop: the first run is converted to a BX1 file once, with its
    // traces already normalised.
    ClSample source;
    source.LoadSampleFile(IdentifilerRunPaths()[0]);
    const std::string path = (std::filesystem::temp_directory_path() / "plexo_bench_ladder.bx1").string();
    if (!Bx1Writer(path, source.RawData.Traces.GetMatrix(), 0)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        ClSample sample;
        if (!sample.LoadSampleFile(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(sample.RawData.Traces.GetRow(0));
    }
    // Must come after the loop, since every iteration reads the file again.
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadBx1Sample)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
