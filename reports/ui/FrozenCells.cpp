#include "reports/ui/FrozenCells.h"

#include <QHeaderView>
#include <QScrollBar>

FrozenViews MakeFrozenViews(QTableView &table, const std::function<void(QTableView &)> &setUp)
{
    FrozenViews views{};
    for (QTableView *&view : views) {
        view = new QTableView(&table);
        setUp(*view);
        view->setSelectionModel(table.selectionModel());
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
    views[0]->horizontalScrollBar()->setValue(table.horizontalScrollBar()->value());
    views[1]->verticalScrollBar()->setValue(table.verticalScrollBar()->value());
    views[2]->raise();
}
