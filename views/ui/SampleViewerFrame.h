#pragma once
// The view of one processing stage of a project: the gel image of all enabled
// samples on top, the column of sample charts below, the stage toolbar and
// optionally the stage's report on the right. It takes the project's sample
// list and is a self-contained widget: put Host() where the view goes.

#include "views/ui/ChartContainFrame.h"

#include <QPointer>

#include <cstdint>
#include <functional>

class ClSample;
class ClSampleArray;
class QSplitter;
class TQcPlotWidget;
class TSampleChartWidget;
class TSampleToolBarFrame;

// The start-point question of "&Get Start Point": the automatic switch and the
// manual start in and out; true on OK.
using TStartPointAsker = std::function<bool(bool &automatic, int &start)>;
TStartPointAsker SetStartPointAsker(TStartPointAsker asker);

class TSampleViewerFrame : public TChartContainFrame {
public:
    TSampleViewerFrame(QWidget *owner, uint8_t stage, ClSampleArray *samples);
    ~TSampleViewerFrame() override;

    TParentChartFrame *NewChartFrame() override;
    bool GetFullXRange(float &from, float &to) override;
    void Initialize(TContainerChartsChangedEvent event) override;
    void OpenInitialCharts(std::vector<ClSample *> &out) override;
    TParentChartFrame *OpenChart(ClSample *data, bool scrollIntoView) override;
    bool CanOpenChart(ClSample *data) override;
    void UpdateLayout() override;
    void ShowSelected(bool undoZoom) override;

    virtual TSampleToolBarFrame *CreateToolBar();
    virtual bool IsSingleChartMode(int mode) const { return mode == 1; }
    virtual void ShowGelImage(bool show);
    virtual ClSample *GetSampleOf(ClSample *data) const { return data; }
    virtual void RefreshAll();
    virtual TParentChartFrame *ShowSample(ClSample *data, int mode);
    virtual void BuildGelImage();

    void SetReportFrame(QWidget *report);
    // Puts the view (in its host panel) into parent, the toolbar into the
    // toolbar host's layout; a null parent takes the view out again.
    void AttachTo(QWidget *parent, QWidget *toolbarHost, bool withReport);
    void ShowReport(bool show);
    void SelectChannel(int dye, bool exclusive);
    int SetChannelFlags(const char *flags, int count);
    int GetOpenSamples(std::vector<ClSample *> &out) const;
    // "&Get Start Point" of the gel image's context menu.
    void GetStartPointClick();

    QWidget *Host() const { return m_host; }
    TQcPlotWidget *QcPlot() const { return m_qcPlot; }
    QWidget *ReportFrame() const { return m_report; }
    TSampleToolBarFrame *ToolBarFrame() const { return m_toolBar; }
    uint8_t GetStage() const { return m_stage; }
    ClSampleArray *Samples() const { return m_samples; }
    QWidget *Report() const { return m_report; }
    bool CloseButtonsShown = true;

protected:
    // The title-bar corner of a chart that takes its close button; null: none.
    virtual QWidget *CloseButtonCorner(TParentChartFrame *chart) const;

private:
    void AddCloseButton(QWidget *corner, TParentChartFrame *chart);

    uint8_t m_stage;
    ClSampleArray *m_samples;
    TQcPlotWidget *m_qcPlot;
    QSplitter *m_splitter;
    QPointer<TSampleToolBarFrame> m_toolBar; // docked elsewhere while attached
    QPointer<QWidget> m_report; // not owned
    bool m_reportEnabled = true;
    int m_reportWidthPercent = 40;
    QWidget *m_host;
    bool m_hostGone = false;
    QSplitter *m_reportSplitter;
};
