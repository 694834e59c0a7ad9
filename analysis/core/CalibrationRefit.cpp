/*
 * Assigns the known sizes of a standard to its peaks when some peaks already carry a size, and
 * measures a peak placed by hand. The rematch detects peaks again, merges the fixed ones in and
 * hands the lists to the refit. The refit works from anchors, peaks whose size is known: it fills
 * the gaps between them, looks for a second anchor when there is just one, then extends to both
 * ends. Positions, sizes and heights are parallel lists that must stay in step and in ascending
 * trace order.
 */
#include "analysis/core/CalibrationRefit.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/core/SizeMatching.h"
#include "analysis/core/StandardPeaks.h"
#include "analysis/text/CommentTags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

int Tenths(float size)
{
    return int(size * 10 + 0.5f);
}

// Both fields are indices, into the peak list and the size list, so removing a peak makes existing
// anchors stale.
struct St_Anchor {
    int peak;
    int size;
};

// Size index whose tenths equal the given size, searched from start; -1 when none.
int SizeIndexOf(std::span<const float> sizes, float size, int start)
{
    for (int k = std::max(start, 0); k < int(sizes.size()); ++k) {
        if (Tenths(sizes[size_t(k)]) == Tenths(size))
            return k;
    }
    return -1;
}

// Each search starts after the last matched size, so peak and size indices both rise strictly.
// With sizes 50, 75, 100 and peaks assigned 50, 100, 75, the anchors are (0,0) and (1,2); the last
// peak finds nothing from index 3 on and is left out, though it keeps its assigned value.
std::vector<St_Anchor> FindAnchors(std::span<const float> sizes, const std::vector<float> &assigned)
{
    std::vector<St_Anchor> anchors;
    int start = 0;
    for (int p = 0; p < int(assigned.size()); ++p) {
        if (assigned[size_t(p)] < 0)
            continue;
        const int k = SizeIndexOf(sizes, assigned[size_t(p)], start);
        if (k < 0)
            continue;
        anchors.push_back({p, k});
        start = k + 1;
    }
    return anchors;
}

// Erases the same index from all four parallel lists; erasing from fewer would shift sizes onto
// the wrong peaks.
void RemovePeak(std::vector<int> &positions, std::vector<float> &assigned, std::vector<int> &heights,
                std::vector<double> &normalised, size_t k)
{
    positions.erase(positions.begin() + long(k));
    assigned.erase(assigned.begin() + long(k));
    heights.erase(heights.begin() + long(k));
    normalised.erase(normalised.begin() + long(k));
}

} // namespace

void RefitStandardAssignment(std::span<const float> sizes, std::vector<int> &positions,
                             std::vector<float> &assigned, std::vector<int> &heights, bool heightWeighting)
{
    const int d = int(sizes.size());
    int n = int(positions.size());
    if (d <= 2 || n <= 2)
        return;
    if (heightWeighting && int(heights.size()) != n)
        return;
    // A list of the wrong length cannot be matched to the peaks, so every peak starts unassigned.
    if (int(assigned.size()) != n)
        assigned.assign(size_t(n), -1.0f);
    // Without weighting the caller's heights are overwritten with 1, which makes every normalised
    // height 1 and the height comparisons below neutral.
    if (!heightWeighting)
        heights.assign(size_t(n), 1);

    std::vector<double> nh(static_cast<size_t>(n));
    double mean = 0;
    for (int h : heights)
        mean += h;
    mean /= n;
    for (int k = 0; k < n; ++k)
        nh[size_t(k)] = mean != 0 ? heights[size_t(k)] / mean : 0.0;
    std::vector<double> sorted = nh;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    // R is a typical height of a real standard peak, taken from the descending list at 60% of the
    // size count but no deeper than half the peaks. With 16 sizes, 40 peaks give index 9 and 12
    // peaks give index 6.
    int refIndex = int(0.6 * d);
    if (0.5 * n <= refIndex)
        refIndex = int(0.5 * n);
    const double R = sorted[size_t(std::clamp(refIndex, 0, n - 1))];

    if (heightWeighting) {
        // Runs from the back so that erasing does not disturb the indices still to visit. Peaks
        // that already have a size stay, however low they are.
        for (size_t k = positions.size(); k-- > 0;) {
            if (assigned[k] < 0 && nh[k] < R / 4)
                RemovePeak(positions, assigned, heights, nh, k);
        }
        n = int(positions.size());
        if (n == 0)
            return;
    }

    // The smallest step between neighbouring sizes; scaled to trace points it limits how far a
    // peak may lie from its predicted place.
    double g = 1e30;
    for (int k = 1; k < d; ++k)
        g = std::min(g, double(sizes[size_t(k)] - sizes[size_t(k - 1)]));

    std::vector<St_Anchor> anchors = FindAnchors(sizes, assigned);

    // Fill the gaps between neighbouring anchors.
    for (size_t a = 0; a + 1 < anchors.size(); ++a) {
        int C = anchors[a].peak, B = anchors[a].size;
        const int D = anchors[a + 1].peak, F = anchors[a + 1].size;
        if (F - B < 2 || D - C < 2)
            continue;
        // J is trace points per size unit. Anchors at 1000 for size 100 and 2000 for size 200 give
        // J = 10; with g = 10 the tolerance is 100, so size 150 accepts a peak from 1400 to 1600.
        const double J = (positions[size_t(D)] - positions[size_t(C)]) / double(sizes[size_t(F)] - sizes[size_t(B)]);
        const int tolerance = int(J * g);
        for (int K = B + 1; K < F; ++K) {
            const int predicted = int(positions[size_t(C)] + (sizes[size_t(K)] - sizes[size_t(B)]) * J);
            int nearest = -1;
            for (int p = C + 1; p < D; ++p) {
                if (nearest < 0 ||
                    std::abs(positions[size_t(p)] - predicted) < std::abs(positions[size_t(nearest)] - predicted))
                    nearest = p;
            }
            if (nearest >= 0 && std::abs(positions[size_t(nearest)] - predicted) <= tolerance) {
                assigned[size_t(nearest)] = sizes[size_t(K)];
                // The accepted peak becomes the new base, so the next size is predicted from it
                // and can take only a later peak. J keeps the slope of the outer anchors.
                C = nearest;
                B = K;
            }
        }
    }

    anchors = FindAnchors(sizes, assigned);
    if (anchors.empty())
        return;
    if (anchors.size() == 1) {
        const int H = anchors[0].peak, k = anchors[0].size;
        // Two peaks are alike when neither normalised height reaches twice the other. The next
        // size is tried to the right first, then the previous one to the left, more than 50 points
        // away.
        const auto alike = [&](int p) { return nh[size_t(p)] < 2 * nh[size_t(H)] && nh[size_t(H)] < 2 * nh[size_t(p)]; };
        bool added = false;
        if (k + 1 < d) {
            for (int p = H + 1; p < n && !added; ++p) {
                if (positions[size_t(p)] - positions[size_t(H)] > 50 && alike(p)) {
                    assigned[size_t(p)] = sizes[size_t(k + 1)];
                    added = true;
                }
            }
        }
        if (!added && k >= 1) {
            for (int p = H - 1; p >= 0 && !added; --p) {
                if (positions[size_t(H)] - positions[size_t(p)] > 50 && alike(p)) {
                    assigned[size_t(p)] = sizes[size_t(k - 1)];
                    added = true;
                }
            }
        }
        if (!added)
            return;
        anchors = FindAnchors(sizes, assigned);
        if (anchors.size() < 2)
            return;
    }

    // Below the first anchors, on the mirrored data.
    {
        // Mirroring sizes and peaks lets the same upward extension serve the lower end. Order
        // stays ascending: sizes 50, 60, 100 become 50, 90, 100, and index i stands for d - 1 - i.
        // The anchor pair changes order too, so the second comes first.
        std::vector<float> mSizes(static_cast<size_t>(d));
        std::vector<int> mPositions(static_cast<size_t>(n));
        std::vector<double> mHeights(static_cast<size_t>(n));
        for (int i = 0; i < d; ++i)
            mSizes[size_t(i)] = sizes[0] + sizes[size_t(d - 1)] - sizes[size_t(d - 1 - i)];
        for (int i = 0; i < n; ++i) {
            mPositions[size_t(i)] = positions[0] + positions[size_t(n - 1)] - positions[size_t(n - 1 - i)];
            mHeights[size_t(i)] = nh[size_t(n - 1 - i)];
        }
        const St_Anchor first = anchors[0], second = anchors[1];
        std::vector<St_Point> points;
        double product = 0;
        ExtendFromAnchorPair(mSizes, mPositions, mHeights, R, d - 1 - second.size, d - 1 - first.size,
                             n - 1 - second.peak, n - 1 - first.peak, points, product, heightWeighting);
        for (size_t t = 2; t < points.size(); ++t) {
            const int realPosition = positions[0] + positions[size_t(n - 1)] - points[t].x;
            for (int i = 0; i < d; ++i) {
                if (Tenths(mSizes[size_t(i)]) != points[t].y)
                    continue;
                // Only peaks below the first anchor are written, so sizes given earlier are kept.
                for (int q = 0; q < first.peak; ++q) {
                    if (positions[size_t(q)] == realPosition)
                        assigned[size_t(q)] = sizes[size_t(d - 1 - i)];
                }
                break;
            }
        }
    }

    // Above the last anchors.
    {
        std::vector<double> heightsNormalised(nh.begin(), nh.end());
        // The lower extension removed no peak and wrote only before the first anchor, so these
        // indices still hold.
        const St_Anchor last = anchors.back(), before = anchors[anchors.size() - 2];
        std::vector<St_Point> points;
        double product = 0;
        ExtendFromAnchorPair(sizes, positions, heightsNormalised, R, before.size, last.size, before.peak, last.peak,
                             points, product, heightWeighting);
        for (size_t t = 2; t < points.size(); ++t) {
            for (int i = 0; i < d; ++i) {
                if (Tenths(sizes[size_t(i)]) != points[t].y)
                    continue;
                for (int q = last.peak + 1; q < n; ++q) {
                    if (positions[size_t(q)] == points[t].x)
                        assigned[size_t(q)] = sizes[size_t(i)];
                }
                break;
            }
        }
    }
}

void RematchStandardWithFixedPoints(std::span<const int> trace, int first, int last, std::span<const float> sizes,
                                    std::vector<int> &positions, std::vector<float> &assigned,
                                    bool heightWeighting)
{
    const int d = int(sizes.size());
    if (d <= 2)
        return;
    if (assigned.size() != positions.size())
        assigned.assign(positions.size(), -1.0f);
    const int length = int(trace.size());
    std::vector<std::pair<int, float>> fixed;
    for (size_t k = 0; k < positions.size(); ++k) {
        // The range check also covers the later read of trace[x] when a fixed point is inserted.
        if (assigned[k] >= 0 && positions[k] >= 0 && positions[k] < length)
            fixed.emplace_back(positions[k], assigned[k]);
    }

    std::vector<int> newPositions, newHeights;
    if (!FindStandardPeaks(trace, first, last, newPositions, newHeights, d))
        return;
    FilterStandardPeaks(trace, newPositions, newHeights, d);
    std::vector<float> newAssigned(newPositions.size(), -1.0f);

    // The binary search needs ascending positions, and inserting at its result keeps them so. With
    // detected peaks 100 and 200, a fixed 150 goes in at index 1 with its trace height, while a
    // fixed 200 only sets the size. Of two fixed points at one position, the later size wins.
    for (const auto &[x, s] : fixed) {
        const auto at = std::lower_bound(newPositions.begin(), newPositions.end(), x);
        const size_t k = size_t(at - newPositions.begin());
        if (at != newPositions.end() && *at == x) {
            newAssigned[k] = s;
            continue;
        }
        newPositions.insert(newPositions.begin() + long(k), x);
        newHeights.insert(newHeights.begin() + long(k), trace[size_t(x)]);
        newAssigned.insert(newAssigned.begin() + long(k), s);
    }

    RefitStandardAssignment(sizes, newPositions, newAssigned, newHeights, heightWeighting);
    positions = std::move(newPositions);
    assigned = std::move(newAssigned);
}

// A position outside the trace returns before the peak is touched. Otherwise the scoring and
// bounds routines run on a list holding just this position.
int BuildManualPeak(St_AllelePeak &peak, std::span<const int> trace, int first, int last)
{
    const int p = peak.Position;
    if (p < 0 || p >= int(trace.size()))
        return 0;
    peak.Height = trace[size_t(p)];
    const int one[1] = {p};
    std::vector<float> scores, probabilities;
    ScorePeaks(trace, first, last, one, scores, probabilities);
    if (!scores.empty())
        peak.Score = scores[0];
    std::vector<int> starts, ends;
    FindPeakBounds(trace, one, starts, ends, 3, 30);
    peak.Start = starts[0];
    peak.End = ends[0];
    peak.Area = int(PeakArea(trace, p, peak.Start, peak.End, 0.2f));
    peak.Confirmed = 1;
    AddCommentTag(peak.Comment, "Inserted");
    AddCommentTag(peak.Comment, "Confirmed");
    return 1;
}

int BuildManualPeak(St_AllelePeak &peak, std::span<const float> trace, int first, int last)
{
    // Values lose their fraction, 812.9 becoming 812, before the integer overload measures them.
    std::vector<int> truncated(trace.size());
    for (size_t k = 0; k < trace.size(); ++k)
        truncated[k] = int(trace[k]);
    return BuildManualPeak(peak, truncated, first, last);
}
