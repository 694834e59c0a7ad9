/*
 * Registers the MS-MLPA action with the application and carries out one run of the analysis. The
 * action starts RunMSMLPAAnalysis for the open project; it asks for the settings and then shows
 * the modal window on a set that lives just as long as the run.
 */
#include "modules/instability/msmlpa_qt/MSMLPAModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_qt/DlgMSMLPAAnalysis.h"
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"
#include "platform/messages/Messages.h"

namespace {

// The window is filled before exec() blocks. It works on references to the set and the project, so
// both must outlive this call.
void ShowWindow(ClMSMLPA_Set &set, ClProject &project, QWidget *parent)
{
    TDlg_MSMLPA_Analysis window(parent, set, project);
    window.Refresh();
    window.exec();
}

} // namespace

int RunMSMLPAAnalysis(ClProject &project, QWidget *parent)
{
    // The options are loaded by the set and stored when it goes.
    ClMSMLPA_Set set;
    if (!MSMLPADialogs().AnalysisSettings(set.Options, parent))
        return 0;
    // Any exception from the window ends here as a message, so it does not reach Qt's event
    // handling; the run still returns 1.
    try {
        // An entry in the dialog table takes precedence; while it is empty the built-in window is
        // used.
        if (MSMLPADialogs().Window)
            MSMLPADialogs().Window(set, project, parent);
        else
            ShowWindow(set, project, parent);
    } catch (...) {
        ShowError("Unexpected error encountered!");
    }
    return 1;
}

void RegisterMSMLPAModule(St_Module &module)
{
    module.Name = "MSMLPA";
    module.SettingsSections.push_back(MSMLPASettingsSection());
    module.Views.Actions.push_back({{"actMS_MLPA", "MS-MLPA Analysis", "MS-MLPA Analysis", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // Without a project the action does nothing.
                                        if (context.Project)
                                            RunMSMLPAAnalysis(*context.Project, context.Window);
                                    },
                                    true});
}
