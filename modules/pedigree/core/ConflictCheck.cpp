/*
 * Checks marker by marker whether the typed alleles of pedigree members fit their relatives,
 * either child against parents or siblings against each other, as the mode says. Each check stores
 * one code per marker in the node, and the node's conflict and suspect flags are then derived from
 * all codes of the active mode. CheckAllMarkers sizes the code lists and runs every marker of the
 * panel; CheckMarker can redo a single one and leaves the other markers' codes alone. Peaks are
 * compared by label or by nearly equal position.
 */
#include "modules/pedigree/core/ConflictCheck.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Gives PeaksOf something lasting to return by reference when there is no node, person, sample or
// list for the marker.
const TPeakList EmptyPeaks;

const ClSample *SampleOf(const St_IndNode *node)
{
    return node && node->person ? node->person->sample : nullptr;
}

const TPeakList &PeaksOf(const St_IndNode *node, int marker)
{
    const ClSample *sample = SampleOf(node);
    if (!sample || marker < 0)
        return EmptyPeaks;
    const auto &lists = sample->AlleleData.ActiveMarkerPeaks;
    return static_cast<std::size_t>(marker) < lists.size() ? lists[static_cast<std::size_t>(marker)] : EmptyPeaks;
}

bool IsOffLadder(const St_AllelePeak &peak)
{
    // Off-ladder peaks are known by their allele name alone, whatever their quality.
    return std::strcmp(peak.AlleleName, "OL") == 0;
}

bool IsGood(const St_AllelePeak &peak)
{
    // Higher quality numbers are worse; a peak above 1 counts as no call.
    return peak.GetQuality() <= 1;
}

// A parent counts as typed at a marker only with a good call there.
bool IsTypedAt(const St_IndNode *node, int marker)
{
    if (!SampleOf(node))
        return false;
    for (const St_AllelePeak *peak : PeaksOf(node, marker))
        if (IsGood(*peak))
            return true;
    return false;
}

bool SameAllele(const St_AllelePeak &a, const St_AllelePeak &b)
{
    // Equal labels or positions at most 2 apart count as the same allele, so 100 and 102 match
    // while 100 and 103 need the same label.
    return a.GetLabel() == b.GetLabel() || std::abs(a.Position - b.Position) <= 2;
}

// The number of distinct values, each later equal element counted off.
int CountDistinct(const std::vector<const St_AllelePeak *> &list)
{
    // Marked elements are not compared further. With different labels at 100, 102 and 104, the
    // first takes 102 off the count, 104 is too far from 100, and the result is 2.
    int count = static_cast<int>(list.size());
    std::vector<bool> marked(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (marked[i])
            continue;
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (SameAllele(*list[i], *list[j])) {
                --count;
                marked[j] = true;
            }
    }
    return count;
}

} // namespace

// Only the first two characters count, in either case: "DYS391" gives miYLinked and "D8S1179"
// miAutosomal. Missing characters become '\0', so an empty title is autosomal. The casts keep
// tolower defined for characters with negative values.
int GetMarkerInheritance(const std::string &title)
{
    const char c1 = title.size() > 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(title[0]))) : '\0';
    const char c2 = title.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(title[1]))) : '\0';
    // Must come before the test for a leading x alone, which would otherwise claim these titles as
    // X-linked.
    if (c1 == 'x' && c2 == 'y')
        return miAmelogenin;
    if (c1 == 'x')
        return miXLinked;
    if (c2 == 'y')
        return miYLinked;
    return miAutosomal;
}

bool IsAlleleInPeaks(const St_AllelePeak &allele, const TPeakList &peaks)
{
    for (const St_AllelePeak *peak : peaks) {
        if (!IsGood(*peak))
            continue;
        // An off-ladder peak matches by position only, since sharing that label says nothing about
        // two peaks being the same allele.
        if ((peak->GetLabel() == allele.GetLabel() && !IsOffLadder(*peak)) ||
            std::abs(allele.Position - peak->Position) <= 2)
            return true;
    }
    return false;
}

// The first sample's panel sets the number of markers for all nodes. Without a sample or panel
// nothing is checked and the earlier codes stay.
void ClConflictChecker::CheckAllMarkers(const ClSample *firstSample)
{
    if (!firstSample || !firstSample->Panel)
        return;
    const int markers = firstSample->Panel->Loci.GetCount();
    ResetAllCodes(markers);
    for (int m = 0; m < markers; ++m)
        CheckMarker(m);
}

void ClConflictChecker::CheckMarker(int marker)
{
    if (mode == pcmSiblings)
        CheckSiblingGroups(marker);
    else
        CheckParentConflicts(marker);
    // Rebuilds the flags from the stored codes, so flags set during the check are only provisional
    // and a conflict at another marker is not lost.
    UpdateConflictFlags();
}

void ClConflictChecker::ResetNodeCodes(St_IndNode *node, int markerCount)
{
    if (!node)
        return;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. resize keeps the codes already stored below n and sets just the new entries to 0; the
    // marker checks overwrite the kept ones.
    const std::size_t n = static_cast<std::size_t>(std::max(markerCount, 0));
    node->conflicts.parents.resize(n, 0);
    node->conflicts.siblings.resize(n, 0);
    node->conflict = 0;
    node->suspect = 0;
}

void ClConflictChecker::ResetAllCodes(int markerCount)
{
    for (St_IndNode *node : m_nodes)
        ResetNodeCodes(node, markerCount);
}

void ClConflictChecker::UpdateConflictFlags()
{
    for (St_IndNode *node : m_nodes) {
        node->conflict = 0;
        node->suspect = 0;
        // Codes of the other mode remain stored but have no say in the flags. One node can carry
        // both flags if its markers differ.
        const auto &codes = mode == pcmSiblings ? node->conflicts.siblings : node->conflicts.parents;
        for (int32_t code : codes) {
            if (code == ccConflict)
                node->conflict = 1;
            else if (code == ccSuspect)
                node->suspect = 1;
        }
    }
}

// Tests each node's peaks at one marker against the good peaks of its father and mother. A parent
// who isn't typed there proves nothing, and a node without a sample keeps ccNone.
void ClConflictChecker::CheckParentConflicts(int marker)
{
    if (marker < 0)
        return;
    const std::size_t m = static_cast<std::size_t>(marker);
    for (St_IndNode *n : m_nodes) {
        // The list must be long enough before the reference to its element is taken, as a later
        // resize could leave that reference dangling.
        if (n->conflicts.parents.size() <= m)
            n->conflicts.parents.resize(m + 1, 0);
        int32_t &code = n->conflicts.parents[m];
        // A code of an earlier run goes with the samples it was found on.
        code = ccNone;
        const ClSample *sample = SampleOf(n);
        if (!sample)
            continue;
        const TPeakList &own = PeaksOf(n, marker);
        const TPeakList &fatherPeaks = PeaksOf(n->father, marker);
        const TPeakList &motherPeaks = PeaksOf(n->mother, marker);
        const bool fatherTyped = IsTypedAt(n->father, marker);
        const bool motherTyped = IsTypedAt(n->mother, marker);

        std::vector<const St_AllelePeak *> called, offLadder;
        for (const St_AllelePeak *peak : own) {
            // Off-ladder is tested first, so such peaks are kept whatever their quality, while
            // other peaks need a good call.
            if (IsOffLadder(*peak))
                offLadder.push_back(peak);
            else if (IsGood(*peak))
                called.push_back(peak);
        }
        const std::size_t j = called.size(), k = offLadder.size();
        if (!sample->Panel || marker >= sample->Panel->Loci.GetCount())
            continue;
        const int t = GetMarkerInheritance(sample->Panel->Loci.GetItem(marker)->GetMarkerTitle());
        // Counts all peaks, poor ones included. The code stands only if neither parent is typed;
        // otherwise the result at the end of the loop replaces it. Two good peaks and a poor one
        // thus still get the full test against a typed parent.
        if (own.size() > 2) {
            code = ccSuspect;
            n->suspect = 1;
        }
        if (!fatherTyped && !motherTyped)
            continue;

        int32_t c = ccNone;
        const uint8_t sex = n->GetSex();
        // No usable peak, or more than two, can't be split between two parents, so the marker is
        // suspect rather than in conflict.
        if (j + k == 0 || j + k > 2) {
            c = ccSuspect;
        } else {
            // e0 and e1 are the two alleles to explain. A single peak fills both and is treated as
            // homozygous; the last branch is left with exactly two off-ladder peaks.
            const St_AllelePeak *e0 = nullptr, *e1 = nullptr;
            if (j == 2) {
                e0 = called[0];
                e1 = called[1];
            } else if (j == 1 && k == 1) {
                e0 = called[0];
                e1 = offLadder[0];
            } else if (j == 1) {
                e0 = e1 = called[0];
            } else if (k == 1) {
                e0 = e1 = offLadder[0];
            } else {
                e0 = offLadder[0];
                e1 = offLadder[1];
            }
            const bool single = j + k == 1;
            // Sex 1 is treated as having one X copy, inherited from the mother, so the father is
            // not consulted and a second allele is suspect.
            if (t == miXLinked && sex == 1) {
                if (single)
                    c = motherTyped && !IsAlleleInPeaks(*e0, motherPeaks) ? ccConflict : ccNone;
                else
                    c = ccSuspect;
            } else if (t == miYLinked) {
                // Sex 2 should show no Y-linked allele, so having one is a conflict even before
                // the father is looked at.
                if (sex == 2)
                    c = ccConflict;
                else if (single)
                    c = fatherTyped && !IsAlleleInPeaks(*e0, fatherPeaks) ? ccConflict : ccNone;
                else
                    c = ccSuspect;
            } else {
                if (fatherTyped && motherTyped) {
                    // One allele must come from each parent, in either order. A child 12/15 fits a
                    // father 12/14 and a mother 15/16, but not a father 12/15 and a mother 14/16,
                    // as the mother could have given neither. A homozygous child needs its allele
                    // in both parents.
                    const bool ok = (IsAlleleInPeaks(*e0, fatherPeaks) && IsAlleleInPeaks(*e1, motherPeaks)) ||
                                    (IsAlleleInPeaks(*e1, fatherPeaks) && IsAlleleInPeaks(*e0, motherPeaks));
                    c = ok ? ccNone : ccConflict;
                } else {
                    const TPeakList &parent = fatherTyped ? fatherPeaks : motherPeaks;
                    // With one parent typed it is enough that either allele is found there; the
                    // other may come from the untyped parent.
                    c = !IsAlleleInPeaks(*e0, parent) && !IsAlleleInPeaks(*e1, parent) ? ccConflict : ccNone;
                }
                if (t == miAmelogenin && sex == 2)
                    c = ccConflict;
            }
        }
        code = c;
        if (c == ccConflict)
            n->conflict = 1;
        else if (c == ccSuspect)
            n->suspect = 1;
    }
}

// Splits the nodes into sibships by father pointer alone. A node without a father, or the only
// child of one, stays by itself and keeps the code 0 set here.
void ClConflictChecker::CheckSiblingGroups(int marker)
{
    if (marker < 0)
        return;
    const std::size_t m = static_cast<std::size_t>(marker);
    std::vector<bool> placed(m_nodes.size(), false);
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (placed[i])
            continue;
        St_IndNode *node = m_nodes[i];
        if (node->conflicts.siblings.size() <= m)
            node->conflicts.siblings.resize(m + 1, 0);
        node->conflicts.siblings[m] = 0;
        placed[i] = true;
        std::vector<St_IndNode *> sibship{node};
        if (node->father)
            for (std::size_t l = i + 1; l < m_nodes.size(); ++l)
                if (!placed[l] && m_nodes[l]->father == node->father) {
                    sibship.push_back(m_nodes[l]);
                    // Members placed here are skipped by the outer loop, so each sibship is
                    // checked once, from its first node.
                    placed[l] = true;
                }
        if (sibship.size() >= 2)
            CheckSiblingConflicts(sibship, marker);
    }
}

// Asks whether the siblings' alleles can come from one pair of parents: a split into a paternal
// and a maternal list must exist in which neither has more than two distinct alleles. The outcome
// is written to every member, including those without a sample.
void ClConflictChecker::CheckSiblingConflicts(const std::vector<St_IndNode *> &sibship, int marker)
{
    if (sibship.size() < 2 || marker < 0)
        return;
    struct St_Pair {
        const St_AllelePeak *first;
        const St_AllelePeak *second;
        bool homozygous;
    };
    int32_t r = 0;
    bool tooMany = false;
    std::vector<St_Pair> pairs;
    for (const St_IndNode *member : sibship) {
        if (!SampleOf(member))
            continue;
        std::vector<const St_AllelePeak *> alleles;
        for (const St_AllelePeak *peak : PeaksOf(member, marker))
            if (IsGood(*peak) && !IsOffLadder(*peak))
                alleles.push_back(peak);
        // One member with more than two alleles settles the matter for the whole sibship, and no
        // split is tried.
        if (alleles.size() > 2) {
            tooMany = true;
            break;
        }
        if (alleles.size() == 1)
            pairs.push_back({alleles[0], alleles[0], true});
        else if (alleles.size() == 2)
            pairs.push_back({alleles[0], alleles[1], false});
    }
    if (tooMany) {
        r = 1;
    } else {
        // Only the heterozygous members' swaps change the two lists.
        std::vector<std::size_t> swappable;
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (!pairs[i].homozygous)
                swappable.push_back(i);
        r = 1;
        // Each heterozygous member takes one bit of the pattern, so the work can double with each
        // of them. The cap keeps the shift within 64 bits; members beyond it stay unswapped.
        const std::size_t bits = std::min<std::size_t>(swappable.size(), 62);
        const uint64_t patterns = uint64_t{1} << bits;
        std::vector<const St_AllelePeak *> paternal, maternal;
        // Stops at the first split that fits. Siblings 10/12, 13/10 and 12/13 fail unswapped, with
        // 10, 13 and 12 on the paternal side. Pattern 1 swaps the first sibling, giving 12, 13, 12
        // and 10, 10, 13, two distinct alleles each, so r becomes 0. With no typed pairs the one
        // empty pattern fits at once.
        for (uint64_t p = 0; p < patterns && r == 1; ++p) {
            paternal.clear();
            maternal.clear();
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                bool swap = false;
                for (std::size_t b = 0; b < bits; ++b)
                    if (swappable[b] == i)
                        swap = (p >> b) & 1u;
                paternal.push_back(swap ? pairs[i].second : pairs[i].first);
                maternal.push_back(swap ? pairs[i].first : pairs[i].second);
            }
            if (CountDistinct(paternal) <= 2 && CountDistinct(maternal) <= 2)
                r = 0;
        }
    }
    const std::size_t m = static_cast<std::size_t>(marker);
    for (St_IndNode *member : sibship) {
        if (member->conflicts.siblings.size() <= m)
            member->conflicts.siblings.resize(m + 1, 0);
        member->conflicts.siblings[m] = r;
    }
}
