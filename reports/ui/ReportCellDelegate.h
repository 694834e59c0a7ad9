#pragma once
// Draws a report cell: dye colours, the bold sorted header and "OL" calls,
// inverted colours on black inside the selection, a quality icon beside each peak
// and centred data texts. Nothing is drawn while report drawing is suspended.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>

// The background of selected report cells, black: every inverted dye colour,
// and the grey, reads against it.
QColor ReportSelectionBackground();

// Paints a cell of a plain report table: the background, or the selection's
// with the colour inverted; the text centred when narrower than the cell,
// else (and when not centred) 1 pixel in from the left and top edges, cut at
// the cell.
void PaintReportCellText(QPainter &painter, const QStyleOptionViewItem &option, const QString &text, QColor colour,
                         QColor background, bool selected, bool centred = true);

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

private:
    // The fonts and metrics of the view's font, normal and bold, made once per font.
    struct St_Fonts {
        QFont Normal, Bold;
        QFontMetrics NormalMetrics{QFont()}, BoldMetrics{QFont()};
    };
    const St_Fonts &FontsFor(const QFont &font) const;
    // Laid-out texts, normal and bold: report texts repeat from cell to cell.
    const QStaticText &Laid(const QString &text, bool bold) const;
    mutable std::optional<St_Fonts> m_fonts;
    mutable std::array<QHash<QString, QStaticText>, 2> m_texts;
};
