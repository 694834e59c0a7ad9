// The column resizing of the report grids: the hover over a column's right
// edge, the drag with its narrowest width, and the stop when the column goes.
#include "reports/allele/GridColumnResize.h"

#include <gtest/gtest.h>

// Four columns as a grid lays them out: at 0 (100 wide), at 100 (hidden), at
// 100 (60 wide) and at 160 (50 wide, the last).
TEST(GridColumnResize, HoverDragAndStop)
{
    const St_GridColumns columns{{0, 100, 100, 160}, {100, 0, 60, 50}};
    struct Case {
        int x;
        bool hovering;
        int column;
    } hovers[] = {
        {99, true, 0},   {101, true, 0},  {98, false, -1}, {102, false, -1}, // the edge of column 0 at 100
        {159, true, 2},  {161, true, 2},                                      // column 1 is hidden: column 2
        {209, false, -1}, {210, false, -1},                                   // the last column has no edge
        {50, false, -1},
    };
    for (const Case &c : hovers) {
        ClGridColumnResize resize;
        int width = -1;
        EXPECT_FALSE(resize.MouseMove(c.x, columns, width)) << c.x;
        EXPECT_EQ(resize.Hovering(), c.hovering) << c.x;
        EXPECT_EQ(resize.Column(), c.column) << c.x;
        EXPECT_EQ(resize.ShowsSplitCursor(), c.hovering) << c.x;
        EXPECT_EQ(width, -1) << "hovering resizes nothing";
    }

    // A press away from an edge starts nothing; on one it drags.
    ClGridColumnResize resize;
    int width = 0;
    resize.MouseMove(50, columns, width);
    EXPECT_FALSE(resize.MouseDown());
    resize.MouseMove(160, columns, width);
    EXPECT_TRUE(resize.MouseDown());
    struct Drag {
        int x;
        bool resized;
        int width;
    } drags[] = {{200, true, 100}, {103, true, 3}, {102, false, 3}, {40, false, 3}, {130, true, 30}};
    for (const Drag &d : drags) {
        EXPECT_EQ(resize.MouseMove(d.x, columns, width), d.resized) << d.x;
        EXPECT_EQ(width, d.width) << d.x;
        EXPECT_TRUE(resize.Dragging());
        EXPECT_EQ(resize.Column(), 2);
    }
    resize.MouseUp();
    EXPECT_FALSE(resize.Dragging());
    // The edge stays under the mouse after the release: a press drags it again.
    EXPECT_TRUE(resize.Hovering());
    ASSERT_TRUE(resize.MouseDown());
    resize.MouseUp();
    EXPECT_FALSE(resize.MouseMove(300, columns, width));
    EXPECT_FALSE(resize.Hovering());

    // The column gone from the grid (rebuilt with fewer) stops the drag.
    resize.MouseMove(160, columns, width);
    ASSERT_TRUE(resize.MouseDown());
    const St_GridColumns fewer{{0, 100}, {100, 0}};
    EXPECT_FALSE(resize.MouseMove(200, fewer, width));
    EXPECT_FALSE(resize.Dragging());
    EXPECT_EQ(resize.Column(), -1);
}
