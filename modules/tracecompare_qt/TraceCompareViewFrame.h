#pragma once
// The view of the trace-comparison stage: the reference sample's chart on top
// and one trace-compare chart per open sample under it, each with its
// difference histogram; the toolbar adds the choice of the reference.

#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"

class ClSample;
class ClTraceCompareSet;
class QAction;
class QComboBox;
class TAlleleChartWidget;
class TTraceCompareViewFrame;

class TTraceCompareToolBarFrame : public TAlleleToolBarFrame {
public:
    TTraceCompareToolBarFrame(TTraceCompareViewFrame *owner, uint8_t stage, ClSampleArray *samples,
                              ClChartController *controller);

    // The enabled samples, the given one selected (none when it is not one of them).
    void FillReferenceCombo(ClSample *selected);
    void ReferenceChange();
    // Every trace-compare chart of the group toggles its peak probabilities.
    void PeakProbaClick();
    QComboBox *ReferenceCombo() const { return m_reference; }
    QAction *PeakProbaAction() const { return m_peakProba; }

private:
    TTraceCompareViewFrame *m_viewer;
    QComboBox *m_reference;
    QAction *m_peakProba;
    bool m_filling = false;
};

class TTraceCompareViewFrame : public TAlleleViewerFrame {
public:
    TTraceCompareViewFrame(QWidget *owner, ClTraceCompareSet *set, ClSampleArray *samples);

    ClTraceCompareSet *GetCompareSet() const { return m_set; }
    // Shows the sample in the reference chart and redraws the compare charts.
    void SetReferenceSample(ClSample *sample);
    TAlleleChartWidget *ReferenceChart() const { return m_reference; }
    TTraceCompareToolBarFrame *TraceCompareToolBar() const;

    TParentChartFrame *NewChartFrame() override;
    void Initialize(TContainerChartsChangedEvent event) override;
    void GetFixedCharts(std::vector<ClSample *> &out) override;
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void PrepareChart(TParentChartFrame *chart) override;
    void UpdateLayout() override;
    TSampleToolBarFrame *CreateToolBar() override;
    void ShowGelImage(bool show) override;
    void RefreshAll() override;

private:
    void MarkReferenceTitle();

    ClTraceCompareSet *m_set;
    TAlleleChartWidget *m_reference;
};
