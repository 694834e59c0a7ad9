#pragma once
// The logic of the comparison's settings dialog: the options as the dialog
// shows them, which edits are enabled, and the check on OK; the "PrjCompare"
// section of the settings file, the options of the last comparison.

#include "moduleseam/Module.h"
#include "modules/forensic/prjcompare/ProjectCompare.h"

#include <string>

struct St_PrjCompareConfig {
    int PeakIdenticalType = -1; // below 0 while no comparison has been set up
    float MaxSizeDiff = 0.2f;
    float MaxHeightDiffThreshold = 0.1f;
    float MaxAreaDiffThreshold = 0.1f;
    float MaxScoreDiffThreshold = 0.1f;
    int PeakCompareParaData = 0;
};

// The program's values.
St_PrjCompareConfig &PrjCompareConfig();

// The section as the settings store exchanges it.
St_SettingsSectionDef PrjCompareSettingsSection();

// The threshold edits of the dialog.
enum En_CompareEdit { ceNone = -1, ceSize = 0, ceHeight, ceArea, ceScore };

struct St_ProjectCompareSettingsForm {
    TCompareItems Items;
    int MatchMode = cmmDyeSize;
    std::string SizeText;   // base pairs, one decimal
    std::string HeightText; // whole percent
    std::string AreaText;
    std::string ScoreText;

    // The options as the dialog shows them.
    static St_ProjectCompareSettingsForm FromOptions(const St_ProjectCompareOption &options);
    // The size edit in match modes 1 and 2 or with Size ticked; a percent edit with its item.
    bool IsEditEnabled(En_CompareEdit edit) const;
    // The size as a float, then the percents as integers: on a fault the
    // message ("Invalid float number!", "Invalid integer number!") and the edit
    // that gets the focus; the options are changed only when all are valid.
    bool Apply(St_ProjectCompareOption &options, std::string &message, En_CompareEdit &faulty) const;
};
