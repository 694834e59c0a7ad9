#pragma once
// The stage views as the project navigator sees them: the raw-data viewer and
// the allele viewer of the project's samples behind the navigator's
// stage-view interface, with the allele report beside the allele viewer. Both
// are modules of the program, registered like every other.

#include "app/navigator/StageView.h"
#include "moduleseam/Module.h"

#include <QWidget>

#include <functional>
#include <memory>

class TSampleViewerFrame;

class TStageViewFrame : public QWidget, public IStageView {
public:
    // Links the report frame placed beside the viewer to it (null: unlinked).
    using TReportLink = std::function<void(IReportFrame *report)>;

    // The raw-data viewer of the project.
    explicit TStageViewFrame(ClProject &project);
    // Any viewer of the stage views (the allele viewer included) at its stage.
    TStageViewFrame(std::unique_ptr<TSampleViewerFrame> viewer, int stage, TReportLink reportLink = {});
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
    bool Print(ClProject &project) override;
    const ClChartController *GetChartController() const override;

    TSampleViewerFrame &Viewer() const { return *m_viewer; }
    int Stage() const { return m_stage; }

private:
    std::unique_ptr<TSampleViewerFrame> m_viewer;
    int m_stage = 0;
    TReportLink m_reportLink;
    TChartsChangedEvent m_changed;
    IViewHost *m_host = nullptr;
};

// The raw-data module: the stage-0 viewer.
void RegisterRawDataModule(St_Module &module);
// The allele module: the stage-1 viewer, the allele report beside it and the
// sample report as the stage's print form.
void RegisterAlleleModule(St_Module &module);

// Makes the navigator build the registered modules' views and report frames,
// and puts the raw-data dialogs behind the toolbar, the gel image and the run
// wizard, and the allele chart's dialogs behind the allele view.
void InstallStageViews();

// "&Print Report": the view's print form; the allele view's prints the sample
// report of the samples whose charts it shows, with its chart ranges.
bool PrintReportOfView(ClProject &project, IStageView &view);

// "Export Electropherogram ...": the image export of the project's samples,
// following the allele view's axes.
void ShowElectropherogramExport(ClProject &project, IStageView &alleleView, QWidget *owner);
