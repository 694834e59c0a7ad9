/*
 * Hooks the Qt windows of the MLPA analysis into the program. The plain MLPA module is registered
 * first; then the function slots returned by MLPADialogs, MLPAReportMaker and MLPADisplaySettings
 * are filled with the Qt implementations, so code holding just those slots can open the forms.
 * Last, two actions are appended to the module's list, each of which does nothing without a
 * project in its context.
 */
#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/DlgLuminexData.h"
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/MLPASettingsDialogs.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"

void RegisterMLPAViewModule(St_Module &module)
{
    RegisterMLPAModule(module);
    MLPADialogs().Window = ShowMLPAAnalysisWindow;
    MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *parent) {
        return ShowMLPAAnalysisSettings(options, parent);
    };
    MLPADialogs().LuminexData = ShowLuminexDataDialog;
    // The report frame gets its project, compare set and viewer before RefreshReport, which has to
    // find all three in place. A non-null parent owns the frame under Qt's rules.
    MLPAReportMaker() = [](ClProject &project, ClTraceCompareSet &set, TMLPAViewerFrame &viewer,
                           QWidget *parent) -> QWidget * {
        auto *report = new TTraceCompareReportFrame(parent);
        report->AttachProject(project, nullptr);
        report->SetCompareSet(&set);
        report->SetViewer(&viewer);
        report->RefreshReport();
        return report;
    };
    MLPADisplaySettings() = [](int &rows, int &columns, bool &statistics, QWidget *parent) {
        return ShowMLPADisplaySettings(rows, columns, statistics, parent);
    };
    module.Views.Actions.push_back({{"actMLPA", "MLPA Analysis", "MLPA Analysis", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // RunMLPA comes first, and the window opens just when it
                                        // returns true.
                                        if (context.Project && context.Project->RunMLPA())
                                            RunMLPAAnalysis(*context.Project, context.Window);
                                    },
                                    true});
    // The main window hands the import an empty project of its own.
    module.Views.Actions.push_back(
        {{"actLuminexMLPA", "Luminex MLPA Analysis", "Luminex MLPA Analysis", En_ActionRule::Always},
         "&Tools",
         [](const St_ActionContext &context) {
             if (context.Project)
                 RunLuminexMLPAAnalysis(*context.Project, context.Window);
         },
         true});
}
