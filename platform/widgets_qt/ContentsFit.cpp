/*
 * Measures how wide columns must be and resizes columns and splitter panes to match. Tree and
 * table views share one template, given the header that each keeps under another name.
 */
#include "platform/widgets_qt/ContentsFit.h"

#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

template <class View> int FitColumn(View &view, QHeaderView &header, int column, int leastWidth)
{
    // Every row counts, not only those near the visible part.
    header.setResizeContentsPrecision(-1);
    const int heading = header.isHidden() ? 0 : header.sectionSizeHint(column);
    // The derived views make sizeHintForColumn protected; it is public only through the base
    // class.
    const int rows = static_cast<const QAbstractItemView &>(view).sizeHintForColumn(column);
    const int width = std::max({leastWidth, heading, rows});
    view.setColumnWidth(column, width);
    return width;
}

} // namespace

int FitColumnToContents(QTreeView &view, int column, int leastWidth)
{
    return FitColumn(view, *view.header(), column, leastWidth);
}

int FitColumnToContents(QTableView &view, int column, int leastWidth)
{
    return FitColumn(view, *view.horizontalHeader(), column, leastWidth);
}

int WidthForContents(const QAbstractItemView &view, int contents)
{
    return contents + 2 * view.frameWidth() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

int WidthForRows(const QAbstractItemView &view) { return WidthForContents(view, view.sizeHintForColumn(0)); }

void ClPaneFit::Fit(QSplitter &splitter, int pane, int width)
{
    QList<int> sizes = splitter.sizes();
    if (!splitter.isVisible() || width == m_width || pane < 0 || pane >= sizes.size() || sizes.size() < 2)
        return;
    // Stored only after the checks, so a call made while the splitter is hidden does not use up
    // the width.
    m_width = width;
    // The last pane has no right neighbour and takes from its left one.
    const int other = pane + 1 < sizes.size() ? pane + 1 : pane - 1;
    int total = 0;
    for (int size : sizes)
        total += size;
    const int wanted = std::min(width, total / 2);
    if (wanted <= sizes[pane])
        return;
    // With panes of 100 and 500, a width of 400 is cut to 300, so 200 pixels move and both end at
    // 300.
    const int taken = std::min(wanted - sizes[pane], sizes[other]);
    sizes[pane] += taken;
    sizes[other] -= taken;
    splitter.setSizes(sizes);
}
