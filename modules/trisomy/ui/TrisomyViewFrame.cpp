/*
 * Adapts the allele viewer to the trisomy window. Each chart the frame creates reports its peak
 * edits through the frame's own callback, and draws marker boxes for the panel of its sample.
 * Charts open only when there is a trisomy object, and the gel image stays off whatever is asked
 * for.
 */
#include "modules/trisomy/ui/TrisomyViewFrame.h"

#include "model/sample/Sample.h"
#include "modules/trisomy/model/Trisomy.h"
#include "panels/model/Panel.h"
#include "views/allele/AlleleOverlay.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/MSIToolBarFrame.h"
#include "views/ui/QcPlotWidget.h"

TTrisomyChartFrame::TTrisomyChartFrame(QWidget *parent) : TAlleleChartWidget(parent)
{
    OnPeaksChanged = nullptr;
    ShowBinMarks = false;
}

void TTrisomyChartFrame::DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out)
{
    ClSample *sample = GetSample();
    if (!DrawMarkerBoxes || !sample || !sample->Panel)
        return;
    ClPanel &panel = *sample->Panel;
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        ClLocus *locus = panel.Loci.GetItem(i);
        const int dye = locus->DyeIndex;
        // Skips loci whose dye has no series in this chart or is switched off, so no box appears
        // without its curve.
        if (dye < 0 || dye >= GetSeriesCount() || !IsSeriesActive(dye))
            continue;
        DrawMarkerBox(g, *locus, metrics, false, locus == GetCurrentLocus(), out);
        if (ShowBinMarks)
            DrawBinMarks(g, *locus, out);
    }
}

TTrisomyViewFrame::TTrisomyViewFrame(QWidget *owner, ClTrisomy *trisomy, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_trisomy(trisomy)
{
    ShowGelImage(false);
}

TParentChartFrame *TTrisomyViewFrame::NewChartFrame()
{
    auto *chart = new TTrisomyChartFrame(nullptr);
    // OnPeaksChanged is tested when an edit happens, so the window may set it after charts have
    // been created.
    chart->OnPeaksChanged = [this](TAlleleChartFrame *, int, St_AllelePeak **peaks, int count) {
        if (OnPeaksChanged)
            OnPeaksChanged(peaks, count);
    };
    return chart;
}

TParentChartFrame *TTrisomyViewFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    if (!m_trisomy)
        return nullptr;
    return TAlleleViewerFrame::OpenChart(data, scrollIntoView);
}

// The argument is ignored, so inherited code that asks for the gel image cannot turn it on.
void TTrisomyViewFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

ClTrisomyUnit *TTrisomyViewFrame::UnitOf(const ClSample *sample) const
{
    if (!m_trisomy || !sample)
        return nullptr;
    // A linear search; if several units share a sample, the first one is returned.
    for (ClTrisomyUnit *unit : m_trisomy->GetVector())
        if (unit->GetSample() == sample)
            return unit;
    return nullptr;
}

TSampleToolBarFrame *TTrisomyViewFrame::CreateToolBar()
{
    return new TMSIToolBarFrame(this, GetStage(), Samples(), GetController());
}
