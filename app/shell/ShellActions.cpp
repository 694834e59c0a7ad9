/*
 * Merges the shell's fixed actions with those registered by modules and decides from the project's
 * stage which are enabled. The merged list is cached and rebuilt when the registry's generation
 * number differs from the one remembered. A rebuild replaces the entries, so references into the
 * list and pointers from FindShellAction should not be kept across a module registration or
 * removal.
 */
#include "app/shell/ShellActions.h"

#include "app/shell/ModuleLaunchers.h"

namespace {

using R = En_ActionRule;

// These entries come first in the merged list, so on an equal name FindShellAction returns the
// fixed action, not the module's.
const std::vector<St_ActionDef> Actions = {
    {"actOpenProject", "Open &Project", "Open Project", R::Always},
    {"actPanelEditor", "&Panel Editor", "Panel Editor", R::Always},
    {"actSaveProject", "&Save Project", "Save Project", R::ProjectOpen, Right_SaveProject, false, "Ctrl+S"},
    {"actExit", "E&xit", "Exit", R::Always},
    {"actImportData", "&Open Data", "Open Data", R::Always},
    {"actCloseAll", "&Close All", "Close All Files", R::Always},
    {"actShowNavigate", "Show &Navigator", "Show/Hide Navigator", R::Always, -1, true},
    {"actShowGelImage", "Show &Gel Image", "Show/Hide Gel Image", R::ProjectOpen, -1, true},
    {"actSettings", "&Options", "Project Options", R::ProjectOpen, Right_SetRunOption},
    {"actRunProject", "&Run", "Run Project", R::ProjectOpen, Right_ReRun},
    {"actSizeEditor", "&Size Template Editor", "&Size Template Editor", R::Always},
    {"actAbout", "&About...", "About", R::Always},
    {"actAutoRun", "&Auto Run", "Automatically run project with last options", R::ProjectOpen, Right_ReRun},
    {"actShowReport", "Show &Report", "Show/Hide Report", R::Always, -1, true},
    {"actSaveReport", "Save &Report", "Save Report", R::Hidden, Right_SaveProject},
    {"actPrint", "&Print Report", "Print Report", R::Called},
    {"actSetComments", "Project &Comments", "Set Project Comments", R::ProjectOpen, Right_CommentProject},
    {"actMagicWizard", "Magic Wizard", "", R::Always, -1, true},
    {"actPedFileNameMatch", "&Pedigree File Name Match", "Pedigree File Name Match", R::Always},
    {"actLastEvent", "Show Last Event", "", R::Always},
    {"actHelp", "&Help", "Help", R::Always, -1, false, "F1"},
    {"actAccount", "&User Management", "User Management", R::Always},
    {"actAddSamples", "Add Samples to Project", "", R::ProjectOpen, Right_AddSamples},
    {"actSampleGrouping", "Apply Sample Grouping", "", R::ProjectOpen},
    {"actOutputTraceData", "Output Trace Data ...", "", R::ProjectOpen, Right_ExportTrace},
    {"actExportElectropherogram", "Export Electropherogram ...", "", R::Always, Right_ExportTrace},
};

} // namespace

const std::vector<St_ActionDef> &ShellActions()
{
    // Rebuilt when a module is registered or taken out.
    static std::vector<St_ActionDef> all;
    // Starts at the largest 64-bit value, which a registry count will not have on the first call,
    // so that call builds the list.
    static uint64_t generation = ~uint64_t(0);
    if (generation != ModuleRegistryGeneration()) {
        generation = ModuleRegistryGeneration();
        // Starting again from the fixed table drops actions of modules taken out since the last
        // build.
        all = Actions;
        // A module action with a launcher takes the launcher's caption and rule.
        for (const St_ModuleAction *action : RegisteredActions()) {
            const St_LauncherDef *launcher = FindLauncher(action->Def.Name);
            // The launcher's whole definition is copied, not just caption and rule, so the other
            // fields of the module's own definition have no effect here.
            all.push_back(launcher ? launcher->Def : action->Def);
        }
    }
    return all;
}

const St_ActionDef *FindShellAction(const std::string &name)
{
    for (const St_ActionDef &action : ShellActions())
        if (name == action.Name)
            return &action;
    return nullptr;
}

// The stage must use the StageNumber scale, where a larger number is a later stage. Each rule sets
// a lower limit only, so an action enabled at one stage stays enabled at later ones.
bool IsActionEnabledAt(const St_ActionDef &action, int stage)
{
    switch (action.Rule) {
    case En_ActionRule::Always: return true;
    case En_ActionRule::ProjectOpen: return stage >= StageNumber(En_Stage::RawData);
    // Shares the next return: a Hidden action such as actSaveReport is enabled from allele calling
    // on, just like actPrint.
    case En_ActionRule::Hidden:
    case En_ActionRule::Called: return stage >= StageNumber(En_Stage::AlleleCall);
    }
    return false;
}

// Only an untitled project that has not reached allele calling runs without the right; a project
// with a file needs it at any stage, even before its first run.
bool RunNeedsReRunRight(bool untitled, int stage) { return !untitled || stage >= StageNumber(En_Stage::AlleleCall); }
