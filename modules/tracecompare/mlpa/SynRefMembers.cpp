/*
 * Carries the choice of control members from the set to a check list and back into a rebuilt
 * control. Candidates, flags, items and check marks correspond purely by index, so their order
 * must not change between collecting and applying.
 */
#include "modules/tracecompare/mlpa/SynRefMembers.h"

#include "modules/tracecompare/engine/TraceCompareSet.h"

#include <algorithm>

void St_SynRefSampleForm::Fill(const std::vector<ClSample *> &samples, const std::vector<int> &flags, int mergeMode)
{
    Items.clear();
    Checked.clear();
    for (size_t k = 0; k < samples.size(); ++k) {
        const std::string name = samples[k] ? samples[k]->GetDisplayName(false) : std::string();
        // Cuts at either separator: "run1/A01" shows as "A01", and a name without one stays whole.
        const size_t folder = name.find_last_of("/\\");
        Items.push_back(folder == std::string::npos ? name : name.substr(folder + 1));
        // Samples beyond the end of flags start unchecked.
        Checked.push_back(k < flags.size() && flags[k] != 0);
    }
    MergeMode = mergeMode;
}

void St_SynRefSampleForm::CheckItems(const std::vector<int> &selected, bool checked)
{
    // Indexes outside the list are skipped.
    for (const int k : selected)
        if (k >= 0 && size_t(k) < Checked.size())
            Checked[size_t(k)] = checked;
}

void St_SynRefSampleForm::CheckAll(bool checked) { Checked.assign(Checked.size(), checked); }

void St_SynRefSampleForm::Store(std::vector<int> &flags, int &mergeMode) const
{
    flags.resize(Checked.size());
    for (size_t k = 0; k < Checked.size(); ++k)
        flags[k] = Checked[k] ? 1 : 0;
    mergeMode = MergeMode;
}

St_SynRefChoice SynRefChoiceOf(const ClTraceCompareSet &set)
{
    St_SynRefChoice choice;
    const std::vector<ClSample *> &members = set.SyntheticSample.Members;
    for (const ClTraceCompareUnit *unit : set.GetVector()) {
        if (!unit->IsValidSample || !unit->GetSample())
            continue;
        choice.Candidates.push_back(unit->GetSample());
        // Membership is decided by sample pointer, not by name.
        choice.Flags.push_back(std::find(members.begin(), members.end(), unit->GetSample()) != members.end() ? 1 : 0);
    }
    choice.MergeMode = set.SyntheticSample.MergeMode;
    return choice;
}

bool ApplySynRefChoice(ClTraceCompareSet &set, const St_SynRefChoice &choice)
{
    ClSynSample &control = set.SyntheticSample;
    control.MergeMode = uint8_t(choice.MergeMode);
    control.Clear();
    // Stops at the shorter list, so a candidate without a flag is not added.
    for (size_t k = 0; k < choice.Candidates.size() && k < choice.Flags.size(); ++k)
        if (choice.Flags[k])
            control.AddSample(choice.Candidates[k], false);
    // On failure the old members are already gone; only the set's choice of reference stays and no
    // comparison is run.
    if (!control.Build())
        return false;
    set.SetReference(&control);
    set.Compare(nullptr);
    return true;
}
