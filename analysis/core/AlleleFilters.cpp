#include "analysis/core/AlleleFilters.h"

#include <algorithm>
#include <cstdlib>

namespace {

void RemoveMarked(std::vector<int> &positions, std::vector<int> &heights, const std::vector<char> &marked)
{
    size_t kept = 0;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (marked[k])
            continue;
        positions[kept] = positions[k];
        heights[kept] = heights[k];
        ++kept;
    }
    positions.resize(kept);
    heights.resize(kept);
}

// Grows a chain of peaks spaced by whole repeats from peak q, upward
// (step +1) or downward (step -1) through the list.
std::vector<int> RepeatChain(const std::vector<int> &positions, const std::vector<int> &heights, int q, int step,
                             int spacing)
{
    const int count = int(positions.size());
    std::vector<int> chain{q};
    for (int k = 1;; ++k) {
        const int lastMember = chain.back();
        int joined = -1;
        for (int j = lastMember; j >= 0 && j < count; j += step) {
            const int distance = std::abs(positions[j] - positions[q]);
            if (distance >= spacing * k + 5)
                break;
            if (distance > spacing * k - 5 && heights[j] > 0.95 * heights[lastMember]) {
                joined = j;
                break;
            }
        }
        if (joined < 0)
            return chain;
        chain.push_back(joined);
    }
}

void MarkChainStutter(const std::vector<int> &chain, const std::vector<int> &heights, float fraction,
                      std::vector<char> &marked)
{
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (heights[chain[i]] < fraction * heights[chain[i + 1]])
            marked[chain[i]] = 1;
    }
}

} // namespace

bool IsFragmentAnalysisType(int analysisType)
{
    return analysisType == 0 || analysisType == 4 || analysisType == 6;
}

void DropWeakNeighbourPeaks(std::vector<int> &positions, std::vector<int> &heights, std::span<const int> trace,
                            int window, int percentage, bool useHeights)
{
    const int count = int(std::min(positions.size(), heights.size()));
    const int n = int(trace.size());
    std::vector<double> value(size_t(count), 0.0);
    for (int k = 0; k < count; ++k) {
        if (useHeights) {
            value[k] = heights[k];
            continue;
        }
        const int x = positions[k];
        if (x < 0 || x >= n)
            continue;
        const int lo = std::max(0, x - 3), hi = std::min(n - 1, x + 3);
        if (lo < hi)
            value[k] = (2 * trace[x] - trace[lo] - trace[hi]) / (hi - lo);
    }
    const double f = percentage * 0.01;
    std::vector<char> dropped(size_t(count), 0);
    for (int q = 0; q + 1 < count; ++q) {
        for (int r = q + 1; r < count && positions[r] <= positions[q] + window; ++r) {
            if (value[q] < f * value[r] || (value[q] < value[r] && dropped[r])) {
                dropped[q] = 1;
                break;
            }
        }
    }
    for (int r = count - 1; r >= 1; --r) {
        for (int s = r - 1; s >= 0 && positions[s] >= positions[r] - window; --s) {
            if (value[r] < f * value[s] || (value[r] < value[s] && dropped[s])) {
                dropped[r] = 1;
                break;
            }
        }
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, dropped);
}

void DropStutterInWindow(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int window,
                         float leftFraction, float rightFraction)
{
    const int count = int(std::min(positions.size(), heights.size()));
    std::vector<char> marked(size_t(count), 0);
    const auto inRange = [&](int k) { return positions[k] >= low && positions[k] <= high; };
    for (int p = 0; p + 1 < count; ++p) {
        if (!inRange(p) || marked[p])
            continue;
        const int limit = std::min(positions[p] + window, high);
        const int level = int(heights[p] * rightFraction);
        for (int r = p + 1; r < count && positions[r] <= limit; ++r) {
            if (!marked[r] && heights[r] <= level)
                marked[r] = 1;
        }
    }
    for (int q = count - 1; q >= 1; --q) {
        if (!inRange(q) || marked[q])
            continue;
        const int limit = std::max(positions[q] - window, low);
        const int level = int(heights[q] * leftFraction);
        for (int s = q - 1; s >= 0 && positions[s] >= limit; --s) {
            if (!marked[s] && heights[s] <= level)
                marked[s] = 1;
        }
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, marked);
}

void DropRepeatStutter(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int repeat,
                       float leftFraction, float rightFraction)
{
    positions.resize(std::min(positions.size(), heights.size()));
    heights.resize(positions.size());
    const int spacing = 10 * repeat;
    std::vector<char> marked(positions.size(), 0);
    for (int q = 0; q < int(positions.size()); ++q) {
        if (positions[q] < low || positions[q] > high || marked[q])
            continue;
        MarkChainStutter(RepeatChain(positions, heights, q, +1, spacing), heights, leftFraction, marked);
    }
    RemoveMarked(positions, heights, marked);

    marked.assign(positions.size(), 0);
    for (int r = int(positions.size()) - 1; r >= 0; --r) {
        if (positions[r] < low || positions[r] > high)
            continue;
        MarkChainStutter(RepeatChain(positions, heights, r, -1, spacing), heights, rightFraction, marked);
    }
    RemoveMarked(positions, heights, marked);
}

void DropPlusAPeaks(std::vector<int> &positions, std::vector<int> &heights, float distance)
{
    const int count = int(std::min(positions.size(), heights.size()));
    const int d = int(distance * 10 + 0.5f);
    std::vector<char> marked(size_t(count), 0);
    for (int runStart = 0; runStart < count;) {
        int runEnd = runStart;
        while (runEnd + 1 < count && positions[runEnd + 1] - positions[runEnd] <= d)
            ++runEnd;
        if (runEnd > runStart) {
            int M = runStart;
            for (int k = runStart + 1; k <= runEnd; ++k) {
                if (heights[k] > heights[M])
                    M = k;
            }
            for (int lead = M; lead > runStart; lead -= 2) {
                if (heights[lead] >= heights[lead - 1])
                    marked[lead - 1] = 1;
            }
            for (int lead = M; lead + 1 <= runEnd; lead += 2) {
                if (heights[lead] >= heights[lead + 1])
                    marked[lead + 1] = 1;
            }
        }
        runStart = runEnd + 1;
    }
    positions.resize(size_t(count));
    heights.resize(size_t(count));
    RemoveMarked(positions, heights, marked);
}
