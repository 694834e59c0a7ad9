#include "TrisomyRuns.h"

#include "settings/DataProcOption.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/msmlpa/PrtCnvRuns.h"

#include <string>

std::unique_ptr<ClSizeStandard> MakeDosageStandard()
{
    std::unique_ptr<ClSizeStandard> standard = MakeGS600Standard();
    standard->Name = "GS600 60-600";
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
