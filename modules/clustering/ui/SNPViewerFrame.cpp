/*
 * Shows SNP marker labels on allele charts and passes label double-clicks and peak edits outward.
 * The frame remembers the current SNP and hands it to new and existing charts. Each chart keeps
 * the label layout of its last drawing, which hit testing and the top margin rely on.
 */
#include "modules/clustering/ui/SNPViewerFrame.h"

#include "analysis/core/Cluster.h"
#include "model/sample/Sample.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/QcPlotWidget.h"

#include <QMetaObject>

#include <cmath>

TFrmSNPChart::TFrmSNPChart(QWidget *parent) : TAlleleChartWidget(parent)
{
    Chart().Model().OnDoubleClick = [this](St_ChartMouseEvent &event) {
        if (event.Button == Qt::LeftButton)
            LabelDoubleClicked(event.X, event.Y);
    };
}

void TFrmSNPChart::SetSNP(ClClusterDescription *snp)
{
    m_snp = snp;
    RepaintChart();
}

void TFrmSNPChart::DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out)
{
    // Cleared first, so that a chart without a sample or panel keeps no old labels that a
    // double-click could hit.
    m_labels = {};
    ClSample *sample = GetSample();
    if (sample != nullptr && sample->Panel != nullptr) {
        m_labels = LayoutSNPMarkerLabels(g, *sample->Panel, GetSeriesCount(),
                                         [this](int dye) { return IsSeriesActive(dye); }, metrics);
        DrawSNPMarkerLabels(g, m_labels, m_snp, metrics, out);
    }
    // Queued so the margin changes after this drawing has returned; Qt drops the call if the chart
    // is destroyed before.
    QMetaObject::invokeMethod(this, [this] { ApplyTopMargin(); }, Qt::QueuedConnection);
}

void TFrmSNPChart::ApplyTopMargin()
{
    const double margin = SNPLabelTopMarginPercent(m_labels.RowsUsed, Chart().height());
    // An almost equal margin is left alone, so repeated drawing with the same label rows doesn't
    // set it again.
    if (std::abs(Chart().Model().GetMarginTop() - margin) > 0.01)
        Chart().Model().SetMarginTop(margin);
}

void TFrmSNPChart::LabelDoubleClicked(int x, int y)
{
    // Pixels are tested against the labels last drawn; a negative result means no label was hit.
    const int hit = HitSNPMarkerLabel(m_labels, x, y, m_textMetrics);
    if (hit >= 0 && OnMarkerClicked)
        OnMarkerClicked(m_labels.Labels[size_t(hit)].Locus, false);
}

TSNPViewerFrame::TSNPViewerFrame(QWidget *owner, ClSampleArray *samples) : TAlleleViewerFrame(owner, samples) {}

TParentChartFrame *TSNPViewerFrame::NewChartFrame()
{
    auto *chart = new TFrmSNPChart(nullptr);
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int, St_AllelePeak **peaks, int count) {
        ChartPeaksEdited(c, peaks, count);
    };
    // The frame's handler is looked up at click time, so it may be set after the chart was
    // created.
    chart->OnMarkerClicked = [this](ClLocus *marker, bool zoom) {
        if (OnMarkerClicked)
            OnMarkerClicked(marker, zoom);
    };
    // A chart created after SetSNP would otherwise start without the current SNP.
    chart->SetSNP(m_snp);
    return chart;
}

void TSNPViewerFrame::ShowGelImage(bool)
{
    // The argument is ignored: a request to hide the gel image shows it too.
    TAlleleViewerFrame::ShowGelImage(true);
    UpdateLayout();
}

void TSNPViewerFrame::AttachWithReport(QWidget *parent, QWidget *toolbarHost, bool withReport)
{
    AttachTo(parent, toolbarHost, withReport);
    if (withReport)
        ShowReport(true);
    ShowGelImage(true);
}

std::vector<TFrmSNPChart *> TSNPViewerFrame::SNPCharts() const
{
    std::vector<TFrmSNPChart *> charts;
    for (int c = 0; c < GetChartCount(); ++c)
        if (auto *snp = dynamic_cast<TFrmSNPChart *>(GetChart(c)))
            charts.push_back(snp);
    return charts;
}

void TSNPViewerFrame::SetSNP(ClClusterDescription *snp)
{
    m_snp = snp;
    for (TFrmSNPChart *chart : SNPCharts())
        chart->SetSNP(snp);
}

void TSNPViewerFrame::ChartPeaksEdited(TAlleleChartFrame *chart, St_AllelePeak **peaks, int count)
{
    // The handler runs before the repaint, so the chart is redrawn after whatever the handler
    // changed.
    if (OnPeaksEdited)
        OnPeaksEdited(chart, peaks, count);
    if (chart != nullptr)
        chart->RepaintChart();
}
