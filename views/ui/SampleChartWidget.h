#pragma once
// The Qt frame of a sample chart: a title bar (file name, sample name, mouse
// read-out, a reserved corner for the view's buttons) above the chart.

#include "views/core/SampleChartFrame.h"
#include "views/ui/ModelChartSurface.h"

#include <QWidget>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;

// Connects a chart frame's logic to the events of its chart widget.
void BindChartEvents(ClChart &chart, TParentChartFrame &frame);
// Look shared by the trace charts: margins, no legend, white back wall,
// horizontal panning.
void SetUpTraceChart(ClChart &chart);

class TSampleChartWidget : public QWidget, private ClChartHolder, public TSampleChartFrame {
public:
    TSampleChartWidget(QWidget *parent, int8_t stage);

    ClChart &Chart() const { return *ChartWidget; }
    QFrame *TitlePanel() const { return m_title; }
    // The corner at the right of the title bar.
    QWidget *ReservedPanel() const { return m_reserved; }
    void SetTitleVisible(bool visible);
    QString TitleText() const;
    void CopyFileName() const;

protected:
    void TitleChanged() override;

private:
    QFrame *m_title;
    QLabel *m_file;
    QLabel *m_name;
    QLabel *m_mouse;
    QWidget *m_reserved;
};

// A stage's chart as the dialogs use it: the widget, its frame logic, its
// chart control and its title bar.
struct St_StageChart {
    QWidget *Widget = nullptr;
    TSampleChartFrame *Frame = nullptr;
    ClChart *Chart = nullptr;
    QWidget *Title = nullptr;
};
// The chart of a stage, owned by parent (by the caller without one): above
// stage 0 the chart the allele views install (the allele chart), otherwise,
// and before they install one, a sample chart of the stage.
St_StageChart CreateStageChart(QWidget *parent, int8_t stage);
void SetAlleleStageChart(std::function<St_StageChart(QWidget *parent)> maker);
