/*
 * Adds the analysis to the program's settings and actions, and carries out a run from start to
 * end: options dialog, loading of the project's samples, analysis, then the window. One model,
 * local to the run, is passed by reference through all of these steps. The options start as a copy
 * of the program's record and return to it when the run is left. The two dialogs are called
 * through a shared table, so replacing an entry there changes later runs.
 */
#include "modules/tilling/ui/TillingModule.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/core/TillingForms.h"
#include "modules/tilling/ui/DlgTilling.h"
#include "modules/tilling/ui/DlgTillingOptions.h"
#include "platform/messages/Messages.h"

#include <exception>

St_TillingDialogs &TillingDialogs()
{
    // Built on the first call and kept; callers get a reference, so an assigned entry stays in
    // force. The default window is modal: exec() returns only after it closes, so it never
    // outlives the model it refers to.
    static St_TillingDialogs dialogs{ShowTillingOptionsDialog, [](ClTilling &model, ClProject &project, QWidget *parent) {
                                         TDlgTilling window(model, project, parent);
                                         window.exec();
                                     }};
    return dialogs;
}

namespace {

// The options' stored fields back into the program's record.
void KeepOptions(const St_TillingOption &options)
{
    St_TillingOption &kept = TillingSettings().Options;
    kept = options;
    // The reference members are dropped here and again when a run copies the record, so those of
    // one run never reach the next.
    kept.RefMembers.clear();
}

} // namespace

int RunTillingAnalysis(ClProject &project, QWidget *parent)
{
    ClTilling model;
    model.Options = TillingSettings().Options;
    model.Options.RefMembers.clear();
    // Whatever the way out, the options last confirmed (also in the window's
    // re-runs) go back to the program's record.
    struct St_KeepOnExit {
        // A reference, not a copy, so the destructor sees the options as they stand at the exit.
        // The guard is declared after the model and is therefore destroyed before it.
        const St_TillingOption &Options;
        ~St_KeepOnExit() { KeepOptions(Options); }
    } keep{model.Options};
    if (!TillingDialogs().Options(model.Options, project.Samples.DyeCount, parent))
        return 0;
    // A project without samples is caught by the model's own count check.
    En_TillingRun run = En_TillingRun::NoSamples;
    try {
        // Local to the try block, so it is gone before a message or the window opens.
        ClRunCursorSetup cursor;
        for (ClSample *sample : project.Samples.GetVector())
            model.AddSample(sample);
        model.ApplyOptions();
        run = model.Analyze();
    } catch (const std::exception &) {
        ShowError(TillingNoSamplesMessage);
        return 0;
    }
    if (run != En_TillingRun::Done) {
        ShowError(model.GetRunMessage());
        return 0;
    }
    try {
        TillingDialogs().Window(model, project, parent);
    } catch (const std::exception &) {
        ShowError(TillingNoSamplesMessage);
    }
    return 1;
}

void RegisterTillingModule(St_Module &module)
{
    module.Name = "Tilling";
    module.SettingsSections.push_back({TillingSection, [] { TillingSettings() = St_TillingSettings(); },
                                       [](const ClIniFile &ini) { TillingSettings().ReadFromIni(ini); },
                                       [](ClIniFile &ini) { return TillingSettings().WriteToIni(ini); }});
    module.Views.Actions.push_back({{"actTilling", "Tilling Analysis", "Tilling Analysis", En_ActionRule::Always},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // Without a project the action does nothing.
                                        if (context.Project)
                                            RunTillingAnalysis(*context.Project, context.Window);
                                    },
                                    true});
}
