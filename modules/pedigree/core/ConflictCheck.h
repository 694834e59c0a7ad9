#pragma once
// The Mendelian conflict check of a pedigree graph's persons, marker by
// marker, against their parents (mode 0) or within sibships (mode 1).

#include "modules/pedigree/core/PedTree.h"

#include <string>
#include <vector>

class ClSample;
struct St_AllelePeak;

enum En_PedConflictMode { pcmParents = 0, pcmSiblings = 1 };
enum En_ConflictCode { ccNone = 0, ccConflict = 1, ccSuspect = 2 };
// Marker inheritance from its title.
enum En_MarkerInheritance { miAutosomal = 0, miXLinked = 1, miYLinked = 2, miAmelogenin = 3 };

using TPeakList = std::vector<St_AllelePeak *>;

int GetMarkerInheritance(const std::string &title);
// Some good peak of the list has the allele's label (not "OL") or lies
// within 0.2 bp of it.
bool IsAlleleInPeaks(const St_AllelePeak &allele, const TPeakList &peaks);

// Per-marker codes of the nodes of a graph; the markers are those of the
// panel of the project's first sample.
class ClConflictChecker {
public:
    explicit ClConflictChecker(const std::vector<St_IndNode *> &nodes) : m_nodes(nodes) {}

    int mode = pcmParents;

    // Nothing without a first sample with a panel.
    void CheckAllMarkers(const ClSample *firstSample);
    void CheckMarker(int marker);
    void ResetAllCodes(int markerCount);
    static void ResetNodeCodes(St_IndNode *node, int markerCount);
    void UpdateConflictFlags();
    void CheckParentConflicts(int marker);
    void CheckSiblingGroups(int marker);
    void CheckSiblingConflicts(const std::vector<St_IndNode *> &sibship, int marker);

private:
    std::vector<St_IndNode *> m_nodes;
};
