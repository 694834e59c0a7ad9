#pragma once
// Puts the Qt forms behind the panel editor's dialog functions (EditBin,
// InsertBin, ShowModifyPanelDialog, ShowEditBinGroup).

void InstallPanelCommandDialogs();
