/*
 * Shows one MSI unit on top of the trace-compare chart. Several overrides answer from the unit
 * while one is set and fall back to the base class when none is. ShowChannels lets the base draw
 * the dyes first and then adds the reference trace as a further series, whose points CalcYRange
 * reads back later. The unit is held by a plain pointer that is never deleted here, so DetachUnit
 * or SetUnit must be called before the unit is destroyed if the frame lives on.
 */
#include "modules/instability/msi_qt/MSIChartFrame.h"

#include "model/sample/Sample.h"
#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi/MSISettings.h"
#include "views/alleleedit/AlleleEditCommands.h"
#include "views/chart_qt/Chart.h"

#include <QLabel>
#include <QSplitter>
#include <QTableWidget>

namespace {

QColor ColourOf(TColorValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

} // namespace

TMSIChartFrame::TMSIChartFrame(QWidget *parent) : TTraceCompareFrame(parent)
{
    setObjectName("MSIChartFrame");
    PeakTable()->setFixedHeight(0);
    Splitter()->setEnabled(false);
}

void TMSIChartFrame::SetUnit(ClMSIUnit *unit)
{
    // Set before SetData, so that an override reached from there already answers from the new
    // unit. A null unit clears both the data and the compare unit.
    m_unit = unit;
    SetData(unit ? unit->GetSample() : nullptr);
    SetCompareUnit(unit);
}

void TMSIChartFrame::DetachUnit()
{
    m_unit = nullptr;
    SetCompareUnit(nullptr);
}

bool TMSIChartFrame::IsReferenceChart() const
{
    // Compares pointers: the unit counts as the reference only if it is the very object its group
    // names as ReferenceUnit.
    return m_unit && m_unit->GetReference() && m_unit->GetReference()->ReferenceUnit == m_unit;
}

void TMSIChartFrame::UpdateView()
{
    TTraceCompareFrame::UpdateView();
    // The base update comes first, so the title text and colour set here are the ones that remain.
    TitleChanged();
}

void TMSIChartFrame::TitleChanged()
{
    TTraceCompareFrame::TitleChanged();
    if (!m_unit || !m_unit->GetSample())
        return;
    const QList<QLabel *> labels = TitlePanel()->findChildren<QLabel *>();
    if (labels.isEmpty())
        return;
    const bool reference = IsReferenceChart();
    // Relies on the first label found in the title panel being the one for the file name. A sample
    // displayed as "A1" becomes a blue "R==> A1" on the reference chart and a green "S==> A1" on
    // the others.
    QLabel *file = labels.front();
    file->setText(QString(reference ? "R==> " : "S==> ") +
                  QString::fromStdString(m_unit->GetSample()->GetDisplayName(true)));
    QPalette p = file->palette();
    p.setColor(QPalette::WindowText, reference ? QColor(Qt::blue) : QColor(0, 128, 0));
    file->setPalette(p);
}

St_AllelePeakTable *TMSIChartFrame::GetPeakTable() const
{
    return m_unit ? m_unit->GetPeakTable() : TTraceCompareFrame::GetPeakTable();
}

const std::vector<St_AllelePeak *> &TMSIChartFrame::GetDisplayPeaks() const
{
    return m_unit ? m_unit->GetValidPeaks() : TTraceCompareFrame::GetDisplayPeaks();
}

St_PeakEditLog TMSIChartFrame::PeakEditLog() const
{
    if (!m_unit)
        return TTraceCompareFrame::PeakEditLog();
    const ClSample *sample = m_unit->GetSample();
    // The log carries the address of the unit's histories, so it must not be used after the unit
    // is gone. The panel is null when the unit has no sample.
    return {m_unit->GetPeakTable(), &m_unit->PeakHistories, sample ? sample->Panel : nullptr};
}

void TMSIChartFrame::ShowChannels(const char *flags, int count)
{
    TTraceCompareFrame::ShowChannels(flags, count);
    DrawReferenceOverlay();
}

void TMSIChartFrame::DrawReferenceOverlay()
{
    if (!m_unit || !m_unit->GetReference() || !m_unit->GetReference()->GetReferenceSample())
        return;
    bool shown[5] = {};
    for (int d = 0; d < 5; ++d)
        shown[d] = IsSeriesActive(d);
    const St_MSIOverlay overlay = BuildMSIOverlay(*m_unit, shown, GetSeriesCount(), MSIConfig().ReferenceSizeShift,
                                                  MSIConfig().AdjustReference);
    if (overlay.Dye < 0)
        return;
    // Always the last series, so that the dye series keep their indexes.
    ClChartModel &m = Chart().Model();
    if (m_overlay)
        m.DeleteSeries(m_overlay);
    // The old series is deleted and a new one appended, rather than refilled, which puts the
    // overlay behind the dye series again.
    m_overlay = m.AddSeries<ClFastLineSeries>();
    m_overlay->SetTitle("serReference");
    // The overlay uses the same horizontal axis as the chart, so that both are drawn to one size
    // scale.
    m_overlay->SetHorizontalAxis(HorizontalAxis() == En_ChartAxis::Top ? En_AxisPosition::Top
                                                                        : En_AxisPosition::Bottom);
    m_overlay->SetColor(ColourOf(MSIOverlayColour()));
    m_overlay->AddPoints(overlay.X.data(), overlay.Y.data(), overlay.X.size());
    RepaintChart();
}

void TMSIChartFrame::SetTableMode(int mode)
{
    // Names TAlleleChartWidget directly, which bypasses any override in between. The layout then
    // follows GetTableMode(), the mode actually kept, not the argument.
    TAlleleChartWidget::SetTableMode(mode);
    ApplyLayout(GetTableMode());
}

void TMSIChartFrame::ApplyLayout(int mode)
{
    // Changing the fixed heights can resize the frame and lead back here through resizeEvent; the
    // flag stops that recursion.
    if (m_layingOut)
        return;
    m_layingOut = true;
    int h = height();
    // With a height of 600 and a visible title of 20, h is 580. Mode 1 gives the table 289 and the
    // histogram 57, mode 2 gives the table all 580, and the default gives the histogram 116. The
    // std::max calls keep a very small frame from asking for negative heights.
    if (TitlePanel()->isVisible())
        h -= TitlePanel()->height();
    ClChart &histogram = PoissonChart();
    switch (mode) {
    case 1:
        PeakTable()->setFixedHeight(std::max(0, (h - 2) / 2));
        Splitter()->setEnabled(true);
        histogram.setFixedHeight(std::max(0, (h - 2) / 10));
        Chart().setVisible(true);
        break;
    case 2:
        Splitter()->setEnabled(false);
        Chart().setVisible(false);
        histogram.setFixedHeight(0);
        PeakTable()->setFixedHeight(std::max(0, h));
        break;
    default:
        Splitter()->setEnabled(false);
        PeakTable()->setFixedHeight(0);
        histogram.setFixedHeight(std::max(0, h / 5));
        Chart().setVisible(true);
        break;
    }
    m_layingOut = false;
}

void TMSIChartFrame::resizeEvent(QResizeEvent *event)
{
    TTraceCompareFrame::resizeEvent(event);
    ApplyLayout(GetTableMode());
}

bool TMSIChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (GetSeriesCount() == 0)
        return false;
    int baseBottom = 0, baseTop = 0;
    // On failure yMin and yMax are left unwritten, so the caller must check the result.
    if (!TAlleleChartFrame::CalcYRange(baseBottom, baseTop))
        return false;
    if (!m_unit || !m_overlay) {
        yMin = baseBottom;
        yMax = baseTop;
        return true;
    }
    St_MSIOverlay overlay;
    // Takes the points already drawn instead of building the overlay again; only X and Y are
    // filled in.
    overlay.X = m_overlay->XValues();
    overlay.Y = m_overlay->YValues();
    bool shown[5] = {};
    for (int d = 0; d < 5; ++d)
        shown[d] = IsSeriesActive(d);
    St_MSIYRangeInput in;
    GetHorizontalRange(in.AxisMin, in.AxisMax);
    in.SamplePoints = GetSample() ? GetSample()->AlleleData.Traces.GetColCount() : 0;
    in.PlotHeight = Chart().Model().GetPlotRect().Height();
    in.ByAlleles = GetAutoYByAllele();
    in.BaseBottom = baseBottom;
    in.BaseTop = baseTop;
    in.ShownDyes = shown;
    // Capped because shown has five entries: a series count of 6 is passed as 5.
    in.DyeCount = std::min(GetSeriesCount(), 5);
    CalcMSIYRange(*m_unit, overlay, in, yMin, yMax);
    return true;
}
