/*
 * Builds a processed project for the MLPA tests: it loads the sample files, then sets analysis
 * type, options, size standard and panel, and runs the stages last, since they work on those
 * settings.
 */
#include "PrtCnvMLPAProject.h"

#include "app/project/Project.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/msmlpa/PrtCnvRuns.h"

#include <string>
#include <vector>

bool LoadPrtCnvMLPAProject(ClProject &project, int count, int analysisType)
{
    std::vector<std::string> paths;
    // The index wraps after seven runs, so k = 7 adds run 0 again.
    for (int k = 0; k < count; ++k)
        paths.push_back(TestDataPath(std::string("runs/prt-cnv/") + PrtCnvRunFiles[k % 7]));
    std::vector<int16_t> flags;
    if (!project.LoadSampleFiles(paths, flags))
        return false;
    project.AnalysisType = analysisType;
    project.Options = PrtCnvOptions();
    project.Options.MLPANormalizeMethod = 0;
    const auto standard = MakeGS600Standard();
    const auto panel = MakePrtCnvPanel();
    project.SetSizeStandard(standard.get());
    project.ChangePanel(panel.get());
    return project.RunStages(0, 1) == 1;
}
