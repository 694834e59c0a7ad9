/*
 * Shows the MSI report grid and paints its cells in the style the report gives for each column and
 * row. A refresh first pulls the visible dyes and the marker from the sources that are set, then
 * rebuilds the report and redraws the grid. The report sits in a private base listed ahead of the
 * grid frame, so it exists before it is passed to the frame's constructor.
 */
#include "modules/instability/msi_qt/MSIReportFrame.h"

#include "modules/instability/msi_qt/MSIDialogs.h"
#include "reports/allele/ReportDrawing.h"
#include "reports/ui/ReportCellDelegate.h"
#include "views/core/ChartController.h"
#include "views/ui/ModelChartSurface.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Dye colours, grey for missing samples and peakless cells, the sky-blue
// reference rows and the bold group number of a reference row.
class ClMSICellDelegate : public QStyledItemDelegate {
public:
    // The base delegate is borrowed and paints the cells that have no style of their own or no
    // text.
    ClMSICellDelegate(const ClMSIReport &report, QAbstractItemDelegate *base, QObject *parent)
        : QStyledItemDelegate(parent), m_report(report), m_base(base)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (ReportDrawingSuspended || !m_report.GetProject())
            return;
        const St_MSICellStyle style = m_report.CellStyle(index.column(), index.row());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!style.Custom || text.isEmpty()) {
            m_base->paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        QColor back = option.palette.color(QPalette::Base);
        if (style.Back == En_MSICellBack::ButtonFace)
            back = QApplication::palette().color(QPalette::Button);
        else if (style.Back == En_MSICellBack::SkyBlue)
            back = QColor(166, 202, 240);
        QColor colour = ToQColor(style.Colour);
        // Selection overrides the style's background and inverts the text colour: red (255, 0, 0)
        // turns to cyan (0, 255, 255).
        if (selected) {
            back = ReportSelectionBackground();
            colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        }
        painter->fillRect(option.rect, back);
        QFont font = option.font;
        font.setBold(style.Bold);
        painter->setFont(font);
        painter->setPen(colour);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(text);
        const QRect r = option.rect;
        // The first two columns are aligned right, the others centred; text too wide for that
        // starts 1 pixel from the left. In a 60 pixel cell at 0, a 20 pixel text starts at 59 - 3
        // - 20 = 36 or at 20.
        int x = r.left() + 1;
        if (index.column() < 2 && width + 3 < r.width())
            x = r.right() - 3 - width;
        else if (index.column() >= 2 && width < r.width())
            x = r.left() + (r.width() - width) / 2;
        x = std::max(x, r.left() + 1);
        painter->drawText(QPoint(x, r.top() + 1 + metrics.ascent()), text);
        painter->restore();
    }

private:
    const ClMSIReport &m_report;
    QAbstractItemDelegate *m_base;
};

} // namespace

TMSIReportFrame::TMSIReportFrame(QWidget *owner, ClMSISet *set) : TReportFrame(Report, owner)
{
    setObjectName("MSIReportFrame");
    Report.SetSet(set);
    // The old delegate is read here, before the loop replaces it. Views do not own their delegate,
    // so this frame is its parent and one object serves the grid and the frozen views.
    auto *cells = new ClMSICellDelegate(Report, grdReport->itemDelegate(), this);
    for (QTableView *view : std::initializer_list<QTableView *>{grdReport, FrozenView(0), FrozenView(1), FrozenView(2)})
        if (view)
            view->setItemDelegate(cells);
    Sort1->setEnabled(false);
}

void TMSIReportFrame::AttachProject(ClProject *project) { Report.AttachProject(project); }

void TMSIReportFrame::AttachProject(ClProject &project, IStageView *) { Report.AttachProject(&project); }

void TMSIReportFrame::RefreshReport()
{
    // Without a source the report keeps the dye flags it has.
    if (DyeSource) {
        char flags[ClAlleleReport::DyeFlagCount] = {};
        DyeSource->GetChannelVisibility(flags, ClAlleleReport::DyeFlagCount);
        for (int d = 0; d < ClAlleleReport::DyeFlagCount; ++d)
            Report.DyeVisible[size_t(d)] = flags[d] != 0;
    }
    if (MarkerSource)
        Report.SetMarkerFilter(MarkerSource());
    Report.RefreshReport();
    ShowGrid();
}

// Both flags are ignored: an update is a full rebuild.
void TMSIReportFrame::UpdateReport(bool, bool) { RefreshReport(); }

void TMSIReportFrame::MoveCurrentCell(int direction)
{
    // The grid's selection is taken over before the report moves its current cell, and the grid is
    // redrawn afterwards.
    TakeSelection();
    Report.MoveCurrentCell(direction);
    ShowGrid();
}

// Returns -1 on cancel, with nothing rebuilt, and 1 after the report was refreshed with the new
// settings.
int TMSIReportFrame::EditSettings()
{
    if (!ShowMSIReportOptions(Report.Settings, this))
        return -1;
    RefreshReport();
    return 1;
}

void TMSIReportFrame::PreparePopup()
{
    TReportFrame::PreparePopup();
    // Repeated after the base has prepared the menu, so that sorting stays off whatever state the
    // base gave it.
    Sort1->setEnabled(false);
}
