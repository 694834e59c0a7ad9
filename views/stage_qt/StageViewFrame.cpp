/*
 * Hosts a sample viewer behind the navigator's stage-view interface, for the raw-data and allele
 * stages alike. The stage number and an optional report link, given at construction, carry the
 * differences between stages, and the viewer does the chart work. The Register functions fill a
 * module's lists with factories for views, reports and print forms. Printing looks up the form by
 * stage number and hands it this view, from which the form reads the open samples and the chart
 * state.
 */
#include "views/stage_qt/StageViewFrame.h"

#include "app/dialogs/RunOptionsModel.h"
#include "app/dialogs_qt/SmallDialogs.h"
#include "app/project/Project.h"
#include "platform/widgets_qt/ToolBarHost.h"
#include "editors/rawdata_qt/RawDataDialogsQt.h"
#include "reports/print_qt/SampleReportPrint.h"
#include "reports/ui/AlleleReportFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/allele_qt/DlgAlleleEditor.h"
#include "views/core/ChartController.h"
#include "views/ui/DlgOutputTraceGraph.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int AlleleStage = StageNumber(En_Stage::AlleleCall);

} // namespace

// The viewer is created without a parent; the main constructor's layout then takes its host widget
// into this view.
TStageViewFrame::TStageViewFrame(ClProject &project)
    : TStageViewFrame(std::make_unique<TSampleViewerFrame>(nullptr, StageRaw, &project.Samples),
                      StageNumber(En_Stage::RawData))
{
}

// Takes over the viewer, which must not be null as it is used at once. The report link may be
// empty.
TStageViewFrame::TStageViewFrame(std::unique_ptr<TSampleViewerFrame> viewer, int stage, TReportLink reportLink)
    : m_viewer(std::move(viewer)), m_stage(stage), m_reportLink(std::move(reportLink))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer->Initialize([this](TChartContainFrame *, ClSample *data, int change) {
        // Looked up at each change, so a handler set after construction still works and a missing
        // one is skipped.
        if (m_changed)
            m_changed(this, static_cast<ClSample *>(data), change);
    });
    layout->addWidget(m_viewer->Host());
}

// Detaching here, while the viewer is alive, lets the old host drop the view and its tool bar
// before the members are destroyed.
TStageViewFrame::~TStageViewFrame()
{
    if (m_host)
        AttachTo(nullptr);
}

// The viewer sees the report only as a widget, or null if it is none. The link gets the interface
// pointer itself, after the viewer, and is called for a null report too, so it must cope with one.
void TStageViewFrame::SetReportFrame(IReportFrame *report)
{
    m_viewer->SetReportFrame(dynamic_cast<QWidget *>(report));
    if (m_reportLink)
        m_reportLink(report);
}

// Moves the view between hosts: the old tool bar is detached and the view removed before the new
// host is stored and the view placed. Passing the current host skips the removal but repeats the
// placing; passing null leaves the view without a host.
void TStageViewFrame::AttachTo(IViewHost *host)
{
    if (m_host && m_host != host) {
        if (ClToolBarHost *toolBars = m_host->GetToolBarHost())
            toolBars->Detach();
        m_host->RemoveView(this);
    }
    m_host = host;
    if (!host)
        return;
    host->PlaceView(this);
    m_viewer->AttachTo(this, nullptr, true);
    // A host may have no tool bar host; the view is then placed without its tool bar.
    if (ClToolBarHost *toolBars = host->GetToolBarHost())
        toolBars->Attach(this, m_viewer->ToolBarFrame());
}

void TStageViewFrame::RefreshAll() { m_viewer->RefreshAll(); }

std::vector<ClSample *> TStageViewFrame::OpenInitialCharts()
{
    std::vector<ClSample *> opened;
    m_viewer->OpenInitialCharts(opened);
    return opened;
}

// Added below the open charts, whatever the view's browsing mode.
bool TStageViewFrame::OpenChart(ClSample *sample) { return m_viewer->OpenChart(sample, true) != nullptr; }

void TStageViewFrame::CloseChartByData(ClSample *sample, bool relayout) { m_viewer->CloseChartByData(sample, relayout); }

std::vector<ClSample *> TStageViewFrame::GetFixedCharts()
{
    std::vector<ClSample *> fixed;
    m_viewer->GetFixedCharts(fixed);
    return fixed;
}

void TStageViewFrame::ShowCharts(const std::vector<ClSample *> &samples)
{
    // One chart per sample: a fixed chart that the list names again is not repeated.
    std::vector<ClSample *> list;
    // The first mention keeps its place: A, B, A gives A, B. The search runs through the list for
    // each sample, so the cost grows with the square of the count.
    for (ClSample *sample : samples)
        if (std::find(list.begin(), list.end(), sample) == list.end())
            list.push_back(sample);
    m_viewer->ShowCharts(list);
}

void TStageViewFrame::BeginUpdate() { m_viewer->BeginUpdate(); }
void TStageViewFrame::UpdateLayout() { m_viewer->UpdateLayout(); }
void TStageViewFrame::EndUpdate() { m_viewer->EndUpdate(); }
void TStageViewFrame::ShowSelected(bool undoZoom) { m_viewer->ShowSelected(undoZoom); }
void TStageViewFrame::BuildGelImage() { m_viewer->BuildGelImage(); }

std::vector<ClSample *> TStageViewFrame::GetOpenSamples()
{
    std::vector<ClSample *> open;
    m_viewer->GetOpenSamples(open);
    return open;
}

void TStageViewFrame::ShowGelImage(bool show) { m_viewer->ShowGelImage(show); }
void TStageViewFrame::ShowReport(bool show) { m_viewer->ShowReport(show); }

// False when the stage has no registered form, when the form has no print function or when that
// function reports failure.
bool TStageViewFrame::Print(ClProject &project)
{
    const St_PrintFormDef *form = FindRegisteredPrintForm(m_stage);
    return form && form->Print && form->Print(project, *this);
}

const ClChartController *TStageViewFrame::GetChartController() const { return m_viewer->GetController(); }

// The empty last entry stands where the allele stage has its report factory, so this stage brings
// no report of its own.
void RegisterRawDataModule(St_Module &module)
{
    module.Name = "Raw Data";
    module.Views.StageViews.push_back(
        {StageNumber(En_Stage::RawData),
         [](ClProject &project) -> std::unique_ptr<IStageView> { return std::make_unique<TStageViewFrame>(project); },
         {}});
}

void RegisterAlleleModule(St_Module &module)
{
    module.Name = "Allele Call";
    module.Views.StageViews.push_back(
        {AlleleStage,
         [](ClProject &project) -> std::unique_ptr<IStageView> {
             auto viewer = std::make_unique<TAlleleViewerFrame>(nullptr, &project.Samples);
             // The plain pointer is taken before the move empties the unique pointer. The view
             // owns the viewer from then on, so the pointer is good for as long as the view lives,
             // and the report's cursor handler must not run after that.
             TAlleleViewerFrame *allele = viewer.get();
             return std::make_unique<TStageViewFrame>(std::move(viewer), AlleleStage, [allele](IReportFrame *report) {
                 // The viewer follows the report's cursor to its marker; a cleared
                 // marker filter (no sample, no marker) undoes the zoom.
                 if (auto *alleleReport = dynamic_cast<TAlleleReportFrame *>(report))
                     alleleReport->OnCursorMoved = [allele](ClSample *sample, ClLocus *marker, int) {
                         // A marker is zoomed to, and neither sample nor marker passes null to
                         // undo the zoom. A sample without a marker changes nothing, so the
                         // present zoom stays.
                         if (marker || !sample)
                             allele->ZoomToLocus(marker, true);
                     };
             });
         },
         [](ClProject &) -> std::unique_ptr<IReportFrame> { return std::make_unique<TAlleleReportFrame>(); }});
    // Registered under the same stage number as the view, which is how Print finds it.
    module.Views.PrintForms.push_back({"Sample Report", AlleleStage, [](ClProject &project, IStageView &view) {
                                           // Without a chart controller the state keeps its
                                           // default values, and the report is still printed from
                                           // the open samples.
                                           St_PrintChartState chart;
                                           if (const ClChartController *controller = view.GetChartController())
                                               chart = PrintChartStateOf(*controller, 1);
                                           return PrintSampleReport(&project, view.GetOpenSamples(), &chart);
                                       }});
}

// Sets up the dialogs of both stages before the registered views are installed. No view is named
// here: a new stage comes in through a Register function.
void InstallStageViews()
{
    InstallRawDataDialogs();
    SetStartPointAsker([](bool &automatic, int &start) { return ShowGetStartEndDialog(automatic, start); });
    RunOptionsTools().EditIntensityCorrection = [](bool &enabled, float *coefficients, int channelCount) {
        ShowIntensityCorrection(enabled, coefficients, channelCount);
    };
    InstallAlleleChartDialogs();
    InstallRegisteredStageViews();
}

bool PrintReportOfView(ClProject &project, IStageView &view) { return view.Print(project); }

// The controller is passed on only if the view is a TStageViewFrame that holds an allele viewer;
// the two casts check this in turn. Otherwise the dialog opens with a null controller and still
// gets the project's samples. exec blocks until it closes, so the dialog can live on the stack.
void ShowElectropherogramExport(ClProject &project, IStageView &alleleView, QWidget *owner)
{
    auto *frame = dynamic_cast<TStageViewFrame *>(&alleleView);
    auto *viewer = frame ? dynamic_cast<TAlleleViewerFrame *>(&frame->Viewer()) : nullptr;
    TDlgOutputTraceGraph dialog(owner, viewer ? viewer->GetController() : nullptr, &project.Samples);
    dialog.exec();
}
