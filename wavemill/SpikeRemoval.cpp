#include "wavemill/SpikeRemoval.h"

#include "wavemill/ExportGuard.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/WorkArray.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavemill {

namespace {

// The scan of scans first, first + step, ... last (step +1 or -1) at which the
// mean slope (v[c] - v[i]) / |c - i| towards the top c was last taken as the
// best: larger than the best so far, or (with a best above 1) within 10 % of it.
int SteepestBound(const float *v, int c, int first, int last, int step)
{
    float best = 0.0f;
    int bound = first;
    auto visit = [&](int idx) {
        const float f = (v[c] - v[idx]) / static_cast<float>(step < 0 ? c - idx : idx - c);
        if (f > best || (best > 1.0f && (best - f) / best < 0.1f)) {
            best = f;
            bound = idx;
        }
    };
    const int count = (last - first) * step + 1;
    int done = 0;
#if defined(__SSE2__)
    // Four slopes at a time, in scan order. The rule is tried on all four at
    // once under two guesses: each slope is taken (so each is judged against
    // the one before it), or none is (all judged against the current best).
    // A group that fits neither is visited scan by scan.
    const __m128 top = _mm_set1_ps(v[c]);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 tenth = _mm_set1_ps(0.1f);
    const __m128i offsets = _mm_setr_epi32(0, 1, 2, 3);
    auto taken = [&](__m128 f, __m128 b) {
        const __m128 close = _mm_and_ps(_mm_cmpgt_ps(b, one), _mm_cmplt_ps(_mm_div_ps(_mm_sub_ps(b, f), b), tenth));
        return _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(f, b), close));
    };
    for (; done + 4 <= count; done += 4) {
        const int head = first + step * done; // first scan of the group
        __m128 f;
        if (step < 0) {
            const __m128i distance = _mm_add_epi32(_mm_set1_epi32(c - head), offsets);
            const __m128 values = _mm_shuffle_ps(_mm_loadu_ps(v + head - 3), _mm_loadu_ps(v + head - 3),
                                                 _MM_SHUFFLE(0, 1, 2, 3));
            f = _mm_div_ps(_mm_sub_ps(top, values), _mm_cvtepi32_ps(distance));
        } else {
            const __m128i distance = _mm_add_epi32(_mm_set1_epi32(head - c), offsets);
            f = _mm_div_ps(_mm_sub_ps(top, _mm_loadu_ps(v + head)), _mm_cvtepi32_ps(distance));
        }
        const __m128 before =
            _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(f), 4)), _mm_set_ss(best));
        if (taken(f, before) == 0xF) {
            best = _mm_cvtss_f32(_mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3)));
            bound = head + 3 * step;
            continue;
        }
        if (taken(f, _mm_set1_ps(best)) == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            visit(head + step * k);
    }
#endif
    for (; done < count; ++done)
        visit(first + step * done);
    return bound;
}

} // namespace

void FindSpikeBounds(const float *v, int n, const int32_t *candidates, int count, int32_t *starts, int32_t *ends)
{
    for (int i = 0; i < count; ++i) {
        const int c = candidates[i];
        const int left = i == 0 ? std::max(0, c - 30) : candidates[i - 1] + 1;
        const int right = i == count - 1 ? std::min(c + 30, n) : candidates[i + 1] - 1;
        starts[i] = left < c - 1 ? SteepestBound(v, c, c - 1, left, -1) : (c - 1 + left) / 2;
        ends[i] = c + 1 < right ? SteepestBound(v, c, c + 1, right - 1, 1) : (c + 1 + right) / 2;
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
    // Scan j: a strict top or bottom of its five scans, whose smaller step to
    // the scans two away exceeds the threshold; of candidates less than 5
    // scans apart the larger stays.
    auto visit = [&](int j) {
        const bool up = v[j - 2] < v[j] && v[j - 1] <= v[j] && v[j] > v[j + 1] && v[j] > v[j + 2];
        const bool down = v[j - 2] > v[j] && v[j] <= v[j - 1] && v[j] < v[j + 1] && v[j] < v[j + 2];
        if (!up && !down)
            return;
        const int32_t magnitude = std::min(std::abs(TruncInt(v[j] - v[j - 2])), std::abs(TruncInt(v[j] - v[j + 2])));
        if (!(magnitude > threshold))
            return;
        if (!spikes.empty() && j - spikes.back().position < 5) {
            if (magnitude >= spikes.back().magnitude)
                spikes.back() = St_Spike{j, magnitude};
        } else {
            spikes.push_back(St_Spike{j, magnitude});
        }
    };
    // Scans above 60000 are cleared as the scan reaches them, after the scans
    // before them have read them: the groups of four stop at the first.
    int j = 2;
#if defined(__SSE2__)
    // Four scans at a time: magnitude > threshold is magnitude > floor(threshold).
    const __m128i floorThreshold = _mm_set1_epi32(static_cast<int32_t>(std::floor(threshold)));
    const __m128i special = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128 clearAbove = _mm_set1_ps(60000.0f);
    for (; j + 3 <= n - 3; j += 4) {
        const __m128 a = _mm_loadu_ps(v + j - 2), b = _mm_loadu_ps(v + j - 1), c = _mm_loadu_ps(v + j);
        if (_mm_movemask_ps(_mm_cmpgt_ps(c, clearAbove)) != 0)
            break;
        const __m128 d = _mm_loadu_ps(v + j + 1), e = _mm_loadu_ps(v + j + 2);
        const __m128 up = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(a, c), _mm_cmple_ps(b, c)),
                                     _mm_and_ps(_mm_cmpgt_ps(c, d), _mm_cmpgt_ps(c, e)));
        const __m128 down = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(a, c), _mm_cmple_ps(c, b)),
                                       _mm_and_ps(_mm_cmplt_ps(c, d), _mm_cmplt_ps(c, e)));
        const __m128 turn = _mm_or_ps(up, down);
        // Lanes the conversion cannot hold are visited as they are; the
        // others only above the threshold. One rarely taken branch per group.
        const __m128i before = _mm_cvttps_epi32(_mm_sub_ps(c, a));
        const __m128i after = _mm_cvttps_epi32(_mm_sub_ps(c, e));
        const __m128i marked = _mm_or_si128(_mm_cmpeq_epi32(before, special), _mm_cmpeq_epi32(after, special));
        const __m128i smaller = MinInt32(AbsInt32(before), AbsInt32(after));
        const __m128i strong = _mm_or_si128(_mm_cmpgt_epi32(smaller, floorThreshold), marked);
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(turn, _mm_castsi128_ps(strong))));
             mask != 0; mask &= mask - 1)
            visit(j + std::countr_zero(mask));
    }
#endif
    for (; j <= n - 3; ++j) {
        if (v[j] > 60000.0f)
            v[j] = 0.0f;
        visit(j);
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

// A trace whose spike removal fails is put back as it was.
void WAVEMILL_CALL BXRemoveSpike(float *trace, int32_t count) {
    std::vector<float> kept;
    if (trace && count > 0)
        kept.assign(trace, trace + count);
    wavemill::GuardedVoidExport([&] { RemoveSpikes(trace, count, true, nullptr); },
                                [&] { std::copy(kept.begin(), kept.end(), trace); });
}

void WAVEMILL_CALL RemoveSpike(float *trace, int32_t count, int32_t *flags)
{
    std::vector<float> kept;
    if (trace && count > 0)
        kept.assign(trace, trace + count);
    wavemill::GuardedVoidExport([&] { RemoveSpikes(trace, count, false, flags); },
                                [&] { std::copy(kept.begin(), kept.end(), trace); });
}

} // extern "C"
