#pragma once
// Column resizing of a grid by dragging the right edge of a column's cell:
// the hover test, the drag and its end, without the widgets. The form hands
// in the mouse x and the columns' left edges and widths in the same
// coordinates, and applies the width and cursor it is told.

#include <vector>

struct St_GridColumns {
    std::vector<int> Lefts;  // left edge of each column's first-row cell
    std::vector<int> Widths; // its width; 0 for a hidden column
};

class ClGridColumnResize {
public:
    static constexpr int EdgeDistance = 2; // an edge counts when the mouse is less than this far
    static constexpr int MinWidth = 3;     // narrower widths are ignored

    // The mouse moved. Not dragging: finds the first column, of 0 to count - 2
    // with a positive width, whose right edge lies under EdgeDistance from x,
    // and hovers over it (false without one). Dragging: the column's new width
    // x - its left edge goes to width (true) unless under MinWidth; with the
    // column gone from the grid the drag stops.
    bool MouseMove(int x, const St_GridColumns &columns, int &width);
    // A press starts a drag when hovering over an edge; true when it did.
    bool MouseDown();
    void MouseUp() { m_dragging = false; }

    bool Hovering() const { return m_hovering; }
    bool Dragging() const { return m_dragging; }
    // The column being hovered over or resized; -1 for none.
    int Column() const { return m_hovering || m_dragging ? m_column : -1; }
    // The split cursor shows while hovering over an edge or dragging it.
    bool ShowsSplitCursor() const { return m_hovering || m_dragging; }

private:
    bool m_hovering = false;
    bool m_dragging = false;
    int m_column = -1;
};
