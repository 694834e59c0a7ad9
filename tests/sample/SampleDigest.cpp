// Digests of the analysed layers of the four real Identifiler runs: the
// processed traces, the sized allele-layer traces and the whole sample record
// after allele calling, against the golden lines in SampleDigest.golden. Speed
// work must leave every line unchanged; CTest runs it on the automatic vector
// path and with the baseline forced (PLEXO_BASELINE_VECTORS).

#include "SampleFixtures.h"

#include "analysis/core/VectorPaths.h"
#include "platform/cpu/WideVectors.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

uint64_t Fnv(const void *data, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t LayerDigest(const ClMatrixData &layer)
{
    const int rows = layer.Traces.GetRowCount(), cols = layer.Traces.GetColCount();
    uint64_t h = Fnv(&rows, sizeof rows);
    h = Fnv(&cols, sizeof cols, h);
    for (int r = 0; r < rows; ++r)
        h = Fnv(layer.Traces.GetRow(r), sizeof(float) * static_cast<size_t>(cols), h);
    return h;
}

std::vector<std::string> DigestLines()
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    const St_DataProcOption options = IdentifilerOptions();
    FragConfig.OldCalibrationAnswered = true;
    FragConfig.KeepOldCalibration = false;
    std::vector<std::string> lines;
    for (const char *run : IdentifilerRuns) {
        auto sample = LoadRun(run, SampleType_Normal, panel.get(), standard.get());
        sample->ProcessRawData(options, StageSized);
        const uint64_t processed = LayerDigest(sample->GetData(StageSized));
        const bool sized = sample->CallSizes(options);
        sample->AlleleData.SubtractBaseline();
        sample->CallAlleles(options, IdentifilerAnalysisType, nullptr, nullptr);
        sample->Path = run; // the record's digest does not depend on where the data folder is
        std::ostringstream record;
        ClSample::WriteToStream(record, *sample);
        const std::string bytes = record.str();
        char line[256];
        std::snprintf(line, sizeof line, "%-24s processed %016llx sized %d alleles %016llx record %016llx (%zu bytes)",
                      run, static_cast<unsigned long long>(processed), sized ? 1 : 0,
                      static_cast<unsigned long long>(LayerDigest(sample->AlleleData)),
                      static_cast<unsigned long long>(Fnv(bytes.data(), bytes.size())), bytes.size());
        lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string> GoldenLines()
{
    std::ifstream in(std::string(PLEXO_SOURCE_DIR) + "/tests/sample/SampleDigest.golden");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

TEST(SampleDigest, EveryLayerOfTheSharedRunsMatchesItsGoldenDigest)
{
    const char *forced = std::getenv(BaselineVectorsVariable);
    if (forced && *forced && std::string(forced) != "0") {
        EXPECT_FALSE(analysis_vector::UseWideVectors()) << "the baseline is forced";
    }
    const std::vector<std::string> golden = GoldenLines();
    ASSERT_EQ(golden.size(), std::size(IdentifilerRuns));
    const std::vector<std::string> actual = DigestLines();
    EXPECT_EQ(actual, golden) << "the lines of this build:\n" << [&] {
        std::string all;
        for (const std::string &line : actual)
            all += line + "\n";
        return all;
    }();
}

} // namespace
