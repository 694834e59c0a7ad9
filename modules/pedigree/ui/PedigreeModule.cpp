/*
 * Keeps a single pedigree window for the whole program and offers the action that opens it. The
 * action passes the project's samples to ShowPedigreeWindow, which creates the window or brings
 * the kept one to the front. The window holds on to the samples it was created with, so
 * FreePedigreeDialog must run before they are destroyed. The table of dialogs is also built here
 * and forwards each entry to the real dialog.
 */
#include "modules/pedigree/ui/PedigreeModule.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/pedigree/ui/DlgLoadPedigree.h"
#include "modules/pedigree/ui/DlgLociDescription.h"
#include "modules/pedigree/ui/DlgPedigreeEdit.h"
#include "modules/pedigree/ui/DlgPedigreeFileFormat.h"
#include "modules/pedigree/ui/DlgPersonEdit.h"
#include "modules/pedigree/core/PedTree.h"
#include "modules/pedigree/ui/PedigreeDialogs.h"

#include <QPointer>

namespace {

// A QPointer turns null by itself when the window is destroyed elsewhere, for instance with its
// parent, so the next call creates a new one.
QPointer<TPedigreeEditDlg> &KeptWindow()
{
    static QPointer<TPedigreeEditDlg> window;
    return window;
}

// Made on first use and not freed, so a window opened without a project can keep the pointer for
// as long as it lives.
ClSampleArray *GetEmptySampleArray()
{
    static ClSampleArray *empty = new ClSampleArray;
    return empty;
}

} // namespace

// Built once and returned by reference: an entry replaced by a test is what later callers get.
St_PedigreeDialogs &PedigreeDialogs()
{
    static St_PedigreeDialogs dialogs{
        [](const std::vector<ClSample *> *samples, St_GraphNode *node, int mode, ClPedGraph *graph, QWidget *parent) {
            return EditPerson(samples, node, mode, graph, parent);
        },
        [](const std::vector<ClSample *> *samples, ClPedigree &family, ClPedGraph *graph, QWidget *parent) {
            return EditNewFamily(samples, family, graph, parent);
        },
        [](std::string &pedigreeFile, std::string &sampleMapFile, QWidget *parent) {
            return ShowLoadPedigreeDialog(pedigreeFile, sampleMapFile, parent);
        },
        [](St_PedFileNames &names, QWidget *parent) { return ShowSavePedigreeDialog(names, parent); },
        [](St_PedigreeFileFormat &layout, std::istream &file, QWidget *parent) {
            return ShowPedigreeFileFormatDialog(layout, file, parent);
        },
        [](St_PedParameter &parameters, const ClPanel &panel, QWidget *parent) {
            return ShowLociDescriptionDialog(parameters, panel, parent);
        }};
    return dialogs;
}

TPedigreeEditDlg *ShowPedigreeWindow(ClSampleArray *samples, QWidget *parent, std::function<void()> changed)
{
    QPointer<TPedigreeEditDlg> &window = KeptWindow();
    // The arguments count only when the window is created. While it exists, a new parent, sample
    // list or callback is ignored, so changing to other samples needs FreePedigreeDialog first.
    if (!window)
        window = new TPedigreeEditDlg(parent, std::move(changed), samples ? samples : GetEmptySampleArray());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TPedigreeEditDlg *GetPedigreeWindow()
{
    return KeptWindow();
}

void FreePedigreeDialog()
{
    QPointer<TPedigreeEditDlg> &window = KeptWindow();
    // Deletes at once rather than through the event loop, so the window is gone when this returns.
    // Deleting null does nothing.
    delete window.data();
    window = nullptr;
}

void RegisterPedigreeModule(St_Module &module)
{
    module.Name = "Pedigree";
    module.Views.Actions.push_back({{"actFamilyTree", "&Pedigree", "Pedigree", En_ActionRule::Always},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // The action's rule is Always, so there may be no project;
                                        // null then leads to the empty list.
                                        ShowPedigreeWindow(context.Project ? &context.Project->Samples : nullptr,
                                                           context.Window, context.StagesChanged);
                                    },
                                    false});
}
