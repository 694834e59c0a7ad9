/*
 * Connects the clustering windows to the application's menu. RegisterClusteringModule adds two
 * actions; each calls a Run function, which checks the project, shows an error if it cannot go on,
 * and otherwise opens the window through the table in ClusteringWindows. That table is one shared,
 * modifiable object, so an entry replaced there is used by all later calls.
 */
#include "modules/clustering/ui/ClusteringModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/clustering/snpview/SNPAnalysisForms.h"
#include "modules/clustering/ui/DlgAFLPCluster.h"
#include "modules/clustering/ui/DlgSNPAnalysis.h"
#include "platform/messages/Messages.h"

St_ClusteringWindows &ClusteringWindows()
{
    static St_ClusteringWindows windows{[](ClProject &project, QWidget *parent) {
        TDlgSNPAnalysis window(project, parent);
        // The analysis is prepared before exec, which blocks until the window is closed.
        window.PrepareAnalysis();
        window.exec();
    },
                                        [](ClProject &project, QWidget *parent) {
                                            TdlgAFLPCluster window(project.Samples, parent);
                                            window.exec();
                                        }};
    return windows;
}

int RunSNPAnalysis(ClProject *project, QWidget *parent)
{
    if (project == nullptr)
        return 0;
    // The check takes a reference, so the null test has to come first.
    const std::string refusal = SNPOpenRefusal(*project);
    if (!refusal.empty()) {
        ShowError(refusal);
        return 0;
    }
    ClusteringWindows().SNPWindow(*project, parent);
    // Reached only after the window function returns; 0 means that no window was opened.
    return 1;
}

bool RunAFLPClusterAnalysis(ClProject *project, QWidget *parent)
{
    if (project == nullptr)
        return false;
    // Needs only a panel; unlike the SNP window it asks for no analysis type or enabled sample.
    if (project->Panel.Loci.GetCount() == 0) {
        ShowError(AFLPNoPanelMessage);
        return false;
    }
    ClusteringWindows().AFLPWindow(*project, parent);
    return true;
}

void RegisterClusteringModule(St_Module &module)
{
    module.Name = "Clustering";
    module.Views.Actions.push_back({{"actSNPAnalysis", "SNPlex/SNaPshot", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // The result can be dropped because a refusal has already
                                        // been shown to the user.
                                        RunSNPAnalysis(context.Project, context.Window);
                                    },
                                    true});
    module.Views.Actions.push_back({{"actAFLPCluster", "Clustering Analysis", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        RunAFLPClusterAnalysis(context.Project, context.Window);
                                    },
                                    true});
}
