#pragma once
// What "Create New Panel" asks for, and the checks of its dialog.

#include <string>
#include <vector>

struct St_NewPanelRequest {
    std::string Name;
    int Method = 0; // 0 manually, 1 automatically from the samples
    bool UseAllSamples = true;
    int AnalysisType = 0;
    bool FixBinWidth = false;
    float BinWidth = 0.5f;
};

// The analysis types in the order of the dialog's list: item text and code.
struct St_AnalysisTypeItem {
    const char *Text;
    int Code;
};
const std::vector<St_AnalysisTypeItem> &NewPanelAnalysisTypes();
// The list item of a type code; 0 for a code not listed.
int AnalysisTypeItemOf(int code);

enum class En_NewPanelField { None, Name, BinWidth };

// The check made when the dialog closes with OK: the message to show and the
// field to focus, or an empty message when it may close. The width text is
// looked at only while the box is ticked; a text that does not convert counts
// as 0.
struct St_NewPanelCheck {
    std::string Message;
    En_NewPanelField Field = En_NewPanelField::None;
};
St_NewPanelCheck CheckNewPanelForm(const std::string &name, bool fixBinWidth, const std::string &widthText);
