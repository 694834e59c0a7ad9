/*
 * Groups one-dimensional values into clusters and uses this to call genotypes from pairs of
 * signals. ClCluster turns each unit's x/y ratio into an angle or logarithm, rates its signal
 * strength in a flag, and passes both to ClusterGenotypes, which returns cluster, flag and
 * probability for the unit. ClusterGenotypes needs three clusters: two outer ones starting at 0
 * and pi / 2 and one between. KMeans is the general form for any number of clusters, with centres
 * that can be held fixed. ClClusterDescription supplies the allele names and title.
 */
#include "analysis/core/Cluster.h"

#include "analysis/core/Distributions.h"
#include "analysis/core/Interpolation.h"
#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415925f;
constexpr int kMaxPasses = 10000;
constexpr float kTrimFraction = 0.2f;
constexpr float kSpread = 3.0f;
// Marks the spread of a cluster without members. Filled clusters get at least 0.03 in
// ClusterGenotypes, so a comparison with this value tells the two apart.
constexpr float kLeastSd = 0.00001f;

// The strict comparison gives a tie to the lower index: 0.5 between centres 0 and 1 yields 0. The
// list must not be empty.
int NearestCentre(const std::vector<float> &centres, float value)
{
    int best = 0;
    for (size_t c = 1; c < centres.size(); ++c) {
        if (std::fabs(value - centres[c]) < std::fabs(value - centres[size_t(best)]))
            best = int(c);
    }
    return best;
}

// Mean of the members of cluster c; false when it has none.
bool MemberMean(const float *values, int count, const std::vector<int> &assignment, int c, float &mean)
{
    double sum = 0;
    int members = 0;
    for (int i = 0; i < count; ++i) {
        if (assignment[size_t(i)] == c) {
            sum += values[i];
            ++members;
        }
    }
    // The mean is left untouched here, so the caller can keep its former centre.
    if (members == 0)
        return false;
    mean = float(sum / members);
    return true;
}

} // namespace

ClClusterPanel::ClClusterPanel(int k)
{
    for (int i = 0; i < k; ++i)
        clusters.Add(new ClClusterLocus(0.0f, 0));
}

// Both arrays are read for k entries. A fixed value of 1 keeps that centre from moving during the
// KMeans passes.
ClClusterPanel::ClClusterPanel(const float *seeds, const int *fixed, int k)
{
    for (int i = 0; i < k; ++i)
        clusters.Add(new ClClusterLocus(seeds[i], fixed[i]));
}

// Assigns values to the nearest centre and moves the centres until nothing changes. Values 1, 2, 9
// with free centres 0 and 10 are assigned 0, 0, 1, which moves the centres to 1.5 and 9; the
// second pass changes nothing and the third ends the loop. At the pass limit the result is false
// and the clusters are not updated, though assignment holds the last pass.
bool ClClusterPanel::KMeans(const float *values, int count, std::vector<int> &assignment)
{
    assignment.assign(size_t(std::max(count, 0)), -1);
    const int k = GetClusterCount();
    if (k == 0 || count <= 0)
        return false;
    std::vector<float> centres(static_cast<size_t>(k));
    std::vector<int> fixedFlags(static_cast<size_t>(k));
    for (int c = 0; c < k; ++c) {
        centres[size_t(c)] = GetCluster(c)->centre;
        fixedFlags[size_t(c)] = GetCluster(c)->fixed;
    }
    // Each pass sums the members of every cluster while it assigns them, in
    // the order MemberMean would.
    std::vector<double> sums(static_cast<size_t>(k));
    std::vector<int> members(static_cast<size_t>(k));
    bool settled = false;
    for (int pass = 1;; ++pass) {
        if (pass == kMaxPasses)
            return false;
        bool changed = false;
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(members.begin(), members.end(), 0);
        for (int i = 0; i < count; ++i) {
            const int c = NearestCentre(centres, values[i]);
            if (assignment[size_t(i)] != c) {
                assignment[size_t(i)] = c;
                changed = true;
            }
            sums[size_t(c)] += values[i];
            ++members[size_t(c)];
        }
        // A cluster without members keeps its centre, which also avoids a division by zero.
        for (int c = 0; c < k; ++c)
            if (fixedFlags[size_t(c)] != 1 && members[size_t(c)] > 0)
                centres[size_t(c)] = float(sums[size_t(c)] / members[size_t(c)]);
        if (settled)
            break;
        if (!changed)
            settled = true; // one more pass, then stop
    }
    UpdateClusterStats(values, count, assignment);
    return true;
}

// The whole assignment is checked first; one index out of range, or a wrong length, leaves all
// clusters unchanged. An empty cluster falls back to its seed with spread 0.
void ClClusterPanel::UpdateClusterStats(const float *values, int count, const std::vector<int> &assignment)
{
    const int k = GetClusterCount();
    if (count < 0 || size_t(count) != assignment.size())
        return;
    for (int a : assignment) {
        if (a >= k || a < 0)
            return;
    }
    std::vector<std::vector<float>> groups(static_cast<size_t>(k));
    for (int i = 0; i < count; ++i)
        groups[size_t(assignment[size_t(i)])].push_back(values[i]);
    for (int c = 0; c < k; ++c) {
        ClClusterLocus &cluster = *GetCluster(c);
        std::vector<float> &g = groups[size_t(c)];
        cluster.count = int(g.size());
        if (g.empty()) {
            cluster.sd = 0;
            cluster.centre = cluster.median = cluster.seed;
            continue;
        }
        float mean = 0;
        const float variance = MeanAndVariance(g.data(), int(g.size()), mean);
        cluster.sd = std::sqrt(variance);
        cluster.centre = mean;
        cluster.median = SelectPercentile(g, 50);
    }
}

// On entry a positive flag lets a value shape the clusters, a negative one only has it assigned
// afterwards, and 0 leaves it out with assignment -1. On return 1 marks a clear call and -1 an
// ambiguous one.
bool ClClusterPanel::ClusterGenotypes(const float *values, int *flags, int count, std::vector<int> &assignment,
                                      std::vector<float> &probability)
{
    assignment.assign(size_t(std::max(count, 0)), -1);
    probability.assign(size_t(std::max(count, 0)), 0.0f);
    if (GetClusterCount() == 0 || count < 1)
        return false;
    // Three clusters are a precondition: GetItem throws std::out_of_range otherwise.
    GetCluster(2);

    // Seeds for the middle centre; the outer two stay at 0 and pi / 2.
    std::vector<int> bestAssignment;
    std::vector<float> bestCentres;
    double bestW = 0;
    // The result depends on where the middle centre starts, so seven starts from pi / 16 to 7 pi /
    // 16 are tried. The one with the least sum of squared distances wins, the earlier one on a
    // tie.
    for (int s = 1; s <= 7; ++s) {
        std::vector<float> centres{0.0f, float(s) * kPi / 16, kPi / 2};
        std::vector<int> work(size_t(count), -1);
        for (int pass = 1;; ++pass) {
            if (pass == kMaxPasses)
                return false;
            bool changed = false;
            for (int i = 0; i < count; ++i) {
                if (flags[i] <= 0)
                    continue;
                const int c = NearestCentre(centres, values[i]);
                if (work[size_t(i)] != c) {
                    work[size_t(i)] = c;
                    changed = true;
                }
            }
            float mean;
            // Only the middle centre moves; the outer two hold their places so that clusters 0, 1
            // and 2 keep their meaning.
            if (MemberMean(values, count, work, 1, mean))
                centres[1] = mean;
            if (!changed)
                break;
        }
        double W = 0;
        for (int i = 0; i < count; ++i) {
            // Values without a positive flag still have work -1, which must not be used as an
            // index.
            if (flags[i] > 0) {
                const double d = values[i] - centres[size_t(work[size_t(i)])];
                W += d * d;
            }
        }
        if (s == 1 || W < bestW) {
            bestW = W;
            bestAssignment = work;
            bestCentres = centres;
        }
    }
    assignment = bestAssignment;

    // Trimmed centre and spread per cluster.
    float centre[3], sd[3];
    int trimmedSize[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<float> group;
        for (int i = 0; i < count; ++i) {
            if (assignment[size_t(i)] == c)
                group.push_back(values[i]);
        }
        centre[c] = bestCentres[size_t(c)];
        const int m = int(group.size());
        if (m == 0) {
            sd[c] = kLeastSd;
            trimmedSize[c] = 0;
            continue;
        }
        // Distances for trimming are taken from the expected place of an outer cluster, but from
        // the mean of the middle one. Groups below five are not trimmed; 12 members lose 2 and
        // keep 10.
        const float reference = c == 0 ? 0.0f : c == 2 ? kPi / 2 : MeanOfFloats(group.data(), m);
        const int trim = m < 5 ? 0 : int(kTrimFraction * float(m));
        std::vector<float> distance(static_cast<size_t>(m));
        std::vector<int> order(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i)
            distance[size_t(i)] = std::fabs(group[size_t(i)] - reference);
        ShellSortWithIndex<float>(distance.data(), order.data(), m, true);
        std::vector<float> kept;
        for (int i = 0; i < m - trim; ++i)
            kept.push_back(group[size_t(order[size_t(i)])]);
        float mean = 0;
        const float variance = MeanAndVariance(kept.data(), int(kept.size()), mean);
        centre[c] = mean;
        // The floor keeps a very tight or single-member cluster from making the distances in
        // spreads below huge or dividing by zero.
        sd[c] = std::max(std::sqrt(variance), 0.03f);
        trimmedSize[c] = int(kept.size());
    }

    float mid[2], upper[2], lower[2], zHigh[2], zLow[2];
    bool separated[2];
    for (int g = 0; g < 2; ++g) {
        mid[g] = (centre[g] + centre[g + 1]) / 2;
        upper[g] = centre[g] + kSpread * sd[g];
        lower[g] = centre[g + 1] - kSpread * sd[g + 1];
        // Two neighbours are separated when their three-spread edges stay on their own sides of
        // the midpoint. Centres 0 and 0.8 with spreads 0.03 and 0.05 give midpoint 0.4 and edges
        // 0.09 and 0.65, so the ambiguous zone runs from about 0.297 to 0.483.
        separated[g] = upper[g] < mid[g] && mid[g] < lower[g];
        if (separated[g]) {
            zHigh[g] = mid[g] + (lower[g] - mid[g]) / 3;
            zLow[g] = mid[g] + (upper[g] - mid[g]) / 3;
        } else {
            // High starts at or below low here, an empty zone that the ambiguous values found
            // later widen.
            zHigh[g] = std::min(lower[g], upper[g]);
            zLow[g] = std::max(lower[g], upper[g]);
        }
    }

    for (int i = 0; i < count; ++i) {
        if (flags[i] == 0)
            continue;
        flags[i] = 1;
        const float v = values[i];
        int I = 0;
        for (int c = 0; c < 3; ++c) {
            if (centre[c] < v)
                I = c + 1;
        }
        if (I == 0 || I == 3) {
            assignment[size_t(i)] = I == 0 ? 0 : 2;
            continue;
        }
        const int g = I - 1;
        const float d1 = std::fabs(v - centre[I - 1]) / sd[I - 1];
        const float d2 = std::fabs(v - centre[I]) / sd[I];
        if (d1 < 3 && d2 >= 3) {
            assignment[size_t(i)] = I - 1;
        } else if (d1 >= 3 && d2 < 3) {
            assignment[size_t(i)] = I;
        } else if (separated[g]) {
            // The value lies beyond three spreads of both neighbours, so the midpoint decides. In
            // the example above, 0.45 goes to the upper cluster but is flagged ambiguous.
            assignment[size_t(i)] = v >= mid[g] ? I : I - 1;
            if (zLow[g] < v && v < zHigh[g])
                flags[i] = -1;
        } else {
            const float p1 = StudentTProbability(trimmedSize[I - 1] - 1, d1);
            const float p2 = StudentTProbability(trimmedSize[I] - 1, d2);
            assignment[size_t(i)] = p1 >= p2 ? I - 1 : I;
            // Probabilities within a factor of 100 of each other are too close to call: 0.2
            // against 0.01 is ambiguous, 0.2 against 0.001 is not.
            if (p1 < 100 * p2 && p2 < 100 * p1) {
                flags[i] = -1;
                zHigh[g] = std::max(zHigh[g], v);
                zLow[g] = std::min(zLow[g], v);
            }
        }
    }

    sdFactor = kSpread;
    for (int g = 0; g < 2; ++g) {
        midpoint[g] = mid[g];
        upperEdge[g] = upper[g];
        lowerEdge[g] = lower[g];
        zoneHigh[g] = zHigh[g] + 0.01f;
        zoneLow[g] = zLow[g] - 0.01f;
    }

    for (int i = 0; i < count; ++i) {
        const int c = assignment[size_t(i)];
        // Unassigned values and members of a cluster that had no strong values keep probability 0.
        if (c >= 0 && sd[c] > kLeastSd)
            probability[size_t(i)] = StudentTProbability(trimmedSize[c] - 1, std::fabs(values[i] - centre[c]) / sd[c]);
    }

    float smallest[3] = {9999, 9999, 9999}, largest[3] = {-9999, -9999, -9999};
    int members[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int c = assignment[size_t(i)];
        if (c < 0)
            continue;
        ++members[c];
        smallest[c] = std::min(smallest[c], values[i]);
        largest[c] = std::max(largest[c], values[i]);
    }
    for (int c = 0; c < 3; ++c) {
        if (largest[c] < 0)
            smallest[c] = largest[c] = c == 2 ? kPi / 2 : 0.0f;
    }
    // A boundary lies midway between the largest value of one cluster and the smallest of the
    // next: 0.2 and 0.6 give 0.4. If they overlap, it falls on the lower cluster's largest value.
    for (int c = 1; c <= 2; ++c) {
        if (smallest[c] < largest[c - 1])
            smallest[c] = largest[c] = largest[c - 1];
        boundary[c] = (smallest[c] + largest[c - 1]) / 2;
    }

    for (int c = 0; c < 3; ++c) {
        ClClusterLocus &cluster = *GetCluster(c);
        cluster.count = members[c];
        cluster.centre = centre[c];
        cluster.sd = sd[c];
    }
    return true;
}

// Type 1 takes one allele from each of two loci and joins their titles; type 5 takes both alleles
// from a single locus. Missing loci or bins leave the matching text unset.
ClClusterDescription::ClClusterDescription(int analysisType, ClLocus *first, ClLocus *second)
    : type(analysisType), firstLocus(first), secondLocus(second)
{
    if (type == 1) {
        if (first != nullptr && first->GetCount() > 0)
            firstAllele = first->GetItem(0)->GetLabel();
        if (second != nullptr && second->GetCount() > 0)
            secondAllele = second->GetItem(0)->GetLabel();
        if (first != nullptr && second != nullptr)
            title = first->GetMarkerTitle() + "/" + second->GetMarkerTitle();
    } else if (type == 5 && first != nullptr) {
        if (first->GetCount() > 0)
            firstAllele = first->GetItem(0)->GetLabel();
        if (first->GetCount() > 1)
            secondAllele = first->GetItem(1)->GetLabel();
        title = first->GetMarkerTitle();
    }
}

ClClusterUnit::ClClusterUnit(float xValue, float yValue)
{
    SetValues(xValue, yValue);
}

void ClClusterUnit::SetValues(float xValue, float yValue)
{
    x = xValue;
    y = yValue;
    // Avoids dividing by almost nothing. The substitute 99.99 has an arctangent of about 1.561,
    // close to the pi / 2 of the outer cluster. Two signals near zero give -1, and ClusterUnits
    // then excludes the unit through flag 0.
    if (y >= 1e-6f)
        ratio = x / y;
    else if (x >= 1e-6f)
        ratio = 99.99f;
    else
        ratio = -1.0f;
    // New signals make an earlier call meaningless, so it is cleared.
    probability = 0;
    genotype = -1;
}

ClCluster::ClCluster(ClClusterDescription *desc, const float *xs, const float *ys, int n) : description(desc)
{
    for (int i = 0; i < n; ++i)
        Add(new ClClusterUnit(xs[i], ys[i]));
}

// The unit takes the description the cluster has at this moment; a later change in the cluster
// does not reach it.
void ClCluster::OnAdd(ClClusterUnit *unit)
{
    unit->description = description;
}

bool ClCluster::ClusterUnits()
{
    // Fewer than three clusters would make ClusterGenotypes throw, so this is refused here.
    if (panel == nullptr || panel->GetClusterCount() < 3)
        return false;
    const bool logarithm = settings != nullptr && settings->DataSource != 0;
    const int n = GetCount();
    std::vector<float> values(static_cast<size_t>(n));
    std::vector<int> flags(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ClClusterUnit &unit = *GetItem(i);
        values[size_t(i)] = logarithm ? std::log10(unit.ratio) : std::atan(unit.ratio);
        const float r = std::sqrt(unit.x * unit.x + unit.y * unit.y);
        // The distance from the origin measures signal strength. Signals 80 and 70 give about 106
        // and help shape the clusters; 60 and 70 give about 92 and are only assigned to them.
        flags[size_t(i)] = r < 0.00001f ? 0 : r > 100 ? 1 : -1;
    }
    const float seeds[3] = {0.0f, kPi / 4, kPi / 2};
    for (int c = 0; c < 3; ++c)
        panel->GetCluster(c)->centre = seeds[c];
    std::vector<float> probabilities;
    // The result is not checked: if the passes do not settle, assignment is all -1, so the units
    // get genotype -1 and probability 0, and their status is the strength flag.
    panel->ClusterGenotypes(values.data(), flags.data(), n, assignment, probabilities);
    for (int i = 0; i < n; ++i) {
        ClClusterUnit &unit = *GetItem(i);
        unit.genotype = i < int(assignment.size()) ? assignment[size_t(i)] : -1;
        unit.status = flags[size_t(i)];
        unit.probability = i < int(probabilities.size()) ? probabilities[size_t(i)] : 0.0f;
    }
    return true;
}
