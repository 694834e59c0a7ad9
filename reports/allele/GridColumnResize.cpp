/*
 * Turns mouse moves into column widths: the latest move's hover test picks the column, a press
 * makes it a drag, and later moves yield widths until the release. m_column outlives both flags,
 * so it counts only while one is set.
 */
#include "reports/allele/GridColumnResize.h"

#include <algorithm>
#include <cstdlib>

bool ClGridColumnResize::MouseMove(int x, const St_GridColumns &columns, int &width)
{
    const int count = int(std::min(columns.Lefts.size(), columns.Widths.size()));
    if (m_dragging) {
        if (m_column < 0 || m_column >= count) {
            m_dragging = false;
            m_hovering = false;
            return false;
        }
        const int w = x - columns.Lefts[size_t(m_column)];
        if (w < MinWidth)
            return false;
        width = w;
        return true;
    }
    m_hovering = false;
    for (int c = 0; c < count - 1; ++c) {
        const int w = columns.Widths[size_t(c)];
        // A cell at 10 with width 50 has its edge at 60, so x from 59 to 61 hits.
        if (w > 0 && std::abs(columns.Lefts[size_t(c)] + w - x) < EdgeDistance) {
            m_column = c;
            m_hovering = true;
            break;
        }
    }
    return false;
}

bool ClGridColumnResize::MouseDown()
{
    if (m_hovering)
        m_dragging = true;
    return m_dragging;
}
