/*
 * Builds the path list of the real Identifiler runs and drives a project through them: the load
 * comes first, then options, panel, standard and ladder are set, and the stages run last on those
 * settings.
 */
#include "RealPlate.h"

#include "app/project/Project.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/sample/SampleFixtures.h"

std::vector<std::string> IdentifilerPlatePaths(int copies)
{
    std::vector<std::string> paths;
    for (int copy = 0; copy < copies; ++copy)
        for (const std::string &path : IdentifilerRunPaths())
            paths.push_back(path);
    return paths;
}

bool LoadAndRunIdentifiler(ClProject &project, const std::vector<std::string> &paths)
{
    std::vector<int16_t> flags;
    // A failed load returns false before the run is tried.
    return project.LoadSampleFiles(paths, flags) && RunIdentifiler(project);
}

bool RunIdentifiler(ClProject &project, int ladder)
{
    project.Options = IdentifilerOptions();
    project.AnalysisType = IdentifilerAnalysisType;
    const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    project.ChangePanel(panel.get());
    project.SetSizeStandard(standard.get());
    project.SetReferenceSample(ladder);
    return project.RunStages(0, 1) == 1;
}
