#pragma once
// Small shared utilities: the program's Shell sort for plain arrays. The text
// utilities TextToLong, SplitAtSeparator and RemoveCharacter live with the
// other text routines and are available through this header as well.

#include "analysis/text/TextConvert.h"

#include <utility>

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
