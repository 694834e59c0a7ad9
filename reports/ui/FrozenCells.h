#pragma once
// The fixed rows and columns of a table view: three views of the same model
// laid over its top edge (0, the rows), its left edge (1, the columns) and
// their corner (2). They share the table's selection, follow its scrolling
// and take no focus.

#include <QTableView>

#include <array>
#include <functional>

using FrozenViews = std::array<QTableView *, 3>;

// The table under the views: scrolling to a cell (the current cell's, a
// key's, the one when the table is first shown) brings it whole into the part
// the fixed rows and columns leave free; a cell larger than that part starts
// at its edge.
class TFrozenCellsTable : public QTableView {
public:
    using QTableView::QTableView;

    int FrozenRows = 0, FrozenCols = 0;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
};

// Makes the views as children of the table; setUp gives each its model,
// delegate and look before the selection and the scroll modes are shared.
FrozenViews MakeFrozenViews(QTableView &table, const std::function<void(QTableView &)> &setUp);

// Lays the views over the table's first rows and columns and takes the
// table's row height and scroll position; a view without cells hides. A
// TFrozenCellsTable also keeps the counts for its scrolling.
void PlaceFrozenViews(QTableView &table, const FrozenViews &views, int rows, int cols);
void PlaceFrozenViews(TFrozenCellsTable &table, const FrozenViews &views, int rows, int cols);
