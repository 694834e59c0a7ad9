#pragma once
// Draws a report cell: dye colours, the bold sorted header and "OL" calls,
// inverted colours inside the selection, a quality icon beside each peak
// and centred data texts. Nothing is drawn while report drawing is suspended.

#include <QPixmap>
#include <QStyledItemDelegate>

#include <array>
#include <functional>

class ClReportCellDelegate : public QStyledItemDelegate {
public:
    static constexpr int IconWidth = 16;

    explicit ClReportCellDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The column of the last sort, and the header size.
    std::function<int()> SortColumn;
    int HeaderRows = 1, HeaderCols = 2;

    // The quality icons: 0 Pass, 1 Check, 2 Undetermined.
    static const QPixmap &QualityIcon(int quality);
};
