#pragma once
// The view of the allele-call stage: a column of allele charts, one per open
// sample, under the gel image, with the allele toolbar and the allele report
// beside them. Takes the project's sample list; put Host() where the view goes.

#include "views/ui/SampleViewerFrame.h"

class ClLocus;
struct St_AllelePeak;
struct St_PeakSite;
class TAlleleChartFrame;
class TAlleleToolBarFrame;
class ClTableChartController;

class TAlleleViewerFrame : public TSampleViewerFrame {
public:
    TAlleleViewerFrame(QWidget *owner, ClSampleArray *samples);

    TParentChartFrame *NewChartFrame() override;
    ClChartController *CreateController() override;
    void GetFixedCharts(std::vector<ClSample *> &out) override;
    void OpenInitialCharts(std::vector<ClSample *> &out) override;
    void ShowSelected(bool undoZoom) override;
    TSampleToolBarFrame *CreateToolBar() override;
    bool IsSingleChartMode(int mode) const override;
    void RefreshAll() override;

    ClLocus *GetSelectedLocus() const;
    void OnChartPeaksChanged(TAlleleChartFrame *chart, int kind, St_AllelePeak **peaks, int count);
    void ZoomToSize(float size);
    void ShowAllele(ClSample *sample, St_PeakSite *site, int mode);
    int ShowPeak(ClSample *sample, St_AllelePeak *peak, int mode, bool forceDye);
    void ClearPeakSelection();
    void ZoomToLocus(ClLocus *locus, bool showDye);
    void ZoomToLoci(ClLocus *first, ClLocus *last, bool showDyes);
    bool IsEdited() const;
    void SetShowBinMarks(bool show);

    ClTableChartController *TableController() const;
    TAlleleToolBarFrame *AlleleToolBar() const;
    TAlleleChartFrame *AlleleChart(int index) const;

protected:
    QWidget *CloseButtonCorner(TParentChartFrame *chart) const override;
};
