// Speed of the CODIS export and of the project comparison: a CMF 3.0 export
// of 1 000 specimens, the repeated-number check of 10 000 specimens, and two
// projects of 384 samples paired and flagged.
#include "modules/forensic/codis/Cap2Codis.h"
#include "modules/forensic/codis/CodisExport.h"
#include "modules/forensic/prjcompare/ProjectCompare.h"

#include "app/project/Project.h"
#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// Identifiler-like calls: 16 markers with two alleles each.
struct Specimens {
    explicit Specimens(int count)
    {
        // Both vectors get their final size before any address is taken. caps stores pointers to
        // their elements, so growing either one later would leave those pointers dangling.
        blocks.resize(static_cast<std::size_t>(count));
        peaks.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Numbers run from 1 to count without a repeat, so the repeated-number check finds no
            // match that could end it early.
            std::snprintf(blocks[k].Fields[cfSpecimenNumber], St_CodisSpecimen::FieldSize, "%d", i + 1);
            for (int m = 0; m < 16; ++m) {
                peaks[k].emplace_back();
                for (int a = 0; a < 2; ++a) {
                    auto peak = std::make_unique<St_AllelePeak>();
                    // Markers 0 to 14 become "D0S1179" to "D14S1179", and the last is "AMEL".
                    peak->SetMarkerName(m == 15 ? "AMEL" : ("D" + std::to_string(m) + "S1179").c_str());
                    // Names vary with specimen and marker between 10 and 17, and the two of a
                    // marker are neighbours. For i = 3 and m = 5, (3 + 5) % 7 is 1, which gives
                    // "11" and "12".
                    peak->SetAlleleName(std::to_string(10 + a + (i + m) % 7).c_str());
                    // The raw pointer is taken before the move below empties the unique_ptr; the
                    // peak itself stays where it is.
                    peaks[k].back().push_back(peak.get());
                    owned.push_back(std::move(peak));
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            caps.push_back({"Sample " + std::to_string(i), {2024, 5, 31, 14, 3, 7, 0}, &blocks[k], &peaks[k]});
        }
    }
    std::vector<St_CodisSpecimen> blocks;
    std::vector<TCodisMarkerPeaks> peaks;
    // Keeps the peaks alive; the lists in peaks hold only plain pointers to them.
    std::vector<std::unique_ptr<St_AllelePeak>> owned;
    std::vector<St_CodisImportCap> caps;
};

void BM_ExportCmf3(benchmark::State &state)
{
    ClRecordingMessageSink messages;
    TempFolder folder;
    const Specimens specimens(static_cast<int>(state.range(0)));
    St_CmfImport header;
    header.SourceORI = "Source ORI";
    header.DestinationORI = "Lab ORI";
    // Stays within the 20 characters that CMF 3.0 allows for the imaging system.
    header.ImagingSystem = "Plexotrace";
    const std::string path = folder.File("export.xml");
    // Specimens, header and folder are prepared outside the loop, so only the export is timed.
    // Each pass writes to the same path.
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportCmf3(specimens.caps, header, path));
}
BENCHMARK(BM_ExportCmf3)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RepeatedSpecimenNumbers(benchmark::State &state)
{
    const Specimens specimens(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HasRepeatedSpecimenNumbers(specimens.caps));
}
BENCHMARK(BM_RepeatedSpecimenNumbers)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A plate of samples with 32 called peaks each in 16 markers of 4 dyes.
void FillPlate(ClProject &project, ClPanel &panel, int samples, float shift)
{
    for (int s = 0; s < samples; ++s) {
        ClSample *sample = project.Samples.AddNewSample();
        sample->Path = "/runs/well" + std::to_string(s) + ".fsa";
        // The samples only point to the caller's panel, so it has to outlive the project.
        sample->Panel = &panel;
        for (int m = 0; m < 16; ++m)
            for (int a = 0; a < 2; ++a) {
                St_AllelePeak peak;
                peak.Dye = m % 4;
                // Four markers, one per dye, share each size range of 60. For m = 5, a = 1, s = 3
                // and no shift the size is 100 + 60 + 16 = 176, inside that marker's boundaries of
                // 155 to 210.
                peak.Size = 100.0f + 60.0f * float(m / 4) + 4.0f * float(a + s % 5) + shift;
                peak.Height = 1000 + 10 * a;
                peak.Area = 9000;
                peak.Score = 9.0f;
                peak.SetMarkerName(("M" + std::to_string(m)).c_str());
                peak.SetAlleleName(std::to_string(a + s % 5).c_str());
                // The peak is a local that ends with each pass, so the list stores a copy, and the
                // passing peaks get what AddCopy returns.
                sample->AlleleData.PassingPeaks.push_back(sample->AlleleData.AllelePeaks.AddCopy(&peak));
            }
    }
}

void BM_ComparePlates(benchmark::State &state)
{
    // Declared before the projects and therefore destroyed after them, as their samples point to
    // it.
    ClPanel panel;
    for (int m = 0; m < 16; ++m) {
        ClLocus *locus = panel.Loci.Add(new ClLocus(("M" + std::to_string(m)).c_str(), m % 4, true));
        locus->LowerBoundary = 95.0f + 60.0f * float(m / 4);
        locus->UpperBoundary = 150.0f + 60.0f * float(m / 4);
    }
    ClProject reference, second;
    FillPlate(reference, panel, static_cast<int>(state.range(0)), 0.0f);
    // A shift of 0.05 gives the two plates slightly different sizes, while peak names and heights
    // stay equal.
    FillPlate(second, panel, static_cast<int>(state.range(0)), 0.05f);
    ClProjectCompare compare;
    for (auto _ : state) {
        // Setting the projects again in each pass puts the whole sequence into the measured time:
        // samples are paired first, then their peaks, then the flags are computed.
        compare.SetProjects(&reference, &second);
        compare.PairSamples();
        compare.PairAllPeaks();
        benchmark::DoNotOptimize(compare.ComputeAllFlags());
    }
}
BENCHMARK(BM_ComparePlates)->Arg(384)->Unit(benchmark::kMillisecond);

} // namespace
