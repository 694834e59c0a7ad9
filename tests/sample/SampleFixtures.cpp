/*
 * Builds the inputs for the sample tests from files under the test data path and runs the analysis
 * steps in their required order. A panel and a size standard are made first, then a run is loaded
 * with raw pointers to both, so the caller has to keep them alive as long as the sample. Analysis
 * goes from raw data through size calling to allele calling, and a failed size call ends it early.
 * Loaders throw on a file that cannot be used, while the analysis helpers report failure through
 * their return value.
 */
#include "SampleFixtures.h"

#include "tests/common/AbifTestTraces.h"
#include "panels/model/GeneMapperImport.h"

#include <stdexcept>

std::unique_ptr<ClPanel> LoadKitPanel(const std::string &panelFile, const std::string &binFile)
{
    ClGeneMapperImport import;
    const std::string folder = TestDataPath("panels") + "/";
    // The bin import runs second, on the same import object, and only if the panel file was read.
    // The check for an empty list guards the access to Panels[0] below.
    if (!import.ImportForeignPanelFile(folder + panelFile) || !import.ImportForeignBinFile(folder + binFile) ||
        import.Panels.empty())
        throw std::runtime_error("panel not imported: " + panelFile);
    auto panel = std::make_unique<ClPanel>();
    GMPanelToPanel(import.Panels[0], *panel);
    return panel;
}

std::unique_ptr<ClPanel> LoadIdentifilerPanel()
{
    return LoadKitPanel("Identifiler_Panels_v1.txt", "Identifiler_Bins_v1.txt");
}

std::unique_ptr<ClSizeStandard> MakeIdentifilerStandard()
{
    auto standard = std::make_unique<ClSizeStandard>();
    standard->Name = "LIZ 35-500";
    standard->DyeIndex = 4;
    standard->Sizes = {35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500};
    // The flag, comment, height and width lists run parallel to Sizes, one entry per fragment, so
    // they are sized from it.
    standard->SIZESTDFLAG.assign(standard->Sizes.size(), 1);
    standard->SizeComments.assign(standard->Sizes.size(), "");
    standard->Heights.assign(standard->Sizes.size(), 0);
    standard->Widths.assign(standard->Sizes.size(), 0);
    standard->UpdateDisabledList();
    return standard;
}

St_DataProcOption IdentifilerOptions()
{
    St_DataProcOption options;
    SetDefaultsForAnalysisType(options, IdentifilerAnalysisType);
    return options;
}

std::unique_ptr<ClSample> LoadRun(const std::string &fileName, uint8_t sampleType, ClPanel *panel,
                                  ClSizeStandard *standard)
{
    auto sample = std::make_unique<ClSample>();
    if (!sample->LoadSampleFile(TestDataPath("runs/identifiler/" + fileName)))
        throw std::runtime_error("run not loaded: " + fileName);
    sample->Panel = panel;
    sample->SizeStandard = standard;
    sample->Status.SampleType = sampleType;
    return sample;
}

bool AnalyseSample(ClSample &sample, const St_DataProcOption &options, int analysisType)
{
    sample.ProcessRawData(options, StageSized);
    if (!sample.CallSizes(options))
        return false;
    if (options.DoBaselineSubtract)
        sample.AlleleData.SubtractBaseline();
    sample.CallAlleles(options, analysisType, nullptr, nullptr);
    return true;
}

bool MatchReferenceLadder(ClSample &ladder, const St_DataProcOption &options)
{
    ladder.ProcessRawData(options, StageSized);
    // Ladder matching is tried only on a sized ladder. The result is kept in a local because the
    // reset follows in either case.
    const bool matched = ladder.CallSizes(options) && ladder.MatchLadder();
    ladder.ResetAnalysis();
    return matched;
}

std::vector<std::unique_ptr<ClSample>> LoadAflpRuns()
{
    std::vector<std::unique_ptr<ClSample>> samples;
    for (const char *name : AflpRuns) {
        auto sample = std::make_unique<ClSample>();
        if (!sample->LoadSampleFile(TestDataPath(std::string("runs/aflp/") + name)))
            throw std::runtime_error(std::string("run not loaded: ") + name);
        samples.push_back(std::move(sample));
    }
    return samples;
}
