/*
 * Shows one unit as three stacked charts, the reference, the sample and their mutation chart,
 * above a table of its peaks. SetData takes the unit, loads a series per dye, sets the size range
 * and rebuilds the table. The charts share one X range: a zoom or scroll in one passes through
 * TakeXRange to the others and to the controller. m_selected links the highlighted bar, the table
 * row and the report row, and points into the unit's peak list, so the table must be rebuilt after
 * peaks change. Mouse presses on the mutation chart set the hit state that the popup menu's
 * actions then use.
 */
#include "modules/tilling/ui/TillingChartFrame.h"

#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/TillingReportFrame.h"
#include "reports/ui/ReportCellDelegate.h"
#include "settings/FragConfig.h"
#include "views/allele/AlleleOverlay.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"
#include "views/core/ParentChartFrame.h"
#include "views/ui/ModelChartSurface.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int DyeCount = 5;
// Rows 0 to 2 of a TILLING trace are sample dyes; row 3 is the size standard's.
constexpr int SampleDyeCount = 3;

// The peak table's cells in their item colours: the header row and the "No."
// column fixed in button face, never inside the selection; the others
// inverted inside it.
class ClPeakTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Row 0 and column 0 are ordinary cells of the model, so they have to be told apart by
        // index here to keep the selection colours off them.
        const bool fixed = index.row() == 0 || index.column() == 0;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const QColor colour = foreground.isValid() ? foreground.value<QBrush>().color() : QColor(Qt::black);
        PaintReportCellText(*painter, option, index.data(Qt::DisplayRole).toString(), colour,
                            fixed ? option.palette.color(QPalette::Button) : QColor(Qt::white),
                            !fixed && (option.state & QStyle::State_Selected));
    }
};

// Holds the surface in a base class because bases are constructed in order of declaration:
// TParentChartFrame takes a reference to the surface, which therefore has to exist before it. A
// plain member would be constructed too late.
struct St_ReadoutSurface {
    explicit St_ReadoutSurface(ClChart &chart) : ReadoutSurface(chart) {}
    ClModelChartSurface ReadoutSurface;
};

} // namespace

// The mouse read-out and cross-hair of one of the three charts, by the
// chart frames' shared mouse-move handling.
class TTillingChartReadout : private St_ReadoutSurface, public TParentChartFrame {
public:
    TTillingChartReadout(ClChart &chart, QLabel *label)
        : St_ReadoutSurface(chart), TParentChartFrame(ReadoutSurface), m_label(label)
    {
        SetCrossHairOn(true);
    }
    // Empty text hides the label. The label is resized before it is placed, because its position
    // depends on its width.
    void ShowMousePosition(const std::string &text) override
    {
        m_label->setText(QString::fromStdString(text));
        m_label->adjustSize();
        m_label->setVisible(!text.empty());
        PlaceLabel();
    }
    // Keeps the label 4 pixels from the right edge: in a chart 400 wide, a label of 90 starts at
    // 306. It has to be called again whenever the chart or the text changes width.
    void PlaceLabel() { m_label->move(m_label->parentWidget()->width() - m_label->width() - 4, 2); }
    void Follow(int x, int y)
    {
        m_following = true;
        ChartMouseMove(x, y);
    }
    void Leave()
    {
        // Each mouse move over one chart calls this for the other two, so it does nothing unless
        // this chart was being followed. The exchange also resets the flag, so the clearing below
        // runs once.
        if (!std::exchange(m_following, false))
            return;
        MoveCrossHair({-1, -1});
        ShowMousePosition(std::string());
    }
    QString Text() const { return m_label->isVisible() ? m_label->text() : QString(); }

private:
    QLabel *m_label;
    bool m_following = false;
};

namespace {

// Prepares one chart and fills the series array so that its index is the trace row of the dye. The
// series start inactive; LoadSeries turns on those that have data and a shown dye.
void SetUpChart(ClChart &chart, ClFastLineSeries **series, const char *title)
{
    ClChartModel &m = chart.Model();
    m.SetTitle(title);
    m.SetTitleVisible(true);
    m.SetView3D(false);
    m.SetMargins(1, 1, 2, 1);
    m.SetPanning(En_ChartDirection::Horizontal);
    m.SetZoomDirection(En_ChartDirection::Horizontal);
    // The size scale is read at the top; the bottom edge is left to the peak labels.
    m.TopAxis().SetVisible(true);
    m.BottomAxis().SetLabelsVisible(false);
    for (int d = 0; d < DyeCount; ++d) {
        series[d] = m.AddSeries<ClFastLineSeries>();
        series[d]->SetColor(ToQColor(DyeColorTable[d]));
        series[d]->SetActive(false);
    }
}

} // namespace

TTillingChartFrame::TTillingChartFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName("TillingChartFrame");
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    m_charts = new QWidget(Splitter1);
    m_charts->installEventFilter(this);
    RefChart = new ClChart(m_charts);
    RefChart->setObjectName("RefChart");
    Chart = new ClChart(m_charts);
    Chart->setObjectName("Chart");
    MutChart = new ClChart(m_charts);
    MutChart->setObjectName("MutChart");
    SetUpChart(*RefChart, m_refSeries, "Reference");
    SetUpChart(*Chart, m_sampleSeries, "Sample File");
    SetUpChart(*MutChart, m_mutSeries, "Mutation Chart");

    grdPeakTable = new QTableWidget(Splitter1);
    grdPeakTable->setObjectName("grdPeakTable");
    grdPeakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPeakTable->verticalHeader()->setVisible(false);
    grdPeakTable->horizontalHeader()->setVisible(false);
    // Across, the table scrolls by pixels under its fixed "No." column.
    grdPeakTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *cells = new ClPeakTableDelegate(grdPeakTable);
    grdPeakTable->setItemDelegate(cells);
    // The fixed cells are separate views over the same model and delegate, so they show the
    // table's own items without copies.
    m_frozen = MakeFrozenViews(*grdPeakTable, [this, cells](QTableView &view) {
        view.setModel(grdPeakTable->model());
        view.setItemDelegate(cells);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        // A click on a fixed cell selects nothing.
        view.viewport()->installEventFilter(this);
    });
    grdPeakTable->viewport()->installEventFilter(this);
    connect(grdPeakTable, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // Column 0 carries the peak pointer. The header row has none, and rows of hidden dyes have
        // no item at all, so both give null and are ignored.
        QTableWidgetItem *item = row >= 0 ? grdPeakTable->item(row, 0) : nullptr;
        auto *peak = item ? static_cast<St_TillingPeak *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
        // m_selected is set before the report is told, so a SelectPeak call coming back for the
        // same peak returns at once instead of going round again.
        if (peak && peak != m_selected) {
            m_selected = peak;
            MutChart->RepaintChart();
            if (CurrentTillingReportFrame)
                CurrentTillingReportFrame->SelectPeakRow(peak);
        }
    });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int) {
        // The table's share of the frame is kept for the next window.
        if (height() > 0)
            TillingSettings().TableHeightRatio =
                static_cast<float>(grdPeakTable->height() + Splitter1->handleWidth()) / static_cast<float>(height());
        Arrange();
    });

    PopupMenu1 = new QMenu(this);
    QMenu *add = PopupMenu1->addMenu("Add Peak");
    add->setObjectName("miAddPeak");
    // Every dye gets a menu entry, hidden at first; UpdateAddPeakItems shows those whose dye can
    // take a peak. The size comes from the last mouse press on the mutation chart.
    for (int d = 0; d < DyeCount; ++d) {
        m_addItems[d] = add->addAction(TillingDyeNames[d], this, [this, d] { AddPeakAt(d, m_lastSize); });
        m_addItems[d]->setData(d);
        m_addItems[d]->setVisible(false);
    }
    // m_selected may be a peak far from the cursor, since a press beside the peaks leaves it
    // unchanged. m_hit limits the action to a peak that was really pressed.
    PopupMenu1->addAction("Delete Peak", this, [this] { DeletePeak(m_hit ? m_selected : nullptr); })
        ->setObjectName("miDeletePeak");
    PopupMenu1->addAction("Undelete Peak", this, [this] { UndeletePeak(m_hit ? m_selected : nullptr); })
        ->setObjectName("miUndeletePeak");

    int c = 0;
    for (ClChart *chart : {RefChart, Chart, MutChart}) {
        auto *label = new QLabel(chart);
        label->setObjectName("lbPosition");
        label->hide();
        m_readouts[c] = std::make_unique<TTillingChartReadout>(*chart, label);
        TTillingChartReadout *readout = m_readouts[c++].get();
        ClChartModel &m = chart->Model();
        m.OnZoom = [this, chart] { TakeXRangeFrom(*chart); };
        m.OnScroll = [this, chart] { TakeXRangeFrom(*chart); };
        // Goes back to the unit's whole data range rather than to the previous zoom step. Columns
        // become sizes at 0.1 each, so 700 to 7000 gives 70 to 700. With an empty range the axis
        // stays as it is and is only passed on.
        m.OnUndoZoom = [this, chart] {
            if (m_unit && m_unit->DataEnd > m_unit->DataStart)
                chart->Model().BottomAxis().SetMinMax(m_unit->DataStart * 0.1, m_unit->DataEnd * 0.1);
            TakeXRangeFrom(*chart);
        };
        // The other two charts drop their read-out first, so only the chart under the mouse shows
        // a cross-hair.
        m.OnMouseMove = [this, readout](St_ChartMouseEvent &e) {
            for (auto &other : m_readouts)
                if (other.get() != readout)
                    other->Leave();
            readout->Follow(e.X, e.Y);
        };
        chart->installEventFilter(this);
        // The label is aligned to the right edge and has to move with it. The mutation chart's
        // bottom margin is a percentage of its height, so it is worked out again too.
        m.OnResize = [this, readout, chart] {
            readout->PlaceLabel();
            if (chart == MutChart)
                UpdateLabelMargin();
        };
    }
    ClChartModel &mut = MutChart->Model();
    mut.OnBeforeDrawAxes = [this](QPainter &painter) { DrawPeakColumns(painter); };
    mut.OnAfterDraw = [this](QPainter &painter) { DrawPeakLabels(painter); };
    // Runs before the click handler, so m_hit and m_lastSize are up to date when the popup opens
    // and its actions use them.
    mut.OnMouseDown = [this](St_ChartMouseEvent &e) {
        St_TillingPeak *peak = HitPeak(e.X);
        m_hit = peak != nullptr;
        m_lastSize = MutChart->Model().BottomAxis().PixelToValue(e.X);
        if (peak)
            SelectPeak(peak);
    };
    mut.OnClick = [this](St_ChartMouseEvent &e) {
        if (e.Button == Qt::RightButton)
            ShowPopup(e.X, e.Y);
    };
}

TTillingChartFrame::~TTillingChartFrame() = default;

// The single test for whether a dye's curves, peaks and menu entry appear. It refuses the size
// standard's row and, when a unit is set, rows that its Difference matrix lacks. Callers index
// five-element arrays with the same dye numbers, so the range is checked before m_shown is read.
bool TTillingChartFrame::IsShown(int dye) const
{
    return dye >= 0 && dye < SampleDyeCount && m_shown[dye] && (!m_unit || dye < m_unit->Difference.GetRowCount());
}

void TTillingChartFrame::UpdateAddPeakItems()
{
    for (int d = 0; d < DyeCount; ++d)
        m_addItems[d]->setVisible(m_unit && IsShown(d));
}

QString TTillingChartFrame::PositionText(const ClChart *chart) const
{
    const ClChart *charts[3] = {RefChart, Chart, MutChart};
    for (int c = 0; c < 3; ++c)
        if (charts[c] == chart)
            return m_readouts[c]->Text();
    return QString();
}

bool TTillingChartFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_charts && event->type() == QEvent::Resize)
        LayoutCharts();
    // The fixed views lie over the table and do not follow its size by themselves, so they are
    // placed again when its viewport is resized or shown.
    if (grdPeakTable && watched == grdPeakTable->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceFrozenViews(*grdPeakTable, m_frozen, 1, 1);
    for (QTableView *view : m_frozen)
        if (view && watched == view->viewport())
            switch (event->type()) {
            // Returning true ends the mouse events here, so the fixed views cannot change the
            // selection.
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: return true;
            default: break;
            }
    if (event->type() == QEvent::Leave)
        for (int c = 0; c < 3; ++c)
            if (watched == (c == 0 ? RefChart : c == 1 ? Chart : MutChart))
                m_readouts[c]->Leave();
    return QWidget::eventFilter(watched, event);
}

// Null is allowed and empties the charts and the table. The old selection is dropped first, as it
// belongs to the former unit's peaks. A reference without a sample is titled as the synthetic
// control; with no reference the name stays empty.
void TTillingChartFrame::SetData(ClTillingUnit *unit)
{
    m_unit = unit;
    m_selected = nullptr;
    const std::string name = unit && unit->GetSample() ? unit->GetSample()->GetDisplayName(false) : std::string();
    ClTillingUnit *reference = unit ? unit->GetReference() : nullptr;
    const std::string refName = reference ? (reference->GetSample() ? reference->GetSample()->GetDisplayName(false)
                                                                    : std::string("Synthetic Control Sample"))
                                          : std::string();
    Chart->Model().SetTitle(QString::fromStdString("Sample File: " + name));
    RefChart->Model().SetTitle(QString::fromStdString("Reference File: " + refName));
    MutChart->Model().SetTitle(QString::fromStdString("Mutation Chart: " + name));
    ReloadAll();
    // The data limits are trace columns, so 500 becomes size 50. A unit with an empty range leaves
    // the axes as they were.
    if (unit && unit->DataEnd > unit->DataStart)
        SetAxisRange(unit->DataStart * 0.1, unit->DataEnd * 0.1);
    UpdateAddPeakItems();
    BuildPeakTable();
}

// Dyes beyond count are hidden. The table is rebuilt because it lists only peaks of shown dyes,
// which also resets the selected peak.
void TTillingChartFrame::ShowChannels(const bool *flags, int count)
{
    for (int d = 0; d < DyeCount; ++d)
        m_shown[d] = d < count && flags[d];
    UpdateAddPeakItems();
    ReloadAll();
    BuildPeakTable();
}

// Replaces the points of one chart, with point i placed at size 0.1 * i. Points are loaded for
// hidden dyes too; only the active flag depends on IsShown. Null traces, or a matrix with fewer
// rows than dyes, leave the remaining series cleared and inactive.
void TTillingChartFrame::LoadSeries(ClChart &chart, ClFastLineSeries *const *series, const DynMatrix *traces)
{
    for (int d = 0; d < DyeCount; ++d) {
        series[d]->Clear();
        const bool has = traces && d < traces->GetRowCount() && traces->GetColCount() > 0;
        series[d]->SetActive(has && IsShown(d));
        if (has)
            series[d]->SetPointsEvenlySpaced(0, 0.1, traces->GetRow(d), static_cast<std::size_t>(traces->GetColCount()));
    }
    chart.RepaintChart();
}

void TTillingChartFrame::ReloadAll()
{
    ClTillingUnit *reference = m_unit ? m_unit->GetReference() : nullptr;
    LoadSeries(*Chart, m_sampleSeries, m_unit ? &m_unit->Trace : nullptr);
    LoadSeries(*RefChart, m_refSeries, reference ? &reference->Trace : nullptr);
    LoadSeries(*MutChart, m_mutSeries, m_unit ? &m_unit->Difference : nullptr);
    AutoScaleAll();
}

void TTillingChartFrame::AutoScaleAll()
{
    AutoScaleY(*Chart, false);
    AutoScaleY(*RefChart, false);
    AutoScaleY(*MutChart, true);
}

// Halves or doubles the visible range about its middle. From 100 to 300, zooming in gives 150 to
// 250 and zooming out gives 0 to 400. A step that would leave a range of 0.1 or less is ignored.
void TTillingChartFrame::Zoom(bool in)
{
    const ClChartAxis &axis = Chart->Model().BottomAxis();
    const double middle = (axis.GetMinimum() + axis.GetMaximum()) / 2;
    const double half = (axis.GetMaximum() - axis.GetMinimum()) / (in ? 4 : 1);
    if (half > 0.05)
        TakeXRange(middle - half, middle + half);
}

void TTillingChartFrame::SetYRange(bool autoY, double from, double to)
{
    // A range that is empty or reversed, or that holds a NaN, fails the comparison and falls back
    // to automatic scaling.
    m_autoY = autoY || !(from < to);
    m_yFrom = from;
    m_yTo = to;
    AutoScaleAll();
}

// Fits the Y axis to the active series inside the visible X range, so it has to run after the
// range or the shown dyes change. Points outside the window do not count.
void TTillingChartFrame::AutoScaleY(ClChart &chart, bool widen)
{
    ClChartModel &m = chart.Model();
    if (!m_autoY) {
        m.LeftAxis().SetMinMax(m_yFrom, m_yTo);
        chart.RepaintChart();
        return;
    }
    const double from = m.BottomAxis().GetMinimum(), to = m.BottomAxis().GetMaximum();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int s = 0; s < m.GetSeriesCount(); ++s) {
        const ClChartSeries *series = m.GetSeries(s);
        if (!series->IsActive())
            continue;
        const std::vector<double> &xs = series->XValues();
        const std::vector<double> &ys = series->YValues();
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (xs[i] >= from && xs[i] <= to) {
                lo = std::min(lo, ys[i]);
                hi = std::max(hi, ys[i]);
            }
    }
    // Still crossed over means that no active point was in view, so a default range is used.
    if (lo > hi) {
        lo = 0;
        hi = 100;
    }
    const double span = hi - lo;
    // Leaves an eighth of the span below and about 30 pixels above. For values 0 to 800 in a chart
    // 300 high, the limits become -100 and 880. Without a height, a fifth of the span is added on
    // top.
    lo -= span / 8;
    hi += chart.height() > 0 ? 1.5 * span * 20 / chart.height() : span / 5;
    // The mutation chart shows at least -500 to 500, so small differences are not blown up to full
    // height.
    if (widen) {
        lo = std::min(lo, -500.0);
        hi = std::max(hi, 500.0);
    }
    // Flat data leaves both limits equal, and the added 1 gives the axis a range to draw.
    m.LeftAxis().SetMinMax(lo, hi == lo ? lo + 1 : hi);
    chart.RepaintChart();
}

// Gives all three charts the same size range on both X axes. m_syncing keeps zoom or scroll
// callbacks raised by these changes from feeding the range back. The label margin and Y scale
// follow because both depend on what is in view.
void TTillingChartFrame::SetAxisRange(double xFrom, double xTo)
{
    m_syncing = true;
    for (ClChart *chart : {RefChart, Chart, MutChart}) {
        chart->Model().BottomAxis().SetMinMax(xFrom, xTo);
        chart->Model().TopAxis().SetMinMax(xFrom, xTo);
        chart->RepaintChart();
    }
    m_syncing = false;
    UpdateLabelMargin();
    AutoScaleAll();
}

void TTillingChartFrame::TakeXRangeFrom(ClChart &source)
{
    if (m_syncing)
        return;
    const ClChartAxis &axis = source.Model().BottomAxis();
    TakeXRange(axis.GetMinimum(), axis.GetMaximum());
}

// Used for changes made in the charts, which the controller has to hear about. Ranges that come
// from SetData, the toolbar or SelectPeak go to SetAxisRange alone.
void TTillingChartFrame::TakeXRange(double from, double to)
{
    SetAxisRange(from, to);
    if (m_controller)
        m_controller->SetXRange(static_cast<float>(from), static_cast<float>(to), nullptr);
}

// Finds the peak of a shown dye nearest to pixel x, or null. Deleted peaks count as well, which is
// what lets the popup offer to undelete them.
St_TillingPeak *TTillingChartFrame::HitPeak(int x) const
{
    if (!m_unit)
        return nullptr;
    ClChartModel &m = MutChart->Model();
    const ClChartAxis &axis = m.BottomAxis();
    const double span = axis.GetMaximum() - axis.GetMinimum();
    if (span < 0.001)
        return nullptr;
    const double p = m.GetPlotRect().Width() / span;
    // The reach grows with the zoom: a plot of 600 pixels over a span of 20 has 30 per unit and
    // gives 9, while wider spans fall back to 4. The distance must be below this limit, and on a
    // tie the earlier peak in the list wins.
    const int tolerance = std::max(4, static_cast<int>(p * 0.6 * 0.5 + 0.5));
    St_TillingPeak *best = nullptr;
    int bestDistance = tolerance;
    for (St_TillingPeak *peak : m_unit->Peaks.GetVector()) {
        if (!IsShown(peak->Channel))
            continue;
        const int px = axis.CalcPosValue(peak->Size);
        const int distance = std::abs(px - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = peak;
        }
    }
    return best;
}

// Highlights the peak, brings it into view and marks it in the table and the report. Null only
// clears the highlight.
void TTillingChartFrame::SelectPeak(St_TillingPeak *peak)
{
    if (peak == m_selected)
        return;
    m_selected = peak;
    MutChart->RepaintChart();
    if (!peak)
        return;
    const ClChartAxis &axis = MutChart->Model().BottomAxis();
    const double from = axis.GetMinimum(), to = axis.GetMaximum(), width = to - from;
    // The window is moved without changing its width, leaving a tenth of it beyond the peak. With
    // 100 to 200 in view, a peak at 90 gives 80 to 180 and one at 250 gives 160 to 260.
    if (peak->Size < from)
        SetAxisRange(peak->Size - width / 10, peak->Size - width / 10 + width);
    else if (peak->Size > to)
        SetAxisRange(peak->Size + width / 10 - width, peak->Size + width / 10);
    for (int r = 1; r < grdPeakTable->rowCount(); ++r) {
        QTableWidgetItem *item = grdPeakTable->item(r, 0);
        if (item && item->data(Qt::UserRole).value<void *>() == peak) {
            // The table's own handler would otherwise answer the new current cell as if the user
            // had picked it.
            const QSignalBlocker block(grdPeakTable);
            grdPeakTable->setCurrentCell(r, 0);
        }
    }
    if (CurrentTillingReportFrame)
        CurrentTillingReportFrame->SelectPeakRow(peak);
}

void TTillingChartFrame::RefreshReport()
{
    if (CurrentTillingReportFrame)
        CurrentTillingReportFrame->UpdateReport(true, false);
}

void TTillingChartFrame::BuildPeakTable()
{
    // Clearing and refilling can change the current cell, which would run the selection handler
    // while the table is half built.
    const QSignalBlocker block(grdPeakTable);
    grdPeakTable->clear();
    const int peaks = m_unit ? m_unit->Peaks.GetCount() : 0;
    grdPeakTable->setColumnCount(8);
    // Row 0 is the header, so peak i sits in row i + 1. At least one row is kept under the header
    // when there are no peaks.
    grdPeakTable->setRowCount(std::max(2, peaks + 1));
    const auto header = [this](int col, const char *text, int width) {
        auto *item = new QTableWidgetItem(text);
        item->setBackground(palette().button());
        grdPeakTable->setItem(0, col, item);
        grdPeakTable->setColumnWidth(col, width);
        // The fixed views keep column widths of their own, so they need the same values to line up
        // with the table below.
        for (QTableView *view : m_frozen)
            view->setColumnWidth(col, width);
    };
    header(0, "No.", 30);
    for (int c = 0; c < 7; ++c)
        header(c + 1, TillingPeakColumns[c].Header, TillingPeakColumns[c].Width);
    St_TillingPeak *first = nullptr;
    for (int i = 0; i < peaks; ++i) {
        St_TillingPeak *peak = m_unit->Peaks.GetItem(i);
        // A peak of a hidden dye leaves its row blank rather than closing the gap, so the numbers
        // still match the peak list: the peak at index 4 is always number 5.
        if (!IsShown(peak->Channel))
            continue;
        const std::array<std::string, 7> cells = TillingPeakCells(*peak, *m_unit->GetOptions());
        const int other = TillingOtherSizeCell(*peak, *m_unit->GetOptions());
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        // The raw pointer ties the row to its peak for the handlers above. It stays good only as
        // long as the peak does, so the table has to be rebuilt once peaks are freed.
        number->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(peak)));
        grdPeakTable->setItem(i + 1, 0, number);
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(c)]));
            QColor colour = Qt::black;
            // Later tests win: the first cell takes the dye's colour, the cell named by other
            // turns gray, and a deleted peak is gray throughout.
            if (c == 0)
                colour = ToQColor(DyeColorTable[peak->Channel]);
            if (c == other)
                colour = Qt::gray;
            if (peak->Deleted)
                colour = Qt::gray;
            item->setForeground(colour);
            grdPeakTable->setItem(i + 1, c + 1, item);
        }
        if (i == 0)
            first = peak;
    }
    // The rebuild replaces the earlier selection with peak 0, or with null when there is none or
    // its dye is hidden.
    m_selected = first;
    PlaceFrozenViews(*grdPeakTable, m_frozen, 1, 1);
    UpdateLabelMargin();
    MutChart->RepaintChart();
}

void TTillingChartFrame::DrawPeakColumns(QPainter &painter)
{
    if (!m_unit)
        return;
    ClChartModel &m = MutChart->Model();
    const ClChartAxis &axis = m.BottomAxis();
    const double span = axis.GetMaximum() - axis.GetMinimum();
    if (span < 0.001)
        return;
    const St_PlotRect plot = m.GetPlotRect();
    const double p = plot.Width() / span;
    // Bars are half a size unit wide: 600 pixels over a span of 50 give 12 per unit and a width of
    // 6. Over a span of 400 the result would be 0, so 2 pixels are the minimum.
    int width = std::min(static_cast<int>(p * 0.5), plot.Width());
    if (width <= 1)
        width = 2;
    for (const St_TillingPeak *peak : m_unit->Peaks.GetVector()) {
        if (!IsShown(peak->Channel) || peak->Size <= axis.GetMinimum() || peak->Size >= axis.GetMaximum())
            continue;
        // A deleted peak shows its bar only while selected, so it can still be located from the
        // table.
        if (peak->Deleted && peak != m_selected)
            continue;
        const int x = axis.CalcPosValue(peak->Size);
        painter.fillRect(QRect(x - width / 2, plot.Top, width, plot.Height()),
                         peak == m_selected ? QColor(Qt::cyan) : QColor(231, 227, 231));
    }
}

namespace {

// The labels of the peaks of shown dyes inside the mutation chart's window,
// in list order, stacked in rows as the allele labels are.
struct St_PeakLabels {
    St_OverlayGeometry Geometry;
    std::vector<St_AllelePeak> Anchors; // the label positions
    std::vector<int> Indices;           // peak index of each label
    std::vector<St_LabelInput> Labels;
    St_LabelLayout Layout;
    int PointSize = 8;
};

const ClQtTextMetrics &LabelMetrics()
{
    // Created on first use and shared by later layouts.
    static const ClQtTextMetrics metrics;
    return metrics;
}

// False when the chart cannot be drawn on.
bool LayOutPeakLabels(const TTillingChartFrame &frame, ClChart &chart, const ClTillingUnit &unit, St_PeakLabels &out)
{
    // Collects the labels in two passes, anchors first and then texts, and hands them to the
    // allele label layout, whose font and layer settings apply here as well. Drawing and margin
    // calculation both come through here, so they agree on the rows.
    ClChartModel &m = chart.Model();
    const ClChartAxis &axis = m.BottomAxis();
    const St_PlotRect plot = m.GetPlotRect();
    St_OverlayGeometry &g = out.Geometry;
    g.Plot = {plot.Left, plot.Top, plot.Width(), plot.Height()};
    g.AxisMin = axis.GetMinimum();
    g.AxisMax = axis.GetMaximum();
    g.ChartHeight = chart.height();
    if (!g.IsDrawable())
        return false;
    const ClFragConfig::St_FontSetting &font = FragConfig.AlleleLabelFont;
    out.PointSize = font.Size + (FragConfig.IsAlleleLabelLarger ? 2 : 0);
    for (int i = 0; i < unit.Peaks.GetCount(); ++i) {
        const St_TillingPeak *peak = unit.Peaks.GetItem(i);
        if (!frame.IsShown(peak->Channel) || peak->Size <= g.AxisMin || peak->Size >= g.AxisMax)
            continue;
        out.Anchors.emplace_back();
        out.Anchors.back().Size = peak->Size;
        out.Indices.push_back(i);
    }
    // The labels keep pointers to the anchors, so they are filled only once the anchor list is
    // complete; growing it later could move its elements. For the same reason a filled
    // St_PeakLabels should not be copied.
    out.Labels.resize(out.Anchors.size());
    for (std::size_t k = 0; k < out.Labels.size(); ++k) {
        const St_TillingPeak *peak = unit.Peaks.GetItem(out.Indices[k]);
        St_LabelInput &label = out.Labels[k];
        label.Peak = &out.Anchors[k];
        label.Lines.push_back(peak->GetSizeText(false));
        label.Pen = DyeColorTable[peak->Channel];
        label.TextPen = TColorValue(font.Color);
    }
    out.Layout = LayoutAlleleLabels(g, out.Labels, LabelMetrics(), out.PointSize, 0, FragConfig.MaxAlleleLabelLayer);
    return true;
}

} // namespace

// Gives the bottom margin the stacked labels need, in percent of the chart height, or -1 when
// there is no unit or nothing can be laid out. Callers have to test for the negative value.
double TTillingChartFrame::LabelMarginPercent() const
{
    St_PeakLabels labels;
    if (!m_unit || !LayOutPeakLabels(*this, *MutChart, *m_unit, labels))
        return -1;
    return AlleleLabelMarginPercent(labels.Layout.MaxRow, labels.Layout.RowPitch, labels.Geometry.ChartHeight);
}

void TTillingChartFrame::UpdateLabelMargin()
{
    const double margin = LabelMarginPercent();
    ClChartModel &m = MutChart->Model();
    // Changes of up to 0.01 are ignored. Setting the margin repaints, and painting checks the
    // margin again, so without this tolerance rounding could keep the two going.
    if (margin >= 0 && std::abs(margin - m.GetMarginBottom()) > 0.01) {
        m.SetMarginBottom(margin);
        MutChart->RepaintChart();
    }
}

void TTillingChartFrame::DrawPeakLabels(QPainter &painter)
{
    // One entry per peak, with -1 for a peak that has no label. With four peaks of which the third
    // is hidden, the rows might read 0, 1, -1, 0, and the row count would be 2.
    m_labelRows.assign(m_unit ? static_cast<std::size_t>(m_unit->Peaks.GetCount()) : 0, -1);
    m_labelRowCount = 0;
    St_PeakLabels labels;
    if (!m_unit || !LayOutPeakLabels(*this, *MutChart, *m_unit, labels))
        return;
    TOverlayList items;
    DrawAlleleLabelBoxes(labels.Geometry, labels.Labels, labels.Layout, labels.PointSize, items);
    PaintOverlay(painter, items);
    for (std::size_t k = 0; k < labels.Labels.size(); ++k)
        m_labelRows[static_cast<std::size_t>(labels.Indices[k])] = labels.Layout.Row[k];
    m_labelRowCount = labels.Labels.empty() ? 0 : labels.Layout.MaxRow + 1;
    // A change of the label settings shows in the rows first; the margin follows.
    const double margin = AlleleLabelMarginPercent(labels.Layout.MaxRow, labels.Layout.RowPitch, labels.Geometry.ChartHeight);
    // The margin is changed through the event queue, after the current paint has finished, because
    // it alters the geometry being drawn with. With this frame as context, the call is dropped if
    // the frame is destroyed first.
    if (margin >= 0 && std::abs(margin - MutChart->Model().GetMarginBottom()) > 0.01)
        QMetaObject::invokeMethod(this, [this] { UpdateLabelMargin(); }, Qt::QueuedConnection);
}

// Adding is offered only beside the peaks and deleting only on one, while undeleting also needs
// the peak to be marked deleted. m_hit was set by the mouse press that led here.
void TTillingChartFrame::ShowPopup(int x, int y)
{
    for (QAction *action : PopupMenu1->actions()) {
        if (action->menu())
            action->setEnabled(!m_hit);
        else if (action->objectName() == "miDeletePeak")
            action->setEnabled(m_hit);
        else
            action->setEnabled(m_hit && m_selected && m_selected->Deleted);
    }
    PopupMenu1->popup(MutChart->mapToGlobal(QPoint(x, y)));
}

void TTillingChartFrame::AddPeakAt(int dye, double size)
{
    // A hidden dye, the size standard's row among them, has no peaks to add.
    St_TillingPeak peak;
    // FindPeakNear fills in the peak when it finds one within the given distance of 0.5; otherwise
    // nothing is added.
    if (!m_unit || !IsShown(dye) || !m_unit->FindPeakNear(dye, static_cast<float>(size), 0.5f, peak))
        return;
    St_TillingPeak *added = m_unit->AddPeak(peak);
    ReloadAll();
    BuildPeakTable();
    RefreshReport();
    // Selection comes last because the table rebuild above resets it, and because the new row has
    // to exist before it can be marked.
    SelectPeak(added);
}

// Null is accepted, as the menu action passes it when no peak was hit. The table and report are
// rebuilt after the model has changed, so that both show the new state.
void TTillingChartFrame::DeletePeak(St_TillingPeak *peak)
{
    if (!m_unit || !peak)
        return;
    m_unit->DeletePeak(peak);
    m_selected = nullptr;
    BuildPeakTable();
    RefreshReport();
}

void TTillingChartFrame::UndeletePeak(St_TillingPeak *peak)
{
    if (!m_unit || !peak)
        return;
    m_unit->UndeletePeak(peak);
    BuildPeakTable();
    RefreshReport();
}

// Divides the frame between charts and table by the stored ratio. m_heights is set before the
// splitter is resized, since the panel's resize event runs LayoutCharts, which reads it.
// m_arranging stops a nested call while the sizes are changing.
void TTillingChartFrame::Arrange()
{
    if (m_arranging)
        return;
    m_arranging = true;
    m_heights = ArrangeTillingCharts(height(), TillingSettings().TableHeightRatio, 0);
    Splitter1->setGeometry(rect());
    const int charts = m_heights.Reference + m_heights.Sample + m_heights.Mutation;
    Splitter1->setSizes({charts, std::max(0, height() - charts - Splitter1->handleWidth())});
    m_arranging = false;
    // Needed even after the resize above: if the panel kept its size there was no resize event,
    // yet the heights may have changed.
    LayoutCharts();
}

void TTillingChartFrame::LayoutCharts()
{
    // The three charts share their panel at 32, 30 and 38 %.
    const int h = m_charts->height(), w = m_charts->width();
    St_TillingChartHeights share = m_heights;
    // The arranged heights are used only if they fill the panel exactly; otherwise the shares
    // apply, with the rounding remainder going to the mutation chart. A panel of 501 is split into
    // 160, 150 and 191.
    if (share.Reference + share.Sample + share.Mutation != h) {
        share.Reference = static_cast<int>(h * 0.32);
        share.Sample = static_cast<int>(h * 0.30);
        share.Mutation = h - share.Reference - share.Sample;
    }
    RefChart->setGeometry(0, 0, w, share.Reference);
    Chart->setGeometry(0, share.Reference, w, share.Sample);
    MutChart->setGeometry(0, share.Reference + share.Sample, w, share.Mutation);
}

void TTillingChartFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
    // Has to follow Arrange, because the automatic headroom is worked out from each chart's new
    // height.
    AutoScaleAll();
}
