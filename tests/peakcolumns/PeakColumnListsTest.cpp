// The two lists of the peak-table columns dialog.
#include "editors/peakcolumns/PeakColumnLists.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("c" + std::to_string(i));
    return names;
}

} // namespace

TEST(PeakColumnLists, AddedColumnsKeepTheirOrderAndRemovedOnesGoBackInColumnOrder)
{
    // Both lists hold column numbers, while Add and Remove take rows of the list they take from,
    // so the same number can mean different columns as lists shrink.
    ClPeakColumnLists lists(Names(8), {});
    EXPECT_EQ(lists.All().size(), 8u);
    lists.Add({5}); // row 5 is column 5
    lists.Add({2});
    EXPECT_EQ(lists.Selected(), (std::vector<int>{5, 2}));
    EXPECT_EQ(lists.All(), (std::vector<int>{0, 1, 3, 4, 6, 7}));
    // Row 0 of the chosen list is column 5, which returns between 4 and 6.
    lists.Remove({0});
    EXPECT_EQ(lists.Selected(), std::vector<int>{2});
    EXPECT_EQ(lists.All(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    lists.Add({4}); // column 5 again: now at the end
    EXPECT_EQ(lists.Selected(), (std::vector<int>{2, 5}));
    // Rows 3 and 0 are columns 4 and 0; they arrive top to bottom, not in the order given.
    lists.Add({3, 0}); // rows in the list's order
    EXPECT_EQ(lists.Selected(), (std::vector<int>{2, 5, 0, 4}));
}

TEST(PeakColumnLists, AllColumnsDuplicatesAndBadIndexes)
{
    ClPeakColumnLists full(Names(15), {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    EXPECT_TRUE(full.All().empty());
    full.RemoveAll();
    EXPECT_EQ(full.All().front(), 0);
    EXPECT_EQ(full.All().back(), 14);
    full.AddAll();
    EXPECT_EQ(full.Selected().size(), 15u);
    EXPECT_EQ(full.Selected().front(), 0);

    // Columns run from 0 to 3, so 9 and -1 are dropped, while the repeated 3 is kept twice.
    ClPeakColumnLists odd(Names(4), {3, 3, 9, -1});
    EXPECT_EQ(odd.Selected(), (std::vector<int>{3, 3}));
    EXPECT_EQ(odd.All(), (std::vector<int>{0, 1, 2}));
}
