#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"

#include "app/project/Project.h"
#include "modules/Module.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"

void RegisterMLPAViewModule(St_Module &module)
{
    RegisterMLPAModule(module);
    MLPADialogs().Window = ShowMLPAAnalysisWindow;
    module.Views.Actions.push_back({{"actMLPA", "MLPA Analysis", "MLPA Analysis", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        if (context.Project && context.Project->RunMLPA())
                                            RunMLPAAnalysis(*context.Project, context.Window);
                                    },
                                    true});
}
