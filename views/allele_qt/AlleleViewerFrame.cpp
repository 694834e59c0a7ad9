/*
 * Supplies the base viewer with allele charts, a table controller and the allele toolbar, and
 * turns requests to show a sample, peak, allele or marker into selection, dye visibility and zoom.
 * Zoom ranges go through the controller, while peak selection and the current locus are set chart
 * by chart. In the other direction a chart reports changed peaks, and the viewer updates the
 * allele report and points it at that sample.
 */
#include "views/allele_qt/AlleleViewerFrame.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "model/sites/PeakSite.h"
#include "panels/model/Panel.h"
#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportFrame.h"
#include "settings/FragConfig.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart/ChartModel.h"
#include "views/ui/QcPlotWidget.h"

#include <algorithm>

TAlleleViewerFrame::TAlleleViewerFrame(QWidget *owner, ClSampleArray *samples)
    : TSampleViewerFrame(owner, StageAllele, samples)
{
    QcPlot()->SetXScale(0.1f);
    QcPlot()->SetStartMarks(false);
    QcPlot()->Chart().Model().OnClick = nullptr; // no start-point menu at this stage
}

TParentChartFrame *TAlleleViewerFrame::NewChartFrame()
{
    // Both callbacks capture the viewer, so the chart must not fire them once the viewer is gone.
    // The table controller is looked up when a splitter moves, not here.
    auto *chart = new TAlleleChartWidget(nullptr);
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
    };
    chart->OnSplitterMoved = [this](TAlleleChartWidget *c) {
        if (ClTableChartController *table = TableController())
            table->MatchChartHeights(c);
    };
    return chart;
}

QWidget *TAlleleViewerFrame::CloseButtonCorner(TParentChartFrame *chart) const
{
    auto *allele = dynamic_cast<TAlleleChartWidget *>(chart);
    return allele ? allele->ReservedPanel() : nullptr;
}

// TableController and the toolbar cast to this type; with another controller the chart/table
// switch and the fit by alleles would do nothing.
ClChartController *TAlleleViewerFrame::CreateController() { return new ClTableChartController; }

ClTableChartController *TAlleleViewerFrame::TableController() const
{
    return dynamic_cast<ClTableChartController *>(GetController());
}

TAlleleToolBarFrame *TAlleleViewerFrame::AlleleToolBar() const
{
    return dynamic_cast<TAlleleToolBarFrame *>(ToolBarFrame());
}

TAlleleChartFrame *TAlleleViewerFrame::AlleleChart(int index) const
{
    return dynamic_cast<TAlleleChartFrame *>(GetChart(index));
}

void TAlleleViewerFrame::GetFixedCharts(std::vector<ClSample *> &out)
{
    out.clear();
    ClSampleArray *samples = Samples();
    if (!samples || samples->GetCount() == 0)
        return;
    // The first sample's reference stands for the whole list; those of the other samples are not
    // read. A disabled one gives no fixed chart.
    ClSample *ladder = samples->GetItem(0)->ReferenceSample;
    if (ladder && !ladder->Status.Disabled)
        out.push_back(ladder);
}

// Opens the fixed charts and then the first listed sample that will open, trying the next when one
// fails. For a list L, A, B with L as the ladder, out becomes L, A.
void TAlleleViewerFrame::OpenInitialCharts(std::vector<ClSample *> &out)
{
    CloseAllCharts();
    out.clear();
    std::vector<ClSample *> fixed;
    GetFixedCharts(fixed);
    for (ClSample *data : fixed)
        if (OpenChart(data, false))
            out.push_back(data);
    if (ClSampleArray *samples = Samples())
        for (int i = 0; i < samples->GetCount(); ++i) {
            ClSample *sample = samples->GetItem(i);
            // The ladder may itself be in the list; FindChart keeps it from being taken as the
            // first sample.
            if (FindChart(sample) || !CanOpenChart(sample))
                continue;
            if (OpenChart(sample, true)) {
                out.push_back(sample);
                break;
            }
        }
    UpdateLayout();
}

void TAlleleViewerFrame::ShowSelected(bool undoZoom)
{
    TSampleViewerFrame::ShowSelected(undoZoom);
    if (ToolBarFrame())
        ToolBarFrame()->UpdateMarkerList();
}

TSampleToolBarFrame *TAlleleViewerFrame::CreateToolBar()
{
    return new TAlleleToolBarFrame(this, GetStage(), Samples(), GetController());
}

bool TAlleleViewerFrame::IsSingleChartMode(int mode) const
{
    // Mode 1 forces a single chart, mode 0 follows the setting, and other values give several
    // charts.
    return mode == 1 || (mode == 0 && !FragConfig.BrowseReportInMultipleChart);
}

void TAlleleViewerFrame::RefreshAll()
{
    TSampleViewerFrame::RefreshAll();
    FireChanged(nullptr, 2);
}

ClLocus *TAlleleViewerFrame::GetSelectedLocus() const
{
    return AlleleToolBar() ? AlleleToolBar()->GetSelectedLocus() : nullptr;
}

// The report is updated before it follows the viewer, so that it looks for the peak in current
// data. With a count of 0 peaks[0] is not read and only the sample is passed on.
void TAlleleViewerFrame::OnChartPeaksChanged(TAlleleChartFrame *chart, int, St_AllelePeak **peaks, int count)
{
    auto *report = dynamic_cast<TAlleleReportFrame *>(Report());
    if (!report)
        return;
    report->UpdateReport(FragConfig.AutoSort, true);
    report->FollowViewer(chart->GetSample(), count > 0 ? peaks[0] : nullptr);
}

// The window reaches 30 to each side: size 200 shows 170 to 230.
void TAlleleViewerFrame::ZoomToSize(float size) { GetController()->SetXRange(size - 30, size + 30, nullptr); }

void TAlleleViewerFrame::ShowAllele(ClSample *sample, St_PeakSite *site, int mode)
{
    auto *chart = dynamic_cast<TAlleleChartFrame *>(ShowSample(sample, mode));
    if (!chart)
        return;
    chart->SelectAllele(site);
    if (site && FragConfig.AutoGotoSize)
        GetController()->SetXRange(site->GetSize() - 30, site->GetSize() + 30, nullptr);
}

// Returns 1 once an allele chart shows the sample, even for a null peak, which is passed on as the
// selection. 0 means no sample or no such chart.
int TAlleleViewerFrame::ShowPeak(ClSample *sample, St_AllelePeak *peak, int mode, bool forceDye)
{
    if (!sample)
        return 0;
    auto *chart = dynamic_cast<TAlleleChartFrame *>(ShowSample(sample, mode));
    if (!chart)
        return 0;
    if (peak) {
        char flags[MaxViewChannels] = {};
        GetController()->GetChannelVisibility(flags, MaxViewChannels);
        // The range test must come before flags is indexed. A peak of dye 2 with flags[2] at 0
        // selects channel 2; forceDye does so whatever the flags say.
        if (forceDye || (peak->Dye >= 0 && peak->Dye < MaxViewChannels && !flags[peak->Dye]))
            SelectChannel(peak->Dye, true);
        if (FragConfig.AutoGotoSize)
            ZoomToSize(peak->Size);
    }
    chart->SelectPeak(peak);
    return 1;
}

void TAlleleViewerFrame::ClearPeakSelection()
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (TAlleleChartFrame *chart = AlleleChart(i))
            chart->SelectPeak(nullptr);
}

// Adds a margin of 5 to each side: a locus from 100 to 140 shows 95 to 145. A null locus undoes
// the zoom and is handed to the charts as their current locus.
void TAlleleViewerFrame::ZoomToLocus(ClLocus *locus, bool showDye)
{
    if (locus) {
        if (showDye)
            SelectChannel(locus->DyeIndex, true);
        float low = 0;
        float high = 0;
        locus->GetRange(low, high);
        GetController()->SetXRange(low - 5, high + 5, nullptr);
    } else {
        GetController()->UndoZoomAll(nullptr);
    }
    for (int i = 0; i < GetChartCount(); ++i)
        if (TAlleleChartFrame *chart = AlleleChart(i))
            chart->SetCurrentLocus(locus);
}

// The two loci may come in either order: 180 to 220 and 100 to 140 together show 95 to 225. If
// either is null the zoom is undone, and the same locus twice is treated as one. The charts get
// first as their current locus.
void TAlleleViewerFrame::ZoomToLoci(ClLocus *first, ClLocus *last, bool showDyes)
{
    if (!first || !last) {
        ZoomToLocus(nullptr, showDyes);
        return;
    }
    if (first == last) {
        ZoomToLocus(first, showDyes);
        return;
    }
    if (showDyes) {
        SelectChannel(first->DyeIndex, true);
        SelectChannel(last->DyeIndex, true);
    }
    float low1 = 0, high1 = 0, low2 = 0, high2 = 0;
    first->GetRange(low1, high1);
    last->GetRange(low2, high2);
    GetController()->SetXRange(std::min(low1, low2) - 5, std::max(high1, high2) + 5, nullptr);
    for (int i = 0; i < GetChartCount(); ++i)
        if (TAlleleChartFrame *chart = AlleleChart(i))
            chart->SetCurrentLocus(first);
}

bool TAlleleViewerFrame::IsEdited() const
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (TAlleleChartFrame *chart = AlleleChart(i); chart && chart->IsEdited())
            return true;
    return false;
}

void TAlleleViewerFrame::SetShowBinMarks(bool show)
{
    // Reaches only the charts that are open at the time of the call.
    for (int i = 0; i < GetChartCount(); ++i)
        if (TAlleleChartFrame *chart = AlleleChart(i))
            chart->SetShowBinMarks(show);
}
