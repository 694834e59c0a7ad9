// Prints digests of the analysed layers of the four real Identifiler runs:
// the processed traces, the sized allele-layer traces and the whole sample record after
// allele calling. Speed work must leave every line unchanged.

#include "SampleFixtures.h"

#include "app/config/FragConfig.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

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

} // namespace

int main()
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    const St_DataProcOption options = IdentifilerOptions();
    FragConfig.OldCalibrationAnswered = true;
    FragConfig.KeepOldCalibration = false;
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
        std::printf("%-24s processed %016llx sized %d alleles %016llx record %016llx (%zu bytes)\n", run,
                    static_cast<unsigned long long>(processed), sized ? 1 : 0,
                    static_cast<unsigned long long>(LayerDigest(sample->AlleleData)),
                    static_cast<unsigned long long>(Fnv(bytes.data(), bytes.size())), bytes.size());
    }
    return 0;
}
