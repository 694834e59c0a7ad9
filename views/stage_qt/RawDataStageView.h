#pragma once
// The raw-data stage view as the project navigator sees it: the stage viewer
// of the project's samples behind the navigator's stage-view interface.

#include "app/navigator/StageView.h"

#include <QWidget>

#include <memory>

class TSampleViewerFrame;

class TRawDataStageView : public QWidget, public IStageView {
public:
    explicit TRawDataStageView(ClProject &project);
    ~TRawDataStageView() override;

    void SetChartsChanged(TChartsChangedEvent handler) override { m_changed = std::move(handler); }
    void SetReportFrame(IReportFrame *report) override;
    void AttachTo(IViewHost *host) override;
    void RefreshAll() override;
    std::vector<ClSample *> OpenInitialCharts() override;
    bool OpenChart(ClSample *sample) override;
    void CloseChartByData(ClSample *sample, bool relayout) override;
    std::vector<ClSample *> GetFixedCharts() override { return {}; }
    void ShowCharts(const std::vector<ClSample *> &samples) override;
    void BeginUpdate() override;
    void UpdateLayout() override;
    void EndUpdate() override;
    void ShowSelected(bool undoZoom) override;
    void BuildGelImage() override;
    std::vector<ClSample *> GetOpenSamples() override;
    void ShowGelImage(bool show) override;
    void ShowReport(bool show) override;

    TSampleViewerFrame &Viewer() const { return *m_viewer; }

private:
    std::unique_ptr<TSampleViewerFrame> m_viewer;
    TChartsChangedEvent m_changed;
    IViewHost *m_host = nullptr;
};

// Makes the navigator build this view for the raw-data stage, and puts the
// raw-data dialogs behind the toolbar, the gel image and the run wizard.
void InstallStageViews();
