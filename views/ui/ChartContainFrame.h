#pragma once
// The scrolling column of chart frames behind every trace view: one chart per
// sample, laid out page by page, kept in step by the container's chart
// controller, with the group's X window on a horizontal scroll bar.

#include "views/core/ChartController.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class TChartContainFrame;

// (container, sample, change): 1 opened, 0 closed, 2 list replaced.
using TContainerChartsChangedEvent = std::function<void(TChartContainFrame *, ClSample *, int)>;

class TChartContainFrame : public QWidget {
public:
    explicit TChartContainFrame(QWidget *parent);
    ~TChartContainFrame() override;

    virtual TParentChartFrame *NewChartFrame();
    virtual ClChartController *CreateController();
    virtual bool GetFullXRange(float &from, float &to) { return false; }
    virtual void ArrangeCharts();
    virtual void Initialize(TContainerChartsChangedEvent event);
    virtual void GetFixedCharts(std::vector<ClSample *> &out) {}
    virtual void OpenInitialCharts(std::vector<ClSample *> &out) {}
    virtual TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView);
    virtual bool CanOpenChart(ClSample *data);
    virtual int ShowCharts(const std::vector<ClSample *> &list);
    virtual void PrepareChart(TParentChartFrame *chart) {}
    virtual void UpdateLayout() { ArrangeCharts(); }
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void CloseAllCharts();
    virtual void ShowSelected(bool undoZoom);

    TParentChartFrame *FindChart(const ClSample *data) const;
    void CloseChart(int index, bool relayout);
    void CloseChartByData(const ClSample *data, bool relayout);
    int GetChartCount() const { return int(m_charts.size()); }
    TParentChartFrame *GetChart(int index) const { return m_charts[size_t(index)]; }
    void RepaintCharts();
    void SyncScrollBar(float xMin, float xMax);

    ClChartController *GetController() const { return m_controller.get(); }
    QScrollBar *XScrollBar() const { return m_xScrollBar; }
    QScrollArea *ScrollBox() const { return m_scrollBox; }
    // The widget of a chart frame (every frame here is one).
    static QWidget *WidgetOf(TParentChartFrame *chart);
    void ScrollIntoView(TParentChartFrame *chart);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void FireChanged(ClSample *data, int change);
    // Closes chart index, reporting data as its object (a chart emptied by
    // ClearData no longer knows it).
    void CloseChartOf(int index, ClSample *data, bool relayout);
    void XScrollBarChange(int position);
    // The widget the chart frames live in.
    QWidget *Content() const { return m_content; }

    bool m_xScrollBarEnabled = false;
    QVBoxLayout *m_layout;

private:
    QScrollBar *m_xScrollBar;
    QScrollArea *m_scrollBox;
    QWidget *m_content;
    float m_relativeScroll = 0;
    std::vector<TParentChartFrame *> m_charts;
    std::unique_ptr<ClChartController> m_controller;
    TContainerChartsChangedEvent m_changed;
    bool m_syncingBar = false;
    int m_updating = 0;
};
