/*
 * Shows MSI charts by sample and remembers in m_shown which unit was last asked for. PrepareChart
 * looks that unit up through UnitOf and hands it to the chart, so the lookup decides what is
 * drawn. The map holds plain pointers to units it does not own, which is why DetachUnits empties
 * it along with the charts.
 */
#include "modules/instability/msi_qt/MSIViewerFrame.h"

#include "modules/instability/msi/MSIAnalysis.h"
#include "modules/instability/msi_qt/MSIChartFrame.h"
#include "views/allele_qt/MSIToolBarFrame.h"
#include "views/ui/QcPlotWidget.h"
#include "views/ui/SampleToolBarFrame.h"

TMSIViewerFrame::TMSIViewerFrame(QWidget *owner, ClMSISet *set, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_set(set)
{
    setObjectName("MSIViewerFrame");
    QcPlot()->hide();
}

ClMSIUnit *TMSIViewerFrame::UnitOf(const ClSample *sample) const
{
    if (!sample || !m_set)
        return nullptr;
    // A remembered unit counts only while the set still finds a group for it; otherwise the set's
    // own lookup by sample decides.
    if (const auto it = m_shown.find(sample); it != m_shown.end() && m_set->FindGroupOfUnit(it->second))
        return it->second;
    return static_cast<ClMSIUnit *>(m_set->FindUnit(sample));
}

TMSIChartFrame *TMSIViewerFrame::MSIChart(int index) const
{
    return index >= 0 && index < GetChartCount() ? dynamic_cast<TMSIChartFrame *>(GetChart(index)) : nullptr;
}

TParentChartFrame *TMSIViewerFrame::NewChartFrame()
{
    auto *chart = new TMSIChartFrame(nullptr);
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        // The viewer handles the change first, so the listener runs after that work is done.
        OnChartPeaksChanged(c, kind, peaks, count);
        if (OnPeaksEdited)
            OnPeaksEdited(c->GetSample());
    };
    chart->OnSplitterMoved = [this](TAlleleChartWidget *c) {
        if (ClTableChartController *table = TableController())
            table->MatchChartHeights(c);
    };
    return chart;
}

TSampleToolBarFrame *TMSIViewerFrame::CreateToolBar()
{
    return new TMSIToolBarFrame(this, GetStage(), Samples(), GetController());
}

TParentChartFrame *TMSIViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    // Without a set there are no units to show, so no chart is opened.
    return m_set ? TAlleleViewerFrame::OpenChart(data, scrollIntoView) : nullptr;
}

TParentChartFrame *TMSIViewerFrame::ShowSample(ClSample *data, int)
{
    ShowCharts({data});
    return GetChartCount() > 0 ? GetChart(GetChartCount() - 1) : nullptr;
}

TMSIChartFrame *TMSIViewerFrame::ShowUnit(ClMSIUnit *unit)
{
    if (!unit || !unit->GetSample() || !m_set)
        return nullptr;
    // Stored before the charts are opened, so that PrepareChart already finds this unit through
    // UnitOf.
    m_shown[unit->GetSample()] = unit;
    ShowCharts({unit->GetSample()});
    TMSIChartFrame *chart = GetChartCount() > 0 ? MSIChart(GetChartCount() - 1) : nullptr;
    // A chart kept for the same sample may have shown its unit of another group.
    if (chart && chart->GetUnit() != unit) {
        PrepareChart(chart);
        chart->UpdateView();
    }
    return chart;
}

void TMSIViewerFrame::PrepareChart(TParentChartFrame *chart)
{
    TAlleleViewerFrame::PrepareChart(chart);
    auto *msi = dynamic_cast<TMSIChartFrame *>(chart);
    if (!msi || !m_set)
        return;
    // The unit goes in first, as the histogram and the reference overlay are then redrawn for it.
    msi->SetUnit(UnitOf(msi->GetSample()));
    msi->RefreshPoissonChart();
    msi->DrawReferenceOverlay();
}

// The argument is dropped and false passed on, so the gel image cannot be switched on here.
void TMSIViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TMSIViewerFrame::RefreshAll()
{
    TAlleleViewerFrame::RefreshAll();
    for (int i = 0; i < GetChartCount(); ++i)
        if (TMSIChartFrame *chart = MSIChart(i)) {
            // Looks the unit up again, since the one the chart holds may no longer be the right
            // one.
            PrepareChart(chart);
            chart->UpdateView();
        }
}

void TMSIViewerFrame::DetachUnits()
{
    // With the map empty, the next lookup falls back to the set's unit for the sample.
    m_shown.clear();
    for (int i = 0; i < GetChartCount(); ++i)
        if (TMSIChartFrame *chart = MSIChart(i))
            chart->DetachUnit();
}

void TMSIViewerFrame::CloseAllCharts()
{
    TAlleleViewerFrame::CloseAllCharts();
    m_shown.clear();
}
