#pragma once
// What the navigator needs of a stage view, of a report frame and of the area
// that shows the views. The views and reports are built elsewhere and reach
// the navigator through the installable factories; without them a stage has
// no view and the stage area shows the program cover.

#include <functional>
#include <memory>
#include <vector>

class ClChartController;
class ClProject;
class ClSample;
class ClToolBarHost;
class IStageView;

class IReportFrame {
public:
    virtual ~IReportFrame() = default;
    virtual void AttachProject(ClProject &project, IStageView *view) = 0;
    virtual void RefreshReport() = 0;
    virtual void UpdateReport(bool resort, bool keepPosition) = 0;
    virtual void CollectSamples() = 0;
    virtual void MoveCurrentCell(int direction) = 0; // 1 left, 2 right, 3 up, 4 down
};

// The area that receives the shown view (the main window's sample view panel
// with its tool-bar host).
class IViewHost {
public:
    virtual ~IViewHost() = default;
    virtual void PlaceView(IStageView *view) = 0;
    virtual void RemoveView(IStageView *view) = 0;
    // Where the shown view docks its tool bar; null when the host has none.
    virtual ClToolBarHost *GetToolBarHost() { return nullptr; }
};

class IStageView {
public:
    // A chart was opened (1), closed (0), or the list of charts replaced (2).
    using TChartsChangedEvent = std::function<void(IStageView *sender, ClSample *sample, int change)>;

    virtual ~IStageView() = default;
    virtual void SetChartsChanged(TChartsChangedEvent handler) = 0;
    virtual void SetReportFrame(IReportFrame *report) = 0;
    // Null takes the view out of its host.
    virtual void AttachTo(IViewHost *host) = 0;
    virtual void RefreshAll() = 0;
    virtual std::vector<ClSample *> OpenInitialCharts() = 0;
    virtual bool OpenChart(ClSample *sample) = 0;
    virtual void CloseChartByData(ClSample *sample, bool relayout) = 0;
    virtual std::vector<ClSample *> GetFixedCharts() = 0;
    // Shows exactly these charts.
    virtual void ShowCharts(const std::vector<ClSample *> &samples) = 0;
    virtual void BeginUpdate() = 0;
    virtual void UpdateLayout() = 0;
    virtual void EndUpdate() = 0;
    virtual void ShowSelected(bool focusFirst) = 0;
    virtual void BuildGelImage() = 0;
    virtual std::vector<ClSample *> GetOpenSamples() = 0;
    virtual void ShowGelImage(bool show) = 0;
    virtual void ShowReport(bool show) = 0;
    // "&Print Report" from the view: prints the project with the print form of
    // the view's stage; false when the stage has none.
    virtual bool Print(ClProject &project) { return false; }
    // The controller of the view's charts, or null.
    virtual const ClChartController *GetChartController() const { return nullptr; }
};

// Makes the view or the report frame of a stage over the project; null when
// there is none.
using TStageViewFactory = std::function<std::unique_ptr<IStageView>(int stage, ClProject &project)>;
using TReportFrameFactory = std::function<std::unique_ptr<IReportFrame>(int stage, ClProject &project)>;

void SetStageViewFactory(TStageViewFactory factory);
void SetReportFrameFactory(TReportFrameFactory factory);
const TStageViewFactory &GetStageViewFactory();
const TReportFrameFactory &GetReportFrameFactory();
// Installs the factories that make the registered modules' views and report
// frames (St_ModuleViews::StageViews).
void InstallRegisteredStageViews();

// The report frame of the shown stage, or null.
extern IReportFrame *CurrentReportFrame;
