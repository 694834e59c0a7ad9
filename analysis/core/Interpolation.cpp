#include "analysis/core/Interpolation.h"

#include "analysis/core/VectorPaths.h"
#include "platform/cpu/WideVectors.h"

#include <algorithm>
#include <cmath>

#if PLEXO_HAS_AVX2_FORMS
#include <immintrin.h>
#endif

namespace {

const double kInvLn2 = 1.0 / std::log(2.0);

// Slope of the chord between points a and b.
double Chord(const double *X, const double *Y, int a, int b)
{
    return (Y[b] - Y[a]) / (X[b] - X[a]);
}

bool DistinctTriple(const double *X, int a, int b, int c)
{
    return X[a] != X[b] && X[a] != X[c] && X[b] != X[c];
}

// The hyperbola (x - L0)(y - M0) = c through three points, or the line
// through the first two when they are collinear.
struct St_SouthernTriple {
    bool computed = false;
    bool hyperbolic = false;
    double c = 0, M0 = 0, L0 = 0; // hyperbola
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // line
    bool usable = true;
};

St_SouthernTriple FitSouthernTriple(const std::vector<double> &X, const std::vector<double> &Y, int i0)
{
    St_SouthernTriple t;
    t.computed = true;
    const double x0 = X.at(i0), x1 = X.at(i0 + 1), x2 = X.at(i0 + 2);
    const double y0 = Y.at(i0), y1 = Y.at(i0 + 1), y2 = Y.at(i0 + 2);
    const double D = std::sqrt((y0 * x2) * (y0 * x2) + (y1 * x2) * (y1 * x2) + (y1 * x0) * (y1 * x0) +
                               (x1 * y0) * (x1 * y0) + (x1 * y2) * (x1 * y2) + (x0 * y2) * (x0 * y2));
    const double E = -y0 * x2 + x2 * y1 - y1 * x0 + y0 * x1 - x1 * y2 + x0 * y2;
    if (D > 1e-8 && std::fabs(E / D) > 1e-6) {
        t.hyperbolic = true;
        t.c = -(x1 - x2) * (x0 - x2) * (x0 - x1) * (y1 - y2) * (y0 - y2) * (y0 - y1) / (E * E);
        t.M0 = -(y0 * y1 * x0 - y0 * y2 * x0 + y0 * y2 * x2 - y0 * y1 * x1 + y1 * y2 * x1 - y1 * y2 * x2) / E;
        t.L0 = (x0 * x1 * y0 - x0 * x1 * y1 + x1 * x2 * y1 - x1 * x2 * y2 + x0 * x2 * y2 - x0 * x2 * y0) / E;
        return t;
    }
    if (std::fabs(x1 - x0) < 1e-6) {
        t.usable = false;
        return t;
    }
    t.x0 = x0;
    t.y0 = y0;
    t.x1 = x1;
    t.y1 = y1;
    return t;
}

bool EvaluateSouthernTriple(const St_SouthernTriple &t, double q, double &value)
{
    if (!t.usable)
        return false;
    if (t.hyperbolic) {
        if (std::fabs(q - t.L0) <= 1e-6)
            return false;
        value = t.c / (q - t.L0) + t.M0;
        return true;
    }
    value = t.y0 + (t.y1 - t.y0) * (q - t.x0) / (t.x1 - t.x0);
    return true;
}

} // namespace

bool CubicSizeInterpolation(int n, const double *X, const double *Y, int m, const double *Q, double *out)
{
    if (n < 3 || m < 3 || n > 1000000 || m > 1000000)
        return false;
    out[0] = Y[0];
    out[m - 1] = Y[n - 1];
    int i = 0;
    // The slope at X[j + 1] of segment j is the slope at the start of segment
    // j + 1 (the same parabola), and each chord serves two segments.
    double carriedSlope = 0, carriedChord = 0;
    for (int j = 0; j <= n - 2; ++j) {
        const double h = X[j + 1] - X[j];
        if (std::fabs(h) < 1e-8)
            return false;
        const bool last = j == n - 2;
        double d0, d1;
        if (j == 0) {
            if (!DistinctTriple(X, 0, 1, 2))
                return false;
            const double s01 = Chord(X, Y, 0, 1), s02 = Chord(X, Y, 0, 2), s12 = Chord(X, Y, 1, 2);
            d0 = s01 + s02 - s12;
            d1 = s01 + s12 - s02;
            carriedChord = s12;
        } else if (last) {
            const int a = n - 3, b = n - 2, c = n - 1;
            if (!DistinctTriple(X, a, b, c))
                return false;
            d0 = carriedSlope;
            d1 = Chord(X, Y, a, c) + Chord(X, Y, b, c) - Chord(X, Y, a, b);
        } else {
            if (!DistinctTriple(X, j - 1, j, j + 1) || !DistinctTriple(X, j, j + 1, j + 2))
                return false;
            d0 = carriedSlope;
            const double next = Chord(X, Y, j + 1, j + 2);
            d1 = carriedChord + next - Chord(X, Y, j, j + 2);
            carriedChord = next;
        }
        carriedSlope = d1;
        // Most segments hold no query: their coefficients are not needed.
        if (i > m - 1 || !(Q[i] <= X[j + 1] || last))
            continue;
        const double h2 = h * h, h3 = h2 * h;
        const double a3 = (d1 * h + d0 * h + 2 * Y[j] - 2 * Y[j + 1]) / h3;
        const double a2 = (Y[j + 1] - Y[j] - d0 * h - a3 * h3) / h2;
        while (i <= m - 1 && (Q[i] <= X[j + 1] || last)) {
            if (std::fabs(X[j] - X[j + 1]) <= 0.0001) {
                out[i] = Y[j];
            } else {
                const double t = Q[i] - X[j];
                out[i] = ((a3 * t + a2) * t + d0) * t + Y[j];
            }
            if (Q[i] < X[j] || Q[i] > X[j + 1])
                return false;
            ++i;
        }
    }
    return true;
}

namespace {

// Knots per block of ClCubicCurvePlan::Evaluate's slope scratch (on the stack).
constexpr int kKnotBlock = 512;

struct St_CurvePlanView {
    int n, m;
    const double *step, *step2;
    const int *segment;
    const double *offset;
};

// One query's cubic from its segment's knot slopes (slopes[0] at knot kb).
[[gnu::always_inline]] inline double CurveQuery(const St_CurvePlanView &v, const int *Y, const double *slopes, int kb,
                                                int i)
{
    const int j = v.segment[i];
    const double h = v.step[j], h2 = h * h, h3 = h2 * h;
    const double d0 = slopes[j - kb], d1 = slopes[j + 1 - kb];
    const double y0 = Y[j], y1 = Y[j + 1];
    const double a3 = (d1 * h + d0 * h + 2 * y0 - 2 * y1) / h3;
    const double a2 = (y1 - y0 - d0 * h - a3 * h3) / h2;
    const double t = v.offset[i];
    return ((a3 * t + a2) * t + d0) * t + y0;
}

using CurveQueries = void (*)(const St_CurvePlanView &, const int *, const double *, int, int, int, double *);

void CurveQueriesBaseline(const St_CurvePlanView &v, const int *Y, const double *slopes, int kb, int from, int to,
                          double *out)
{
    for (int i = from; i < to; ++i)
        out[i] = CurveQuery(v, Y, slopes, kb, i);
}

#if PLEXO_HAS_AVX2_FORMS
// Four queries at a time: the same operations on four lanes.
[[gnu::target("avx2")]] void CurveQueriesAvx2(const St_CurvePlanView &v, const int *Y, const double *slopes, int kb,
                                              int from, int to, double *out)
{
    int i = from;
    const __m256d two = _mm256_set1_pd(2.0);
    const __m128i base = _mm_set1_epi32(kb);
    // The masked form with a defined source (the plain one leaves it undefined, which g++ 12 warns about).
    const __m256d zero = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (; i + 4 <= to; i += 4) {
        const __m128i j = _mm_loadu_si128(reinterpret_cast<const __m128i *>(v.segment + i));
        const __m128i local = _mm_sub_epi32(j, base);
        const __m256d d0 = _mm256_mask_i32gather_pd(zero, slopes, local, all, 8);
        const __m256d d1 = _mm256_mask_i32gather_pd(zero, slopes + 1, local, all, 8);
        const __m256d y0 = _mm256_cvtepi32_pd(_mm_i32gather_epi32(Y, j, 4));
        const __m256d y1 = _mm256_cvtepi32_pd(_mm_i32gather_epi32(Y + 1, j, 4));
        const __m256d h = _mm256_mask_i32gather_pd(zero, v.step, j, all, 8);
        const __m256d h2 = _mm256_mul_pd(h, h), h3 = _mm256_mul_pd(h2, h);
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d1, h), _mm256_mul_pd(d0, h)),
                                          _mm256_mul_pd(two, y0));
        const __m256d a3 = _mm256_div_pd(_mm256_sub_pd(sum, _mm256_mul_pd(two, y1)), h3);
        const __m256d rest = _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(y1, y0), _mm256_mul_pd(d0, h)),
                                           _mm256_mul_pd(a3, h3));
        const __m256d a2 = _mm256_div_pd(rest, h2);
        const __m256d t = _mm256_loadu_pd(v.offset + i);
        const __m256d value =
            _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(a3, t), a2), t), d0), t),
                          y0);
        _mm256_storeu_pd(out + i, value);
    }
    for (; i < to; ++i)
        out[i] = CurveQuery(v, Y, slopes, kb, i);
}
#endif

// The same operations, in the same order, as CubicSizeInterpolation: knot
// slopes from the parabola through each knot and its neighbours (the one-sided
// parabolas at the ends), then per query its segment's cubic.
template <CurveQueries Queries>
[[gnu::always_inline]] inline void EvaluateCurvePlan(const St_CurvePlanView &v, const int *Y, double *out)
{
    const int n = v.n, m = v.m;
    double chords[kKnotBlock + 1], slopes[kKnotBlock];
    const auto chord2 = [&](int j) { return (double(Y[j + 2]) - double(Y[j])) / v.step2[j]; };
    int i = 0;
    for (int kb = 0;;) {
        const int ke = std::min(kb + kKnotBlock, n);
        // chords[j - c0] is the chord from knot j to knot j + 1.
        const int c0 = std::max(kb - 1, 0), c1 = std::min(ke, n - 1);
        for (int j = c0; j < c1; ++j)
            chords[j - c0] = (double(Y[j + 1]) - double(Y[j])) / v.step[j];
        int k = kb;
        if (k == 0) {
            slopes[0] = (chords[0] + chord2(0)) - chords[1];
            k = 1;
        }
        const int kEnd = std::min(ke, n - 1);
        for (; k < kEnd; ++k)
            slopes[k - kb] = (chords[k - 1 - c0] + chords[k - c0]) - chord2(k - 1);
        if (ke == n)
            slopes[n - 1 - kb] = (chord2(n - 3) + chords[n - 2 - c0]) - chords[n - 3 - c0];

        // The queries of segments kb .. ke - 2; segments ascend with the queries.
        const int iEnd = int(std::upper_bound(v.segment + i, v.segment + m, ke - 2) - v.segment);
        Queries(v, Y, slopes, kb, i, iEnd, out);
        i = iEnd;
        if (ke == n)
            break;
        kb = ke - 1;
    }
}

void EvaluateCurvePlanBaseline(const St_CurvePlanView &v, const int *Y, double *out)
{
    EvaluateCurvePlan<CurveQueriesBaseline>(v, Y, out);
}

#if PLEXO_HAS_AVX2_FORMS
[[gnu::target("avx2")]] void EvaluateCurvePlanAvx2(const St_CurvePlanView &v, const int *Y, double *out)
{
    EvaluateCurvePlan<CurveQueriesAvx2>(v, Y, out);
}
#endif

} // namespace

bool ClCubicCurvePlan::Prepare(int n, const double *X, int m, const double *Q)
{
    m_ready = false;
    m_general = false;
    if (n < 3 || m < 3 || n > 1000000 || m > 1000000)
        return false;
    m_step.resize(size_t(n - 1));
    m_step2.resize(size_t(n - 2));
    for (int j = 0; j < n - 1; ++j)
        m_step[size_t(j)] = X[j + 1] - X[j];
    for (int j = 0; j < n - 2; ++j)
        m_step2[size_t(j)] = X[j + 2] - X[j];
    // The checks of CubicSizeInterpolation, which depend on X and Q only: no
    // segment narrower than 1e-8, no two knots one or two apart equal, each
    // query in its segment.
    bool refused = false;
    for (int j = 0; j < n - 1; ++j)
        refused |= (std::fabs(m_step[size_t(j)]) < 1e-8) | (X[j] == X[j + 1]);
    for (int j = 0; j < n - 2; ++j)
        refused |= X[j] == X[j + 2];
    if (refused)
        return false;
    // A query belongs to the first segment from the last one on that ends at
    // or after it, or to the last segment.
    m_segment.resize(size_t(m));
    m_offset.resize(size_t(m));
    int s = 0;
    for (int i = 0; i < m; ++i) {
        while (s < n - 2 && !(Q[i] <= X[s + 1]))
            ++s;
        if (Q[i] < X[s] || Q[i] > X[s + 1])
            return false;
        if (std::fabs(X[s] - X[s + 1]) <= 0.0001)
            m_general = true;
        m_segment[size_t(i)] = s;
        m_offset[size_t(i)] = Q[i] - X[s];
    }
    m_n = n;
    m_m = m;
    if (n < 4)
        m_general = true;
    if (m_general) {
        m_X.assign(X, X + n);
        m_Q.assign(Q, Q + m);
    }
    m_ready = true;
    return true;
}

bool ClCubicCurvePlan::Evaluate(const int *Y, double *out) const
{
    if (!m_ready)
        return false;
    if (m_general) {
        const std::vector<double> values(Y, Y + m_n);
        return CubicSizeInterpolation(m_n, m_X.data(), values.data(), m_m, m_Q.data(), out);
    }
    const St_CurvePlanView view{m_n, m_m, m_step.data(), m_step2.data(), m_segment.data(), m_offset.data()};
#if PLEXO_HAS_AVX2_FORMS
    if (analysis_vector::UseWideVectors()) {
        EvaluateCurvePlanAvx2(view, Y, out);
        return true;
    }
#endif
    EvaluateCurvePlanBaseline(view, Y, out);
    return true;
}

namespace {

// The first triple of a query's two: below (t = 0) and above (t = 1) the knot k after it.
int SouthernTripleOf(int k, int n, int t)
{
    if (t == 0)
        return k - 2 < 0 ? k - 1 : k - 2;
    return k + 1 > n - 1 ? k - 2 : k - 1;
}

// The knot after q: the first X[s] > q for s >= 1, or the last.
int SouthernKnotAfter(const std::vector<double> &X, bool ascending, double q)
{
    const int n = int(X.size());
    if (ascending) {
        const auto above = std::upper_bound(X.begin() + 1, X.end(), q);
        return above != X.end() ? int(above - X.begin()) : n - 1;
    }
    for (int s = 1; s < n; ++s) {
        if (X[s] > q)
            return s;
    }
    return n - 1;
}

const St_SouthernTriple &SouthernTriple(std::vector<St_SouthernTriple> &triples, const std::vector<double> &X,
                                        const std::vector<double> &Y, int first)
{
    St_SouthernTriple &triple = triples[size_t(first)];
    if (!triple.computed)
        triple = FitSouthernTriple(X, Y, first);
    return triple;
}

// Writes (or, with add, adds and halves) one triple's values at the queries;
// the same expressions as EvaluateSouthernTriple.
[[gnu::always_inline]] inline void SouthernRun(const St_SouthernTriple &t, const double *q, int count, double *out,
                                               bool add)
{
    if (t.hyperbolic) {
        const double c = t.c, L0 = t.L0, M0 = t.M0;
        if (add) {
            for (int i = 0; i < count; ++i)
                out[i] = (out[i] + (c / (q[i] - L0) + M0)) * 0.5;
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = c / (q[i] - L0) + M0;
        }
        return;
    }
    const double x0 = t.x0, y0 = t.y0, rise = t.y1 - t.y0, run = t.x1 - t.x0;
    if (add) {
        for (int i = 0; i < count; ++i)
            out[i] = (out[i] + (y0 + rise * (q[i] - x0) / run)) * 0.5;
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = y0 + rise * (q[i] - x0) / run;
    }
}

void SouthernRunsBaseline(const St_SouthernTriple &a, const St_SouthernTriple &b, const double *q, int count,
                          double *out)
{
    SouthernRun(a, q, count, out, false);
    SouthernRun(b, q, count, out, true);
}

#if PLEXO_HAS_AVX2_FORMS
[[gnu::target("avx2")]] void SouthernRunsAvx2(const St_SouthernTriple &a, const St_SouthernTriple &b, const double *q,
                                              int count, double *out)
{
    SouthernRun(a, q, count, out, false);
    SouthernRun(b, q, count, out, true);
}
#else
// Without AVX2 forms the wide choice is never made.
void SouthernRunsAvx2(const St_SouthernTriple &a, const St_SouthernTriple &b, const double *q, int count,
                      double *out)
{
    SouthernRunsBaseline(a, b, q, count, out);
}
#endif

// A query a triple cannot evaluate (EvaluateSouthernTriple's refusals).
bool SouthernRefuses(const St_SouthernTriple &t, double q)
{
    return !t.usable || (t.hyperbolic && std::fabs(q - t.L0) <= 1e-6);
}

} // namespace

bool LocalSouthern(const std::vector<double> &X, const std::vector<double> &Y, const std::vector<double> &Q,
                   std::vector<double> &out)
{
    const int n = int(X.size());
    if (n <= 2 || Q.empty())
        return false;
    const bool ascending = std::is_sorted(X.begin(), X.end());
    // Each triple is fitted once, when a query first needs it.
    std::vector<St_SouthernTriple> triples(size_t(n - 2));
    const size_t limit = std::min(Q.size(), out.size());
    size_t p = 0;
    if (ascending && &Q != &out) {
        // Runs of queries that share their knot, and so their two triples.
        const bool wide = analysis_vector::UseWideVectors();
        while (p < limit) {
            const int k = SouthernKnotAfter(X, true, Q[p]);
            const St_SouthernTriple &below = SouthernTriple(triples, X, Y, SouthernTripleOf(k, n, 0));
            const St_SouthernTriple &above = SouthernTriple(triples, X, Y, SouthernTripleOf(k, n, 1));
            size_t end = p;
            while (end < limit && (end == p || ((k == 1 || X[size_t(k - 1)] <= Q[end]) &&
                                                (k == n - 1 || Q[end] < X[size_t(k)])))) {
                if (SouthernRefuses(below, Q[end]) || SouthernRefuses(above, Q[end]))
                    break;
                ++end;
            }
            if (wide)
                SouthernRunsAvx2(below, above, Q.data() + p, int(end - p), out.data() + p);
            else
                SouthernRunsBaseline(below, above, Q.data() + p, int(end - p), out.data() + p);
            if (end == p)
                break; // the query at p is refused: the loop below says so
            p = end;
        }
    }
    // Unordered knots, a refused query, or more queries than out holds.
    for (; p < Q.size(); ++p) {
        const double q = Q[p];
        const int k = SouthernKnotAfter(X, ascending, q);
        double v[2];
        for (int t = 0; t < 2; ++t) {
            if (!EvaluateSouthernTriple(SouthernTriple(triples, X, Y, SouthernTripleOf(k, n, t)), q, v[t]))
                return false;
        }
        out.at(p) = (v[0] + v[1]) * 0.5;
    }
    return true;
}

float MeanOfFloats(const float *values, int count)
{
    if (count <= 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return float(sum / count);
}

float MeanAndVariance(const float *values, int count, float &mean)
{
    if (count <= 0) {
        mean = 0.0f;
        return 0.0f;
    }
    mean = MeanOfFloats(values, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = double(values[i]) - double(mean);
        sum += d * d;
    }
    return count >= 2 ? float(sum / (count - 1)) : 0.0f;
}

double Log2(double value)
{
    return std::log(value) * kInvLn2;
}
