#pragma once
// Puts the Qt forms behind the panel editor's dialogs: the bin editor of
// EditBin and InsertBin, ShowModifyPanelDialog, ShowEditBinGroup and the
// Create Marker and Update Marker Alleles dialogs of the commands.

void InstallPanelCommandDialogs();
