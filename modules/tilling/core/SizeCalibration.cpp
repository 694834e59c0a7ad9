// Calibration of the aligned traces to tenths of a base pair.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <cmath>
#include <cstdlib>

namespace {

// The offset of the longer list at which its stretch, scaled onto the span of
// the shorter list's first ten entries, best follows the shorter list; the
// costs are truncated running sums of at most 12 terms, the first offset wins ties.
std::size_t BestOffset(const std::vector<int32_t> &shorter, const std::vector<int32_t> &longer)
{
    // Both lists hold at least two entries here, because MatchSizesToPeaks returns early
    // otherwise, so w is at least 2 and the span covers a real interval.
    const std::size_t w = std::min<std::size_t>(shorter.size(), 10);
    const float span = static_cast<float>(shorter[w - 1] - shorter[0]);
    std::size_t best = 0;
    int64_t bestCost = 10000000;
    for (std::size_t o = 0; o + shorter.size() <= longer.size(); ++o) {
        const int32_t l0 = longer[o];
        const int32_t l1 = longer[o + w - 1];
        // A stretch no wider than 1 gives no usable scale. It ends the whole search, keeping the
        // best offset found so far.
        if (l0 + 1 >= l1)
            break;
        const float scale = span / static_cast<float>(l1 - l0);
        int64_t cost = 0;
        // The last entry of the shorter list is left out of the cost: with 5 entries, four terms
        // are compared, and the first of them is 0.
        for (std::size_t q = o; q + 1 < shorter.size() + o && q - o <= 11; ++q) {
            const float scaled = static_cast<float>(longer[q] - l0) * scale;
            const float other = static_cast<float>(shorter[q - o] - shorter[0]);
            cost = TruncToInt32(std::fabs(scaled - other) + static_cast<double>(cost));
        }
        if (cost >= 0 && cost < bestCost) {
            bestCost = cost;
            best = o;
        }
    }
    return best;
}

} // namespace

// Brings both lists to equal length by cutting a contiguous stretch out of the longer one. Lists
// of equal length, or with fewer than two entries, stay as they are, so the caller must check the
// lengths again.
void MatchSizesToPeaks(std::vector<int32_t> &sizes, TPeakList &peaks)
{
    if (sizes.size() == peaks.size() || sizes.size() < 2 || peaks.size() < 2)
        return;
    if (peaks.size() < sizes.size()) {
        const std::size_t best = BestOffset(peaks, sizes);
        sizes = std::vector<int32_t>(sizes.begin() + static_cast<std::ptrdiff_t>(best),
                                     sizes.begin() + static_cast<std::ptrdiff_t>(best + peaks.size()));
        return;
    }
    const std::size_t w = std::min<std::size_t>(sizes.size(), 10);
    // Sizes that hardly spread cannot select among surplus peaks; the emptied list makes
    // CalibrateTracesToSize return false.
    if (sizes[w - 1] - sizes[0] < 10) {
        sizes.clear();
        return;
    }
    const std::size_t best = BestOffset(sizes, peaks);
    peaks = TPeakList(peaks.begin() + static_cast<std::ptrdiff_t>(best),
                      peaks.begin() + static_cast<std::ptrdiff_t>(best + sizes.size()));
}

// Works on sizes and peaks in place, so the caller's lists come back trimmed, scaled and extended.
// The reference must be a valid index into traces; its column count sets the end anchor for all of
// them.
bool CalibrateTracesToSize(const TTillingTraceList &traces, std::vector<int32_t> &sizes, TPeakList &peaks,
                           int reference)
{
    if (traces.empty())
        return false;
    const int c = traces[reference]->GetColCount();
    MatchSizesToPeaks(sizes, peaks);
    if (sizes.size() < 2 || peaks.size() < 2 || sizes.size() != peaks.size())
        return false;
    // One output column stands for 0.1 bp, so 150 bp becomes column 1500.
    for (int32_t &s : sizes)
        s = TruncToInt32(double(s) * 10);
    std::vector<int32_t> &S = sizes;
    TPeakList &P = peaks;
    if (S[0] > 1 && P[0] > 10) {
        const float ds = static_cast<float>(S[1] - S[0]);
        const float dp = static_cast<float>(P[1] - P[0]);
        if (ds > 0.1f && dp > 0.1f) {
            // Extends the line through the first two pairs back to column 0. Sizes 500, 1000 at
            // peaks 800, 1800 give 500 - 800 x 0.5 = 100, so size 100 pairs with column 0. With a
            // first size of 200 and the same slope the result is -200, and size 0 is paired with
            // column 800 - 200 x 2 = 400 instead.
            const float g = static_cast<float>(S[0]) - static_cast<float>(P[0]) * ds / dp;
            if (g >= 0) {
                S.insert(S.begin(), TruncToInt32(g));
                P.insert(P.begin(), 0);
            } else {
                P.insert(P.begin(), TruncToInt32(static_cast<float>(P[0]) - static_cast<float>(S[0]) * dp / ds));
                S.insert(S.begin(), 0);
            }
        }
    }
    {
        // The same extension at the far end, from the last two pairs. A size beyond the column
        // count is replaced by the pair whose size is c - 1.
        const std::size_t l = S.size() - 1;
        const float ds = static_cast<float>(S[l] - S[l - 1]);
        const float dp = static_cast<float>(P[l] - P[l - 1]);
        if (ds > 0.1f && dp > 0.1f) {
            const float g = static_cast<float>(c - 1 - P[l]) * ds / dp + static_cast<float>(S[l]);
            if (static_cast<float>(c) >= g) {
                S.push_back(TruncToInt32(g));
                P.push_back(c - 1);
            } else {
                P.push_back(TruncToInt32(static_cast<float>(P[l]) + static_cast<float>(c - 1 - S[l]) * dp / ds));
                S.push_back(c - 1);
            }
        }
    }
    const std::vector<double> x(S.begin(), S.end());
    const std::vector<double> y(P.begin(), P.end());
    bool warped = true;
    // WarpTrace stands before the && so that the remaining traces are still warped after one has
    // failed.
    for (TTillingTrace *trace : traces)
        warped = WarpTrace(*trace, x, y, -1) && warped;
    return warped;
}
