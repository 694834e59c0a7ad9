/*
 * Paints report cells from what the model's roles supply: the text, a flag for fixed cells and a
 * pointer to the cell's data. paint fills the background, then settles colour, font and position
 * and draws the text and perhaps an icon. Fonts and laid-out texts are kept between calls in
 * mutable members, so the const methods do change state; FontsFor has to run before Laid, which
 * uses the fonts stored by it. PaintReportCellText stands apart from these caches and takes text
 * and colours directly from its caller.
 */
#include "reports/ui/ReportCellDelegate.h"

#include "reports/allele/ReportCells.h"
#include "reports/allele/ReportDrawing.h"
#include "reports/ui/ReportGridModel.h"

#include "model/base/PeakRecords.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QColor ReportSelectionBackground() { return Qt::black; }

void PaintReportCellText(QPainter &painter, const QStyleOptionViewItem &option, const QString &text, QColor colour,
                         QColor background, bool selected, bool centred)
{
    // Inverting turns blue (0, 0, 255) into yellow (255, 255, 0), for example.
    if (selected) {
        background = ReportSelectionBackground();
        colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
    }
    painter.save();
    painter.fillRect(option.rect, background);
    painter.setFont(option.font);
    painter.setPen(colour);
    // Centring a text wider than the cell would cut off both ends; aligned left, its beginning
    // stays readable.
    if (centred && QFontMetrics(option.font).horizontalAdvance(text) < option.rect.width())
        painter.drawText(option.rect, Qt::AlignCenter, text);
    else
        painter.drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

ClReportCellDelegate::ClReportCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

const QPixmap &ClReportCellDelegate::QualityIcon(int quality)
{
    // Built at the first call and then shared by all delegates. Pixmaps need a running GUI
    // application, which a static at namespace level could not count on.
    static const std::array<QPixmap, 3> icons = [] {
        std::array<QPixmap, 3> made;
        for (int q = 0; q < 3; ++q) {
            QPixmap icon(IconWidth, IconWidth);
            icon.fill(Qt::transparent);
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            if (q == 0) { // a green disc with a tick
                p.setBrush(QColor(40, 160, 60));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
                p.setPen(QPen(Qt::white, 2));
                p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
            } else if (q == 1) { // a yellow triangle with a mark
                QPainterPath path;
                path.moveTo(8, 1.5);
                path.lineTo(14.5, 14);
                path.lineTo(1.5, 14);
                path.closeSubpath();
                p.setPen(QPen(QColor(150, 110, 0), 1));
                p.setBrush(QColor(250, 200, 30));
                p.drawPath(path);
                p.setPen(QPen(Qt::black, 1.6));
                p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
                p.drawPoint(QPointF(8, 12.2));
            } else { // a red disc with a cross
                p.setBrush(QColor(210, 40, 40));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(QPointF(5, 5), QPointF(11, 11));
                p.drawLine(QPointF(11, 5), QPointF(5, 11));
            }
            made[size_t(q)] = icon;
        }
        return made;
    }();
    // Gives an out-of-range quality something to refer to; paint tests it with isNull.
    static const QPixmap none;
    return quality >= 0 && quality < 3 ? icons[size_t(quality)] : none;
}

const ClReportCellDelegate::St_Fonts &ClReportCellDelegate::FontsFor(const QFont &font) const
{
    // A laid-out text holds the glyph positions of its font, so a change of font must empty both
    // text caches too.
    if (!m_fonts || m_fonts->Normal != font) {
        QFont bold = font;
        bold.setBold(true);
        m_fonts = St_Fonts{font, bold, QFontMetrics(font), QFontMetrics(bold)};
        for (auto &texts : m_texts)
            texts.clear();
    }
    return *m_fonts;
}

const QStaticText &ClReportCellDelegate::Laid(const QString &text, bool bold) const
{
    QHash<QString, QStaticText> &texts = m_texts[bold ? 1 : 0];
    auto at = texts.find(text);
    if (at == texts.end()) {
        // Limits the memory: a new text that finds more than 20000 stored empties the whole cache.
        // A returned reference therefore holds only until the next call.
        if (texts.size() > 20000)
            texts.clear();
        QStaticText laid(text);
        // The default format would guess, and could read a text with angle brackets as rich text.
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        // Must be the font paint sets on the painter, or the layout would be done again while
        // drawing. m_fonts has to be filled by now.
        laid.prepare(QTransform(), bold ? m_fonts->Bold : m_fonts->Normal);
        at = texts.insert(text, laid);
    }
    return *at;
}

void ClReportCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect rect = option.rect;
    const bool fixed = index.data(FixedCellRole).toBool();
    const bool selected = (option.state & QStyle::State_Selected) && !fixed;
    const QPalette &palette = option.palette;
    // Filled before the early returns, so that suspended drawing and empty cells leave a plain
    // background and no old content.
    painter->fillRect(rect, fixed ? palette.button() : selected ? QBrush(ReportSelectionBackground()) : palette.base());
    if (ReportDrawingSuspended)
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // The role carries an untyped pointer, so the model has to supply exactly this type; null is
    // allowed and tested below.
    const auto *object = static_cast<const St_AlleleCellData *>(index.data(CellObjectRole).value<void *>());
    const int row = index.row(), col = index.column();
    const St_Fonts &fonts = FontsFor(option.font);
    // Bold needs a set SortColumn for the top row, since calling an empty function would throw;
    // "OL" must be the whole text.
    const bool bold = (row == 0 && SortColumn && col == SortColumn()) || text == QLatin1String("OL");
    const bool dataCell = row >= HeaderRows && col >= HeaderCols;
    // The dye's colour needs a peak or a marker in the cell; other data cells are grey and headers
    // black.
    QColor color = object && (object->AllelePeak || object->Marker) ? DyeDisplayColor(object->Dye)
                   : dataCell                                       ? QColor(128, 128, 128)
                                                                    : QColor(Qt::black);
    if (selected)
        color = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
    const bool icon = !fixed && object && object->AllelePeak && object->ShowQualityIcon;
    QRect textArea = rect;
    if (icon)
        textArea.setLeft(rect.left() + IconWidth);
    const QFontMetrics &metrics = bold ? fonts.BoldMetrics : fonts.NormalMetrics;
    const QStaticText &laid = Laid(text, bold);
    const int textWidth = int(laid.size().width() + 0.5);
    // Starts one pixel in. For a data cell, a text of 20 in an area of 60 starting at 100 moves to
    // 100 + 20 - 1 = 119; a text of 59 or more stays at 101.
    int x = textArea.left() + 1;
    // A zero or negative text area (a narrow column) leaves the text at the left edge.
    if (dataCell && textArea.width() > 1 && textWidth < textArea.width() - 1)
        x = textArea.left() + (textArea.width() - textWidth) / 2 - 1;
    // Only a text that does not fit needs the clip to its cell.
    const bool clip = x + textWidth > rect.right() || metrics.height() + 1 > rect.height();
    if (clip) {
        painter->save();
        painter->setClipRect(rect);
    }
    painter->setFont(bold ? fonts.Bold : fonts.Normal);
    painter->setPen(color);
    painter->drawStaticText(QPoint(x, rect.top() + 1), laid);
    if (icon) {
        // The room for the icon was taken from the text area above, even when the quality has no
        // picture.
        const QPixmap &image = QualityIcon(object->AllelePeak->GetQuality());
        if (!image.isNull())
            painter->drawPixmap(rect.left() + 1, rect.top() + 1, image);
    }
    if (clip)
        painter->restore();
}
