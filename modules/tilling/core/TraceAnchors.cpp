// Anchor checks, new anchors in the gaps and their refinement by centroids.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Height of s over the frames 3 to either side, added up: 100 between 40 and 60 gives 100. A
// constant offset cancels out. The caller must leave 3 frames of margin.
float Sharpness(const float *v, int s) { return (v[s] - v[s - 3]) + v[s] - v[s + 3]; }

// The extent of the peak at p: walks out from p -/+ 3 while the trace falls
// by more than thr per frame, at most 10 frames.
void PeakExtent(const float *v, int p, int thr, int &lo, int &hi)
{
    lo = p - 10;
    hi = p + 10;
    for (int s = p - 3; s > lo;) {
        if (v[s] > v[s - 1] + thr) {
            --s;
        } else {
            lo = s;
            break;
        }
    }
    for (int s = p + 3; s < hi;) {
        if (v[s] > v[s + 1] + thr) {
            ++s;
        } else {
            hi = s;
            break;
        }
    }
}

// Sums of |v - r| and v + r over [lo, hi] for the shifts -reach..reach, v the
// trace scaled by ratio and r the reference at f + offset + shift; the index
// of the lowest relative difference (-1 when no level exceeds 10).
int BestShift(const float *t, const float *rf, int lo, int hi, float ratio, int offset, int reach,
              std::vector<float> &a, std::vector<float> &b)
{
    const int shifts = 2 * reach + 1;
    a.assign(static_cast<std::size_t>(shifts), 0.0f);
    b.assign(static_cast<std::size_t>(shifts), 0.0f);
    for (int f = lo; f <= hi; ++f) {
        const int v = TruncToInt32(t[f] * ratio);
        for (int s = -reach; s <= reach; ++s) {
            // No bounds are checked here; the callers keep enough distance from the ends for the
            // extent, the offset and the reach together.
            const float r = rf[f + offset + s];
            a[s + reach] += static_cast<float>(std::abs(TruncToInt32(v - r)));
            b[s + reach] += r + static_cast<float>(v);
        }
    }
    float best = 10;
    int at = -1;
    for (int l = 0; l < shifts; ++l)
        if (b[l] > 10 && a[l] / b[l] < best) {
            best = a[l] / b[l];
            at = l;
        }
    return at;
}

} // namespace

// Tests whether the trace's peak fits the reference best near the anchor's offset, and otherwise
// marks the anchor for the removal in FillAnchorGaps.
void CheckAnchorShape(St_Anchor &anchor, const TTillingTrace &trace, const TTillingTrace &reference, int channel)
{
    const int x = anchor.X;
    const int p = anchor.X + anchor.Y;
    // The extent reaches 10 frames and the shift 4 more, which the margin of 20 covers. Anchors
    // nearer to an end are kept untested.
    if (x < 20 || p < 20 || x > reference.GetColCount() - 20 || p > trace.GetColCount() - 20)
        return;
    const float *t = trace.GetRow(channel);
    const float *rf = reference.GetRow(channel);
    // Scales the trace's peak to the reference's height, so that the comparison is about shape;
    // heights of 1 or less are not divided by.
    const float ratio = t[p] > 1 ? rf[x] / t[p] : 1.0f;
    int lo;
    int hi;
    PeakExtent(t, p, TruncToInt32(t[p] * 0.05), lo, hi);
    std::vector<float> a;
    std::vector<float> b;
    const int at = BestShift(t, rf, lo, hi, ratio, -anchor.Y, 4, a, b);
    const int best = at < 0 ? 0 : at;
    // Index 4 means no shift, so indices 2 to 6 pass. A failed comparison counts as index 0 and is
    // rejected.
    if (std::abs(best - 4) > 2)
        anchor.Y = RejectedAnchorOffset;
}

void FindAnchorNear(St_Anchor &anchor, const TTillingTrace &trace, const TTillingTrace &reference, int channel)
{
    const int x = anchor.X;
    // Cleared before the first test, so that an early return reports failure by X = 0.
    anchor.X = 0;
    // The search reads up to 50 frames of the trace and 57 of the reference either side of x.
    if (x - 57 < 0 || x + 57 >= trace.GetColCount() || x + 57 >= reference.GetColCount())
        return;
    const float *t = trace.GetRow(channel);
    const float *rf = reference.GetRow(channel);
    int best = 10;
    int q = 0;
    for (int s = x - 40; s <= x + 40; ++s)
        if (Sharpness(t, s) > static_cast<float>(best)) {
            best = TruncToInt32(Sharpness(t, s));
            q = s;
        }
    // The sharpest frame must reach 20 and a third of its own height, which rules out flat, broad
    // signal. When the scan found nothing, best is still 10 and the search ends here.
    if (best < 20 || static_cast<float>(best) < t[q] / 3)
        return;
    int best2 = 0;
    int q2 = 0;
    // The reference must have a comparable peak within 5 frames of the one found.
    for (int j = q - 5; j <= q + 5; ++j)
        if (Sharpness(rf, j) > static_cast<float>(best2)) {
            best2 = TruncToInt32(Sharpness(rf, j));
            q2 = j;
        }
    if (best2 < 20 || static_cast<float>(best2) < rf[q2] / 3)
        return;
    const float ratio = static_cast<float>(best2) / static_cast<float>(best);
    int lo;
    int hi;
    PeakExtent(t, q, TruncToInt32(best * 0.1), lo, hi);
    std::vector<float> a;
    std::vector<float> b;
    const int at = BestShift(t, rf, lo, hi, ratio, 0, 7, a, b);
    const int d = at < 0 ? 0 : at;
    // Both ends are excluded because the test below reads the neighbours d - 1 and d + 1; a search
    // without result also arrives as 0.
    if (d == 0 || d == 14)
        return;
    // The minimum must be distinct: the difference has to grow by at least 5 % on both sides. An
    // exact match, with a[d] = 0, skips the division and is accepted.
    if (a[d] > 0 && !((a[d - 1] - a[d]) / a[d] >= 0.05f && (a[d + 1] - a[d]) / a[d] >= 0.05f))
        return;
    // X becomes the matching reference frame and X + Y the trace's peak. With q = 500 and d = 9
    // the anchor is {502, -2}.
    anchor.X = q + d - 7;
    anchor.Y = 7 - d;
}

void FillAnchorGaps(const TTillingTraceList &traces, std::vector<TAnchorList> &anchors, int reference, int channel)
{
    const TTillingTrace &rf = *traces[reference];
    for (std::size_t i = 0; i < anchors.size() && i < traces.size(); ++i) {
        TAnchorList &list = anchors[i];
        if (static_cast<int>(i) == reference || list.empty())
            continue;
        const TTillingTrace &t = *traces[i];
        // New anchors are collected apart, so the gaps are measured between the original ones.
        TAnchorList extras;
        auto tryAt = [&](int x) {
            St_Anchor candidate{x, 0};
            FindAnchorNear(candidate, t, rf, channel);
            if (candidate.X > 0)
                extras.push_back(candidate);
        };
        for (std::size_t j = 0; j + 1 < list.size(); ++j) {
            const int gap = list[j + 1].X - list[j].X;
            if (gap >= 150) {
                // The starting points are 100 frames apart and leave at least 50 before the next
                // anchor: a gap of 380 gives +100, +200 and +300. A hit lies at most 46 frames
                // from its start, so it stays between the two anchors.
                const int p = (gap - 50) / 100;
                for (int m = 0; m < p; ++m)
                    tryAt(list[j].X + 100 * (m + 1));
            } else {
                CheckAnchorShape(list[j + 1], t, rf, channel);
            }
        }
        const int last = list.back().X;
        const int p = (t.GetColCount() - last - 50) / 100;
        // Behind the last anchor the same spacing is used with m below p: 9000 columns and a last
        // anchor at 8540 give p = 4 and starts at 8640, 8740 and 8840.
        for (int m = 1; m < p; ++m)
            tryAt(last + 100 * m);
        // Separates the mark of -1000 from real offsets, which are a few frames.
        std::erase_if(list, [](const St_Anchor &a) { return a.Y < -900; });
        for (const St_Anchor &a : extras)
            if (a.X >= 5)
                list.push_back(a);
        // The new anchors were appended at the end, but the warp needs its knots in ascending
        // order.
        std::stable_sort(list.begin(), list.end(), [](const St_Anchor &l, const St_Anchor &r) { return l.X < r.X; });
    }
}

// Replaces whole-frame offsets by differences of centroids, which can be fractions of a frame. An
// anchor that fails a test keeps its whole offset, so the lists keep their length and order.
void RefineAnchorsByCentroid(const TTillingTraceList &traces, const std::vector<TAnchorList> &anchors,
                             std::vector<TFAnchorList> &refined, int reference)
{
    refined.assign(anchors.size(), {});
    const TTillingTrace &rf = *traces[reference];
    for (std::size_t i = 0; i < anchors.size() && i < traces.size(); ++i) {
        const TTillingTrace &t = *traces[i];
        const int cols = t.GetColCount();
        for (const St_Anchor &a : anchors[i]) {
            St_FPoint point{static_cast<float>(a.X), static_cast<float>(a.Y)};
            const int g = a.X + a.Y;
            // Leaves room for the 9 frames of the centroid in both traces and for the second
            // channel read below.
            if (a.X >= 20 && a.X <= cols - 20 && a.X + 4 < rf.GetColCount() && g - 4 >= 0 && g + 4 < cols &&
                t.GetRowCount() >= 2) {
                // The stronger of channels 0 and 1 at this frame is measured, in the trace and the
                // reference alike.
                const int e = t.At(0, g) < t.At(1, g) ? 1 : 0;
                const float *v = t.GetRow(e);
                const float *r = rf.GetRow(e);
                // Both frames must stand above those 2 to either side, or the centroid would not
                // describe a peak. Centroids of 502.3 and 500.1 turn an offset of 2 into 2.2.
                if (v[g] > v[g - 2] && v[g] > v[g + 2] && r[a.X] > r[a.X - 2] && r[a.X] > r[a.X + 2])
                    point.y = PeakCentroid(t, e, g) - PeakCentroid(rf, e, a.X);
            }
            refined[i].push_back(point);
        }
    }
}
