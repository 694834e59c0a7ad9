/*
 * Describes the module launchers in one table and runs a module's entry with the preparation and
 * follow-up its table row asks for. RunLauncher first settles the busy state, then the project
 * requirement and the check, and only then touches the start guide or makes a project, so a
 * refused launch leaves those alone. Scoped objects switch the host's states back on each way out,
 * exceptions included. Launchers and registered actions are matched by action name, which must
 * therefore be the same text on both sides.
 */
#include "app/shell/ModuleLaunchers.h"

#include "app/project/Project.h"

#include <optional>

namespace {

using R = En_ActionRule;
using B = En_LauncherBusy;

// The stored analysis types of SNaPshot and SNPlex projects.
constexpr int32_t SNaPshotType = 1;
constexpr int32_t SNPlexType = 5;

// This launcher runs without NeedsProject, so the check itself must handle a null project; that
// way the user gets a message where other launchers return silently. Stage 0 is refused, stage 1
// passes.
St_LauncherRefusal CodisCheck(const St_ActionContext &context)
{
    if (!context.Project || context.Stage <= 0)
        return {"Allele info not ready!"};
    // An empty Text means no refusal to RunLauncher; the default caption "Error" does not count.
    return {};
}

// Uses Project without a null test, which relies on NeedsProject staying true for this launcher:
// RunLauncher returns before the check when no project is open.
St_LauncherRefusal SNPCheck(const St_ActionContext &context)
{
    // The panel comes first, whatever the analysis type.
    if (!context.Project->CurrentPanel)
        return {"SNP analysis cannot run without a panel!"};
    const int32_t type = context.Project->AnalysisType;
    if (type != SNPlexType && type != SNaPshotType)
        return {"SNP analysis can only be called by SNPlex or SnapShot!"};
    return {};
}

// Fields not passed here keep their defaults, so a launcher needs an open project and has no check
// or follow-up unless MakeLaunchers changes that afterwards.
St_LauncherDef Launcher(St_ActionDef def, const char *menu, B busy = B::Never)
{
    St_LauncherDef launcher;
    launcher.Def = def;
    launcher.Menu = menu;
    launcher.Busy = busy;
    return launcher;
}

std::vector<St_LauncherDef> MakeLaunchers()
{
    std::vector<St_LauncherDef> all;
    St_LauncherDef pedigree = Launcher({"actFamilyTree", "&Pedigree", "Pedigree", R::Always}, "Applications");
    pedigree.NeedsProject = false;
    pedigree.HideStartGuide = true;
    all.push_back(pedigree);
    all.push_back(Launcher({"actMLPA", "MLPA Analysis", "MLPA Analysis", R::Called}, "Applications"));
    St_LauncherDef compare = Launcher({"actTraceCompare", "Trace Comparison", "", R::Called}, "Applications", B::Always);
    compare.RunToCompare = true;
    compare.FollowUp = En_LauncherFollowUp::UpdateStage;
    all.push_back(compare);
    St_LauncherDef codis = Launcher({"actForensic", "&Export Codis", "Export Codis", R::Always}, "Applications");
    codis.NeedsProject = false;
    codis.Check = CodisCheck;
    all.push_back(codis);
    all.push_back(Launcher({"actOverlayView", "Overlay View", "", R::Called}, "Applications"));
    St_LauncherDef quantitative =
        Launcher({"actQuantitativeAnalysis", "Quantitative Analysis", "", R::Called}, "Applications", B::Always);
    quantitative.FollowUp = En_LauncherFollowUp::RerunWhenChanged;
    all.push_back(quantitative);
    St_LauncherDef snp = Launcher({"actSNPAnalysis", "SNPlex/SNaPshot", "", R::Called}, "Applications", B::AfterChecks);
    snp.Check = SNPCheck;
    all.push_back(snp);
    all.push_back(Launcher({"actMSIAnalysis", "MSI Analysis", "MSIAnalysis", R::Called}, "Applications"));
    all.push_back(Launcher({"actAFLPCluster", "Clustering Analysis", "", R::Called}, "Applications", B::Always));
    all.push_back(Launcher({"actTrisomy", "Trisomy Analysis", "Trisomy Analysis", R::Called}, "Applications", B::Always));
    all.push_back(Launcher({"actLOHAnalysis", "LOH Analysis", "", R::Called}, "Applications", B::Always));
    all.push_back(
        Launcher({"actMS_MLPA", "MS-MLPA Analysis", "MS-MLPA Analysis", R::Called}, "Applications", B::WithProject));
    all.push_back(
        Launcher({"actTilling", "Tilling Analysis", "Tilling Analysis", R::Always}, "Applications", B::WithProject));
    St_LauncherDef luminex =
        Launcher({"actLuminexMLPA", "Luminex MLPA Analysis", "Luminex MLPA Analysis", R::Always}, "&Tools");
    luminex.NeedsProject = false;
    luminex.OwnProject = true;
    all.push_back(luminex);
    all.push_back(Launcher({"actProjectCompare", "Project Comparison", "", R::Called}, "&Tools", B::Always));
    St_LauncherDef convert =
        Launcher({"actConvertText2SCF", "Convert Text to Binary Files", "", R::Always}, "&Tools", B::Always);
    convert.NeedsProject = false;
    all.push_back(convert);
    return all;
}

// One of the host's states (busy, report drawing) turned on for the lifetime
// of the object, and off at its end; nothing when not asked for.
class ClHostState {
public:
    // A null host records that the state was not asked for, so the destructor does not turn off
    // something this object never turned on.
    ClHostState(ILauncherHost &host, void (ILauncherHost::*turn)(bool), bool on)
        : m_host(on ? &host : nullptr), m_turn(turn)
    {
        if (m_host)
            (m_host->*m_turn)(true);
    }
    ~ClHostState()
    {
        if (m_host)
            (m_host->*m_turn)(false);
    }
    // A copy would turn the state off a second time, possibly while the original still needs it.
    ClHostState(const ClHostState &) = delete;
    ClHostState &operator=(const ClHostState &) = delete;

private:
    ILauncherHost *m_host;
    void (ILauncherHost::*m_turn)(bool);
};

} // namespace

const std::vector<St_LauncherDef> &ModuleLaunchers()
{
    // Built on the first call and not changed later, so the pointers given out by FindLauncher and
    // UnlandedLaunchers stay valid while the program runs.
    static const std::vector<St_LauncherDef> launchers = MakeLaunchers();
    return launchers;
}

const St_LauncherDef *FindLauncher(const std::string &action)
{
    for (const St_LauncherDef &launcher : ModuleLaunchers())
        if (action == launcher.Def.Name)
            return &launcher;
    return nullptr;
}

std::vector<const St_LauncherDef *> UnlandedLaunchers()
{
    std::vector<const St_LauncherDef *> unlanded;
    const std::vector<const St_ModuleAction *> registered = RegisteredActions();
    for (const St_LauncherDef &launcher : ModuleLaunchers()) {
        bool landed = false;
        // Wrapping one name in std::string compares the characters; two const char pointers would
        // be compared by address.
        for (const St_ModuleAction *action : registered)
            landed = landed || std::string(action->Def.Name) == launcher.Def.Name;
        if (!landed)
            unlanded.push_back(&launcher);
    }
    return unlanded;
}

void RunLauncher(const St_LauncherDef &launcher, const St_ModuleAction &action, ILauncherHost &host)
{
    if (!action.Run)
        return;
    St_ActionContext context = host.Context();
    const bool hasProject = context.Project != nullptr;
    // AfterChecks is left out here because it gets its own, shorter scope around the entry.
    const bool busyAround = launcher.Busy == B::Always || (launcher.Busy == B::WithProject && hasProject);
    // Lives to the end of the function, so the follow-up runs under the busy state as well. It is
    // set before the project test, so an Always launcher turns busy on and off even when no
    // project is open.
    const ClHostState busy(host, &ILauncherHost::SetBusy, busyAround);
    if (launcher.NeedsProject && !hasProject)
        return;
    if (launcher.Check) {
        const St_LauncherRefusal refusal = launcher.Check(context);
        if (!refusal.Text.empty()) {
            host.ShowRefusal(refusal);
            return;
        }
    }
    if (launcher.HideStartGuide)
        host.HideStartGuide();
    if (launcher.OwnProject) {
        if (!host.NewProject())
            return;
        // The project in the first context was replaced by NewProject, so the context is fetched
        // again before the entry uses it.
        context = host.Context();
    }
    bool changed = false;
    // Points to a local, so a module may write through it only until RunLauncher returns.
    context.Changed = &changed;
    {
        const ClHostState entryBusy(host, &ILauncherHost::SetBusy, launcher.Busy == B::AfterChecks);
        // The module's windows draw their reports, and the main window its own.
        const ClHostState drawing(host, &ILauncherHost::DrawReports, busyAround || launcher.Busy == B::AfterChecks);
        if (launcher.FollowUp != En_LauncherFollowUp::RerunWhenChanged) {
            action.Run(context);
        } else {
            try {
                action.Run(context);
            } catch (...) {
                // The entry may have altered samples before it threw, so the follow-up must run;
                // the exception ends here.
                changed = true;
            }
        }
    }
    // The temporary project ends with the entry, so neither the comparison run nor a follow-up
    // applies to it.
    if (launcher.OwnProject) {
        host.CloseProject();
        return;
    }
    bool ran = true;
    if (launcher.RunToCompare)
        ran = host.RunStagesAndShow(1, 2);
    switch (launcher.FollowUp) {
    case En_LauncherFollowUp::None:
        break;
    case En_LauncherFollowUp::UpdateStage:
        // The stage is asked from the project now, since the run just before may have moved it on;
        // a failed run leaves the actions as they were.
        if (ran && context.Project)
            host.UpdateActions(context.Project->GetStage());
        break;
    case En_LauncherFollowUp::RerunWhenChanged:
        if (changed && context.Project) {
            // The context is not fetched again after the entry. With its Stage at 2, a change runs
            // stage 1 again, sets the actions for stage 1 and refreshes; with Stage 1 only the
            // refresh happens.
            if (context.Stage > 1) {
                host.RunStages(1, 1);
                host.UpdateActions(1);
            }
            host.RefreshStages();
        }
        break;
    }
}
