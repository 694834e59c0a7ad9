/*
 * Wraps the chart viewer frames as stage views of the project navigator. TStageViewWidget owns one
 * viewer and hands the navigator's calls on to it, turning the viewer's untyped pointers into
 * samples and back. Attaching moves the viewer's parts into this widget and its toolbar strip, and
 * detaching moves them out again, which has to happen before the widget dies. InstallStageViews
 * must run before the navigator asks for views; PrintReportOfView later reads the chart ranges
 * back from the allele viewer.
 */
#include "app/stageviews_qt/StageViews.h"

#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "reports/print_qt/SampleReportPrint.h"
#include "reports/ui/AlleleReportFrame.h"
#include "views/core/ChartController.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/allele_qt/DlgAlleleEditor.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The casts are unchecked, so the list must hold sample pointers and nothing else. Order,
// duplicates and null entries carry over unchanged.
std::vector<ClSample *> Samples(const std::vector<void *> &data)
{
    std::vector<ClSample *> samples;
    samples.reserve(data.size());
    for (void *item : data)
        samples.push_back(static_cast<ClSample *>(item));
    return samples;
}

} // namespace

TStageViewWidget::TStageViewWidget(std::unique_ptr<TSampleViewerFrame> view) : m_view(std::move(view))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBarArea = new QWidget(this);
    m_toolBarArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *toolBarLayout = new QHBoxLayout(m_toolBarArea);
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBarArea, 0);
    // The handler is looked up at each change, so one set after construction still takes effect,
    // and changes before that are dropped.
    m_view->Initialize([this](TChartContainFrame *, void *data, int change) {
        if (m_chartsChanged)
            m_chartsChanged(this, static_cast<ClSample *>(data), change);
    });
}

TStageViewWidget::~TStageViewWidget()
{
    // The view's parts live in this widget while attached; take them back first.
    m_view->AttachTo(nullptr, nullptr, false);
}

// The casts pick the wiring: a report that is no QWidget reaches the viewer as null, and cursor
// following is set up just for an allele viewer paired with an allele report. The callback keeps a
// plain pointer to the viewer, so the viewer has to live as long as the report can call it.
void TStageViewWidget::SetReportFrame(IReportFrame *report)
{
    m_view->SetReportFrame(dynamic_cast<QWidget *>(report));
    auto *viewer = dynamic_cast<TAlleleViewerFrame *>(m_view.get());
    auto *alleleReport = dynamic_cast<TAlleleReportFrame *>(report);
    if (viewer && alleleReport) {
        // The viewer follows the report's cursor to its marker.
        alleleReport->OnCursorMoved = [viewer](ClSample *, ClLocus *marker, int) {
            if (marker)
                viewer->ZoomToLocus(marker, true);
        };
    }
}

void TStageViewWidget::AttachTo(IViewHost *host)
{
    if (host) {
        m_host = host;
        host->PlaceView(this);
        // The host places the widget first, so the viewer moves into a widget that already has its
        // place in the window.
        m_view->AttachTo(this, m_toolBarArea, true);
        // The charts take the room the toolbar leaves.
        static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_view->Host(), 1);
        // Arranged again once the layout has given the view its size.
        QTimer::singleShot(0, this, [this] {
            // With this widget as the timer's context, Qt drops the call if the widget is
            // destroyed before the event loop gets to it.
            m_view->BuildGelImage();
            m_view->UpdateLayout();
        });
        return;
    }
    // A null host means detach. The viewer takes its parts back before the host lets go of the
    // widget; m_host is null after the first detach, so a second one does not reach the host.
    m_view->AttachTo(nullptr, nullptr, false);
    if (m_host)
        m_host->RemoveView(this);
    m_host = nullptr;
}

void TStageViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The gel image and the chart column share the new height.
    m_view->UpdateLayout();
}

void TStageViewWidget::RefreshAll() { m_view->RefreshAll(); }

std::vector<ClSample *> TStageViewWidget::OpenInitialCharts()
{
    std::vector<void *> out;
    m_view->OpenInitialCharts(out);
    return Samples(out);
}

bool TStageViewWidget::OpenChart(ClSample *sample) { return m_view->OpenChart(sample, true) != nullptr; }

void TStageViewWidget::CloseChartByData(ClSample *sample, bool relayout) { m_view->CloseChartByData(sample, relayout); }

std::vector<ClSample *> TStageViewWidget::GetFixedCharts()
{
    std::vector<void *> out;
    m_view->GetFixedCharts(out);
    return Samples(out);
}

void TStageViewWidget::ShowCharts(const std::vector<ClSample *> &samples)
{
    m_view->ShowCharts(std::vector<void *>(samples.begin(), samples.end()));
}

void TStageViewWidget::BeginUpdate() { m_view->BeginUpdate(); }
void TStageViewWidget::UpdateLayout() { m_view->UpdateLayout(); }
void TStageViewWidget::EndUpdate() { m_view->EndUpdate(); }
void TStageViewWidget::ShowSelected(bool focusFirst) { m_view->ShowSelected(focusFirst); }
void TStageViewWidget::BuildGelImage() { m_view->BuildGelImage(); }

std::vector<ClSample *> TStageViewWidget::GetOpenSamples()
{
    std::vector<void *> out;
    m_view->GetOpenSamples(out);
    return Samples(out);
}

void TStageViewWidget::ShowGelImage(bool show) { m_view->ShowGelImage(show); }
void TStageViewWidget::ShowReport(bool show) { m_view->ShowReport(show); }

void InstallStageViews()
{
    InstallAlleleChartDialogs();
    // A null result means the stage has no view of its own; that holds for every stage but 0 and
    // 1.
    SetStageViewFactory([](int stage, ClProject &project) -> std::unique_ptr<IStageView> {
        if (stage == 0)
            return std::make_unique<TStageViewWidget>(
                std::make_unique<TSampleViewerFrame>(nullptr, StageRaw, &project.Samples));
        if (stage == 1)
            return std::make_unique<TStageViewWidget>(std::make_unique<TAlleleViewerFrame>(nullptr, &project.Samples));
        return nullptr;
    });
    SetReportFrameFactory([](int stage, ClProject &) -> std::unique_ptr<IReportFrame> {
        if (stage == 1)
            return std::make_unique<TAlleleReportFrame>();
        return nullptr;
    });
}

bool PrintReportOfView(ClProject &project, IStageView &view)
{
    // Both casts must succeed: the raw viewer of stage 0, or a view of another class, gives false
    // and prints nothing.
    auto *widget = dynamic_cast<TStageViewWidget *>(&view);
    auto *viewer = widget ? dynamic_cast<TAlleleViewerFrame *>(&widget->View()) : nullptr;
    if (!viewer)
        return false;
    // Without a controller the chart state keeps its defaults. HasYRange takes GetYRange's answer,
    // which tells whether YMin and YMax were obtained.
    St_PrintChartState chart;
    if (const ClChartController *controller = viewer->GetController()) {
        chart.AutoY = controller->GetAutoY();
        controller->GetXRange(chart.XMin, chart.XMax);
        chart.HasYRange = controller->GetYRange(1, chart.YMin, chart.YMax);
    }
    return PrintSampleReport(&project, view.GetOpenSamples(), &chart);
}
