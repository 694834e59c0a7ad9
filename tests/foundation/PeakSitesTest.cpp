/*
 * Checks a Shell sort, with and without a parallel index array, and the conversion of
 * floating-point sizes to 32-bit integers. Small tables fix the exact results, including the order
 * of ties, and a large random input is compared with std::sort. The conversion cases cover
 * rounding to tenths and values outside the integer range.
 */
#include "model/base/PeakSites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(ShellSortTest, Tables)
{
    struct Case {
        std::vector<int> values;
        bool ascending;
        std::vector<int> sorted;
        // Entry k is the original position of the value now at k: {3, 1, 2} ascending gives {1, 2,
        // 0}. Ties may change places, as in the last row, where the two -4 values come out as 3,
        // then 0.
        std::vector<int> index;
    };
    const Case cases[] = {
        {{3, 1, 2}, true, {1, 2, 3}, {1, 2, 0}},
        {{3, 1, 2}, false, {3, 2, 1}, {0, 2, 1}},
        {{}, true, {}, {}},
        {{5}, false, {5}, {0}},
        {{2, 2, 1}, true, {1, 2, 2}, {2, 0, 1}}, // ties keep the order of the gap passes
        {{-4, 10, 0, -4, 7}, false, {10, 7, 0, -4, -4}, {1, 4, 2, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        std::vector<int> plain = c.values;
        ShellSort(plain.data(), static_cast<int>(plain.size()), c.ascending);
        EXPECT_EQ(plain, c.sorted);

        std::vector<int> values = c.values;
        // -7 is no valid position, so an entry the sort failed to write would show up.
        std::vector<int> index(values.size(), -7);
        ShellSortWithIndex(values.data(), index.data(), static_cast<int>(values.size()), c.ascending);
        EXPECT_EQ(values, c.sorted);
        EXPECT_EQ(index, c.index);
        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(values[k], c.values[static_cast<size_t>(index[k])]);

        std::vector<int> noIndex = c.values;
        ShellSortWithIndex(noIndex.data(), static_cast<int *>(nullptr), static_cast<int>(noIndex.size()),
                           c.ascending);
        EXPECT_EQ(noIndex, c.sorted);
    }
}

TEST(ShellSortTest, LargeRandomInput)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-1000, 1000);
    std::vector<int> values(5000);
    for (int &v : values)
        v = value(random);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    std::vector<int> index(values.size());
    const std::vector<int> original = values;
    ShellSortWithIndex(values.data(), index.data(), static_cast<int>(values.size()), true);
    EXPECT_EQ(values, expected);
    // 5000 values drawn from 2001 possible ones must repeat, so the index is checked by the value
    // it leads to, not by an exact position.
    for (size_t k = 0; k < values.size(); ++k)
        ASSERT_EQ(values[k], original[static_cast<size_t>(index[k])]);
}

TEST(TruncationTest, StaysInsideInt32)
{
    struct Case {
        double value;
        int32_t truncated;
    };
    // Out-of-range values stop at the nearest limit and NAN gives 0, where a plain C++ cast would
    // be undefined.
    const Case cases[] = {{2.9, 2}, {-2.9, -2}, {0.0, 0}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
                          {2147483647.5, INT32_MAX}, {-2147483648.0, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncToInt32(c.value), c.truncated);
    }
    EXPECT_EQ(SizeToTenths(123.46f), 1235);
    EXPECT_EQ(SizeToTenths(100.04f), 1000);
    EXPECT_EQ(SizeToTenths(99.5f), 995);
    // Matches adding a half and then cutting toward zero: -30 + 0.5 = -29.5, which becomes -29.
    EXPECT_EQ(SizeToTenths(-3.0f), -29);
    EXPECT_EQ(SizeToTenths(3.4e38f), INT32_MAX);
}

} // namespace
