// The MLPA window's arithmetic: the plot grid, scrolling a plot into view,
// the dye cycle and the stored grid counts.

#include "modules/tracecompare/mlpa/MLPAWindowModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The expected cells follow from dividing the view. With 12 plots on 2 x 2 in 400 x 300, a cell is
// 200 x 150, and plot 11 lies in column 1 of row 5, so Left is 200 and Top is 750, past the view's
// bottom. Three plots use three columns and one row although 5 x 2 are allowed. A height of 19 for
// two rows gives 9 pixels, too small to place.
TEST(MLPAWindowModel, PlotGrid)
{
    const struct {
        const char *name;
        int n, columns, rows, width, height;
        bool placed;
        St_PlotCell first, last;
    } cases[] = {
        {"12 plots on 2 x 2", 12, 2, 2, 400, 300, true, {0, 0, 200, 150}, {200, 750, 200, 150}},
        {"3 plots, 5 columns allowed", 3, 5, 2, 300, 300, true, {0, 0, 100, 300}, {200, 0, 100, 300}},
        {"1 row visible", 5, 2, 1, 400, 300, true, {0, 0, 200, 300}, {0, 600, 200, 300}},
        {"no plots", 0, 2, 2, 400, 300, false, {}, {}},
        {"cells under 10 pixels", 4, 2, 2, 400, 19, false, {}, {}},
        {"too narrow", 4, 2, 2, 9, 300, false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<St_PlotCell> cells;
        ASSERT_EQ(ArrangePlotGrid(c.n, c.columns, c.rows, c.width, c.height, cells), c.placed);
        if (!c.placed) {
            EXPECT_TRUE(cells.empty());
            continue;
        }
        // Stops here on a wrong count, since front() and back() below need a filled vector.
        ASSERT_EQ(int(cells.size()), c.n);
        const auto same = [](const St_PlotCell &a, const St_PlotCell &b) {
            return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
        };
        EXPECT_TRUE(same(cells.front(), c.first));
        EXPECT_TRUE(same(cells.back(), c.last)) << cells.back().Left << "," << cells.back().Top;
    }
}

TEST(MLPAWindowModel, ScrollingAPlotIntoView)
{
    // Plots 150 high, 2 columns, a 300-pixel view at position 150.
    const struct {
        const char *name;
        int k, top, rows, expected;
    } cases[] = {
        {"more than half below", 8, 225, 2, 600},
        {"more than half above", 2, -76, 2, 0},
        {"visible", 4, 75, 2, 150},
        {"one visible row", 4, 0, 1, 300},
        {"half below stays", 6, 224, 2, 150},
    };
    // The limit is at half the height: at top 224, 76 of the 150 pixels show and position 150
    // stays; at 225 only 75 show and the view moves to row 4, 4 x 150 = 600. With one visible row,
    // plot 4 goes to its own row, 2 x 150 = 300.
    for (const auto &c : cases)
        EXPECT_EQ(ScrollForPlot(c.k, c.top, 150, 300, 2, c.rows, 150), c.expected) << c.name;
}

TEST(MLPAWindowModel, DyeCycleAndGridCounts)
{
    EXPECT_EQ(NextDye(0, 5), 1);
    EXPECT_EQ(NextDye(4, 5), 0) << "the last dye goes back to the first";
    EXPECT_EQ(NextDye(0, 1), 0);
    EXPECT_EQ(NextDye(0, 0), -1) << "nothing to cycle without dyes";
    // Stored counts outside 1 to 5 are read as the nearest limit, so -3 gives 1 and 9 gives 5.
    for (const auto &[stored, read] : std::vector<std::pair<int, int>>{{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {9, 5}})
        EXPECT_EQ(ClampPlotGridCount(stored), read) << stored;
}

} // namespace
