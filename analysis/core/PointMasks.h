#pragma once
// Walks the points of a trace that pass a test, finding them four at a time
// with SSE2 masks where the test has a vector form.

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The four ints from t[i + offset] on.
#ifdef __SSE2__
inline __m128i LoadFour(const int *t, int i, int offset)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + offset));
}

inline int MaskBits(__m128i mask)
{
    return _mm_movemask_ps(_mm_castsi128_ps(mask));
}
#endif

// Calls next = visit(i), in order, for each i in [from, to) at or after next
// (from at first) that passes; visit returns the first point it wants to see
// after i. passes(i) tests one point; marks(i) gives the test of points i to
// i + 3 as the low four bits (SSE2 builds only).
template <class Marks, class Passes, class Visit>
[[gnu::always_inline]] inline void ForEachPassingPoint(int from, int to, [[maybe_unused]] Marks marks, Passes passes,
                                                       Visit visit)
{
    int i = from, next = from;
#ifdef __SSE2__
    for (; i + 4 <= to; i += 4) {
        for (int bits = marks(i); bits != 0; bits &= bits - 1) {
            const int p = i + __builtin_ctz(unsigned(bits));
            if (p >= next)
                next = visit(p);
        }
    }
#endif
    for (; i < to; ++i) {
        if (i >= next && passes(i))
            next = visit(i);
    }
}
