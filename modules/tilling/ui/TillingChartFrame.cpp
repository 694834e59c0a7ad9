#include "modules/tilling/ui/TillingChartFrame.h"

#include "model/sample/Sample.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/core/TillingForms.h"
#include "views/chart_qt/Chart.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int DyeCount = 5;

void SetUpChart(ClChart &chart, ClFastLineSeries **series, const char *title)
{
    ClChartModel &m = chart.Model();
    m.SetTitle(title);
    m.SetTitleVisible(true);
    m.SetView3D(false);
    m.SetMargins(1, 1, 2, 1);
    m.SetPanning(En_ChartDirection::Horizontal);
    m.SetZoomDirection(En_ChartDirection::Horizontal);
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
    RefChart = new ClChart(this);
    RefChart->setObjectName("RefChart");
    Chart = new ClChart(this);
    Chart->setObjectName("Chart");
    MutChart = new ClChart(this);
    MutChart->setObjectName("MutChart");
    SetUpChart(*RefChart, m_refSeries, "Reference");
    SetUpChart(*Chart, m_sampleSeries, "Sample File");
    SetUpChart(*MutChart, m_mutSeries, "Mutation Chart");

    grdPeakTable = new QTableWidget(this);
    grdPeakTable->setObjectName("grdPeakTable");
    grdPeakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPeakTable->verticalHeader()->setVisible(false);
    connect(grdPeakTable, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        QTableWidgetItem *item = row >= 0 ? grdPeakTable->item(row, 0) : nullptr;
        auto *peak = item ? static_cast<St_TillingPeak *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
        if (peak && peak != m_selected) {
            m_selected = peak;
            MutChart->RepaintChart();
            if (OnPeakSelected)
                OnPeakSelected(peak);
        }
    });

    PopupMenu1 = new QMenu(this);
    QMenu *add = PopupMenu1->addMenu("Add Peak");
    add->setObjectName("miAddPeak");
    for (int d = 0; d < DyeCount; ++d)
        add->addAction(TillingDyeNames[d], this, [this, d] { AddPeakAt(d, m_lastSize); })->setData(d);
    PopupMenu1->addAction("Delete Peak", this, [this] { DeletePeak(m_hit ? m_selected : nullptr); })
        ->setObjectName("miDeletePeak");
    PopupMenu1->addAction("Undelete Peak", this, [this] { UndeletePeak(m_hit ? m_selected : nullptr); })
        ->setObjectName("miUndeletePeak");

    for (ClChart *chart : {RefChart, Chart, MutChart}) {
        ClChartModel &m = chart->Model();
        m.OnZoom = [this, chart] { TakeXRangeFrom(*chart); };
        m.OnScroll = [this, chart] { TakeXRangeFrom(*chart); };
        m.OnUndoZoom = [this, chart] { TakeXRangeFrom(*chart); };
    }
    ClChartModel &mut = MutChart->Model();
    mut.OnBeforeDrawAxes = [this](QPainter &painter) { DrawPeakColumns(painter); };
    mut.OnAfterDraw = [this](QPainter &painter) { DrawPeakLabels(painter); };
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

bool TTillingChartFrame::IsShown(int dye) const { return dye >= 0 && dye < DyeCount && m_shown[dye]; }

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
    if (unit && unit->DataEnd > unit->DataStart)
        SetAxisRange(unit->DataStart * 0.1, unit->DataEnd * 0.1);
    BuildPeakTable();
}

void TTillingChartFrame::ShowChannels(const bool *flags, int count)
{
    for (int d = 0; d < DyeCount; ++d)
        m_shown[d] = d < count && flags[d];
    ReloadAll();
    BuildPeakTable();
}

void TTillingChartFrame::LoadSeries(ClChart &chart, ClFastLineSeries *const *series, const DynMatrix *traces)
{
    for (int d = 0; d < DyeCount; ++d) {
        series[d]->Clear();
        const bool has = traces && d < traces->GetRowCount() && traces->GetColCount() > 0;
        // The size standard's row is not a sample dye: it stays hidden.
        series[d]->SetActive(has && d < 3 && m_shown[d]);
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
    AutoScaleY(*Chart, false);
    AutoScaleY(*RefChart, false);
    AutoScaleY(*MutChart, true);
}

void TTillingChartFrame::Zoom(bool in)
{
    const ClChartAxis &axis = Chart->Model().BottomAxis();
    const double middle = (axis.GetMinimum() + axis.GetMaximum()) / 2;
    const double half = (axis.GetMaximum() - axis.GetMinimum()) / (in ? 4 : 1);
    if (half > 0.05)
        SetAxisRange(middle - half, middle + half);
}

void TTillingChartFrame::SetYRange(bool autoY, double from, double to)
{
    m_autoY = autoY || !(from < to);
    m_yFrom = from;
    m_yTo = to;
    AutoScaleY(*Chart, false);
    AutoScaleY(*RefChart, false);
    AutoScaleY(*MutChart, true);
}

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
    if (lo > hi) {
        lo = 0;
        hi = 100;
    }
    const double span = hi - lo;
    lo -= span / 8;
    hi += chart.height() > 0 ? 1.5 * span * 20 / chart.height() : span / 5;
    if (widen) {
        lo = std::min(lo, -500.0);
        hi = std::max(hi, 500.0);
    }
    m.LeftAxis().SetMinMax(lo, hi == lo ? lo + 1 : hi);
    chart.RepaintChart();
}

void TTillingChartFrame::SetAxisRange(double xFrom, double xTo)
{
    m_syncing = true;
    for (ClChart *chart : {RefChart, Chart, MutChart}) {
        chart->Model().BottomAxis().SetMinMax(xFrom, xTo);
        chart->RepaintChart();
    }
    m_syncing = false;
    AutoScaleY(*Chart, false);
    AutoScaleY(*RefChart, false);
    AutoScaleY(*MutChart, true);
}

void TTillingChartFrame::TakeXRangeFrom(ClChart &source)
{
    if (m_syncing)
        return;
    const ClChartAxis &axis = source.Model().BottomAxis();
    SetAxisRange(axis.GetMinimum(), axis.GetMaximum());
}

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
    if (peak->Size < from)
        SetAxisRange(peak->Size - width / 10, peak->Size - width / 10 + width);
    else if (peak->Size > to)
        SetAxisRange(peak->Size + width / 10 - width, peak->Size + width / 10);
    for (int r = 1; r < grdPeakTable->rowCount(); ++r) {
        QTableWidgetItem *item = grdPeakTable->item(r, 0);
        if (item && item->data(Qt::UserRole).value<void *>() == peak) {
            const QSignalBlocker block(grdPeakTable);
            grdPeakTable->setCurrentCell(r, 0);
        }
    }
    if (OnPeakSelected)
        OnPeakSelected(peak);
}

void TTillingChartFrame::BuildPeakTable()
{
    const QSignalBlocker block(grdPeakTable);
    grdPeakTable->clear();
    const int peaks = m_unit ? m_unit->Peaks.GetCount() : 0;
    grdPeakTable->setColumnCount(8);
    grdPeakTable->setRowCount(std::max(2, peaks + 1));
    const auto header = [this](int col, const char *text, int width) {
        auto *item = new QTableWidgetItem(text);
        item->setBackground(palette().button());
        grdPeakTable->setItem(0, col, item);
        grdPeakTable->setColumnWidth(col, width);
    };
    header(0, "No.", 30);
    for (int c = 0; c < 7; ++c)
        header(c + 1, TillingPeakColumns[c].Header, TillingPeakColumns[c].Width);
    grdPeakTable->horizontalHeader()->setVisible(false);
    St_TillingPeak *first = nullptr;
    for (int i = 0; i < peaks; ++i) {
        St_TillingPeak *peak = m_unit->Peaks.GetItem(i);
        if (!IsShown(peak->Channel))
            continue;
        const std::array<std::string, 7> cells = TillingPeakCells(*peak, *m_unit->GetOptions());
        const int other = TillingOtherSizeCell(*peak, *m_unit->GetOptions());
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(peak)));
        grdPeakTable->setItem(i + 1, 0, number);
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(c)]));
            item->setTextAlignment(Qt::AlignCenter);
            QColor colour = Qt::black;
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
    m_selected = first;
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
    int width = std::min(static_cast<int>(p * 0.5), plot.Width());
    if (width <= 1)
        width = 2;
    for (const St_TillingPeak *peak : m_unit->Peaks.GetVector()) {
        if (!IsShown(peak->Channel) || peak->Size <= axis.GetMinimum() || peak->Size >= axis.GetMaximum())
            continue;
        if (peak->Deleted && peak != m_selected)
            continue;
        const int x = axis.CalcPosValue(peak->Size);
        painter.fillRect(QRect(x - width / 2, plot.Top, width, plot.Height()),
                         peak == m_selected ? QColor(Qt::cyan) : QColor(231, 227, 231));
    }
}

void TTillingChartFrame::DrawPeakLabels(QPainter &painter)
{
    if (!m_unit)
        return;
    ClChartModel &m = MutChart->Model();
    const ClChartAxis &axis = m.BottomAxis();
    const St_PlotRect plot = m.GetPlotRect();
    const QFontMetrics metrics(painter.font());
    for (const St_TillingPeak *peak : m_unit->Peaks.GetVector()) {
        if (!IsShown(peak->Channel) || peak->Size <= axis.GetMinimum() || peak->Size >= axis.GetMaximum())
            continue;
        const QString text = QString::fromStdString(peak->GetSizeText(false));
        const int x = axis.CalcPosValue(peak->Size);
        const QRect box(x - (metrics.horizontalAdvance(text) + 4) / 2, plot.Top + 2,
                        metrics.horizontalAdvance(text) + 4, metrics.height() + 2);
        const QColor colour = ToQColor(DyeColorTable[peak->Channel]);
        painter.setPen(colour);
        painter.fillRect(box, QColor(231, 227, 231));
        painter.drawRect(box);
        painter.setPen(peak->Deleted ? QColor(Qt::gray) : QColor(Qt::black));
        painter.drawText(box.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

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
    St_TillingPeak peak;
    if (!m_unit || !m_unit->FindPeakNear(dye, static_cast<float>(size), 0.5f, peak))
        return;
    St_TillingPeak *added = m_unit->AddPeak(peak);
    ReloadAll();
    BuildPeakTable();
    if (OnPeaksChanged)
        OnPeaksChanged();
    SelectPeak(added);
}

void TTillingChartFrame::DeletePeak(St_TillingPeak *peak)
{
    if (!m_unit || !peak)
        return;
    m_unit->DeletePeak(peak);
    m_selected = nullptr;
    BuildPeakTable();
    if (OnPeaksChanged)
        OnPeaksChanged();
}

void TTillingChartFrame::UndeletePeak(St_TillingPeak *peak)
{
    if (!m_unit || !peak)
        return;
    m_unit->UndeletePeak(peak);
    BuildPeakTable();
    if (OnPeaksChanged)
        OnPeaksChanged();
}

void TTillingChartFrame::Arrange()
{
    const St_TillingChartHeights h = ArrangeTillingCharts(height(), TillingSettings().TableHeightRatio, 0);
    int y = 0;
    RefChart->setGeometry(0, y, width(), h.Reference);
    y += h.Reference;
    Chart->setGeometry(0, y, width(), h.Sample);
    y += h.Sample;
    MutChart->setGeometry(0, y, width(), h.Mutation);
    y += h.Mutation;
    grdPeakTable->setGeometry(0, y, width(), h.Table);
}

void TTillingChartFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
    AutoScaleY(*Chart, false);
    AutoScaleY(*RefChart, false);
    AutoScaleY(*MutChart, true);
}
