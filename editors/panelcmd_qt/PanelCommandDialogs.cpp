/*
 * Passes five functions to the setters of the command code, which can then open the dialogs
 * without knowing their widget classes; it has to run before a command needs one.
 */
#include "editors/panelcmd_qt/PanelCommandDialogs.h"

#include "editors/panelcmd/PanelEditCommands.h"
#include "editors/panelcmd_qt/DlgBinEditor.h"
#include "editors/panelcmd_qt/DlgEditBinGroup.h"
#include "editors/panelcmd_qt/DlgModifyPanel.h"
#include "panels/ui/DlgCreateMarker.h"

void InstallPanelCommandDialogs()
{
    SetBinEditorRunner(RunBinEditorDialog);
    SetModifyPanelRunner(RunModifyPanelDialog);
    SetEditBinGroupRunner(RunEditBinGroupDialog);
    SetCreateMarkerDialog(ShowCreateMarkerDialog);
    SetUpdateMarkerDialog(ShowUpdateMarkerAllelesDialog);
}
