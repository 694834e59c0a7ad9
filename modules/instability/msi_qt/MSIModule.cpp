/*
 * Registers the MSI action and runs one analysis, from the settings dialog to the modal window.
 * The dialogs are reached through the shared table that MSIDialogs() returns, so replacing an
 * entry changes what later runs show.
 */
#include "modules/instability/msi_qt/MSIModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi/MSISettings.h"
#include "modules/instability/msi_qt/DlgMSIAnalysis.h"
#include "modules/instability/msi_qt/MSIDialogs.h"
#include "modules/instability/msi_qt/MSIPrintForm.h"
#include "platform/messages/Messages.h"

#include <exception>

St_MSIDialogs &MSIDialogs()
{
    // Built on the first call and shared from then on. Callers get a mutable reference, so a
    // replaced entry stays in force until it is set back.
    static St_MSIDialogs dialogs{
        [](St_MSIOptions &options, QWidget *parent) { return ShowMSIAnalysisSettings(options, parent); },
        [](QWidget *parent) { return ShowMSIDisplaySettings(parent); },
        [](ClMSISet &set, ClProject &project, QWidget *parent) {
            TDlgMSIAnalysis window(parent, set, project);
            // exec() blocks until the window closes, which keeps the references to set and project
            // valid throughout.
            window.exec();
        },
        [](ClProject &project, ClMSISet &set, ClMSIUnit *unit, ClChartController *controller, QWidget *parent) {
            return PrintMSIReport(project, set, unit, controller, parent);
        }};
    return dialogs;
}

int RunMSIAnalysis(ClProject &project, QWidget *parent)
{
    if (!project.CurrentPanel) {
        ShowError(MSINoPanelMessage);
        return 0;
    }
    ClMSISet set;
    // The dialog edits the options inside the set, so the set has to exist before the settings are
    // asked for.
    if (!MSIDialogs().Settings(set.Options, parent))
        return 0;
    try {
        MSIDialogs().Window(set, project, parent);
    } catch (const std::exception &) {
        // An exception is reported here and does not reach the caller; the result is still 1.
        ShowError(MSIUnexpectedErrorMessage);
    }
    return 1;
}

void RegisterMSIModule(St_Module &module)
{
    module.Name = "MSI";
    module.SettingsSections.push_back(MSISettingsSection());
    // The action passes on the context's project and window and ignores the 0 or 1 that comes
    // back.
    module.Views.Actions.push_back({{"actMSIAnalysis", "MSI Analysis", "MSIAnalysis", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // Without a project the action does nothing.
                                        if (context.Project)
                                            RunMSIAnalysis(*context.Project, context.Window);
                                    },
                                    false});
}
