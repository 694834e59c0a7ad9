// Trace peaks, the choice of the alignment reference and the reconciliation
// of the size-standard peak counts.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// Collects candidates in frame order, prunes weak and crowded ones, then applies a threshold taken
// from the drops and the signal range. A negative channel selects the last row with a wider drop
// distance and a smaller divisor.
TPeakList FindTracePeaks(const TTillingTrace &trace, int channel)
{
    TPeakList peaks;
    const int rows = trace.GetRowCount();
    const int n = trace.GetColCount();
    if (rows == 0 || n == 0)
        return peaks;
    int h = 4;
    int q = 10;
    if (channel < 0) {
        channel = rows - 1;
        h = 10;
        q = 8;
    }
    const float *v = trace.GetRow(channel);
    std::vector<int32_t> levels(static_cast<std::size_t>(n), 0);
    std::vector<int32_t> drops;
    // The margin of 10 frames covers the widest look-around, h = 10, so v[pos - h] and v[pos + h]
    // stay inside the row.
    for (int pos = 10; pos <= n - 11; ++pos) {
        levels[pos] = TruncToInt32(v[pos]);
        // Only the samples two frames away are compared, so adjacent frames of one summit can both
        // qualify; the pruning below thins them out.
        if (v[pos] > v[pos - 2] && v[pos] > v[pos + 2]) {
            peaks.push_back(pos);
            // The drop is the smaller fall over h frames on either side, so a shoulder with one
            // high side gets a small or even negative value.
            drops.push_back(TruncToInt32(std::min(v[pos] - v[pos - h], v[pos] - v[pos + h])));
        }
    }
    const auto nth = [&levels](std::size_t k) {
        std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(k), levels.end());
        return levels[k];
    };
    // nth_element reorders levels, so from here on its entries no longer match frames; heights
    // must be read from v.
    const int32_t p10 = nth(static_cast<unsigned>(n) / 10u);
    const int32_t p90 = nth(static_cast<unsigned>(n) * 9u / 10u);

    // Pruning from the second peak on: a drop below 10 goes; of two peaks at
    // most 2 frames apart the lower goes (the later one on equal heights),
    // and the survivor is compared again with the peak before it.
    TPeakList keptPeaks;
    std::vector<int32_t> keptDrops;
    // With sufficient drops, heights 50, 80, 80 at frames 100, 101, 102 leave only 101: it
    // displaces 100, and 102 loses the tie.
    for (std::size_t j = 0; j < peaks.size(); ++j) {
        bool keep = true;
        while (!keptPeaks.empty()) {
            if (drops[j] < 10) {
                keep = false;
                break;
            }
            if (peaks[j] - keptPeaks.back() > 2)
                break;
            if (v[peaks[j]] > v[keptPeaks.back()]) {
                keptPeaks.pop_back();
                keptDrops.pop_back();
                continue;
            }
            keep = false;
            break;
        }
        if (keep) {
            keptPeaks.push_back(peaks[j]);
            keptDrops.push_back(drops[j]);
        }
    }
    peaks = std::move(keptPeaks);
    drops = std::move(keptDrops);
    // The threshold indexes the fifth largest drop, so shorter lists are returned as pruned.
    if (peaks.size() < 5)
        return peaks;

    std::vector<int32_t> sorted = drops;
    std::sort(sorted.begin(), sorted.end());
    // On the last row the fifth largest drop sets the scale: 800 with q = 8 gives 100. Other rows
    // use the thirtieth largest, and 0 when there are 30 peaks or fewer, leaving the two minimums
    // below to decide.
    int32_t thr = sorted[sorted.size() - 5] / q;
    if (channel != rows - 1)
        thr = sorted.size() > 30 ? sorted[sorted.size() - 30] / q : 0;
    // The threshold is at least a fifteenth of the p10 to p90 range, and at least 10. The latter
    // also tests the first peak, which the pruning accepted without looking at its drop.
    thr = std::max(thr, (p90 - p10) / 15);
    thr = std::max(thr, 10);
    TPeakList kept;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (drops[i] >= thr)
            kept.push_back(peaks[i]);
    return kept;
}

// Finds the most frequent peak count, then the best scored trace having it. Empty counts give a
// commonCount of 0 and reference 0.
int ChooseReferenceTrace(const std::vector<int32_t> &scores, std::vector<int32_t> counts, int &commonCount)
{
    std::vector<std::pair<int32_t, int>> frequencies; // in order of first appearance
    for (int32_t c : counts) {
        auto it = std::find_if(frequencies.begin(), frequencies.end(), [c](const auto &f) { return f.first == c; });
        if (it == frequencies.end())
            frequencies.emplace_back(c, 1);
        else
            ++it->second;
    }
    commonCount = 0;
    int best = 0;
    // The strict comparison leaves a tie with the count seen first: 15, 14, 14, 15 gives 15.
    for (const auto &[c, f] : frequencies)
        if (f > best) {
            best = f;
            commonCount = c;
        }
    // Index 0 is also the answer when no trace with the common count scores above 0, so the
    // returned trace need not have that count.
    int reference = 0;
    int32_t bestScore = 0;
    for (std::size_t i = 0; i < counts.size() && i < scores.size(); ++i)
        if (counts[i] == commonCount && scores[i] > bestScore) {
            bestScore = scores[i];
            reference = static_cast<int>(i);
        }
    return reference;
}

// Lists are repaired in place from first to last, so one brought to the count can serve as a
// neighbour for those after it. If no list has the count, nothing changes.
void ReconcilePeakCounts(std::vector<TPeakList> &lists, int count)
{
    const int n = static_cast<int>(lists.size());
    auto hasCount = [&](int t) { return static_cast<int>(lists[t].size()) == count; };
    for (int i = 0; i < n; ++i) {
        if (hasCount(i))
            continue;
        // The window is two traces to each side, shifted inward at the ends: trace 0 looks at 0 to
        // 4, the last of ten at 5 to 9.
        int lo = i - 2;
        int hi = i + 2;
        if (lo < 0) {
            lo = 0;
            hi = 4;
        } else if (hi > n) {
            hi = n - 1;
            lo = n - 5;
        }
        lo = std::max(lo, 0);
        if (hi >= n)
            hi = n - 1;
        std::vector<int> neighbours;
        for (int t = lo; t <= hi; ++t)
            if (hasCount(t))
                neighbours.push_back(t);
        // With no match in the window, the closest matching trace on each side is taken, so one or
        // two neighbours result, or none.
        if (neighbours.empty()) {
            for (int t = i; t >= 0; --t)
                if (hasCount(t)) {
                    neighbours.push_back(t);
                    break;
                }
            for (int t = i; t < n; ++t)
                if (hasCount(t)) {
                    neighbours.push_back(t);
                    break;
                }
        }
        if (!neighbours.empty())
            FixPeakListCount(lists, count, neighbours, i);
    }
}

namespace {

void RemoveFarthestPeaks(std::vector<TPeakList> &lists, int count, const std::vector<int> &neighbours, int index)
{
    TPeakList &list = lists[index];
    const std::size_t extra = list.size() - static_cast<std::size_t>(count);
    // Each neighbour gets its own trial copy, shortened by one peak per round; list itself stays
    // untouched until the best trial is known.
    std::vector<TPeakList> candidates(neighbours.size(), list);
    for (std::size_t r = 0; r < extra; ++r)
        for (std::size_t s = 0; s < neighbours.size(); ++s) {
            TPeakList &c = candidates[s];
            const TPeakList &p = lists[neighbours[s]];
            std::size_t farthest = 0;
            int32_t distance = 0;
            for (std::size_t a = 0; a < c.size(); ++a)
                for (int32_t b : p)
                    if (std::abs(c[a] - b) > distance) {
                        distance = std::abs(c[a] - b);
                        farthest = a;
                    }
            if (!c.empty())
                c.erase(c.begin() + static_cast<std::ptrdiff_t>(farthest));
        }
    // Trials are compared peak by peak in order with their own neighbour, and the smallest summed
    // distance wins, the first on a tie. If every cost reaches 1000000, the first trial is used.
    std::size_t chosen = 0;
    int64_t bestCost = 1000000;
    for (std::size_t s = 0; s < neighbours.size(); ++s) {
        const TPeakList &c = candidates[s];
        const TPeakList &p = lists[neighbours[s]];
        int64_t cost = 0;
        for (std::size_t l = 0; l < c.size() && l < p.size(); ++l)
            cost += std::abs(c[l] - p[l]);
        if (cost < bestCost) {
            bestCost = cost;
            chosen = s;
        }
    }
    list = candidates[chosen];
}

// Index of the peak of list nearest to value (the first of equally near ones)
// and its distance, capped at 100,000.
std::pair<std::size_t, int32_t> Nearest(const TPeakList &list, int32_t value)
{
    // An empty list, or one with no peak within the cap, yields index 0, so callers must make sure
    // the list has an element before using it.
    std::size_t at = 0;
    int32_t distance = 100000;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (std::abs(list[k] - value) < distance) {
            distance = std::abs(list[k] - value);
            at = k;
        }
    return {at, distance};
}

// Picks the neighbour whose peaks lie closest to those present as the model, then adds one peak
// per round where the model is worst matched.
void InsertMissingPeaks(std::vector<TPeakList> &lists, int count, const std::vector<int> &neighbours, int index)
{
    TPeakList &list = lists[index];
    std::size_t model = 0;
    // -1 marks that no neighbour has been measured yet. An empty list sums to 0 for each of them,
    // so the first becomes the model.
    int64_t bestSum = -1;
    for (std::size_t s = 0; s < neighbours.size(); ++s) {
        int64_t sum = 0;
        for (int32_t peak : list)
            sum += Nearest(lists[neighbours[s]], peak).second;
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            model = s;
        }
    }
    const TPeakList p = lists[neighbours[model]];
    const std::size_t m = p.size();
    if (list.empty() || m < 3) {
        // Too short a model to place a peak between two others: the model
        // itself, moved onto the list's first peak.
        const int32_t offset = list.empty() ? 0 : list[0] - p[Nearest(p, list[0]).first];
        list = p;
        for (int32_t &peak : list)
            peak += offset;
        return;
    }
    while (list.size() < static_cast<std::size_t>(count)) {
        std::size_t f = 0;
        std::size_t q = 0;
        int32_t farthest = 0;
        // Searched afresh each round, because the peak just inserted changes both the distances
        // and the indices in list. f indexes the model, q its nearest peak in list.
        for (std::size_t k = 0; k < m; ++k) {
            const auto [at, distance] = Nearest(list, p[k]);
            if (distance > farthest) {
                farthest = distance;
                f = k;
                q = at;
            }
        }
        std::size_t lo = f == 0 ? 1 : f - 1;
        std::size_t hi = f == 0 ? 2 : f + 1;
        if (hi >= m) {
            lo = m - 3;
            hi = m - 2;
        }
        // The relative place of peak f between two other model peaks; coinciding ones give 0
        // instead of a division by zero.
        const float r = p[hi] == p[lo] ? 0.0f : float(p[f] - p[lo]) / float(p[hi] - p[lo]);
        const std::size_t k = list.size();
        // Spacing of the model at f, from the peak after it or, at the model's
        // end, the one before.
        const int32_t after = f + 1 < m ? p[f + 1] - p[f] : p[f] - p[f - 1];
        const int32_t before = f > 0 ? p[f] - p[f - 1] : p[1] - p[0];
        // A peak between two of the list is placed by proportion: model 100, 200, 300 and list
        // 110, 310 give f = 1, r = 0.5 and a new peak at 210. Otherwise the list grows at an end
        // by a model spacing: with list 210, 310 the new first peak is 210 - 100 = 110.
        if (q > 0 && p[f] < list[q])
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(q),
                        TruncToInt32(list[q - 1] + (list[q] - list[q - 1]) * r + 0.5));
        else if (q + 1 < k && list[q] < p[f])
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(q + 1),
                        TruncToInt32(list[q] + (list[q + 1] - list[q]) * r + 0.5));
        else if (q == 0)
            list.insert(list.begin(), list[0] - after);
        else if (q == k - 1)
            list.push_back(list[k - 1] + before);
        else
            break;
    }
}

} // namespace

void FixPeakListCount(std::vector<TPeakList> &lists, int count, std::vector<int> neighbours, int index)
{
    // Both helpers pick an element by neighbour and so need at least one; a negative count would
    // become a huge size_t in the comparisons below. A list already at the count is left alone.
    if (neighbours.empty() || count < 0)
        return;
    const std::size_t k = lists[index].size();
    if (k > static_cast<std::size_t>(count))
        RemoveFarthestPeaks(lists, count, neighbours, index);
    else if (k < static_cast<std::size_t>(count))
        InsertMissingPeaks(lists, count, neighbours, index);
}
