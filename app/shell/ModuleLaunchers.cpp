#include "app/shell/ModuleLaunchers.h"

#include <string>

namespace {

using R = En_ActionRule;

const std::vector<St_LauncherDef> Launchers = {
    {{"actFamilyTree", "&Pedigree", "Pedigree", R::Always}, "Applications"},
    {{"actMLPA", "MLPA Analysis", "MLPA Analysis", R::Called}, "Applications"},
    {{"actTraceCompare", "Trace Comparison", "", R::Called}, "Applications", true},
    {{"actForensic", "&Export Codis", "Export Codis", R::Always}, "Applications"},
    {{"actOverlayView", "Overlay View", "", R::Called}, "Applications"},
    {{"actQuantitativeAnalysis", "Quantitative Analysis", "", R::Called}, "Applications", true},
    {{"actSNPAnalysis", "SNPlex/SNaPshot", "", R::Called}, "Applications", true},
    {{"actMSIAnalysis", "MSI Analysis", "MSIAnalysis", R::Called}, "Applications"},
    {{"actAFLPCluster", "Clustering Analysis", "", R::Called}, "Applications", true},
    {{"actTrisomy", "Trisomy Analysis", "Trisomy Analysis", R::Called}, "Applications", true},
    {{"actLOHAnalysis", "LOH Analysis", "", R::Called}, "Applications", true},
    {{"actMS_MLPA", "MS-MLPA Analysis", "MS-MLPA Analysis", R::Called}, "Applications", true},
    {{"actTilling", "Tilling Analysis", "Tilling Analysis", R::Always}, "Applications", true},
    {{"actLuminexMLPA", "Luminex MLPA Analysis", "Luminex MLPA Analysis", R::Always}, "&Tools"},
    {{"actProjectCompare", "Project Comparison", "", R::Called}, "&Tools", true},
    {{"actConvertText2SCF", "Convert Text to Binary Files", "", R::Always}, "&Tools", true},
};

} // namespace

const std::vector<St_LauncherDef> &ModuleLaunchers() { return Launchers; }

std::vector<const St_LauncherDef *> UnlandedLaunchers()
{
    std::vector<const St_LauncherDef *> unlanded;
    const std::vector<const St_ModuleAction *> registered = RegisteredActions();
    for (const St_LauncherDef &launcher : Launchers) {
        bool landed = false;
        for (const St_ModuleAction *action : registered)
            landed = landed || std::string(action->Def.Name) == launcher.Def.Name;
        if (!landed)
            unlanded.push_back(&launcher);
    }
    return unlanded;
}
