/*
 * Builds the strings and image numbers that lists show for samples, families and markers, binds
 * samples to persons by file name, and steps through a family's persons for a text search. The
 * functions keep no state between calls; the search object does, as it remembers its text and the
 * index to go on from.
 */
#include "modules/pedigree/core/PedWindow.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/PedManager.h"
#include "panels/model/Panel.h"

int PedSampleImageIndex(const ClSample &sample)
{
    if (sample.Status.Disabled)
        return 9;
    switch (sample.GetSizingQuality()) {
    case 2:
        return 3;
    case 1:
        return 5;
    case 0:
        return 7;
    default:
        return 2;
    }
}

std::string PedSampleName(const ClSample &sample)
{
    return sample.GetDisplayName(false);
}

std::vector<std::string> PedFamilyItems(const ClPedManager &manager)
{
    std::vector<std::string> items;
    for (int i = 0; i < manager.GetFamilyCount(); ++i)
        items.push_back(std::to_string(i + 1) + " - " + manager.GetFamily(i)->GetTitle());
    return items;
}

std::vector<std::string> PedMarkerItems(const ClPanel *panel)
{
    std::vector<std::string> items;
    if (!panel)
        return items;
    // This entry shifts the list by one against the panel: locus m stands at item m + 1.
    items.emplace_back("All Markers");
    for (int m = 0; m < panel->Loci.GetCount(); ++m)
        items.push_back(std::to_string(m + 1) + " - " + panel->Loci.GetItem(m)->GetMarkerTitle());
    return items;
}

void AssignSamplesByName(ClPedigree &family, const std::vector<ClSample *> &samples)
{
    for (int i = 0; i < family.GetPersonCount(); ++i) {
        St_PedPerson *person = family.GetPerson(i);
        // The file name stays: binding none would clear it.
        const std::string name = person->base.sampleFileName;
        // Cleared before matching, since BindSample returns at once when kind is 0 and the sample
        // is unchanged. With null here, the sample's sex and alleles are read anew.
        person->sample = nullptr;
        person->binding = -1;
        if (name.empty())
            continue;
        for (ClSample *sample : samples)
            if (sample && PedSampleName(*sample) == name) {
                person->BindSample(sample, 0);
                break;
            }
    }
}

int ClPersonSearch::Next(const ClPedigree &family, const std::string &text)
{
    if (text.empty())
        return -1;
    const int count = family.GetPersonCount();
    // A new text or a position outside the persons starts again at 0. After a hit at index 2 of 3
    // persons the position is 3, so the same text wraps to the first person.
    if (m_lastText.empty() || m_lastText != text || m_position < 0 || m_position >= count)
        m_position = 0;
    m_lastText = text;
    int hit = -1;
    for (int i = m_position; i < count; ++i) {
        const St_PedPerson *person = family.GetPerson(i);
        // Both tests are substring matches, and case counts in the name: "1" finds numbers 1, 10
        // and 21.
        if (std::to_string(person->number).find(text) != std::string::npos ||
            person->base.name.find(text) != std::string::npos) {
            hit = i;
            m_position = i;
            break;
        }
    }
    ++m_position;
    return hit;
}
