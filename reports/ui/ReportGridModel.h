#pragma once
// The report grid as a Qt table model: each cell's text, its cell object and
// whether it is a header cell. The report rebuilds the grid; Refresh tells the views.

#include "reports/allele/ReportGrid.h"

#include <QAbstractTableModel>
#include <QColor>

enum : int { CellObjectRole = Qt::UserRole + 1, FixedCellRole };

// Display colours of dyes 0 to 4 (blue, green, black, red, orange), and the
// print colours used for dye texts in dialogs.
QColor DyeDisplayColor(int dye);
QColor DyePrintColor(int dye);

class ClReportGridModel : public QAbstractTableModel {
public:
    explicit ClReportGridModel(const ClReportGrid &grid, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_grid(grid)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_grid.GetRowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid.GetColCount();
    }
    QVariant data(const QModelIndex &index, int role) const override;
    const ClReportGrid &Grid() const { return m_grid; }
    St_AlleleCellData *ObjectAt(const QModelIndex &index) const
    {
        return m_grid.GetObject(index.column(), index.row());
    }
    void Refresh()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const ClReportGrid &m_grid;
};
