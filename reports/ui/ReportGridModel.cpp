/*
 * Answers the views' requests for a cell's text, cell object and header flag from the grid the
 * model refers to, and maps dye numbers to screen and print colours, with black for a number
 * outside 0 to 4.
 */
#include "reports/ui/ReportGridModel.h"

QColor DyeDisplayColor(int dye)
{
    static const QColor colors[] = {Qt::blue, QColor(0, 128, 0), Qt::black, Qt::red, QColor(255, 128, 0)};
    return dye >= 0 && dye < 5 ? colors[dye] : QColor(Qt::black);
}

QColor DyePrintColor(int dye)
{
    static const QColor colors[] = {QColor(0, 0, 255), QColor(0, 128, 0), Qt::black, QColor(255, 0, 0),
                                    QColor(255, 128, 0)};
    return dye >= 0 && dye < 5 ? colors[dye] : QColor(Qt::black);
}

QVariant ClReportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    // The grid takes column first, then row.
    case Qt::DisplayRole: return QString::fromStdString(m_grid.GetText(index.column(), index.row()));
    case CellObjectRole: return QVariant::fromValue<void *>(ObjectAt(index));
    case FixedCellRole: return index.row() < m_grid.FixedRows || index.column() < m_grid.FixedCols;
    default: return {};
    }
}
