/*
 * Adds the LOH action to the program and runs one analysis when it is chosen. The action calls
 * RunLOHAnalysis, which goes through the function table of LOHDialogs() to show the settings and
 * then the window. LOHDialogs() and LOHPrintEntry() return references to statics, so a replaced
 * entry stays in force for later calls.
 */
#include "modules/instability/loh_qt/LOHModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/loh_qt/DlgLOHAnalysis.h"
#include "modules/instability/loh_qt/LOHDialogs.h"
#include "modules/instability/loh_qt/LOHPrint.h"
#include "platform/messages/Messages.h"

#include <exception>

St_LOHDialogs &LOHDialogs()
{
    static St_LOHDialogs dialogs{
        [](St_LOHOption &option, QWidget *parent) { return ShowLOHAnalysisSettings(&option, parent); },
        [](int &rows, int &columns, QWidget *parent) { return ShowLOHDisplaySettings(rows, columns, parent); },
        [](ClLOHCompareGroup &group, ClProject &project, QWidget *parent) {
            TdlgLOHAnalysis window(parent, &group, &project);
            window.exec();
        }};
    return dialogs;
}

TLOHPrintEntry &LOHPrintEntry()
{
    static TLOHPrintEntry entry = PrintLOHReport;
    return entry;
}

int RunLOHAnalysis(ClProject &project, QWidget *parent)
{
    // The group lives for this one run, so the Window entry must not return before it is done with
    // the group.
    ClLOHCompareGroup group;
    if (!LOHDialogs().Settings(group.Option, parent))
        return 0;
    // A standard exception from the window is reported and the run still returns 1; one from the
    // settings step above is not caught here.
    try {
        LOHDialogs().Window(group, project, parent);
    } catch (const std::exception &) {
        ShowMessage(LOHUnexpectedErrorMessage, "Error", En_MsgIcon::Warning);
    }
    return 1;
}

void RegisterLOHModule(St_Module &module)
{
    module.Name = "LOH";
    module.SettingsSections.push_back(LOHSettingsSection());
    module.Views.Actions.push_back({{"actLOHAnalysis", "LOH Analysis", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // Without a project the action does nothing.
                                        if (context.Project)
                                            RunLOHAnalysis(*context.Project, context.Window);
                                    },
                                    true});
}
