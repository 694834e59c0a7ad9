#pragma once
// The choices of the LOH printout: which sets ("groups") and markers, whether
// the references get pages, which rows the marker table shows and the size
// range of the electropherograms; and the state of the dialog that edits them.

#include "reports/print/PrintOptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct St_LOHPrintOption {
    uint8_t Output = 255; // 0 preview, 1 print, 255 any other close
    uint8_t Groups = 0;   // 0 all, 1 the marked entries of the group list
    uint8_t Markers = 0;  // 0 all, 1 the marked entries of the marker list
    bool PrintReference = false;
    // The switches of the "LOH" settings section, shared by every record.
    bool *ShowAlleleName;
    bool *ShowAlleleHeight;
    bool *ShowAlleleArea;
    bool *ShowLOHScore;
    bool *CurrentSizeRange;
    ClSelectionList GroupList;
    ClSelectionList MarkerList;
    float XMin = 0, XMax = 0;

    St_LOHPrintOption();
};

// The dialog's controls: copied from the record when it opens, back only
// when it closes with "&Preview" or "&Ok      ".
struct St_LOHPrintDialogState {
    int Groups = 0, Markers = 0;
    bool PrintReference = false;
    bool ShowName = false, ShowHeight = false, ShowArea = false, ShowScore = false, CurrentSizeRange = false;
    std::vector<std::string> GroupNames, MarkerNames;
    std::vector<bool> GroupFlags, MarkerFlags;

    void Load(const St_LOHPrintOption &option);
    // result: 0 preview, 1 print, other: any other close that is not a cancel.
    void Store(St_LOHPrintOption &option, int result) const;
};
