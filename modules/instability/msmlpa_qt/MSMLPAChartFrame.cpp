/*
 * Draws a sample's chart with the trace of its group's reference laid under it, and provides the
 * viewer that makes such charts. The viewer looks up a chart's unit in the set and passes it to
 * SetUnit; DrawReferenceTrace then copies the reference's trace into the overlay arrays, which
 * PaintOverlay draws and CalcYRange takes into account. SetUnit has to come first, as nothing is
 * copied without a unit. Peak edits go the other way, out to the window through FireChanged.
 */
#include "modules/instability/msmlpa_qt/MSMLPAChartFrame.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "views/chart_qt/Chart.h"
#include "views/allele_qt/MSIToolBarFrame.h"
#include "views/core/DyeTables.h"
#include "views/ui/QcPlotWidget.h"

#include <QLabel>
#include <QTableWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// 0.4 of (235, 255, 255) and 0.6 of pure red, each channel truncated.
const QColor OverlayColour(247, 101, 101);

} // namespace

TMSMLPA_ChartFrame::TMSMLPA_ChartFrame(QWidget *parent) : TTraceCompareFrame(parent)
{
    setObjectName("MSMLPAChartFrame");
    // Under the sample's own trace.
    ClChartModel &m = Chart().Model();
    // The handler already in place is copied and called first; replacing it outright would lose
    // whatever it draws.
    auto beforeSeries = m.OnBeforeDrawSeries;
    m.OnBeforeDrawSeries = [this, beforeSeries](QPainter &painter) {
        if (beforeSeries)
            beforeSeries(painter);
        PaintOverlay(painter);
    };
}

// The unit is null for a sample that isn't in the set, so methods that read m_unit test it first.
void TMSMLPA_ChartFrame::SetUnit(ClMSMLPA_Unit *unit)
{
    m_unit = unit;
    SetCompareUnit(unit);
}

// A sample named A1 gives "R==> A1" when its unit is the group's reference and "S==> A1"
// otherwise. The text is empty without a unit or sample, and MarkTitle then leaves the label
// alone.
QString TMSMLPA_ChartFrame::SampleTitle() const
{
    const ClSample *sample = GetSample();
    if (!m_unit || !sample)
        return QString();
    const ClMSMLPA_Unit *reference = m_unit->GetReference() ? dynamic_cast<const ClMSMLPA_Unit *>(
                                                                  m_unit->GetReference()->ReferenceUnit)
                                                            : nullptr;
    return QString(reference == m_unit ? "R==> " : "S==> ") + QString::fromStdString(sample->GetDisplayName(false));
}

void TMSMLPA_ChartFrame::MarkTitle()
{
    const QList<QLabel *> labels = TitlePanel()->findChildren<QLabel *>();
    const QString title = SampleTitle();
    if (labels.isEmpty() || title.isEmpty())
        return;
    labels.front()->setText(title);
    // The colour is taken from the prefix, so the text in SampleTitle and this test have to change
    // together.
    const bool reference = title.startsWith("R==> ");
    labels.front()->setStyleSheet(reference ? "color: blue" : "color: black");
}

void TMSMLPA_ChartFrame::TitleChanged()
{
    // The base class goes first so that the marked title is written last and stays.
    TTraceCompareFrame::TitleChanged();
    MarkTitle();
}

void TMSMLPA_ChartFrame::UpdateView()
{
    TTraceCompareFrame::UpdateView();
    MarkTitle();
}

// Notes which of five dyes are shown; null flags or a dye past count mean not shown. Flags {0, 1}
// with count 2 leave only dye 1 on, and the overlay is then copied for that dye.
void TMSMLPA_ChartFrame::ShowChannels(const char *flags, int count)
{
    TTraceCompareFrame::ShowChannels(flags, count);
    for (int d = 0; d < 5; ++d)
        m_shown[d] = flags && d < count && flags[d] != 0;
    DrawReferenceTrace();
}

void TMSMLPA_ChartFrame::DrawReferenceTrace()
{
    if (!m_unit || !m_unit->GetReference())
        return;
    const ClSample *reference = m_unit->GetReference()->GetReferenceSample();
    if (!reference)
        return;
    const DynMatrix &traces = reference->GetData(uint8_t(GetStage())).Traces;
    int dye = -1;
    // The overlay has a single trace: the first dye that is both shown and loaded in this chart.
    for (int d = 0; d < std::min(traces.GetRowCount(), 5); ++d)
        if (m_shown[d] && IsSeriesLoaded(d)) {
            dye = d;
            break;
        }
    if (dye < 0)
        return;
    const double shift = LoadMSMLPADisplaySettings().ReferenceSizeShift;
    const int n = traces.GetColCount();
    m_overlayX.resize(size_t(n));
    m_overlayY.resize(size_t(n));
    const float *row = traces.GetRow(dye);
    for (int j = 0; j < n; ++j) {
        // Reference point j takes the x value this chart gives its own point j, less the shift: x
        // 100 with a shift of 0.5 becomes 99.5.
        m_overlayX[size_t(j)] = GetXValue(j) - shift;
        m_overlayY[size_t(j)] = row[j];
    }
    Chart().RepaintChart();
}

// Widens the base class's range so that the overlay fits too, counting only its points in the
// visible x range.
bool TMSMLPA_ChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (GetSeriesCount() == 0 || !TTraceCompareFrame::CalcYRange(yMin, yMax))
        return false;
    if (m_overlayX.empty())
        return true;
    double xMin = 0, xMax = 0;
    GetHorizontalRange(xMin, xMax);
    const double from = std::max(0.0, std::trunc(xMin));
    // With a view from 99.7 to 150.2 and an overlay ending at 600.4, from is 99 and to is the
    // smaller of 151 and 600, so 151.
    const double to = std::min(std::trunc(xMax + 1), std::trunc(m_overlayX.back()));
    // If no point is in view, these starting values leave a range such as 0 to 500 unchanged.
    int bottom = 10000, top = -10000;
    const size_t limit =
        GetSample() ? std::min(m_overlayX.size(), size_t(GetSample()->GetData(uint8_t(GetStage())).Traces.GetColCount()))
                    : m_overlayX.size();
    for (size_t j = 0; j < limit; ++j) {
        if (m_overlayX[j] < from)
            continue;
        // Stopping here relies on x values in ascending order, as does the search in PaintOverlay.
        if (m_overlayX[j] > to)
            break;
        bottom = std::min(bottom, int(m_overlayY[j]));
        top = std::max(top, int(m_overlayY[j]));
    }
    yMin = std::min(yMin, bottom);
    yMax = std::max(yMax, top);
    return true;
}

// A negative mode keeps the present one and only works the heights out again. With 500 pixels
// below the title, the Poisson chart gets 100 in mode 0 and 498 / 10 = 49 in mode 1; mode 2 hides
// it.
void TMSMLPA_ChartFrame::SetTableMode(int mode)
{
    if (mode < 0)
        mode = GetTableMode();
    PeakTable()->setMinimumHeight(0);
    PeakTable()->setMaximumHeight(QWIDGETSIZE_MAX);
    TAlleleChartWidget::SetTableMode(mode);
    const int h = height() - (TitlePanel()->isVisible() ? TitlePanel()->height() : 0);
    PoissonChart().setVisible(mode != 2);
    PoissonChart().setFixedHeight(mode == 0 ? h / 5 : mode == 1 ? (h - 2) / 10 : 0);
}

void TMSMLPA_ChartFrame::resizeEvent(QResizeEvent *event)
{
    TTraceCompareFrame::resizeEvent(event);
    // The Poisson chart has a fixed height derived from the frame's, so it has to be set again at
    // each resize.
    SetTableMode(-1);
}

void TMSMLPA_ChartFrame::PaintOverlay(QPainter &painter)
{
    if (m_overlayX.empty())
        return;
    ClChartModel &m = Chart().Model();
    const ClChartAxis &x = m.Axis(HorizontalAxis() == En_ChartAxis::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom);
    const ClChartAxis &y = m.LeftAxis();
    const double from = x.GetMinimum(), to = x.GetMaximum();
    const auto first = std::lower_bound(m_overlayX.begin(), m_overlayX.end(), from);
    const auto last = std::upper_bound(m_overlayX.begin(), m_overlayX.end(), to);
    if (first == m_overlayX.end())
        return;
    QPainterPath path;
    bool started = false;
    // One point beyond each edge is included so that the line runs to the border, and the clip
    // cuts off the rest. For x values 10, 20, 30, 40 and an axis from 15 to 32, begin is 0 and end
    // is 4.
    const size_t begin = size_t(std::max<std::ptrdiff_t>(0, first - m_overlayX.begin() - 1));
    const size_t end = std::min(m_overlayX.size(), size_t(last - m_overlayX.begin()) + 1);
    for (size_t j = begin; j < end; ++j) {
        const QPointF p(x.CalcPosValue(m_overlayX[j]), y.CalcPosValue(m_overlayY[j]));
        if (!started)
            path.moveTo(p);
        else
            path.lineTo(p);
        started = true;
    }
    const St_PlotRect plot = m.GetPlotRect();
    painter.save();
    painter.setClipRect(QRect(plot.Left, plot.Top, plot.Width(), plot.Bottom - plot.Top));
    painter.setPen(QPen(OverlayColour, 1));
    painter.drawPath(path);
    painter.restore();
}

// Viewer.

TSampleToolBarFrame *TMSMLPA_ViewerFrame::CreateToolBar()
{
    return new TMSIToolBarFrame(this, GetStage(), Samples(), GetController());
}

// The set may be null: OpenChart then opens nothing, and PrepareChart and RefreshAll skip the unit
// lookup.
TMSMLPA_ViewerFrame::TMSMLPA_ViewerFrame(QWidget *owner, ClMSMLPA_Set *set, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_set(set)
{
    setObjectName("MSMLPAViewerFrame");
    QcPlot()->hide();
}

TMSMLPA_ChartFrame *TMSMLPA_ViewerFrame::MSMLPAChart(int index) const
{
    return index >= 0 && index < GetChartCount() ? dynamic_cast<TMSMLPA_ChartFrame *>(GetChart(index)) : nullptr;
}

TParentChartFrame *TMSMLPA_ViewerFrame::NewChartFrame()
{
    auto *chart = new TMSMLPA_ChartFrame(nullptr);
    // Peak edits go through the allele viewer's guarded path, then the window recomputes.
    chart->OnPeaksChanged = [this, chart](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
        // Sent after the edit has been handled, because the window recomputes the group on kind 2
        // and has to see the changed peaks.
        FireChanged(chart->GetSample(), 2);
    };
    return chart;
}

TParentChartFrame *TMSMLPA_ViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    return m_set ? TAlleleViewerFrame::OpenChart(data, scrollIntoView) : nullptr;
}

// The unit comes first, since the reference trace and the title both depend on it.
void TMSMLPA_ViewerFrame::PrepareChart(TParentChartFrame *chart)
{
    TAlleleViewerFrame::PrepareChart(chart);
    if (auto *frame = dynamic_cast<TMSMLPA_ChartFrame *>(chart); frame && m_set) {
        frame->SetUnit(m_set->FindUnit(frame->GetSample()));
        frame->RefreshPoissonChart();
        frame->DrawReferenceTrace();
        frame->UpdateView();
    }
}

// Ignores its argument: the gel image can't be turned on in this viewer.
void TMSMLPA_ViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

// Returns the last chart in the viewer, or null when none is open.
TParentChartFrame *TMSMLPA_ViewerFrame::ShowSample(ClSample *data, int)
{
    ShowCharts({data});
    return GetChartCount() > 0 ? GetChart(GetChartCount() - 1) : nullptr;
}

// Units are looked up again by sample before the base class refreshes, so a chart doesn't go on
// with a unit from an earlier grouping. The overlay follows afterwards, as it depends on the unit
// and on the loaded series.
void TMSMLPA_ViewerFrame::RefreshAll()
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (TMSMLPA_ChartFrame *chart = MSMLPAChart(i); chart && m_set)
            chart->SetUnit(m_set->FindUnit(chart->GetSample()));
    TAlleleViewerFrame::RefreshAll();
    for (int i = 0; i < GetChartCount(); ++i)
        if (TMSMLPA_ChartFrame *chart = MSMLPAChart(i)) {
            chart->DrawReferenceTrace();
            chart->UpdateView();
        }
}
