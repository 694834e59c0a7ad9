#pragma once
// The choice of a synthetic control's members without widgets: the list the
// member dialog shows with its check marks and merge mode, and the step that
// rebuilds the control from the choice and compares against it.

#include <string>
#include <vector>

class ClSample;
class ClTraceCompareSet;

struct St_SynRefSampleForm {
    static constexpr const char *Caption = "Synthetic Control Calculation";

    std::vector<std::string> Items; // the file-name part of each sample's display name
    std::vector<bool> Checked;
    int MergeMode = 0; // passes through unchanged

    // One item per sample, checked where its flag is not zero.
    void Fill(const std::vector<ClSample *> &samples, const std::vector<int> &flags, int mergeMode);
    // "&Select" / "&DeSelect" on the selected items, "Select &All" / "D&eSelect All" on all.
    void CheckItems(const std::vector<int> &selected, bool checked);
    void CheckAll(bool checked);
    // After OK: one flag per item, 1 checked and 0 otherwise.
    void Store(std::vector<int> &flags, int &mergeMode) const;
};

// The candidates of the member choice: the samples of the set's units whose
// signal is valid, in unit order, flagged when they are members now.
struct St_SynRefChoice {
    std::vector<ClSample *> Candidates;
    std::vector<int> Flags;
    int MergeMode = 0;
};
St_SynRefChoice SynRefChoiceOf(const ClTraceCompareSet &set);
// The chosen mode; the control emptied and the flagged candidates added in
// order; then built, made the reference and every unit compared with it.
// False when the control could not be built (the reference is then kept).
bool ApplySynRefChoice(ClTraceCompareSet &set, const St_SynRefChoice &choice);
