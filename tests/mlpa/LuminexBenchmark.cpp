// Reading the shared 96-well Luminex export, and building its MLPA samples.

#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string Export96 = std::string(PLEXO_TEST_DATA_DIR) + "/luminex/luminex_xPONENT_example01.csv";

void BM_LuminexRead96(benchmark::State &state)
{
    ClLuminex luminex;
    for (auto _ : state) {
        if (!luminex.LoadFile(Export96) || luminex.Samples.GetCount() != 96)
            state.SkipWithError("the export was not read");
        benchmark::DoNotOptimize(luminex.Samples.GetCount());
    }
}
BENCHMARK(BM_LuminexRead96)->Unit(benchmark::kMillisecond);

void BM_LuminexBuildSamples96(benchmark::State &state)
{
    ClLuminex luminex;
    if (!luminex.LoadFile(Export96)) {
        state.SkipWithError("the export was not read");
        return;
    }
    for (auto _ : state) {
        PrepareLuminexValues(luminex);
        ClPanel panel;
        BuildLuminexPanel(luminex, panel);
        auto samples = BuildLuminexSamples(luminex, &panel, 35);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_LuminexBuildSamples96)->Unit(benchmark::kMillisecond);

} // namespace
