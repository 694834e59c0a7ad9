// Alignment of traces to the reference trace: the size-standard warp, then a
// warp of each sample channel on anchors paired from its peaks.

#include "modules/tilling/core/TillingAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Marks the earlier of two peaks less than 8 frames apart with -1 and keeps its slot. In a run the
// last one survives: 100, 105, 110 becomes -1, -1, 110, because a peak is marked only after it has
// been compared with its predecessor.
void MarkClosePeaks(TPeakList &peaks)
{
    for (std::size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i] - peaks[i - 1] < 8)
            peaks[i - 1] = -1;
}

void RemoveAt(TAnchorList &anchors, std::size_t i) { anchors.erase(anchors.begin() + static_cast<std::ptrdiff_t>(i)); }

} // namespace

// Pairs peaks that lie less than 6 frames apart, so the traces must already be roughly aligned.
// The passed lists are changed by the marking, and the reference's own anchor list gets no
// entries.
void MatchPeaksToReference(std::vector<TAnchorList> &anchors, std::vector<TPeakList> &peaks,
                           TPeakList &referencePeaks, int reference)
{
    TPeakList &f = referencePeaks;
    MarkClosePeaks(f);
    anchors.resize(peaks.size());
    for (std::size_t j = 0; j < peaks.size(); ++j) {
        if (static_cast<int>(j) == reference)
            continue;
        TPeakList &g = peaks[j];
        MarkClosePeaks(g);
        for (std::size_t l = 1; l < g.size(); ++l) {
            // A peak needs an unmarked predecessor as well; the first peak of a list therefore
            // gives no anchor.
            if (g[l - 1] < 0 || g[l] < 0)
                continue;
            for (std::size_t m = 1; m + 1 < f.size(); ++m) {
                if (f[m - 1] == -1 || f[m] == -1)
                    continue;
                const int32_t near = std::abs(f[m] - g[l]);
                if (near < 6) {
                    // The next reference peak must be clearly farther away. With reference peaks
                    // 100 and 108, a peak at 102 gives the anchor {100, 2}, while one at 105 is
                    // ambiguous (5 against 3) and is dropped.
                    if (std::abs(f[m + 1] - g[l]) > near + 1)
                        anchors[j].push_back({f[m], g[l] - f[m]});
                    break;
                }
            }
        }
    }
}

void CleanAnchorOutliers(TAnchorList &anchors)
{
    const int n = static_cast<int>(anchors.size());
    if (n < 10)
        return;
    std::vector<int> marks;
    for (int w = 0; w < n; w += 10) {
        int lo = w;
        int hi = w + 10;
        // The last window slides back to keep ten anchors, which the factor 0.1 for the mean
        // relies on: 23 anchors use 0-9, 10-19 and 13-22.
        if (hi > n) {
            hi = n;
            lo = n - 10;
        }
        float sum = 0;
        for (int l = lo; l < hi; ++l)
            sum += static_cast<float>(anchors[l].Y);
        const float mean = 0.1f * sum;
        for (int l = lo; l < hi; ++l) {
            const float off = std::fabs(mean - static_cast<float>(anchors[l].Y));
            // An offset 3 or more frames from the window's mean is an outlier. Of two anchors
            // closer than 20 frames, the one farther from the mean goes.
            if (off >= 3)
                marks.push_back(l);
            else if (l > lo && anchors[l].X - anchors[l - 1].X < 20)
                marks.push_back(off >= std::fabs(mean - static_cast<float>(anchors[l - 1].Y)) ? l : l - 1);
        }
    }
    // Overlapping windows and neighbouring pairs can mark an index twice. Erasing from the back
    // keeps the remaining indices valid.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        RemoveAt(anchors, static_cast<std::size_t>(*it));

    for (int k = 1; k < static_cast<int>(anchors.size());) {
        const int size = static_cast<int>(anchors.size());
        const int dx = anchors[k].X - anchors[k - 1].X;
        // The second pass looks for offsets that rise too fast, by more than 1 within 20 frames,
        // and for anchors 10 frames apart or less.
        const bool suspect = (anchors[k].Y - anchors[k - 1].Y > 1 && dx < 20) || dx <= 10;
        if (!suspect) {
            ++k;
            continue;
        }
        int lo = k - 5;
        int hi = k + 5;
        if (lo < 0) {
            lo = 0;
            hi = 10;
        }
        if (hi >= size) {
            hi = size - 1;
            lo = hi - 10;
        }
        lo = std::max(lo, 0);
        if (hi >= size)
            hi = size - 1;
        float sum = 0;
        for (int l = lo; l < hi; ++l)
            sum += static_cast<float>(anchors[l].Y);
        const float centre = 0.1f * sum;
        const bool dropK = std::fabs(centre - static_cast<float>(anchors[k].Y)) >=
                           std::fabs(centre - static_cast<float>(anchors[k - 1].Y));
        // k stays where it is after a removal, so the anchor that moves into this place is tested
        // too. Each turn advances or shortens the list, which ends the loop.
        RemoveAt(anchors, static_cast<std::size_t>(dropK ? k : k - 1));
    }
}

void AlignTracesToReference(const TTillingTraceList &traces, const std::vector<TPeakList> &standardPeaks,
                            int reference)
{
    if (standardPeaks.empty() || traces.empty())
        return;
    const int count = static_cast<int>(traces.size());
    // Needs one peak list per trace and a valid reference index.
    const TPeakList &refPeaks = standardPeaks[reference];
    const std::vector<double> x(refPeaks.begin(), refPeaks.end());
    // With fewer than two standard peaks there is no warp to make.
    if (x.size() >= 2)
        for (int j = 0; j < count; ++j) {
            if (j == reference || standardPeaks[j].size() != x.size())
                continue;
            const std::vector<double> y(standardPeaks[j].begin(), standardPeaks[j].end());
            // The knots map reference frames to this trace's frames, and -1 moves the rows
            // together.
            WarpTrace(*traces[j], x, y, -1);
        }

    const int channels = traces[0]->GetRowCount() >= 2 ? 2 : 1;
    for (int k = 0; k < channels; ++k) {
        std::vector<TAnchorList> anchors(traces.size());
        // The channel peaks are searched after the standard warp, when the remaining offsets are
        // small enough for the pairing.
        TPeakList referenceChannelPeaks = FindTracePeaks(*traces[reference], k);
        std::vector<TPeakList> peaks(traces.size());
        for (int j = 0; j < count; ++j)
            if (j != reference)
                peaks[j] = FindTracePeaks(*traces[j], k);
        MatchPeaksToReference(anchors, peaks, referenceChannelPeaks, reference);
        for (TAnchorList &list : anchors)
            CleanAnchorOutliers(list);
        FillAnchorGaps(traces, anchors, reference, k);
        std::vector<TFAnchorList> refined;
        RefineAnchorsByCentroid(traces, anchors, refined, reference);
        for (int t = 0; t < count; ++t) {
            TFAnchorList &list = refined[t];
            if (t == reference || list.empty())
                continue;
            // Smooths a single offset that differs by more than 1 from both neighbours while these
            // agree within 1: 2.0, 5.0, 2.4 becomes 2.0, 2.7, 2.4. The end points stay, as they
            // have one neighbour.
            for (std::size_t l = 1; l + 1 < list.size(); ++l) {
                const float prev = list[l - 1].y;
                const float next = list[l + 1].y;
                if (std::fabs(list[l].y - prev) > 1 && std::fabs(list[l].y - next) > 1 && std::fabs(prev - next) <= 1)
                    list[l].y = (prev + next) * 0.5f + 0.5f;
            }
            std::vector<double> xs;
            std::vector<double> ys;
            for (const St_FPoint &p : list) {
                xs.push_back(p.x);
                // The anchor {100, 2} makes frame 100 of the result read from frame 102 of the
                // trace. The warp needs xs ascending, which the sort in FillAnchorGaps provides.
                ys.push_back(double(p.x) + double(p.y));
            }
            WarpTrace(*traces[t], xs, ys, k);
        }
    }
}
