#pragma once
// The trisomy module: its settings sections and its main-window action.

#include <functional>

struct St_Module;
struct St_TrisomyAnalysisSettings;
struct St_TrisomyMarkerStat;
class ClChartController;
class ClProject;
class ClTrisomy;
class ClTrisomyUnit;
class QWidget;
class TDlgTrisomyAnalysis;
class TDlgQuantitativeAnalysis;

// The dialogs of a run, replaceable by tests: the settings (true on OK), the
// modal window, and the printout of a style (0 Classic, 1 QST*R).
struct St_TrisomyDialogs {
    std::function<bool(St_TrisomyAnalysisSettings &settings, QWidget *owner)> Settings;
    std::function<void(TDlgTrisomyAnalysis &window)> Window;
    std::function<void(int style, ClProject &project, ClTrisomy &trisomy, ClTrisomyUnit *unit,
                       St_TrisomyMarkerStat *stat, ClChartController *controller)>
        Print;
    std::function<void(TDlgQuantitativeAnalysis &window)> QuantitativeWindow;
};
St_TrisomyDialogs &TrisomyDialogs();

extern const char *const TrisomyNoPanelMessage;

// Asks for the settings, runs the analysis over the project's enabled samples
// and shows the window. True only when an error ended the run (it was shown).
bool RunTrisomyAnalysis(ClProject &project, QWidget *owner = nullptr);

// Shows the quantitative window on the project's samples; true when it
// changed peaks (the project is then modified).
bool RunQuantitativeAnalysis(ClProject &project, QWidget *owner = nullptr);

// The settings sections and the "Trisomy Analysis" and "Quantitative Analysis" actions.
void RegisterTrisomyAnalysisModule(St_Module &module);
