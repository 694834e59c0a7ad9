#pragma once
// Small shared utilities: float-to-integer truncation that stays defined, the
// program's Shell sort for plain arrays. The text
// utilities TextToLong, SplitAtSeparator and RemoveCharacter live with the
// other text routines and are available through this header as well; the
// peak sites themselves, which read panel bins, are in model/sites/PeakSite.h.

#include "analysis/text/TextConvert.h"

#include <cmath>
#include <cstdint>
#include <utility>

// trunc(value), held inside the int32 range; NaN gives 0.
inline int32_t TruncToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A size in base pairs as tenths of a base pair: trunc(size x 10 + 0.5), the
// product taken in single precision.
inline int32_t SizeToTenths(float sizeBp) { return TruncToInt32(double(sizeBp * 10.0f) + 0.5); }

// Largest magnitude of a size, width or boundary in base pairs that a file may
// hold; beyond it, or not finite, the record is damaged. Its tenths fit int32.
inline constexpr float MaxStoredSizeBp = 1.0e6f;
// Largest magnitude of any other float a file may hold (scores, ratios).
inline constexpr float MaxStoredValue = 1.0e9f;

// Whether a float read from a file is finite and within -limit .. limit.
inline bool StoredFloatFits(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

// Shell sort (gaps n/2, n/4, ..., 1) with an ordering predicate: less(a, b)
// when a must come before b. Stays inside the array whatever the predicate
// answers; equal values may change their order.
template <class T, class Less>
void ShellSortBy(T *values, int n, Less less)
{
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0 && less(values[j + gap], values[j]); j -= gap)
                std::swap(values[j], values[j + gap]);
}

// Ascending Shell sort; descending is the ascending result reversed.
template <class T>
void ShellSort(T *values, int n, bool ascending)
{
    ShellSortBy(values, n, [](const T &a, const T &b) { return a < b; });
    if (!ascending)
        for (int k = 0; k < n / 2; ++k)
            std::swap(values[k], values[n - 1 - k]);
}

// As ShellSort; index (when not null) is first filled with 0 .. n-1 and
// receives the same moves, so index[k] is where the value now at k was.
template <class T>
void ShellSortWithIndex(T *values, int *index, int n, bool ascending)
{
    if (!index) {
        ShellSort(values, n, ascending);
        return;
    }
    for (int k = 0; k < n; ++k)
        index[k] = k;
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0 && values[j + gap] < values[j]; j -= gap) {
                std::swap(values[j], values[j + gap]);
                std::swap(index[j], index[j + gap]);
            }
    if (!ascending)
        for (int k = 0; k < n / 2; ++k) {
            std::swap(values[k], values[n - 1 - k]);
            std::swap(index[k], index[n - 1 - k]);
        }
}
