#pragma once
// The LOH charts: a compared sample's electropherogram with the control's
// trace laid over it (the difference histogram stays hidden), the viewer that
// holds them, and the ratio plot of one unit with its two limit lines.

#include "modules/instability/loh/LOHViews.h"
#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"

#include <QWidget>

#include <functional>
#include <vector>

class ClChart;
class ClChartSeries;
class ClFastLineSeries;
class ClLineSeries;
class ClLOHCompareGroup;
class ClLOHCompareUnit;
class ClPointSeries;
class QLabel;
struct St_LOHLocusData;

class TLOHChartFrame : public TTraceCompareFrame {
public:
    explicit TLOHChartFrame(QWidget *parent);

    void ShowChannels(const char *flags, int count) override;
    void SetCompareUnit(ClTraceCompareUnit *unit) override;
    // 0 chart alone, 1 chart and peak list, 2 peak list alone; negative keeps the mode.
    void SetTableMode(int mode) override;
    // Refills the overlay from the unit's reference sample and the shown dyes.
    void DrawReferenceOverlay();
    ClLOHCompareUnit *GetLOHUnit() const;
    // The overlay series (null before the first refill) and what it was filled with.
    ClFastLineSeries *OverlaySeries() const { return m_overlay; }
    int OverlayDye() const { return m_overlayDye; }

private:
    ClFastLineSeries *m_overlay = nullptr;
    int m_overlayDye = -1;
    int m_mode = 0;
};

class TLOHViewerFrame : public TAlleleViewerFrame {
public:
    TLOHViewerFrame(QWidget *owner, ClLOHCompareGroup *group, ClSampleArray *samples);

    TParentChartFrame *NewChartFrame() override;
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    void PrepareChart(TParentChartFrame *chart) override;
    // A chosen sample is added to the open charts.
    bool IsSingleChartMode(int) const override { return false; }
    void ShowGelImage(bool show) override;
    void RefreshAll() override;
    TSampleToolBarFrame *CreateToolBar() override;

    ClLOHCompareGroup *GetGroup() const { return m_group; }
    TLOHChartFrame *LOHChart(int index) const;
    // A chart's peaks were edited (through the allele chart's guarded commands).
    std::function<void(ClSample *)> OnPeaksChanged;
    // The dyes shown were changed in the toolbar.
    std::function<void()> OnDyesChanged;

private:
    void BindUnit(TLOHChartFrame *chart);
    ClLOHCompareGroup *m_group;
};

class TLOHStatFrame : public QWidget {
public:
    explicit TLOHStatFrame(QWidget *parent = nullptr);

    void ShowUnit(ClLOHCompareUnit *unit, const std::vector<bool> &dyeFlags, const std::vector<ClLocus *> &markers);
    void ShowDyes(const std::vector<bool> &dyeFlags) { ShowUnit(m_unit, dyeFlags, m_markers); }
    ClLOHCompareUnit *GetUnit() const { return m_unit; }
    // -1 clears the selection.
    void SelectPoint(int index);
    int GetSelectedPoint() const { return m_selected; }
    void SelectLocus(const ClLocus *marker);
    // A click on a point of the ratio series.
    void ClickPoint(int index);
    // Red and bold for the current unit, blue and regular for the others; empty hides it.
    void SetTitle(const QString &text, bool current);
    QString Title() const;
    bool IsTitleCurrent() const { return m_current; }

    ClChart &Chart() const { return *m_chart; }
    const St_LOHStatPlot &Plot() const { return m_plot; }
    ClPointSeries *PointSeries() const { return m_points; }

    std::function<void(ClLOHCompareUnit *, St_LOHLocusData *)> OnLocusClick;
    std::function<void(TLOHStatFrame *)> OnDoubleClick;

private:
    QColor PointColour(int index) const;

    QLabel *m_title;
    ClChart *m_chart;
    ClPointSeries *m_points;
    ClLineSeries *m_lower;
    ClLineSeries *m_upper;
    ClLOHCompareUnit *m_unit = nullptr;
    std::vector<ClLocus *> m_markers;
    St_LOHStatPlot m_plot;
    int m_selected = -1;
    bool m_current = false;
};
