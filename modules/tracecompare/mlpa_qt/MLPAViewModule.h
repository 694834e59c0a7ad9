#pragma once
// The MLPA module with its forms: ClProject::RunMLPA, the "MLPA Analysis"
// and "Luminex MLPA Analysis" actions of the main window, the analysis
// window and its dialogs.

struct St_Module;

void RegisterMLPAViewModule(St_Module &module);
