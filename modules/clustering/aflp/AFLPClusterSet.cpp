/*
 * Turns samples into 0/1 band profiles, measures every pair of profiles, and groups the samples
 * into a tree of clusters. Build creates one leaf per profile and fills the measure matrices;
 * Cluster then joins or splits the children of the set until the option is met. Each unit keeps in
 * values the linkage between its children, and these derive from the matrices that all units reach
 * through root. The option is shared by pointer, so it must outlive its use by the set. Basic
 * units are shared by the whole tree but freed by the set alone.
 */
#include "modules/clustering/aflp/AFLPClusterSet.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <functional>

const char *AFLPMeasureName(int measure)
{
    switch (measure) {
    case 0: return "Percentage of Same Genotypes";
    case 1: return "Correlation Coefficient";
    case 2: return "Euclidean Distance";
    default: return "";
    }
}

const char *AFLPLinkageName(int linkage)
{
    switch (linkage) {
    case 0: return "Single";
    case 1: return "Complete";
    case 2: return "Average";
    default: return "";
    }
}

void St_AFLPClusterOption::SetPanel(ClPanel *newPanel)
{
    // The old dyes and selection are cleared before the null check, so a null panel leaves nothing
    // shown or selected.
    std::fill(std::begin(dyeShown), std::end(dyeShown), uint8_t(0));
    markerSelected.clear();
    panel = newPanel;
    if (panel == nullptr)
        return;
    markerSelected.assign(size_t(panel->Loci.GetCount()), true);
    // Dye indexes outside 0 to 4 would write past dyeShown, so such loci turn on no dye.
    for (const ClLocus *locus : panel->Loci.GetVector())
        if (locus->DyeIndex >= 0 && locus->DyeIndex < AFLPDyeCount)
            dyeShown[locus->DyeIndex] = 1;
}

void BuildAFLPProfiles(const St_AFLPClusterOption &option, const std::vector<ClSample *> &samples,
                       std::vector<TAFLPProfile> &profiles)
{
    profiles.clear();
    // bins and dyes run in parallel: dyes[b] is the dye of the marker that owns bins[b]. The
    // position b is also the position in each profile.
    std::vector<const St_Allele *> bins;
    std::vector<int> dyes;
    if (option.panel != nullptr)
        for (int m = 0; m < option.panel->Loci.GetCount(); ++m) {
            const ClLocus *locus = option.panel->Loci.GetItem(m);
            const int dye = locus->DyeIndex;
            // CollectAFLPBins applies this same filter to label report columns. Change both
            // together, or the columns no longer match the profile positions. A marker beyond the
            // end of markerSelected counts as not selected.
            if (dye < 0 || dye >= AFLPDyeCount || !option.dyeShown[dye] || size_t(m) >= option.markerSelected.size() ||
                !option.markerSelected[size_t(m)])
                continue;
            for (const St_Allele *bin : locus->GetVector()) {
                bins.push_back(bin);
                dyes.push_back(dye);
            }
        }
    for (const ClSample *sample : samples) {
        TAFLPProfile profile(bins.size(), 0);
        for (size_t b = 0; b < bins.size(); ++b) {
            const St_Allele &bin = *bins[b];
            const float low = bin.Size - bin.Left_Binning, high = bin.Size + bin.Right_Binning;
            // Both window ends are excluded: with Size 100 and margins of 0.5, a peak at 100.4
            // sets the bin and one at 100.5 does not. One peak is enough, so the search stops
            // there.
            for (const St_AllelePeak *peak : sample->AlleleData.PassingPeaks)
                if (!peak->Deleted && peak->Dye == dyes[b] && peak->Size > low && peak->Size < high) {
                    profile[b] = 1;
                    break;
                }
        }
        profiles.push_back(std::move(profile));
    }
}

namespace {

// The measure over n positions; null weights count as all 1.
float ProfileMeasure(const int32_t *a, const int32_t *b, size_t n, const float *weights, int measure)
{
    // Rules out a division by zero for empty profiles; -1 marks a measure that could not be
    // computed.
    if (n < 1)
        return -1;
    auto weight = [weights](size_t i) { return weights != nullptr ? weights[i] : 1.0f; };
    switch (measure) {
    // Weights play no part here. Profiles 1,0,1,1 and 1,1,1,0 agree at 2 of 4 positions, giving
    // 0.5.
    case 0: {
        int same = 0;
        for (size_t i = 0; i < n; ++i)
            same += a[i] == b[i];
        return float(same) / float(n);
    }
    // Root of the weighted mean square difference. Without weights, 1,0,1,1 and 1,1,1,0 differ at
    // 2 of 4 positions, giving sqrt(2/4), about 0.707. The weight is squared in sum but not in
    // total.
    case 2: {
        float sum = 0, total = 0;
        for (size_t i = 0; i < n; ++i) {
            const float d = weight(i) * float(a[i] - b[i]);
            sum += d * d;
            total += weight(i);
        }
        return total > 0 ? std::sqrt(sum / total) : -1.0f;
    }
    // Pearson correlation from running sums, without weights. For 1,0,1,1 and 1,1,1,0 the sums are
    // sx 3, sy 3, sxy 2, so vx and vy are 3 and the result is (8 - 9) / 3, about -0.333.
    case 1: {
        float sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < n; ++i) {
            sx += float(a[i]);
            sy += float(b[i]);
            sxy += float(a[i] * b[i]);
            sxx += float(a[i] * a[i]);
            syy += float(b[i] * b[i]);
        }
        float count = float(n);
        float vx = count * sxx - sx * sx, vy = count * syy - sy * sy;
        // A constant profile has no variance. The sums are then extended as if by two more
        // positions, one 1/1 and one 0/0. Two all-1 profiles of length 4 become count 6 and sums
        // of 5, giving (30 - 25) / 5 = 1; all 1 against all 0 gives 0.2.
        if (vx < 0.00001f || vy < 0.00001f) {
            sx += 1;
            sy += 1;
            sxy += 1;
            sxx += 1;
            syy += 1;
            count += 2;
            vx = count * sxx - sx * sx;
            vy = count * syy - sy * sy;
        }
        if (vx * vy < 0.00001f)
            return 0;
        return (count * sxy - sx * sy) / std::sqrt(vx * vy);
    }
    default: return -1;
    }
}

} // namespace

float ComputeProfileMeasure(const TAFLPProfile &a, const TAFLPProfile &b, std::vector<float> weights, int measure)
{
    if (b.size() != a.size())
        return -1;
    const float *w = weights.size() == a.size() ? weights.data() : nullptr;
    return ProfileMeasure(a.data(), b.data(), a.size(), w, measure);
}

ClsAFLPClusterUnit::~ClsAFLPClusterUnit()
{
    // Deleting a unit frees its whole subtree through the children's own destructors. The members
    // are left alone, because the set still lists them.
    DeleteChildren();
}

void ClsAFLPClusterUnit::DeleteChildren()
{
    for (ClsAFLPClusterUnit *child : children)
        delete child;
    children.clear();
}

// Call this on the set only: on a lower unit it would free basic units that the set and the units
// above still point to. The order is free, since destroying a child never reads its members.
void ClsAFLPClusterUnit::DeleteAll()
{
    for (ClsAFLPClusterBasicUnit *member : members)
        delete member;
    members.clear();
    DeleteChildren();
    values.Resize(0, 0);
}

float ClsAFLPClusterUnit::PairValue(const ClsAFLPClusterBasicUnit *p, const ClsAFLPClusterBasicUnit *q,
                                    int measure) const
{
    if (root == nullptr || p == nullptr || q == nullptr || measure < 0 || measure >= AFLPMeasureCount)
        return -1;
    const ClMatrix<float> &matrix = root->measureMatrices[size_t(measure)];
    if (p->index < 0 || q->index < 0 || p->index >= matrix.GetRowCount() || q->index >= matrix.GetRowCount())
        return -1;
    return matrix.At(p->index, q->index);
}

// Answers whether the larger value is wanted, not just the kind of measure. With flag true it is
// true for similarities; with flag false it is true for the distance. FindExtremePair passes
// closest as the flag: the closest pair has the largest similarity or the smallest distance, and
// the farthest the reverse.
bool ClsAFLPClusterUnit::IsSimilarity(bool flag) const
{
    const bool distance = option != nullptr && option->measure == AFLPDistanceMeasure;
    return flag ? !distance : distance;
}

float ClsAFLPClusterUnit::LinkValue(const ClsAFLPClusterUnit *a, const ClsAFLPClusterUnit *b, int measure) const
{
    if (a == nullptr || b == nullptr)
        return -1;
    const int linkage = option != nullptr ? option->linkage : 0;
    const bool similarity = measure != AFLPDistanceMeasure;
    // Average linkage: distances 0.2 and 0.5 between one sample and a pair give 0.35, where
    // linkage 0 gives 0.5 and linkage 1 gives 0.2.
    if (linkage == 2) {
        if (a->members.empty() || b->members.empty())
            return 0;
        float sum = 0;
        for (const ClsAFLPClusterBasicUnit *p : a->members)
            for (const ClsAFLPClusterBasicUnit *q : b->members)
                sum += PairValue(p, q, measure);
        return sum / float(a->members.size()) / float(b->members.size());
    }
    // Linkage 0 keeps the farthest pair, linkage 1 the nearest.
    const bool keepSmallest = (linkage == 0) == similarity;
    float best = keepSmallest ? 1e9f : -1e9f;
    for (const ClsAFLPClusterBasicUnit *p : a->members)
        for (const ClsAFLPClusterBasicUnit *q : b->members) {
            const float v = PairValue(p, q, measure);
            best = keepSmallest ? std::min(best, v) : std::max(best, v);
        }
    return best;
}

float ClsAFLPClusterUnit::FindExtremePair(bool closest, int &row, int &column) const
{
    const bool largest = IsSimilarity(closest);
    // This start value is also the result when there is no pair, as in a leaf: 0 when looking for
    // the largest, 1e11 for the smallest. NextStep relies on it.
    float best = largest ? 0.0f : 1e11f;
    row = -1;
    column = -1;
    const int n = int(children.size());
    if (n < 2 || values.GetRowCount() != n)
        return best;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const float v = values.At(i, j);
            // The strict comparison makes the first pair in row order win a tie, and row is always
            // less than column.
            if (largest ? v > best : v < best) {
                best = v;
                row = i;
                column = j;
            }
        }
    return best;
}

void ClsAFLPClusterUnit::UpdateValues()
{
    const int n = int(children.size());
    values.Resize(n, n);
    const int measure = option != nullptr ? option->measure : 0;
    for (int i = 0; i < n; ++i) {
        values.At(i, i) = 0;
        for (int j = i + 1; j < n; ++j) {
            const float v = LinkValue(children[size_t(i)], children[size_t(j)], measure);
            values.At(i, j) = v;
            values.At(j, i) = v;
        }
    }
}

void ClsAFLPClusterUnit::CollectPostOrder(std::vector<ClsAFLPClusterUnit *> &list)
{
    // Children come before their parent and in list order, so the leaves of one cluster are
    // adjacent in the list and the unit called comes last.
    for (ClsAFLPClusterUnit *child : children)
        child->CollectPostOrder(list);
    list.push_back(this);
}

ClsAFLPClusterUnit::En_Step ClsAFLPClusterUnit::NextStep() const
{
    if (option == nullptr)
        return En_Step::Stop;
    En_Step step;
    if (option->byBlockNumber) {
        if (topCount == option->blockNumber)
            return En_Step::Stop;
        step = topCount > option->blockNumber ? En_Step::Join : En_Step::Split;
    } else {
        // Finds the loosest link inside the current top clusters. Leaves do not affect it: they
        // return 1e11 for a similarity, which min drops, or 0 for the distance, which max drops.
        // With only leaves the step is therefore Join, for usual thresholds.
        const bool similarity = IsSimilarity(true);
        float loosest = similarity ? 1e8f : 0.0f;
        for (const ClsAFLPClusterUnit *child : children) {
            int row = -1, column = -1;
            const float v = child->FindExtremePair(false, row, column);
            loosest = similarity ? std::min(loosest, v) : std::max(loosest, v);
        }
        const bool join = similarity ? loosest >= option->minSimilarity : loosest <= option->minSimilarity;
        step = join ? En_Step::Join : En_Step::Split;
    }
    // Joining stops at two top clusters, so a blockNumber of 1 still leaves two. Splitting stops
    // once there are as many clusters as samples.
    if (step == En_Step::Join && topCount <= 2)
        return En_Step::Stop;
    if (step == En_Step::Split && topCount >= int(members.size()))
        return En_Step::Stop;
    return step;
}

bool ClsAFLPClusterUnit::JoinClosestPair()
{
    int i = -1, j = -1;
    const float value = FindExtremePair(true, i, j);
    if (i < 0)
        return false;
    const bool similarity = IsSimilarity(true);
    // In similarity mode the closest pair must itself meet the threshold. The false returned here
    // ends the loop in Cluster.
    if (!option->byBlockNumber &&
        (similarity ? value < option->minSimilarity : value > option->minSimilarity))
        return false;
    auto *joined = new ClsAFLPClusterUnit;
    ClsAFLPClusterUnit *first = children[size_t(i)], *second = children[size_t(j)];
    joined->children = {first, second};
    joined->members = first->members;
    joined->members.insert(joined->members.end(), second->members.begin(), second->members.end());
    first->parent = joined;
    second->parent = joined;
    joined->parent = this;
    joined->root = root;
    joined->option = option;
    // Needs the children, root and option set above, since LinkValue reads the matrices through
    // root and the rule from option.
    joined->UpdateValues();
    // j is greater than i, so erasing j first keeps i valid. The joined unit takes place i.
    children.erase(children.begin() + j);
    children.erase(children.begin() + i);
    children.insert(children.begin() + i, joined);
    topCount = int(children.size());

    const ClMatrix<float> old = values;
    const int n = topCount;
    values.Resize(n, n);
    // Maps a new position to its old one and never yields j. With 5 children, i = 1 and j = 3, the
    // new positions 0, 1, 2, 3 come from 0, 1, 2, 4.
    auto oldIndex = [j](int k) { return k < j ? k : k + 1; };
    const int linkage = option->linkage;
    for (int a = 0; a < n; ++a) {
        values.At(a, a) = 0;
        for (int b = a + 1; b < n; ++b) {
            float v;
            if (a == i || b == i) {
                const int other = oldIndex(a == i ? b : a);
                const float vi = old.At(i, other), vj = old.At(j, other);
                // The average depends on cluster sizes, so it is recomputed from the samples. For
                // the other linkages the extreme over the joined unit is the extreme of its two
                // old values, with no need to visit the samples.
                if (linkage == 2)
                    v = LinkValue(joined, children[size_t(a == i ? b : a)], option->measure);
                else if ((linkage == 0) == similarity)
                    v = std::min(vi, vj);
                else
                    v = std::max(vi, vj);
            } else {
                v = old.At(oldIndex(a), oldIndex(b));
            }
            values.At(a, b) = v;
            values.At(b, a) = v;
        }
    }
    return true;
}

bool ClsAFLPClusterUnit::SplitTightestCluster()
{
    const bool similarity = IsSimilarity(true);
    float best = similarity ? 0.0f : 9999.0f;
    int chosen = -1;
    for (size_t k = 0; k < children.size(); ++k) {
        int row = -1, column = -1;
        const float v = children[k]->FindExtremePair(true, row, column);
        // Leaves have no pair and cannot be split.
        if (row < 0)
            continue;
        if (similarity ? v > best : v < best) {
            best = v;
            chosen = int(k);
        }
    }
    if (chosen < 0)
        return false;
    const int q = chosen;
    ClsAFLPClusterUnit *taken = children[size_t(q)];
    // The parts must leave the list before taken is deleted, because its destructor frees whatever
    // children it still holds.
    std::vector<ClsAFLPClusterUnit *> parts = std::move(taken->children);
    taken->children.clear();
    const int m = int(parts.size());
    children.erase(children.begin() + q);
    children.insert(children.begin() + q, parts.begin(), parts.end());
    for (ClsAFLPClusterUnit *part : parts)
        part->parent = this;
    delete taken;
    topCount = int(children.size());

    const ClMatrix<float> old = values;
    const int n = topCount;
    values.Resize(n, n);
    for (int a = 0; a < n; ++a) {
        values.At(a, a) = 0;
        for (int b = a + 1; b < n; ++b) {
            float v;
            // Pairs wholly before the split keep their place, and pairs wholly after it moved by m
            // - 1. With q = 1 and m = 2, new positions 3 and 4 were 2 and 3. Other pairs are
            // computed anew.
            if (b < q)
                v = old.At(a, b);
            else if (a < q + m)
                v = LinkValue(children[size_t(a)], children[size_t(b)], option->measure);
            else
                v = old.At(a - m + 1, b - m + 1);
            values.At(a, b) = v;
            values.At(b, a) = v;
        }
    }
    return true;
}

void ClsAFLPClusterUnit::ComputeLevels()
{
    // A leaf gets 1 and a joined unit one more than its highest child, so a pair joined with a
    // single leaf has level 3.
    level = 1;
    for (ClsAFLPClusterUnit *child : children) {
        child->ComputeLevels();
        level = std::max(level, child->level + 1);
    }
}

bool ClsAFLPClusterUnit::Cluster()
{
    // Starts from the present tree, so a changed block count or threshold can be applied without a
    // new Build. Links already stored are carried over, so a changed measure or linkage needs
    // Build first. With 6 leaves and blockNumber 2, up to 4 joins are made.
    for (;;) {
        const En_Step step = NextStep();
        if (step == En_Step::Stop)
            break;
        if (!(step == En_Step::Join ? JoinClosestPair() : SplitTightestCluster()))
            break;
    }
    ComputeLevels();
    return true;
}

ClsAFLPClusterSet::ClsAFLPClusterSet() : measureMatrices(AFLPMeasureCount)
{
    root = this;
}

void ClsAFLPClusterSet::Build(const std::vector<TAFLPProfile> &profiles, const std::vector<ClSample *> &samples,
                              St_AFLPClusterOption *clusterOption)
{
    DeleteAll();
    parent = nullptr;
    root = this;
    option = clusterOption;
    level = -1;
    const int n = int(profiles.size());
    topCount = n;
    for (int i = 0; i < n; ++i) {
        auto *unit = new ClsAFLPClusterBasicUnit;
        unit->profile = profiles[size_t(i)];
        unit->sample = size_t(i) < samples.size() ? samples[size_t(i)] : nullptr;
        // The index is the position in profiles. It addresses the matrix rows here and the sample
        // lists in the reports.
        unit->index = i;
        members.push_back(unit);
    }
    // All three measures are filled whatever the option says, so a report can show another measure
    // than the one used for clustering.
    for (int c = 0; c < AFLPMeasureCount; ++c) {
        ClMatrix<float> &matrix = measureMatrices[size_t(c)];
        matrix.Resize(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                const TAFLPProfile &a = profiles[size_t(i)], &b = profiles[size_t(j)];
                const float v = a.size() == b.size() ? ProfileMeasure(a.data(), b.data(), a.size(), nullptr, c) : -1.0f;
                matrix.At(i, j) = v;
                matrix.At(j, i) = v;
            }
    }
    for (ClsAFLPClusterBasicUnit *unit : members) {
        auto *leaf = new ClsAFLPClusterUnit;
        leaf->members = {unit};
        leaf->parent = this;
        leaf->root = this;
        leaf->option = option;
        leaf->values.Resize(1, 1);
        leaf->values.At(0, 0) = 0;
        children.push_back(leaf);
    }
    // Must come last: it reads the leaves and, through PairValue, the finished matrices.
    UpdateValues();
}
