/*
 * Takes the run files through the whole analysis once, so that tests start from sized samples and
 * a finished panel. Each run is loaded, sized and called while the shared panel is still empty.
 * The pooled curves and peaks of all runs then yield the markers of dye 0, which are copied into
 * that panel. As the samples already point to it, a second allele call is enough to bring them in
 * line with the new bins.
 */
#include "AFLPRunFixtures.h"

#include "tests/common/AbifTestTraces.h"
#include "panels/markers/MarkerCreation.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/SummaryCurves.h"
#include "tests/sample/SampleFixtures.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

St_AFLPRuns::St_AFLPRuns() : standard(MakeIdentifilerStandard())
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(TestDataPath("runs/aflp")))
        if (entry.path().extension() == ".fsa")
            files.push_back(entry.path().string());
    // Directory order is unspecified; sorting fixes which sample gets which index, and the
    // expected data relies on that.
    std::sort(files.begin(), files.end());
    St_DataProcOption options;
    SetDefaultsForAnalysisType(options, AFLPAnalysisType);
    for (const std::string &file : files) {
        auto sample = std::make_unique<ClSample>();
        if (!sample->LoadSampleFile(file))
            throw std::runtime_error("run not loaded: " + file);
        sample->Panel = panel.get();
        sample->SizeStandard = standard.get();
        sample->ProcessRawData(options, StageSized);
        if (!sample->CallSizes(options))
            throw std::runtime_error("run not sized: " + file);
        if (options.DoBaselineSubtract)
            sample->AlleleData.SubtractBaseline();
        sample->CallAlleles(options, AFLPAnalysisType, nullptr, nullptr);
        samples.push_back(std::move(sample));
    }
    const std::vector<ClSample *> list = Samples();
    const std::vector<St_MarkerSample> views = MarkerSamplesOf(list);
    ClMatrix<float> average, maximum;
    BuildSummaryCurves(views, average, maximum);
    // The markers are sought over the union of the runs' data ranges: the smallest start and the
    // largest end.
    int first = 10000, last = 0;
    for (const ClSample *s : list) {
        int32_t start = 0, end = 0;
        s->GetDataRange(start, end, 2);
        first = std::min(first, int(start));
        last = std::max(last, int(end));
    }
    ClPointerArray<ClLocus> markers;
    CreateMarkersForDye(views, average.GetRow(0), maximum.GetRow(0), maximum.GetColCount(), first, last, 0, markers,
                        AFLPAnalysisType, 100);
    for (const ClLocus *marker : markers.GetVector())
        panel->Loci.AddCopy(marker);
    panel->SortLoci();
    // Repeats the call made above, now that the panel has markers.
    for (ClSample *s : list)
        s->CallAlleles(options, AFLPAnalysisType, nullptr, nullptr);
}

std::vector<ClSample *> St_AFLPRuns::Samples() const
{
    std::vector<ClSample *> list;
    for (const auto &s : samples)
        list.push_back(s.get());
    return list;
}
