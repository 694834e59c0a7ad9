#pragma once
// The sample view of the trisomy window: the allele chart of the selected
// sample, without gel image and fixed charts, whose peak edits go to the
// window; its chart draws the marker boxes with the current marker active.

#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <functional>

class ClTrisomy;
class ClTrisomyUnit;

class TTrisomyChartFrame : public TAlleleChartWidget {
public:
    explicit TTrisomyChartFrame(QWidget *parent);

    // Marker boxes of the shown dyes, the current one active and the others
    // grey, no magnification marks; the bins when switched on.
    void DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) override;
};

class TTrisomyViewFrame : public TAlleleViewerFrame {
public:
    TTrisomyViewFrame(QWidget *owner, ClTrisomy *trisomy, ClSampleArray *samples);

    TParentChartFrame *NewChartFrame() override;
    void GetFixedCharts(std::vector<ClSample *> &out) override { out.clear(); }
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void ShowGelImage(bool show) override;
    TSampleToolBarFrame *CreateToolBar() override;

    ClTrisomy *GetTrisomy() const { return m_trisomy; }
    // The unit of the sample, or null.
    ClTrisomyUnit *UnitOf(const ClSample *sample) const;

    // (changed peaks, count) after an edit in a chart.
    std::function<void(St_AllelePeak **, int)> OnPeaksChanged;

private:
    ClTrisomy *m_trisomy; // not owned
};
