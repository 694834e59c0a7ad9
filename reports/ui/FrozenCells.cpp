/*
 * Keeps a table's leading rows and columns in sight by laying three child views over it, and
 * corrects the table's own scrolling so that a cell does not stay beneath them. MakeFrozenViews
 * runs once and ties the views' scroll bars to the table's. PlaceFrozenViews has to be called
 * again after a change of widths, counts or viewport size, since nothing here listens for one. The
 * counts it stores in a TFrozenCellsTable are what scrollTo reads.
 */
#include "reports/ui/FrozenCells.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// Scrolls back until the line (a column or a row) at index, when it is not
// one of the frozen lines, starts past their extent; per item one item at a
// time.
void ClearFrozenLines(QScrollBar &bar, bool perPixel, int index, int frozen, const std::function<int(int)> &size,
                      const std::function<int(int)> &position)
{
    if (index < frozen)
        return;
    int fixed = 0;
    for (int i = 0; i < frozen; ++i)
        fixed += size(i);
    if (perPixel) {
        // With frozen columns of 40 and 60 pixels, a cell at 70 is hidden by 30, and the bar goes
        // back by 30.
        if (const int hidden = fixed - position(index); hidden > 0)
            bar.setValue(bar.value() - hidden);
        return;
    }
    // The bar counts lines here, not pixels, so the position is read again after each step; the
    // test for the minimum ends the loop when the cell cannot come clear.
    while (position(index) < fixed && bar.value() > bar.minimum())
        bar.setValue(bar.value() - 1);
}

} // namespace

void TFrozenCellsTable::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    ClearFrozenLines(*horizontalScrollBar(), horizontalScrollMode() == ScrollPerPixel, index.column(), FrozenCols,
                     [this](int c) { return columnWidth(c); }, [this](int c) { return columnViewportPosition(c); });
    ClearFrozenLines(*verticalScrollBar(), verticalScrollMode() == ScrollPerPixel, index.row(), FrozenRows,
                     [this](int r) { return rowHeight(r); }, [this](int r) { return rowViewportPosition(r); });
}

FrozenViews MakeFrozenViews(QTableView &table, const std::function<void(QTableView &)> &setUp)
{
    FrozenViews views{};
    for (QTableView *&view : views) {
        view = new QTableView(&table);
        setUp(*view);
        // Follows setUp, because setModel gives a view a new selection model of its own.
        view->setSelectionModel(table.selectionModel());
        // The modes must match the table's: the connections below pass bar values on unconverted.
        view->setHorizontalScrollMode(table.horizontalScrollMode());
        view->setVerticalScrollMode(table.verticalScrollMode());
        view->setFocusPolicy(Qt::NoFocus);
        // The current cell, shared through the selection, scrolls the table only:
        // the fixed rows and columns stay at its top and left edges.
        view->setAutoScroll(false);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->hide();
    }
    QObject::connect(table.horizontalScrollBar(), &QScrollBar::valueChanged, views[0]->horizontalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(table.verticalScrollBar(), &QScrollBar::valueChanged, views[1]->verticalScrollBar(),
                     &QScrollBar::setValue);
    return views;
}

void PlaceFrozenViews(QTableView &table, const FrozenViews &views, int rows, int cols)
{
    rows = std::min(rows, table.model() ? table.model()->rowCount() : 0);
    cols = std::min(cols, table.model() ? table.model()->columnCount() : 0);
    int height = 0, width = 0;
    for (int r = 0; r < rows; ++r)
        height += table.rowHeight(r);
    for (int c = 0; c < cols; ++c)
        width += table.columnWidth(c);
    const QRect area = table.viewport()->geometry();
    // In the order of the views, and in the table's coordinates, since the views are its children
    // and not the viewport's.
    const QRect places[] = {{area.x(), area.y(), area.width(), height},
                            {area.x(), area.y(), width, area.height()},
                            {area.x(), area.y(), width, height}};
    const bool shown[] = {rows > 0, cols > 0, rows > 0 && cols > 0};
    const int rowHeight = table.verticalHeader()->defaultSectionSize();
    for (size_t k = 0; k < views.size(); ++k) {
        views[k]->verticalHeader()->setDefaultSectionSize(rowHeight);
        views[k]->setVisible(shown[k]);
        views[k]->setGeometry(places[k]);
    }
    // Set after the geometry, on which the range of each bar depends.
    views[0]->horizontalScrollBar()->setValue(table.horizontalScrollBar()->value());
    views[1]->verticalScrollBar()->setValue(table.verticalScrollBar()->value());
    views[2]->raise();
}

void PlaceFrozenViews(TFrozenCellsTable &table, const FrozenViews &views, int rows, int cols)
{
    // The cast below picks the other overload; without it this function would call itself.
    table.FrozenRows = rows;
    table.FrozenCols = cols;
    PlaceFrozenViews(static_cast<QTableView &>(table), views, rows, cols);
}
