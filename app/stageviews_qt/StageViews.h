#pragma once
// The views and report frames the project navigator shows per stage: the
// raw-data viewer (stage 0) and the allele viewer with the allele report
// (stage 1), each wrapped as the navigator's stage view.

#include "app/navigator/StageView.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;
class TSampleViewerFrame;

class TStageViewWidget : public QWidget, public IStageView {
public:
    explicit TStageViewWidget(std::unique_ptr<TSampleViewerFrame> view);
    ~TStageViewWidget() override;

    TSampleViewerFrame &View() const { return *m_view; }

    void SetChartsChanged(TChartsChangedEvent handler) override { m_chartsChanged = std::move(handler); }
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
    void ShowSelected(bool focusFirst) override;
    void BuildGelImage() override;
    std::vector<ClSample *> GetOpenSamples() override;
    void ShowGelImage(bool show) override;
    void ShowReport(bool show) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<TSampleViewerFrame> m_view;
    QWidget *m_toolBarArea;
    IViewHost *m_host = nullptr;
    TChartsChangedEvent m_chartsChanged;
};

// Installs the factories of the stage views and report frames, and the allele
// chart's dialogs.
void InstallStageViews();

// "&Print Report": the sample report of the samples whose charts the allele
// view shows, with its chart ranges; nothing without the allele view.
bool PrintReportOfView(ClProject &project, IStageView &view);
