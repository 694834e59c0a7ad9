/*
 * Connects the report core with the grid that shows it and with the allele viewer. The viewer's
 * channel visibility is copied into the report before each refresh or update, and the grid is
 * shown again afterwards. Opening a cell goes the other way, from the report's cursor to the
 * viewer. A delegate paints the cells, asking CellLook for colours and leaving the cells it
 * declines to the grid's former delegate.
 */
#include "modules/instability/msmlpa_qt/MSMLPAReportFrame.h"

#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"
#include "reports/allele/ReportDrawing.h"
#include "reports/ui/ReportCellDelegate.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

const QColor SkyBlue(166, 202, 240);
const QColor ButtonFace(240, 240, 240);

// Paints report cells with the frame's colours and falls back to the wrapped delegate for the
// rest. It holds a reference to the frame and a pointer to that delegate, so both must outlive it.
class ClMSMLPACellDelegate : public QStyledItemDelegate {
public:
    ClMSMLPACellDelegate(const TMSMLPA_ReportFrame &frame, QAbstractItemDelegate *base, QObject *parent)
        : QStyledItemDelegate(parent), m_frame(frame), m_base(base)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TMSMLPA_ReportFrame::St_CellLook look;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || !m_frame.CellLook(index.column(), index.row(), look)) {
            m_base->paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        QColor colour = look.Text;
        if (selected) {
            painter->fillRect(option.rect, ReportSelectionBackground());
            // Selected text takes the inverse of its normal colour, so dyes stay distinguishable:
            // blue (0, 0, 255) becomes yellow (255, 255, 0).
            colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        } else {
            painter->fillRect(option.rect, look.Back);
        }
        QFont font = option.font;
        font.setBold(look.Bold);
        painter->setFont(font);
        painter->setPen(colour);
        const QFontMetrics metrics(font);
        const QRect r = option.rect;
        const int width = metrics.horizontalAdvance(text);
        int left = r.left() + 1;
        // Header columns are aligned right, the others centred. In a cell at 10 that is 60 wide, a
        // text of 20 starts at 47 in a header column and at 29 elsewhere. Text that doesn't fit
        // starts at the left edge, so its beginning stays readable.
        if (width < r.width() - 1)
            left = index.column() < m_frame.GetReport().HeaderCols ? r.left() + r.width() - width - 3
                                                                    : r.left() + (r.width() - width) / 2 - 1;
        // Nearly full cells need this limit: a text of 58 in that same cell would start at 9 when
        // aligned right, outside the cell, and is moved to 11.
        left = std::max(left, r.left() + 1);
        painter->setClipRect(r);
        painter->drawText(QPoint(left, r.top() + 1 + metrics.ascent()), text);
        painter->restore();
    }

private:
    const TMSMLPA_ReportFrame &m_frame;
    QAbstractItemDelegate *m_base;
};

} // namespace

// Report sits in the first base class and is therefore constructed before TReportFrame receives a
// reference to it. Swapping the bases would hand over an object that doesn't exist yet.
TMSMLPA_ReportFrame::TMSMLPA_ReportFrame(QWidget *parent, ClMSMLPA_Set *set) : TReportFrame(Report, parent)
{
    setObjectName("MSMLPAReportFrame");
    Report.SetSet(set);
    // The grid's present delegate is fetched before it is replaced. Qt views don't own their
    // delegates, so setting the new one does not delete it.
    auto *cells = new ClMSMLPACellDelegate(*this, grdReport->itemDelegate(), this);
    grdReport->setItemDelegate(cells);
    for (int k = 0; k < 3; ++k)
        if (QTableView *view = FrozenView(k))
            view->setItemDelegate(cells);
    Report.OnPeakSelected = [this](St_AllelePeak *peak) {
        if (OnPeakLocated)
            OnPeakLocated(peak);
    };
}

TMSMLPA_ReportFrame::~TMSMLPA_ReportFrame() = default;

void TMSMLPA_ReportFrame::AttachProject(ClProject &project, IStageView *)
{
    Report.AttachProject(&project);
}

void TMSMLPA_ReportFrame::SetViewer(TAlleleViewerFrame *viewer)
{
    m_viewer = viewer;
    // The most specific target wins: the peak, then the site, then just the sample's charts.
    // m_viewer is read when a cell is opened, not when the handler is set, so a viewer set to null
    // later is noticed.
    Report.OnOpenCell = [this](const St_ReportCursor &cursor) {
        if (!m_viewer || !cursor.Sample)
            return;
        if (cursor.Peak)
            m_viewer->ShowPeak(cursor.Sample, cursor.Peak, cursor.OpenMode, false);
        else if (cursor.Site)
            m_viewer->ShowAllele(cursor.Sample, cursor.Site, cursor.OpenMode);
        else
            m_viewer->ShowCharts({cursor.Sample});
    };
}

void TMSMLPA_ReportFrame::TakeDyeVisibility()
{
    if (!m_viewer || !m_viewer->GetController())
        return;
    // Starts zeroed, so a channel the controller doesn't fill in counts as hidden. Without a
    // viewer or controller the method returns earlier and the report keeps its previous
    // visibility.
    char flags[ClAlleleReport::DyeFlagCount] = {};
    m_viewer->GetController()->GetChannelVisibility(flags, ClAlleleReport::DyeFlagCount);
    for (int d = 0; d < ClAlleleReport::DyeFlagCount; ++d)
        Report.DyeVisible[size_t(d)] = flags[d] != 0;
}

void TMSMLPA_ReportFrame::RefreshReport()
{
    // Has to precede the rebuild, because the visible dyes decide which sites the report lists.
    TakeDyeVisibility();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Report.RefreshReport();
    QGuiApplication::restoreOverrideCursor();
    ShowGrid();
}

void TMSMLPA_ReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    TakeDyeVisibility();
    Report.UpdateReport(resort, keepPosition);
    ShowGrid();
}

void TMSMLPA_ReportFrame::MoveCurrentCell(int direction)
{
    Report.MoveCurrentCell(direction);
    ShowGrid();
}

int TMSMLPA_ReportFrame::EditSettings()
{
    // Without a set the dialog still needs an analysis type, and promoter methylation stands in.
    const uint8_t type = Report.GetSet() ? Report.GetSet()->Options.AnalysisType : uint8_t(matPromoterMethylation);
    if (!MSMLPADialogs().ReportSettings(Report.Settings, type, this))
        return -1;
    // The stored settings are loaded first so that only these two values change and the other
    // display settings survive the write. The grid is not rebuilt here; that is left to the
    // caller.
    St_MSMLPA_DisplaySettings display = LoadMSMLPADisplaySettings();
    display.IsReportVertical = Report.Settings.Vertical;
    display.ShowPeakRatioInPercentage = Report.Settings.ShowRatioInPercentage;
    StoreMSMLPADisplaySettings(display);
    return 1;
}

// Leaves look untouched when it returns false, which happens without a project, while drawing is
// suspended, or for a cell with no unit.
bool TMSMLPA_ReportFrame::CellLook(int col, int row, St_CellLook &look) const
{
    const St_MSMLPA_CellData *cell = Report.MSMLPACell(col, row);
    if (!Report.GetProject() || ReportDrawingSuspended || !cell || !cell->Unit)
        return false;
    const ClSample *sample = cell->Unit->GetSample();
    // A missing or disabled sample overrides the other colours: a disabled reference gets gray
    // text on ButtonFace instead of SkyBlue, though its first column stays bold.
    const bool missing = !sample || sample->Status.Disabled;
    look.Bold = col == 0 && cell->IsReference;
    look.Text = Qt::black;
    if (missing)
        look.Text = Qt::gray;
    else if ((cell->AllelePeak || cell->Marker) && cell->Dye >= 0 && cell->Dye < ViewDyeCount)
        look.Text = ToQColor(DyeColorTable[cell->Dye]);
    else if (row >= Report.HeaderRows && col >= Report.HeaderCols)
        look.Text = Qt::gray;
    look.Back = missing ? ButtonFace : cell->IsReference ? SkyBlue : QColor(Qt::white);
    return true;
}
