/*
 * Prepares analysed samples for the trisomy and dosage tests. For dosage, each run file is loaded,
 * then sized and called against one shared panel and size standard. For trisomy, the enabled
 * samples of an already analysed project are collected into a new ClTrisomy and run. The project
 * fixture does its loading once per suite and keeps the result in static members.
 */
#include "TrisomyRuns.h"

#include "app/project/ProgressModel.h"
#include "modules/trisomy/forms/QuantitativeSession.h"
#include "platform/messages/Messages.h"
#include "settings/DataProcOption.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/msmlpa/PrtCnvRuns.h"
#include "tests/project/RealPlate.h"

#include <string>

std::unique_ptr<ClSizeStandard> MakeDosageStandard()
{
    std::unique_ptr<ClSizeStandard> standard = MakeGS600Standard();
    standard->Name = "GS600 60-600";
    // The five lists are parallel, entry i of each describing the same fragment, so all must lose
    // the same first two entries. Each needs at least two.
    const auto dropBelow60 = [](auto &values) { values.erase(values.begin(), values.begin() + 2); };
    dropBelow60(standard->Sizes);
    dropBelow60(standard->SIZESTDFLAG);
    dropBelow60(standard->SizeComments);
    dropBelow60(standard->Heights);
    dropBelow60(standard->Widths);
    standard->UpdateDisabledList();
    return standard;
}

std::vector<std::filesystem::path> DosageRunPaths()
{
    std::vector<std::filesystem::path> paths;
    for (const char *file : PrtCnvRunFiles)
        paths.emplace_back(TestDataPath(std::string("runs/prt-cnv/") + file));
    return paths;
}

// The steps build on each other: peaks are sized before alleles are called, and any baseline is
// subtracted in between. The result reports sizing only; calling goes ahead even if sizing failed.
bool AnalyseDosageRun(ClSample &sample, ClPanel *panel, ClSizeStandard *standard)
{
    St_DataProcOption options;
    SetDefaultsForAnalysisType(options, kCalledAsAflp);
    sample.Panel = panel;
    sample.SizeStandard = standard;
    sample.ProcessRawData(options, StageSized);
    const bool sized = sample.CallSizes(options);
    if (options.DoBaselineSubtract)
        sample.AlleleData.SubtractBaseline();
    sample.CallAlleles(options, kCalledAsAflp, nullptr, nullptr);
    return sized;
}

St_DosageRuns::St_DosageRuns()
    : Standard(MakeDosageStandard()), Panel(std::make_unique<ClPanel>()), Samples(std::make_unique<ClSampleArray>())
{
    auto *marker = new ClLocus("prt1", 0, true);
    marker->LowerBoundary = 140;
    marker->UpperBoundary = 155;
    Panel->Loci.Add(marker);
    Samples->DyeCount = 5;
    for (const auto &path : DosageRunPaths()) {
        ClSample *sample = Samples->AddNewSample();
        // A file that fails to load leaves no sample behind, so Samples may hold fewer entries
        // than there are paths.
        if (!sample->LoadSampleFile(path.string())) {
            Samples->DeleteSample(sample);
            continue;
        }
        AnalyseDosageRun(*sample, Panel.get(), Standard.get());
    }
}

// Flattens the first dye's peaks sample by sample, so two results can be compared position by
// position only if the samples and their peaks are the same.
std::vector<uint8_t> DeletedPeakFlags(const ClSampleArray &samples)
{
    std::vector<uint8_t> flags;
    for (ClSample *sample : samples.GetVector())
        for (const St_AllelePeak *peak : ClQuantitativeSession::DyePeaks(*sample, 0))
            flags.push_back(peak->Deleted);
    return flags;
}

// The run refers to the project's samples, so the project must outlive the result.
std::unique_ptr<ClTrisomy> RunTrisomy(ClProject &project)
{
    auto trisomy = std::make_unique<ClTrisomy>();
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    for (ClSample *sample : enabled)
        trisomy->AddSample(sample);
    trisomy->Run();
    return trisomy;
}

void ClIdentifilerProjectTest::SetUpTestSuite()
{
    folder = new TempProgramFolder;
    ProgressDlg->Close();
    project = new ClProject;
    ClRecordingMessageSink quiet;
    ran = LoadAndRunIdentifiler(*project, IdentifilerRunPaths());
}

void ClIdentifilerProjectTest::TearDownTestSuite()
{
    delete project;
    delete folder;
    // The static pointers are cleared so that none is left pointing at a deleted object.
    project = nullptr;
    folder = nullptr;
}
