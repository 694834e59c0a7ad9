#pragma once
// The MLPA analysis of a project: the project's MLPA compare set filled
// (settings, units, sites, reference) and compared, then the analysis window.
// The settings dialog and the window are the module's forms, installed by its
// Qt library; tests replace them.

#include <functional>

class ClLuminex;
class ClProject;
class QWidget;
class St_TraceCompareOption;
struct St_Module;

struct St_MLPADialogs {
    // The analysis settings on the set's options; false on Cancel. Empty: the
    // options stay as they are.
    std::function<bool(St_TraceCompareOption &options, QWidget *parent)> AnalysisSettings;
    // The analysis window over the project's compared set; false when it
    // failed. Empty: no window.
    std::function<bool(ClProject &project, QWidget *parent)> Window;
    // The Luminex data dialog on the export; false on Cancel. Empty: no import.
    std::function<bool(ClLuminex &luminex, QWidget *parent)> LuminexData;
};
St_MLPADialogs &MLPADialogs();

inline constexpr const char *MLPANoPanelMessage = "MLPA analysis cannot be run without a panel!";
inline constexpr const char *MLPANoReferenceMessage = "No sample can be set as reference.";
inline constexpr const char *MLPAFailedMessage = "Some error occured, analysis failed!";
inline constexpr const char *MLPAUnexpectedMessage = "Unexpected error encountered!";

// Fills and compares the project's MLPA compare set. False without a panel,
// on Cancel of the settings, without a reference, or after an exception (each
// but Cancel with its message; the set is then emptied).
bool PrepareMLPAAnalysis(ClProject &project, QWidget *parent = nullptr);
// The window on the prepared set; false after it failed.
bool RunMLPAAnalysis(ClProject &project, QWidget *parent = nullptr);

// The Luminex MLPA import into the (new, empty) project: the data dialog,
// then the export's samples as synthetic samples on a generated panel and
// the analysis window, again and again until the dialog is cancelled or the
// window fails.
void RunLuminexMLPAAnalysis(ClProject &project, QWidget *parent = nullptr);

// The module's headless part: ClProject::RunMLPA.
void RegisterMLPAModule(St_Module &module);
