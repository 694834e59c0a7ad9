#pragma once
// The Charts tab of the pedigree window: the allele charts of the persons
// selected in the drawing, at most three to a page, each with the person's
// symbol in its corner and its conflicting markers boxed in red.

#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <functional>

struct St_GraphNode;

// The node a chart's sample belongs to, asked at paint time.
using TPedNodeOfSample = std::function<St_GraphNode *(const ClSample *sample)>;

// The corner symbol and the marker boxes of a chart over the node's codes in
// the current conflict mode; a missing code counts as 0.
void DrawPedigreeMarkers(TAlleleChartFrame &chart, const St_GraphNode *node, const St_OverlayGeometry &g,
                         const ITextMetrics &metrics, TOverlayList &out);

class TPedigreeChartFrame : public TAlleleChartWidget {
public:
    explicit TPedigreeChartFrame(QWidget *parent) : TAlleleChartWidget(parent) {}

    int GetPeakClass(const St_AllelePeak *peak) const override;
    void DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) override;

    TPedNodeOfSample NodeOf;
};

// The allele tool bar with only its dye and zoom commands shown.
class TPedigreeToolBarFrame : public TAlleleToolBarFrame {
public:
    TPedigreeToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                          ClChartController *controller);
};

class TPedigreeViewerFrame : public TAlleleViewerFrame {
public:
    TPedigreeViewerFrame(QWidget *owner, ClSampleArray *samples) : TAlleleViewerFrame(owner, samples) {}

    TParentChartFrame *NewChartFrame() override;
    void ArrangeCharts() override;
    void GetFixedCharts(std::vector<ClSample *> &out) override { out.clear(); }
    void OpenInitialCharts(std::vector<ClSample *> &out) override;
    void ShowGelImage(bool show) override;
    void UpdateLayout() override { ArrangeCharts(); }
    TSampleToolBarFrame *CreateToolBar() override;

    // The chart of the node's sample takes it again.
    void UpdateNodeChart(St_GraphNode *node);
    // After a chart's alleles changed: the window checks again.
    void OnChartAllelesChanged(TAlleleChartFrame *chart);

    TPedNodeOfSample NodeOf;
    std::function<void()> OnAllelesChanged;

private:
    void ArrangePages();
    bool m_arranging = false;
};
