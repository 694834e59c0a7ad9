#pragma once
// The logic of the SNP analysis window and its dialogs without their forms:
// the checks before the window opens, its caption, the settings fields'
// check, the dye button's cycle and menu state, and the two layout
// proportions kept for the program run.

#include "analysis/core/Cluster.h"

#include <array>
#include <optional>
#include <string>

class ClProject;

inline constexpr const char *SNPNoPanelMessage = "SNP analysis cannot run without a panel!";
inline constexpr const char *SNPWrongTypeMessage = "SNP analysis can only be called by SNPlex or SnapShot!";
inline constexpr const char *SNPNoSampleMessage = "No enabled sample!";
inline constexpr const char *SNPInvalidValueMessage = "Invalid value!";

// Why the window cannot open on the project (a message), or empty.
std::string SNPOpenRefusal(const ClProject &project);
// "SNP Analysis for SnapShot", "SNP Analysis for SNPlex" or "SNP Analysis".
std::string SNPWindowCaption(int analysisType);

// The settings dialog's fields: "Min Intensity:" and "Use Deviation when Intensity <".
struct St_SNPSettingsForm {
    std::array<std::string, 2> Texts;

    static St_SNPSettingsForm FromOption(const St_SNPAnalysisOption &option);
    // The first field that is not a non-negative integer, or -1.
    int FirstInvalidField() const;
    // Copies the fields into the option; false, changing nothing, on an invalid one.
    bool Apply(St_SNPAnalysisOption &option) const;
};

constexpr int SNPDyeFlagCount = 11;
using TSNPDyeFlags = std::array<bool, SNPDyeFlagCount>;

// What the dye menu and button show for the flags of a project's dyes.
struct St_SNPDyeMenuState {
    bool ShowAll = false;
    bool HideAll = false;
    int ButtonImage = 0; // the one shown dye + 1, else 0
};
St_SNPDyeMenuState SNPDyeMenuState(const TSNPDyeFlags &flags, int dyeCount);
// A click on the dye button: the next image, and the flags it shows (one dye
// alone, or all dyes after the last one).
int SNPNextDyeImage(int image, int dyeCount, TSNPDyeFlags &flags);
// Exactly the dyes of the SNP's two markers; true when a flag changed.
bool SNPShowDyesOf(const ClClusterDescription &snp, TSNPDyeFlags &flags);

// Left column and report widths as parts of the window width, for the run.
struct St_SNPLayoutMemory {
    std::optional<double> LeftPart;
    std::optional<double> ReportPart;
};
St_SNPLayoutMemory &SNPLayoutMemory();
