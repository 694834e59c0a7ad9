#pragma once
// The logic of the comparison's settings dialog: the options as the dialog
// shows them, which edits are enabled, and the check on OK.

#include "modules/forensic/prjcompare/ProjectCompare.h"

#include <string>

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
