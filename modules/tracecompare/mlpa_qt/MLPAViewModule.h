#pragma once
// The MLPA module with its forms: ClProject::RunMLPA, the "MLPA Analysis"
// action of the main window and the analysis window.

struct St_Module;

void RegisterMLPAViewModule(St_Module &module);
