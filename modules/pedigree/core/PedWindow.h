#pragma once
// The pedigree window's list texts, sample binding by name and person search,
// kept apart from its form.

#include <cstdint>
#include <string>
#include <vector>

class ClPanel;
class ClPedManager;
class ClPedigree;
class ClSample;

// The sample list's image: 9 disabled, else by sizing quality 3 for 2, 5 for
// 1, 7 for 0, 2 otherwise.
int PedSampleImageIndex(const ClSample &sample);
// The sample's name in the lists: its file name without prefixes.
std::string PedSampleName(const ClSample &sample);
// One item per family: "1 - Family 1 - name".
std::vector<std::string> PedFamilyItems(const ClPedManager &manager);
// "All Markers", then "1 - title" per marker; empty without a panel.
std::vector<std::string> PedMarkerItems(const ClPanel *panel);
// Clears every person's sample, then binds each person with a sample file
// name to the first sample listed under that name.
void AssignSamplesByName(ClPedigree &family, const std::vector<ClSample *> &samples);

// Search and Search Next over the persons of a family: the first person from
// the position on whose number or name holds the text.
class ClPersonSearch {
public:
    // The index of the hit, or -1; the position moves past a hit.
    int Next(const ClPedigree &family, const std::string &text);
    void Restart() { m_position = 0; }
    int GetPosition() const { return m_position; }

private:
    std::string m_lastText;
    int m_position = 0;
};
