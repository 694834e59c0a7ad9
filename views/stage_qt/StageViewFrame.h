#pragma once
// The stage views as the project navigator sees them: the raw-data viewer and
// the allele viewer of the project's samples behind the navigator's
// stage-view interface, with the allele report beside the allele viewer.

#include "app/navigator/StageView.h"

#include <QWidget>

#include <memory>

class TSampleViewerFrame;

class TStageViewFrame : public QWidget, public IStageView {
public:
    // The raw-data viewer of the project.
    explicit TStageViewFrame(ClProject &project);
    // Any viewer of the stage views (the allele viewer included).
    explicit TStageViewFrame(std::unique_ptr<TSampleViewerFrame> viewer);
    ~TStageViewFrame() override;

    void SetChartsChanged(TChartsChangedEvent handler) override { m_changed = std::move(handler); }
    void SetReportFrame(IReportFrame *report) override;
    void AttachTo(IViewHost *host) override;
    void RefreshAll() override;
    std::vector<ClSample *> OpenInitialCharts() override;
    bool OpenChart(ClSample *sample) override;
    void CloseChartByData(ClSample *sample, bool relayout) override;
    std::vector<ClSample *> GetFixedCharts() override;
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

// Makes the navigator build the raw-data view, the allele view and the allele
// report, and puts the raw-data dialogs behind the toolbar, the gel image and
// the run wizard, and the allele chart's dialogs behind the allele view.
void InstallStageViews();

// "&Print Report": the sample report of the samples whose charts the allele
// view shows, with its chart ranges; nothing without the allele view.
bool PrintReportOfView(ClProject &project, IStageView &view);

// "Export Electropherogram ...": the image export of the project's samples,
// following the allele view's axes.
void ShowElectropherogramExport(ClProject &project, IStageView &alleleView, QWidget *owner);
