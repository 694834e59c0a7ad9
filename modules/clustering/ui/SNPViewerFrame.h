#pragma once
// The trace viewer of the SNP window: allele charts whose marker labels stand
// in up to four rows with the current SNP's markers highlighted, a
// double-click on a label reporting its marker, peak edits passed on to the
// window; the gel image and the report always shown.

#include "modules/clustering/snpview/SNPChartLabels.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <functional>

class ClClusterDescription;

// (marker, zoom)
using TSNPMarkerClicked = std::function<void(ClLocus *, bool)>;
// (chart, edited peaks, count)
using TSNPPeaksEdited = std::function<void(TAlleleChartFrame *, St_AllelePeak **, int)>;

class TFrmSNPChart : public TAlleleChartWidget {
public:
    explicit TFrmSNPChart(QWidget *parent);

    void SetSNP(ClClusterDescription *snp);
    ClClusterDescription *GetSNP() const { return m_snp; }
    void DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) override;
    // A left double-click at the pixel: the marker of the label hit, zoom off.
    void LabelDoubleClicked(int x, int y);
    const St_SNPLabelLayout &Labels() const { return m_labels; }

    TSNPMarkerClicked OnMarkerClicked;

private:
    void ApplyTopMargin();

    ClClusterDescription *m_snp = nullptr; // not owned
    St_SNPLabelLayout m_labels;
    ClQtTextMetrics m_textMetrics;
};

class TSNPViewerFrame : public TAlleleViewerFrame {
public:
    TSNPViewerFrame(QWidget *owner, ClSampleArray *samples);

    TParentChartFrame *NewChartFrame() override;
    void ShowGelImage(bool show) override;
    // Docks into the parent; the report (with report) and the gel image are shown.
    void AttachWithReport(QWidget *parent, QWidget *toolbarHost, bool withReport);
    void SetSNP(ClClusterDescription *snp);
    void ChartPeaksEdited(TAlleleChartFrame *chart, St_AllelePeak **peaks, int count);
    std::vector<TFrmSNPChart *> SNPCharts() const;

    TSNPMarkerClicked OnMarkerClicked;
    TSNPPeaksEdited OnPeaksEdited;

private:
    ClClusterDescription *m_snp = nullptr;
};
