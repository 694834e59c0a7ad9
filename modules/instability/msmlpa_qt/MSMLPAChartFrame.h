#pragma once
// The chart of an MS-MLPA unit (its trace with the reference sample's trace
// laid over it, shifted by the display setting, above the comparison
// histogram) and the viewer that holds these charts in the analysis window.

#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h" // the viewer's toolbar pointer needs the complete type

#include <vector>

class ClMSMLPA_Set;
class ClMSMLPA_Unit;

class TMSMLPA_ChartFrame : public TTraceCompareFrame {
public:
    explicit TMSMLPA_ChartFrame(QWidget *parent);

    void SetUnit(ClMSMLPA_Unit *unit);
    ClMSMLPA_Unit *GetUnit() const { return m_unit; }
    // Refills the overlay from the reference sample's trace of the first
    // shown dye; left as it is without a reference or a shown dye.
    void DrawReferenceTrace();
    const std::vector<double> &OverlayX() const { return m_overlayX; }
    const std::vector<double> &OverlayY() const { return m_overlayY; }
    // "R==> " or "S==> " and the sample's name.
    QString SampleTitle() const;

    void UpdateView() override;
    void ShowChannels(const char *flags, int count) override;
    bool CalcYRange(int &yMin, int &yMax) override;
    // 0 the chart over a histogram of a fifth of the height; 1 the peak table
    // under the chart on half the height and a histogram of a tenth; 2 the
    // peak table alone. A negative mode keeps the current one.
    void SetTableMode(int mode) override;

protected:
    void TitleChanged() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void MarkTitle();
    void PaintOverlay(QPainter &painter);

    ClMSMLPA_Unit *m_unit = nullptr;
    std::vector<double> m_overlayX, m_overlayY;
    bool m_shown[5] = {true, true, true, true, true};
};

class TMSMLPA_ViewerFrame : public TAlleleViewerFrame {
public:
    TMSMLPA_ViewerFrame(QWidget *owner, ClMSMLPA_Set *set, ClSampleArray *samples);

    ClMSMLPA_Set *GetSet() const { return m_set; }
    TMSMLPA_ChartFrame *MSMLPAChart(int index) const;

    TParentChartFrame *NewChartFrame() override;
    void GetFixedCharts(std::vector<ClSample *> &out) override { out.clear(); }
    void OpenInitialCharts(std::vector<ClSample *> &out) override { out.clear(); }
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void PrepareChart(TParentChartFrame *chart) override;
    void ShowGelImage(bool show) override;
    void BuildGelImage() override {}
    TParentChartFrame *ShowSample(ClSample *data, int mode) override;
    void RefreshAll() override;
    TSampleToolBarFrame *CreateToolBar() override;

private:
    ClMSMLPA_Set *m_set;
};
