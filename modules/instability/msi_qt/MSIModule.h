#pragma once
// The MSI module: its main-window action and the entry of one analysis.

#include <functional>

struct St_Module;
struct St_MSIOptions;
class ClChartController;
class ClMSISet;
class ClMSIUnit;
class ClProject;
class QWidget;

void RegisterMSIModule(St_Module &module);

// The dialogs of a run, replaceable by tests.
struct St_MSIDialogs {
    // The analysis settings; true on OK.
    std::function<bool(St_MSIOptions &options, QWidget *parent)> Settings;
    // The display settings; true on OK.
    std::function<bool(QWidget *parent)> Display;
    // The analysis window, shown modally.
    std::function<void(ClMSISet &set, ClProject &project, QWidget *parent)> Window;
    // The print entry of the window's "Print".
    std::function<bool(ClProject &project, ClMSISet &set, ClMSIUnit *unit, ClChartController *controller,
                       QWidget *parent)>
        Print;
};
St_MSIDialogs &MSIDialogs();

// Asks for the settings and shows the window; 1 when the window was shown, 0
// otherwise. The set's options are stored when it goes, in both cases.
int RunMSIAnalysis(ClProject &project, QWidget *parent = nullptr);
