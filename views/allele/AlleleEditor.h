#pragma once
// The logic of the allele editor: the marker, the labels of its bins in size
// order with the peak's own label among them, the size text and the
// confirmation, and the reading back on OK.

#include <string>
#include <vector>

class ClPanel;
struct St_AllelePeak;

inline constexpr const char *AlleleEditorSizeError = "Please input a float number for 'Size'";

struct St_AlleleEditorState {
    std::string Marker;
    std::vector<std::string> Labels;
    int LabelIndex = -1;   // the peak's own label
    int NearestIndex = 0;  // the bin closest in size, highlighted when the list opens
    std::string SizeText;
    bool Confirm = false;
    bool ConfirmEnabled = false;
};

St_AlleleEditorState FillAlleleEditor(const St_AllelePeak &peak, const ClPanel *panel, bool forceConfirm);
// Writes label, size and confirmation into the peak; false (the peak
// unchanged) when the size text is not a number.
bool ReadAlleleEditor(const std::string &label, const std::string &sizeText, bool confirm, St_AllelePeak &peak);
