#pragma once
// The state and rules of the Create Marker dialog, without widgets: what each
// control holds and whether it is enabled, the click handlers, the check when
// the dialog is about to close and the copy back into the options.

#include "panels/markers/MarkerCreation.h"

#include <string>

class ClCreateMarkerForm {
public:
    static constexpr int MinUpDown = 1;
    static constexpr int MaxUpDown = 100;

    enum class En_Field { None, MarkerName, FixBinWidth };

    std::string Caption = "Create Marker";
    std::string MarkerName;
    bool MarkerNameEnabled = true;
    std::string LowerBoundaryText, UpperBoundaryText; // display only
    bool AutoDetectNPChecked = true;
    bool ManualSetNPChecked = false;
    int NucleotideRepeatPosition = 1;
    int StartRepeatNumPosition = 1;
    bool AutoBinChecked = true;
    bool FixBinWidthChecked = false;
    std::string FixBinWidthText = "0.5";
    bool AutoLabelChecked = true;

    // Enabled states of the controls themselves; a control inside a disabled
    // group cannot be reached whatever its own state.
    bool RepeatGroupEnabled = true;    // GroupBox1 with both radio buttons
    bool NucleotideRepeatEnabled = false; // edNucleotideRepeat and udNucleotideRepeat
    bool AutoLabelEnabled = true;
    bool StartRepeatNumEnabled = true; // lbStartRepeatNum, edStartRepeatNum, udStartRepeatNum
    bool AutoBinGroupEnabled = true;   // groupAutoBin
    bool FixBinWidthEnabled = false;   // edFixBinWidth

    void SetOptions(const std::string &name, const St_CreateMarkerOptions &options, int analysisType);
    // Fills the form for Update Alleles: the name cannot be changed.
    void SetUpdateMode();

    void AutoDetectNPClick();
    void AutoBinClick();
    void AutoLabelClick();
    void FixBinWidthClick();

    // The check on OK: false keeps the dialog open; the message has been shown
    // and focus names the field to return to.
    bool CloseQuery(En_Field &focus) const;

    void GetOptions(std::string &name, St_CreateMarkerOptions &options) const;
};
