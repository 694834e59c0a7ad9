// Speed of the foundation types on work of the sizes the program meets: real
// kit files, a real run's trace matrix, peak tables of a sample.

#include "analysis/text/TextConvert.h"
#include "common/AbifTestTraces.h"
#include "model/base/PeakRecords.h"
#include "wavemill/Matrix.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

// If the file cannot be opened, the first getline fails and the result is an empty vector, with no
// error raised.
std::vector<std::string> ReadLines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every line of a real bin file split at tabs, its size and windows converted.
void BM_SplitAndConvertBinFile(benchmark::State &state)
{
    // Reading stays outside the timed loop, so that the disk does not count towards the result.
    const std::vector<std::string> lines = ReadLines(TestDataPath("panels/PowerPlex_Fusion_Bins_IDX_v1.0.txt"));
    std::vector<std::string> fields;
    for (auto _ : state) {
        double sum = 0;
        for (const std::string &line : lines)
            if (SplitText(line.c_str(), "\t", fields) == 4 && fields[0] != "Marker Name")
                for (int k = 1; k < 4; ++k)
                    sum += TextToFloat(fields[static_cast<size_t>(k)]);
        // Without this the compiler could drop the conversions, since nothing else uses the sum.
        benchmark::DoNotOptimize(sum);
    }
    // Counts each line read, including the header and lines that do not split into four fields.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_SplitAndConvertBinFile);

void BM_TextToInt(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToInt("  13450 "));
}
BENCHMARK(BM_TextToInt);

void BM_FloatToText(benchmark::State &state)
{
    // The value grows by 0.01 per pass, so the loop does not format one constant again and again.
    double v = 123.456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToText(v, 2));
        v += 0.01;
    }
}
BENCHMARK(BM_FloatToText);

// A 5-dye colour matrix.
void BM_InvertColourMatrix(benchmark::State &state)
{
    // Ones on the diagonal and 0.05 * (i + j) elsewhere, for example 0.05 at (0, 1) and 0.35 at
    // (3, 4). InvertMatrix leaves its argument alone, so each pass does the same work.
    ClMatrix<float> m(5, 5, 0.0f);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            m.At(i, j) = i == j ? 1.0f : 0.05f * static_cast<float>(i + j);
    for (auto _ : state)
        benchmark::DoNotOptimize(InvertMatrix(m));
}
BENCHMARK(BM_InvertColourMatrix);

// Puts channels in rows and scans in columns. The width is taken from channel 0, so the run needs
// at least one channel and none may be shorter than the first.
DynMatrix LoadTraces()
{
    const St_AbifTestRun run = LoadAbifTestRun(TestDataPath("runs/identifiler/Identifiler LADDER.fsa"));
    DynMatrix traces;
    traces.GetMatrix().Resize(static_cast<int>(run.channels.size()), static_cast<int>(run.channels[0].size()));
    for (int c = 0; c < traces.GetRowCount(); ++c)
        for (int s = 0; s < traces.GetColCount(); ++s)
            traces.At(c, s) = run.channels[static_cast<size_t>(c)][static_cast<size_t>(s)];
    return traces;
}

// Copying a real run's 5 x 13450 trace matrix, as charts copy a layer.
void BM_CopyTraceMatrix(benchmark::State &state)
{
    const DynMatrix traces = LoadTraces();
    for (auto _ : state) {
        // The copy is made and destroyed inside the loop, so the time covers allocating and
        // freeing too.
        DynMatrix copy(traces);
        benchmark::DoNotOptimize(copy.GetData());
    }
    // A 5 x 13450 matrix of 4-byte floats counts as 269000 bytes per copy.
    state.SetBytesProcessed(state.iterations() * traces.GetRowCount() * traces.GetColCount() *
                            static_cast<int64_t>(sizeof(float)));
}
BENCHMARK(BM_CopyTraceMatrix);

// The constant seed gives the same peaks on each run, which keeps timings comparable.
void FillPeaks(St_AllelePeakTable &table, int n)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> dye(0, 4);
    std::uniform_real_distribution<float> size(60, 500);
    for (int i = 0; i < n; ++i) {
        St_AllelePeak *p = table.New();
        p->Dye = dye(random);
        p->Size = size(random);
        p->Position = static_cast<int>(p->Size * 10);
    }
}

void BM_SortPeaksByDyeAndSize(benchmark::State &state)
{
    St_AllelePeakTable table;
    FillPeaks(table, static_cast<int>(state.range(0)));
    // Sorting rearranges the pointers in the table, so the original order is kept here and put
    // back before each pass. Otherwise later passes would time an already sorted table. The set of
    // pointers stays the same, so the table still owns its peaks.
    const std::vector<St_AllelePeak *> unsorted = table.GetVector();
    for (auto _ : state) {
        table.GetVector() = unsorted;
        SortPeaksByDyeAndSize(table);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortPeaksByDyeAndSize)->Arg(200)->Arg(2000);

void BM_ReadAllelePeakTable(benchmark::State &state)
{
    St_AllelePeakTable table;
    FillPeaks(table, static_cast<int>(state.range(0)));
    std::ostringstream out;
    WriteAllelePeakTable(out, table);
    const std::string bytes = out.str();
    St_AllelePeakTable back;
    for (auto _ : state) {
        // Reading uses up the stream, so each pass needs a new one, and its copy of the bytes is
        // timed as well.
        std::istringstream in(bytes);
        benchmark::DoNotOptimize(ReadAllelePeakTable(in, back));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAllelePeakTable)->Arg(2000);

} // namespace

BENCHMARK_MAIN();
