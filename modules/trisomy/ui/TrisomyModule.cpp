/*
 * Starts the two analysis windows from the main window and registers their actions. Each run
 * builds its window on the stack, shows it through the replaceable functions in TrisomyDialogs and
 * reports back by its return value. The two values mean different things: for the trisomy run true
 * stands for an error, for the quantitative run it stands for changed peaks.
 */
#include "modules/trisomy/ui/TrisomyModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/trisomy/settings/TrisomySettings.h"
#include "modules/trisomy/ui/DlgQuantitativeAnalysis.h"
#include "modules/trisomy/ui/DlgTrisomy.h"
#include "modules/trisomy/ui/TrisomyAnalysisSettingsDlg.h"
#include "modules/trisomy/ui/TrisomyPrint.h"
#include "platform/messages/Messages.h"

#include <exception>
#include <memory>

const char *const TrisomyNoPanelMessage = "Trisomy analysis cannot be run without a panel!";

St_TrisomyDialogs &TrisomyDialogs()
{
    // The entries follow the member order of St_TrisomyDialogs: Settings, Window, Print,
    // QuantitativeWindow. The print entry sends style 1 to the QST*R report and any other value to
    // the classic one.
    static St_TrisomyDialogs dialogs{ShowTrisomyAnalysisSettingsDlg, [](TDlgTrisomyAnalysis &window) { window.exec(); },
                                     [](int style, ClProject &project, ClTrisomy &trisomy, ClTrisomyUnit *unit,
                                        St_TrisomyMarkerStat *stat, ClChartController *controller) {
                                         if (style == 1)
                                             PrintQSTRTrisomyReport(&project, &trisomy, unit, stat, controller);
                                         else
                                             PrintTrisomyReport(&project, &trisomy, unit, stat, controller);
                                     },
                                     [](TDlgQuantitativeAnalysis &window) { window.exec(); }};
    return dialogs;
}

bool RunTrisomyAnalysis(ClProject &project, QWidget *owner)
{
    if (project.Panel.Loci.GetCount() == 0) {
        ShowMessage(TrisomyNoPanelMessage, "Error", En_MsgIcon::Warning);
        return false;
    }
    // The window lives inside the try block, so it is destroyed before the error message appears.
    // Exceptions not derived from std::exception pass through to the caller.
    try {
        TDlgTrisomyAnalysis window(owner, project);
        // The settings come before Initialize, so a cancel ends the run without an analysis and
        // counts as no error.
        if (!window.EditSettings())
            return false;
        window.Initialize();
        TrisomyDialogs().Window(window);
    } catch (const std::exception &) {
        // Unlike a silent end, the analyst learns that the run broke off.
        ShowError("Unexpected error encountered!");
        return true;
    }
    return false;
}

bool RunQuantitativeAnalysis(ClProject &project, QWidget *owner)
{
    TDlgQuantitativeAnalysis window(owner, &project.Samples);
    TrisomyDialogs().QuantitativeWindow(window);
    // Asked after the modal window has closed, when the edits are complete. Without changes the
    // project's Modified flag stays as it was.
    if (!window.IsDataChanged())
        return false;
    project.Modified = true;
    return true;
}

void RegisterTrisomyAnalysisModule(St_Module &module)
{
    RegisterTrisomyModule(module);
    // The result is dropped because the user has already seen the error message.
    module.Views.Actions.push_back({{"actTrisomy", "Trisomy Analysis", "Trisomy Analysis", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        if (context.Project)
                                            RunTrisomyAnalysis(*context.Project, context.Window);
                                    },
                                    true});
    // The run stands before the test of context.Changed, so the window opens even when the caller
    // gave no place for the flag.
    module.Views.Actions.push_back({{"actQuantitativeAnalysis", "Quantitative Analysis", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // Changed peaks: the main window runs allele calling again.
                                        if (context.Project && RunQuantitativeAnalysis(*context.Project, context.Window) &&
                                            context.Changed)
                                            *context.Changed = true;
                                    },
                                    true});
}
