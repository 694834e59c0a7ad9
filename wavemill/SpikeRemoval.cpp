#include "wavemill/SpikeRemoval.h"

#include "wavemill/Toolfuncs.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wavemill {

void FindSpikeBounds(const float *v, int n, const int32_t *candidates, int count, int32_t *starts, int32_t *ends)
{
    // Extends a bound while the mean slope towards the top stays within 10% of
    // the steepest seen.
    auto better = [](float f, float best) { return f > best || (best > 1.0f && (best - f) / best < 0.1f); };
    for (int i = 0; i < count; ++i) {
        const int c = candidates[i];
        const int left = i == 0 ? std::max(0, c - 30) : candidates[i - 1] + 1;
        const int right = i == count - 1 ? std::min(c + 30, n) : candidates[i + 1] - 1;
        if (left < c - 1) {
            float best = 0.0f;
            int start = c - 1;
            for (int idx = c - 1; idx >= left; --idx) {
                const float f = (v[c] - v[idx]) / static_cast<float>(c - idx);
                if (better(f, best)) {
                    best = f;
                    start = idx;
                }
            }
            starts[i] = start;
        } else {
            starts[i] = (c - 1 + left) / 2;
        }
        if (c + 1 < right) {
            float best = 0.0f;
            int end = c + 1;
            for (int idx = c + 1; idx <= right - 1; ++idx) {
                const float f = (v[c] - v[idx]) / static_cast<float>(idx - c);
                if (better(f, best)) {
                    best = f;
                    end = idx;
                }
            }
            ends[i] = end;
        } else {
            ends[i] = (c + 1 + right) / 2;
        }
    }
}

bool HermiteResample(int knotCount, const float *x, const float *y, int queryCount, const float *q, float *output)
{
    constexpr int kLimit = 1000000;
    const int N = knotCount;
    const int M = queryCount;
    if (N < 3 || M < 3 || N > kLimit || M > kLimit)
        return false;
    output[0] = y[0];
    output[M - 1] = y[N - 1];
    bool valid = true;
    // Slope at knot b of the parabola through a, b, c (b may be an end knot).
    auto s = [&](int a, int b) { return (y[b] - y[a]) / (x[b] - x[a]); };
    auto distinct = [&](int a, int b, int c) {
        if (x[a] == x[b] || x[a] == x[c] || x[b] == x[c])
            valid = false;
    };
    int j = 0;
    for (int i = 0; i <= N - 2; ++i) {
        const float h = x[i + 1] - x[i];
        if (std::fabs(h) < 1e-8f)
            return false;
        float d, e;
        if (i == 0) {
            distinct(0, 1, 2);
            if (!valid)
                return false;
            d = s(0, 1) + s(0, 2) - s(1, 2);
            e = s(0, 1) + s(1, 2) - s(0, 2);
        } else if (i == N - 2) {
            distinct(N - 3, N - 2, N - 1);
            if (!valid)
                return false;
            d = s(N - 3, N - 2) + s(N - 2, N - 1) - s(N - 3, N - 1);
            e = s(N - 3, N - 1) + s(N - 2, N - 1) - s(N - 3, N - 2);
        } else {
            distinct(i - 1, i, i + 1);
            distinct(i, i + 1, i + 2);
            if (!valid)
                return false;
            d = s(i - 1, i) + s(i, i + 1) - s(i - 1, i + 1);
            e = s(i, i + 1) + s(i + 1, i + 2) - s(i, i + 2);
        }
        const float h2 = h * h;
        const float h3 = h2 * h;
        const float a3 = (2.0f * y[i] + d * h + e * h - 2.0f * y[i + 1]) / h3;
        const float a2 = (y[i + 1] - y[i] - d * h - a3 * h3) / h2;
        const bool lastSegment = i == N - 2;
        while (j < M && (lastSegment || q[j] <= x[i + 1])) {
            const float t = q[j] - x[i];
            output[j] = std::fabs(h) <= 0.0001f ? y[i] : y[i] + d * t + a2 * t * t + a3 * t * t * t;
            const bool outside = q[j] < x[i] || q[j] > x[i + 1];
            ++j;
            if (outside)
                return false;
        }
    }
    return true;
}

namespace {

struct St_Spike {
    int32_t position;
    int32_t magnitude;
};

// The spike removal shared by both exports; flags may be null.
void RemoveSpikes(float *v, int n, bool fragment, int32_t *flags)
{
    if (v == nullptr || n <= 0)
        return;
    const int64_t sum = SumTruncated(v, n);
    const double threshold = fragment ? std::min(50.0, static_cast<double>(sum) / (2.0 * n))
                                      : static_cast<double>(std::min<int64_t>(10, sum / (2 * int64_t(n))));
    ClWorkArray<St_Spike> spikes;
    for (int j = 2; j <= n - 3; ++j) {
        if (v[j] > 60000.0f)
            v[j] = 0.0f;
        const bool up = v[j - 2] < v[j] && v[j - 1] <= v[j] && v[j] > v[j + 1] && v[j] > v[j + 2];
        const bool down = v[j - 2] > v[j] && v[j] <= v[j - 1] && v[j] < v[j + 1] && v[j] < v[j + 2];
        if (!up && !down)
            continue;
        const int32_t magnitude = std::min(std::abs(TruncInt(v[j] - v[j - 2])), std::abs(TruncInt(v[j] - v[j + 2])));
        if (!(magnitude > threshold))
            continue;
        if (!spikes.empty() && j - spikes.back().position < 5) {
            if (magnitude >= spikes.back().magnitude)
                spikes.back() = St_Spike{j, magnitude};
        } else {
            spikes.push_back(St_Spike{j, magnitude});
        }
    }
    if (spikes.empty())
        return;
    if (fragment) {
        const int count = spikes.Count();
        ClWorkArray<int32_t> positions(static_cast<size_t>(count));
        ClWorkArray<int32_t> starts(static_cast<size_t>(count));
        ClWorkArray<int32_t> ends(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[i] = spikes[i].position;
        FindSpikeBounds(v, n, positions.data(), count, starts.data(), ends.data());
        for (int i = count - 1; i >= 0; --i)
            if (ends[i] - starts[i] > 3)
                spikes.erase(spikes.begin() + i);
    }
    // The repair window of spike s: scans lo .. hi, bridge D .. E.
    struct St_Window {
        int lo, hi, D, E;
    };
    auto windowOf = [&](int s) {
        const int c = spikes[s].position;
        St_Window r{std::max(0, c - 7), std::min(n - 1, c + 7), c - 2, c + 2};
        if (s > 0)
            r.lo = std::max(r.lo, (spikes[s - 1].position + c) / 2);
        if (s + 1 < spikes.Count())
            r.hi = std::min(r.hi, (c + spikes[s + 1].position) / 2);
        if (r.D < r.lo)
            r.D = r.lo + 1;
        if (r.E > r.hi)
            r.E = r.hi - 1;
        return r;
    };
    // Mean squared activity around each bridge, from the traces before any
    // repair; worked out only where it is read.
    auto activity = [&](int k) -> int64_t {
        if (k < 1 || k > n - 2)
            return 0;
        const int64_t a = (std::abs(TruncInt(v[k + 1] - v[k])) + std::abs(TruncInt(v[k] - v[k - 1]))) / 2;
        return a * a;
    };
    ClWorkArray<int64_t> backgrounds(static_cast<size_t>(spikes.Count()), 0);
    for (int s = 0; s < spikes.Count(); ++s) {
        const St_Window r = windowOf(s);
        int64_t background = 0;
        int samples = 0;
        for (int k = r.lo; k <= r.D - 1; ++k, ++samples)
            background += activity(k);
        for (int k = r.E + 1; k <= r.hi; ++k, ++samples)
            background += activity(k);
        backgrounds[s] = samples == 0 ? 0 : background / samples;
    }
    ClWorkArray<float> knotX, knotY, queries;
    for (int s = 0; s < spikes.Count(); ++s) {
        const int c = spikes[s].position;
        const auto [lo, hi, D, E] = windowOf(s);
        // The bridge runs from scan D - 1 to scan E + 1; both must lie inside
        // the trace.
        if (D - 1 < 0 || E + 1 > n - 1 || D > E)
            continue;
        const int64_t F = backgrounds[s];
        const int64_t H = std::max(std::abs(TruncInt(v[c] - v[c - 1])), std::abs(TruncInt(v[c + 1] - v[c])));
        if (!(5 * F < H * H))
            continue;
        const float slope = (v[E + 1] - v[D - 1]) / static_cast<float>(E - D + 2);
        knotX.clear();
        knotY.clear();
        queries.clear();
        for (int x = lo; x <= hi; ++x) {
            knotX.push_back(static_cast<float>(x));
            knotY.push_back(x >= D && x <= E ? v[D - 1] + static_cast<float>(x - D + 1) * slope : v[x]);
        }
        for (int x = D; x <= E; ++x)
            queries.push_back(static_cast<float>(x));
        const bool repaired =
            HermiteResample(knotX.Count(), knotX.data(), knotY.data(), queries.Count(), queries.data(), v + D);
        if (repaired && flags != nullptr)
            flags[c] = 1;
    }
}

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

void WAVEMILL_CALL BXRemoveSpike(float *trace, int32_t count) { RemoveSpikes(trace, count, true, nullptr); }

void WAVEMILL_CALL RemoveSpike(float *trace, int32_t count, int32_t *flags)
{
    RemoveSpikes(trace, count, false, flags);
}

} // extern "C"
