#pragma once
// The fixed rows and columns of a table view: three views of the same model
// laid over its top edge (0, the rows), its left edge (1, the columns) and
// their corner (2). They share the table's selection, follow its scrolling
// and take no focus.

#include <QTableView>

#include <array>
#include <functional>

using FrozenViews = std::array<QTableView *, 3>;

// Makes the views as children of the table; setUp gives each its model,
// delegate and look before the selection and the scroll modes are shared.
FrozenViews MakeFrozenViews(QTableView &table, const std::function<void(QTableView &)> &setUp);

// Lays the views over the table's first rows and columns and takes the
// table's row height and scroll position; a view without cells hides.
void PlaceFrozenViews(QTableView &table, const FrozenViews &views, int rows, int cols);
