/*
 * Puts a sample viewer behind the navigator's stage-view interface for the raw-data stage. Most
 * calls pass straight to the viewer; those that exchange lists convert between sample pointers and
 * the viewer's untyped ones. AttachTo moves the view and its tool bar between hosts, and the
 * destructor uses it to leave the last one. InstallStageViews hooks up the dialogs and the factory
 * that creates this view.
 */
#include "views/stage_qt/RawDataStageView.h"

#include "app/dialogs/RunOptionsModel.h"
#include "app/dialogs_qt/SmallDialogs.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "editors/rawdata_qt/RawDataDialogsQt.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QVBoxLayout>

namespace {

// The cast has no check, so each pointer must have been stored as a ClSample pointer. Order and
// duplicates are kept.
std::vector<ClSample *> SamplesOf(const std::vector<void *> &data)
{
    std::vector<ClSample *> samples;
    for (void *d : data)
        samples.push_back(static_cast<ClSample *>(d));
    return samples;
}

} // namespace

TRawDataStageView::TRawDataStageView(ClProject &project)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = std::make_unique<TSampleViewerFrame>(this, StageRaw, &project.Samples);
    // The handler is tested at each change rather than here, so it may be set after construction;
    // until then changes are dropped.
    m_viewer->Initialize([this](TChartContainFrame *, void *data, int change) {
        if (m_changed)
            m_changed(this, static_cast<ClSample *>(data), change);
    });
    layout->addWidget(m_viewer->Host());
}

// Leaves the host while the viewer and its tool bar frame still exist, since the members are
// destroyed after this body.
TRawDataStageView::~TRawDataStageView()
{
    if (m_host)
        AttachTo(nullptr);
}

// A null report, or one that is not a widget, reaches the viewer as null.
void TRawDataStageView::SetReportFrame(IReportFrame *report) { m_viewer->SetReportFrame(dynamic_cast<QWidget *>(report)); }

// Leaves the old host first, tool bar before view, then enters the new one, view before tool bar.
// The same host again skips the leaving part but is placed anew; null just detaches.
void TRawDataStageView::AttachTo(IViewHost *host)
{
    if (m_host && m_host != host) {
        if (auto *area = dynamic_cast<TStageArea *>(m_host))
            area->ToolBarHost().Detach();
        m_host->RemoveView(this);
    }
    m_host = host;
    if (!host)
        return;
    host->PlaceView(this);
    m_viewer->AttachTo(this, nullptr, true);
    if (auto *area = dynamic_cast<TStageArea *>(host))
        area->ToolBarHost().Attach(this, m_viewer->ToolBarFrame());
}

void TRawDataStageView::RefreshAll() { m_viewer->RefreshAll(); }

std::vector<ClSample *> TRawDataStageView::OpenInitialCharts()
{
    std::vector<void *> opened;
    m_viewer->OpenInitialCharts(opened);
    return SamplesOf(opened);
}

bool TRawDataStageView::OpenChart(ClSample *sample) { return m_viewer->ShowSample(sample, 0) != nullptr; }

void TRawDataStageView::CloseChartByData(ClSample *sample, bool relayout) { m_viewer->CloseChartByData(sample, relayout); }

void TRawDataStageView::ShowCharts(const std::vector<ClSample *> &samples)
{
    m_viewer->ShowCharts(std::vector<void *>(samples.begin(), samples.end()));
}

void TRawDataStageView::BeginUpdate() { m_viewer->BeginUpdate(); }
void TRawDataStageView::UpdateLayout() { m_viewer->UpdateLayout(); }
void TRawDataStageView::EndUpdate() { m_viewer->EndUpdate(); }
void TRawDataStageView::ShowSelected(bool undoZoom) { m_viewer->ShowSelected(undoZoom); }
void TRawDataStageView::BuildGelImage() { m_viewer->BuildGelImage(); }

std::vector<ClSample *> TRawDataStageView::GetOpenSamples()
{
    std::vector<void *> open;
    m_viewer->GetOpenSamples(open);
    return SamplesOf(open);
}

void TRawDataStageView::ShowGelImage(bool show) { m_viewer->ShowGelImage(show); }
void TRawDataStageView::ShowReport(bool show) { m_viewer->ShowReport(show); }

void InstallStageViews()
{
    InstallRawDataDialogs();
    SetStartPointAsker([](bool &automatic, int &start) { return ShowGetStartEndDialog(automatic, start); });
    RunOptionsTools().EditIntensityCorrection = [](bool &enabled, float *coefficients, int channelCount) {
        ShowIntensityCorrection(enabled, coefficients, channelCount);
    };
    // Gives null for any stage but the raw one, so callers must be ready for no view.
    SetStageViewFactory([](int stage, ClProject &project) -> std::unique_ptr<IStageView> {
        if (stage != StageRaw)
            return nullptr;
        return std::make_unique<TRawDataStageView>(project);
    });
}
