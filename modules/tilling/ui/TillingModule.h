#pragma once
// The TILLING module: its settings section and its main-window action.

#include <functional>

struct St_Module;
struct St_TillingOption;
class ClTilling;
class ClProject;
class QWidget;

void RegisterTillingModule(St_Module &module);

// The dialogs of a run, replaceable by tests: the options (true on OK) and the window.
struct St_TillingDialogs {
    std::function<bool(St_TillingOption &options, int dyeCount, QWidget *parent)> Options;
    std::function<void(ClTilling &model, ClProject &project, QWidget *parent)> Window;
};
St_TillingDialogs &TillingDialogs();

// Asks for the options, runs the analysis over every sample of the project
// and shows the window; 1 when the window was shown, 0 otherwise.
int RunTillingAnalysis(ClProject &project, QWidget *parent = nullptr);
