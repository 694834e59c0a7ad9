/*
 * Plugs the forensic features into the program by filling in the module record it is handed: a
 * name, one settings section and two menu actions. The actions hold no state of their own. Each
 * handler takes the project and window from the context at the moment it is called and passes them
 * to the export or the comparison.
 */
#include "modules/forensic/forensic_qt/ForensicModule.h"

#include "moduleseam/Module.h"
#include "modules/forensic/codis_qt/FormCodis.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"
#include "modules/forensic/prjcompare_qt/DlgProjectCompare.h"

void RegisterForensicModule(St_Module &module)
{
    module.Name = ForensicModuleName;
    module.SettingsSections.push_back(PrjCompareSettingsSection());
    // Every stage may ask: below allele calling the export says why it cannot run.
    module.Views.Actions.push_back({{"actForensic", "&Export Codis", "Export Codis", En_ActionRule::Always},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        ClQtCodisExportUi ui(context.Window);
                                        RunCodisExport(context.Stage, context.Project, ui);
                                    }});
    module.Views.Actions.push_back({{"actProjectCompare", "Project Comparison", "", En_ActionRule::Called},
                                    "&Tools",
                                    [](const St_ActionContext &context) {
                                        // A null project may be passed on here, because
                                        // RunProjectCompare returns at once on it.
                                        RunProjectCompare(context.Project, context.Window);
                                    },
                                    true});
}
