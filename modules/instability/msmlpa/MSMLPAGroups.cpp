/*
 * Rebuilds the groups of a set, either from rows of names matched with the samples' display names
 * or as one group over the samples. In both cases the units are created before the compare sites
 * are built.
 */
#include "modules/instability/msmlpa/MSMLPAGroups.h"

#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"

#include <string>

namespace {

void PrepareSites(ClMSMLPA_Group &group, ClPanel *panel)
{
    if (panel)
        group.SetPanel(panel);
    group.BuildCompareSites();
}

} // namespace

int ApplyMSMLPAGroupRows(ClMSMLPA_Set &set, const std::vector<ClSample *> &samples, const TSampleGroupRows &rows,
                         ClPanel *panel)
{
    set.Clear();
    if (rows.empty()) {
        size_t first = 0;
        while (first < samples.size() && samples[first]->Status.Disabled)
            ++first;
        if (first == samples.size())
            return 0;
        ClMSMLPA_Group *group = set.GetOrCreateGroup(samples[first]);
        for (size_t k = first + 1; k < samples.size(); ++k)
            group->CreateUnit(samples[k]);
        PrepareSites(*group, panel);
        return 0;
    }
    // Names and samples share their index, so a position found in one is valid in the other.
    std::vector<std::string> names;
    names.reserve(samples.size());
    for (const ClSample *sample : samples)
        names.push_back(sample->GetDisplayName(false));
    int missing = 0;
    for (const std::vector<std::string> &row : rows) {
        // A row must hold at least one name, since front() of an empty vector is undefined.
        const int reference = FindTextIndex(names, row.front());
        if (reference < 0) {
            ++missing;
            continue;
        }
        // Rows with the same reference share one group, and the FindUnit test keeps a repeated
        // name from getting a second unit.
        ClMSMLPA_Group *group = set.GetOrCreateGroup(samples[size_t(reference)]);
        for (size_t f = 1; f < row.size(); ++f) {
            const int member = FindTextIndex(names, row[f]);
            if (member >= 0 && !samples[size_t(member)]->Status.Disabled && !group->FindUnit(samples[size_t(member)]))
                group->CreateUnit(samples[size_t(member)]);
        }
    }
    // Done after the last row, when the shared groups have their full membership.
    for (ClMSMLPA_Group *group : set.GetVector())
        PrepareSites(*group, panel);
    return missing;
}
