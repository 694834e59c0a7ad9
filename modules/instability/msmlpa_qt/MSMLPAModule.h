#pragma once
// The MS-MLPA module: its main-window action and the run of its window.

class ClProject;
class QWidget;
struct St_Module;

void RegisterMSMLPAModule(St_Module &module);

// Asks for the analysis settings, then shows the analysis window over the
// project's samples; 1 when the window was shown, 0 when the settings were
// cancelled. The options go back into the settings store either way.
int RunMSMLPAAnalysis(ClProject &project, QWidget *parent = nullptr);
