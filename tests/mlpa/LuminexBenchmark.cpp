// Reading the shared 96-well Luminex export and generated exports of many
// wells, and building the MLPA samples of the 96 wells.

#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"

#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

const std::string Export96 = std::string(PLEXO_TEST_DATA_DIR) + "/luminex/luminex_xPONENT_example01.csv";

// One object is loaded again in each iteration, so a load has to replace the samples of the one
// before; if they piled up, the count would no longer be 96.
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

// An export of the given number of wells with 21 probes: the median block and
// the count block, each well on a row of its own in both.
void WriteManyWellExport(const std::string &path, int wells)
{
    constexpr int Probes = 21;
    std::ofstream out(path, std::ios::binary);
    out << "Program,xPONENT\r\nSamples," << wells << ",Min Events,100\r\n\r\n";
    std::string heading = "Location,Sample";
    for (int p = 0; p < Probes; ++p)
        heading += ",probe" + std::to_string(p);
    heading += ",Total Events\r\n";
    for (const char *type : {"Median", "Count"}) {
        out << "DataType:," << type << "\r\n" << heading;
        for (int w = 0; w < wells; ++w) {
            // Wells run down the columns of 8 rows, and a new plate starts after 96: w = 0 gives
            // 1(1,A1), w = 8 gives 9(1,A2) and w = 96 gives 97(2,A1). The quotes keep the comma
            // inside the cell.
            out << '"' << w + 1 << "(" << w / 96 + 1 << "," << char('A' + w % 8) << w % 96 / 8 + 1 << ")\",Unknown"
                << w + 1;
            for (int p = 0; p < Probes; ++p)
                out << ',' << 1000 + (w * 37 + p * 211) % 30000 << (p % 2 ? ".5" : "");
            out << ',' << 2000 + w % 500 << "\r\n";
        }
        out << "\r\n";
    }
}

// The file is written before the timed loop, so only reading is measured.
void BM_LuminexReadManyWells(benchmark::State &state)
{
    const int wells = int(state.range(0));
    TempFolder folder;
    const std::string path = folder.File("wells.csv");
    WriteManyWellExport(path, wells);
    ClLuminex luminex;
    for (auto _ : state) {
        // The last well must hold a count for each probe, which shows that the second block was
        // read to its end. The sample count is tested first, so the index is valid.
        if (!luminex.LoadFile(path) || luminex.Samples.GetCount() != wells ||
            luminex.Samples.GetItem(wells - 1)->Counts.size() != luminex.Probes.size())
            state.SkipWithError("the export was not read");
        benchmark::DoNotOptimize(luminex.Samples.GetCount());
    }
}
// Two sizes, one double the other, show whether the time grows in step with the wells.
BENCHMARK(BM_LuminexReadManyWells)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LuminexBuildSamples96(benchmark::State &state)
{
    ClLuminex luminex;
    if (!luminex.LoadFile(Export96)) {
        state.SkipWithError("the export was not read");
        return;
    }
    for (auto _ : state) {
        PrepareLuminexValues(luminex);
        // The samples point to this panel. It is declared before them and so destroyed after them
        // in each round.
        ClPanel panel;
        BuildLuminexPanel(luminex, panel);
        auto samples = BuildLuminexSamples(luminex, &panel, 35);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_LuminexBuildSamples96)->Unit(benchmark::kMillisecond);

} // namespace
