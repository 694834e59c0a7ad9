#pragma once
// The analysis-module and tool launchers of the main window. Each launcher
// names the action a module registers, the menu it goes into, its stage rule,
// when it keeps the window busy, the checks it makes before the module's entry
// (with their messages) and what the main window does afterwards. A launcher
// whose module has not registered its action stays in its menu, disabled.

#include "moduleseam/Module.h"

#include <functional>
#include <string>
#include <vector>

class ClProject;

enum class En_LauncherBusy {
    Never,
    Always,
    WithProject, // only when a project is open
    AfterChecks, // around the module's entry, once the checks have passed
};

enum class En_LauncherFollowUp {
    None,
    // The open project's stage goes to the action enabling.
    UpdateStage,
    // The module changed sample data (or failed): a project past allele calling
    // runs allele calling again, which drops the comparison; then every
    // stage's views and reports are refreshed.
    RerunWhenChanged,
};

// A refusal: the message shown (warning icon) in place of the module's entry, or none.
struct St_LauncherRefusal {
    std::string Text;
    std::string Caption = "Error";
};

struct St_LauncherDef {
    St_ActionDef Def{"", "", "", En_ActionRule::Always};
    const char *Menu = "";
    En_LauncherBusy Busy = En_LauncherBusy::Never;
    // Without an open project the launcher does nothing.
    bool NeedsProject = true;
    // The checks before the entry; an empty text lets it run.
    std::function<St_LauncherRefusal(const St_ActionContext &)> Check;
    // The main window closes the open project and makes an empty one for the
    // entry, and closes that one when the entry returns.
    bool OwnProject = false;
    // The start guide is hidden before the entry.
    bool HideStartGuide = false;
    // The stages 1 to 2 are run and shown after the entry.
    bool RunToCompare = false;
    En_LauncherFollowUp FollowUp = En_LauncherFollowUp::None;
};

const std::vector<St_LauncherDef> &ModuleLaunchers();
const St_LauncherDef *FindLauncher(const std::string &action);
// The launchers whose action no registered module provides.
std::vector<const St_LauncherDef *> UnlandedLaunchers();

// What a launcher needs of the main window.
class ILauncherHost {
public:
    virtual ~ILauncherHost() = default;
    // The open project, the shown view, the stage and the window.
    virtual St_ActionContext Context() = 0;
    virtual void SetBusy(bool busy) = 0;
    // The busy state pauses report drawing; the module's windows and the
    // main window's report draw again while a busy entry runs (true), and
    // pause once more after it (false).
    virtual void DrawReports(bool draw) = 0;
    virtual void ShowRefusal(const St_LauncherRefusal &refusal) = 0;
    virtual void HideStartGuide() = 0;
    // Closes the open project (asking about unsaved work) and makes an empty
    // one; false when none was made.
    virtual bool NewProject() = 0;
    virtual void CloseProject() = 0;
    // The navigator's run of the stages, with its views refreshed; false when it failed.
    virtual bool RunStagesAndShow(int from, int to) = 0;
    virtual int RunStages(int from, int to) = 0;
    virtual void UpdateActions(int stage) = 0;
    // The views and reports of every stage.
    virtual void RefreshStages() = 0;
};

// Runs a launcher around the module's entry: its checks and messages, busy
// state, the project it needs and its follow-up. An entry that throws is
// taken as having changed data under RerunWhenChanged; elsewhere the
// exception goes on to the caller.
void RunLauncher(const St_LauncherDef &launcher, const St_ModuleAction &action, ILauncherHost &host);
