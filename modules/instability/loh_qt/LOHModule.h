#pragma once
// The LOH module: its main-window action "LOH Analysis", the run of one
// analysis (settings dialog, then the window) and the dialogs tests replace.

#include <functional>

class ClChartController;
class ClLOHCompareGroup;
class ClLOHCompareUnit;
class ClProject;
class QWidget;
struct St_LOHOption;
struct St_Module;

void RegisterLOHModule(St_Module &module);

struct St_LOHDialogs {
    // The analysis settings on the group's option; true on OK.
    std::function<bool(St_LOHOption &option, QWidget *parent)> Settings;
    // The layout settings: rows and columns in and out; true on OK.
    std::function<bool(int &rows, int &columns, QWidget *parent)> Display;
    // The modal window over the group.
    std::function<void(ClLOHCompareGroup &group, ClProject &project, QWidget *parent)> Window;
};
St_LOHDialogs &LOHDialogs();

// The window's "Print": the print entry over the group (PrintLOHReport); replaceable by tests.
using TLOHPrintEntry = std::function<bool(ClProject &project, ClLOHCompareGroup &group, ClLOHCompareUnit *current,
                                          ClChartController *controller, QWidget *parent)>;
TLOHPrintEntry &LOHPrintEntry();

// Asks for the settings and shows the window: 1 when it was shown, 0 when the
// settings were cancelled. The group's option is kept as the last-used settings.
int RunLOHAnalysis(ClProject &project, QWidget *parent = nullptr);

inline constexpr const char *LOHUnexpectedErrorMessage = "Unexpected error encountered!";
