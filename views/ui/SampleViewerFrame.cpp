/*
 * Builds the view of one stage: a host panel holds a splitter with the view on the left and the
 * optional report on the right, and the view stacks the gel image over the chart column.
 * Initialize has to run before the view is used, since the controller and the toolbar it creates
 * serve most later calls. AttachTo then docks the host and the toolbar, which may sit under
 * different parents. Changed sample data reaches the gel lanes and the open charts through
 * RefreshAll. Ownership is split: the view deletes its host and toolbar, but only borrows the
 * report.
 */
#include "views/ui/SampleViewerFrame.h"

#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "views/core/ChartLayout.h"
#include "views/ui/QcPlotWidget.h"
#include "views/ui/SampleChartWidget.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/chart/ChartModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {
TStartPointAsker g_startPointAsker;
} // namespace

// The panel that holds the view and the report. The view owns it; when its
// owner frees it first, it tells the view, which then leaves it alone.
class TViewHostPanel : public QWidget {
public:
    // The flag lives in the view. Whichever side dies first, the panel's destructor body runs
    // before QWidget frees the children, so a view destroyed as a child already finds the flag
    // set.
    TViewHostPanel(QWidget *owner, bool *gone) : QWidget(owner), m_gone(gone) {}
    ~TViewHostPanel() override { *m_gone = true; }

private:
    bool *m_gone;
};

// Returns the previous asker, so that a caller can put it back afterwards.
TStartPointAsker SetStartPointAsker(TStartPointAsker asker)
{
    std::swap(g_startPointAsker, asker);
    return asker;
}

// The base gets no parent because the report splitter adopts the view a few lines further down;
// the owner becomes the parent of the host panel instead.
TSampleViewerFrame::TSampleViewerFrame(QWidget *owner, uint8_t stage, ClSampleArray *samples)
    : TChartContainFrame(nullptr), m_stage(stage), m_samples(samples)
{
    m_host = new TViewHostPanel(owner, &m_hostGone);
    auto *hostLayout = new QHBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    // The view and, at its right, the report, with a 3-pixel splitter.
    m_reportSplitter = new QSplitter(Qt::Horizontal, m_host);
    m_reportSplitter->setHandleWidth(3);
    m_reportSplitter->setChildrenCollapsible(false);
    m_reportSplitter->addWidget(this);
    hostLayout->addWidget(m_reportSplitter, 1);

    m_qcPlot = new TQcPlotWidget(this);
    m_qcPlot->ClearData();
    // Scans are multiplied by this factor to give x values: 5000 scans span 0 to 5000 in stage 0
    // and 0 to 500 in the other stages. GetFullXRange uses the same factor.
    m_qcPlot->SetXScale(stage == 0 ? 1.0f : 0.1f);
    // Mode 0 is not the single-chart mode here, so picking a lane adds its chart and leaves the
    // open ones alone.
    m_qcPlot->OnShowSample = [this](ClSample *sample) { ShowSample(sample, 0); };
    // The context menu opens on a right click only: a right drag pans.
    m_qcPlot->Chart().Model().OnClick = [this](St_ChartMouseEvent &e) {
        if (e.Button != Qt::RightButton || !m_qcPlot->MenuAllowed())
            return;
        QMenu menu;
        menu.addAction("&Get Start Point", [this] { GetStartPointClick(); });
        menu.exec(m_qcPlot->Chart().mapToGlobal(QPoint(e.X, e.Y)));
    };
    m_xScrollBarEnabled = true;
    // Gel image above the chart column, with a splitter between them.
    m_layout->removeWidget(ScrollBox());
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_qcPlot);
    m_splitter->addWidget(ScrollBox());
    // Extra height goes to the charts; the gel image keeps the height that UpdateLayout gives it.
    m_splitter->setStretchFactor(1, 1);
    m_layout->addWidget(m_splitter, 1);
}

TSampleViewerFrame::~TSampleViewerFrame()
{
    // The toolbar may hang under a foreign parent, so it is deleted explicitly. If that parent has
    // already freed it, the QPointer is null and the delete does nothing.
    delete m_toolBar;
    if (GetController())
        GetController()->RemoveChart(m_qcPlot);
    if (!m_hostGone) {
        // The view is itself a descendant of the host. Without leaving the splitter first,
        // deleting the host would destroy the view a second time.
        setParent(nullptr);
        // The report is not owned, so it has to leave the splitter before the host deletes its
        // children.
        if (m_report && m_report->parentWidget() == m_reportSplitter)
            m_report->setParent(nullptr);
        delete m_host;
    }
}

TParentChartFrame *TSampleViewerFrame::NewChartFrame() { return new TSampleChartWidget(nullptr, int8_t(m_stage)); }

bool TSampleViewerFrame::GetFullXRange(float &from, float &to)
{
    from = 0;
    to = m_qcPlot->MaxScanCount() * m_qcPlot->GetXScale();
    return true;
}

// The base call comes first because the controller is used right after it. The toolbar is made
// here and not in the constructor, where a derived class's CreateToolBar would not yet be called.
// Deleting the old toolbar lets the method run again.
void TSampleViewerFrame::Initialize(TContainerChartsChangedEvent event)
{
    TChartContainFrame::Initialize(std::move(event));
    GetController()->AddChart(m_qcPlot);
    delete m_toolBar;
    m_toolBar = CreateToolBar();
    m_toolBar->hide();
}

TSampleToolBarFrame *TSampleViewerFrame::CreateToolBar()
{
    // The sized stages' toolbar derives from this one and is made by its view.
    return new TSampleToolBarFrame(this, m_stage, m_samples, GetController());
}

// Both tests apply to the sample that GetSampleOf yields, which a derived view may map from
// different chart data. A null or disabled sample is refused.
bool TSampleViewerFrame::CanOpenChart(ClSample *data)
{
    ClSample *sample = GetSampleOf(data);
    return TChartContainFrame::CanOpenChart(sample) && sample && !sample->Status.Disabled;
}

QWidget *TSampleViewerFrame::CloseButtonCorner(TParentChartFrame *chart) const
{
    auto *sampleChart = dynamic_cast<TSampleChartWidget *>(chart);
    return sampleChart ? sampleChart->ReservedPanel() : nullptr;
}

void TSampleViewerFrame::AddCloseButton(QWidget *corner, TParentChartFrame *chart)
{
    corner->setFixedWidth(18);
    auto *button = new QToolButton(corner);
    button->setAutoRaise(true);
    button->setText(QString::fromUtf8("\u00d7"));
    button->setToolTip("Close Chart");
    button->setGeometry(2, 0, 16, 16);
    // Closed after the click has returned: the button belongs to the chart.
    connect(button, &QToolButton::clicked, this, [this, chart] {
        // The data is read at click time, because RefreshAll may have given the chart new data
        // since the button was made. The queued call carries the data and not the chart pointer,
        // and Qt drops it if the view is destroyed first.
        ClSample *data = chart->GetData();
        QMetaObject::invokeMethod(this, [this, data] { CloseChartByData(data, true); }, Qt::QueuedConnection);
    });
}

TParentChartFrame *TSampleViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    // Taken before the base call, after which the chart would count as open in any case. It lets a
    // chart that is already open pass although its sample may no longer be opened, and it prevents
    // a second close button.
    const bool wasOpen = FindChart(data) != nullptr;
    if (!CanOpenChart(data) && !wasOpen)
        return nullptr;
    TParentChartFrame *chart = TChartContainFrame::OpenChart(data, scrollIntoView);
    if (chart && !wasOpen && CloseButtonsShown)
        if (QWidget *corner = CloseButtonCorner(chart))
            AddCloseButton(corner, chart);
    return chart;
}

void TSampleViewerFrame::ShowSelected(bool undoZoom)
{
    TChartContainFrame::ShowSelected(undoZoom);
    m_qcPlot->RepaintChart();
}

void TSampleViewerFrame::UpdateLayout()
{
    // isHidden reports only an explicit hide, so the gel height is also worked out while a parent
    // is not yet on screen.
    if (!m_qcPlot->isHidden()) {
        const int total = m_splitter->height() + XScrollBar()->height();
        const int h = GelHeightInView(height(), m_splitter->handleWidth(),
                                      XScrollBar()->isHidden() ? 0 : XScrollBar()->height(), GetChartCount(),
                                      ChartsInPageLimit());
        if (m_qcPlot->height() != h && total > 0) {
            // With a splitter 600 high, a handle of 2 and a gel height of 150, the charts get 448.
            // The lower bound of 0 covers a splitter smaller than the gel image.
            m_splitter->setSizes({h, std::max(0, m_splitter->height() - h - m_splitter->handleWidth())});
            return; // the scroll box's resize arranges the charts
        }
    }
    TChartContainFrame::UpdateLayout();
}

void TSampleViewerFrame::ShowGelImage(bool show)
{
    m_qcPlot->setVisible(show);
    UpdateLayout();
}

void TSampleViewerFrame::BuildGelImage()
{
    m_qcPlot->ClearData();
    if (m_samples)
        for (int i = 0; i < m_samples->GetCount(); ++i) {
            ClSample *sample = m_samples->GetItem(i);
            if (sample->Status.Disabled)
                continue;
            int32_t start = 0;
            int32_t end = 0;
            sample->GetDataRange(start, end, m_stage);
            m_qcPlot->AddLane(sample, &sample->GetData(m_stage).Traces, start, end, sample->GetDisplayName(false));
        }
    m_qcPlot->UpdateImageExtent();
    m_qcPlot->RepaintChart();
}

// Lanes and charts are emptied before anything is rebuilt. The open data and the channel flags are
// therefore collected first, and the flags are applied again once the toolbar and the charts are
// up to date.
void TSampleViewerFrame::RefreshAll()
{
    if (!GetController() || !m_toolBar)
        return; // not initialised yet
    m_qcPlot->ClearData();
    std::vector<ClSample *> open;
    GetOpenSamples(open);
    for (int i = 0; i < GetChartCount(); ++i)
        GetChart(i)->ClearData();
    char flags[MaxViewChannels];
    GetController()->GetChannelVisibility(flags, MaxViewChannels);
    m_toolBar->RefreshFromData();
    BuildGelImage();
    // Runs downwards so that closing a chart cannot disturb the pairing of open[i] with chart i:
    // closing 1 of 0 to 2 can only move chart 2, which is already done.
    for (int i = int(open.size()) - 1; i >= 0; --i) {
        ClSample *sample = GetSampleOf(open[size_t(i)]);
        if (!sample || sample->Status.Disabled)
            CloseChartOf(i, open[size_t(i)], true);
        else
            GetChart(i)->SetData(open[size_t(i)]);
    }
    SetChannelFlags(flags, MaxViewChannels);
    GetController()->RefreshAll();
}

// Opens just the first sample that can be opened, so out ends up with one entry or none.
void TSampleViewerFrame::OpenInitialCharts(std::vector<ClSample *> &out)
{
    CloseAllCharts();
    out.clear();
    if (!m_samples)
        return;
    for (int i = 0; i < m_samples->GetCount(); ++i)
        if (OpenChart(m_samples->GetItem(i), true)) {
            out.push_back(m_samples->GetItem(i));
            return;
        }
}

// An open chart is scrolled to and made active in either mode. Single-chart mode then reduces the
// column to the fixed charts plus this one, while the other modes add a chart if needed. Null
// means the sample could not be shown.
TParentChartFrame *TSampleViewerFrame::ShowSample(ClSample *data, int mode)
{
    ClRunCursorSetup wait;
    TParentChartFrame *open = FindChart(data);
    if (open) {
        ScrollIntoView(open);
        GetController()->SetActiveChart(open);
    }
    if (IsSingleChartMode(mode)) {
        if (!open || GetChartCount() > 1) {
            std::vector<ClSample *> list;
            GetFixedCharts(list);
            if (std::find(list.begin(), list.end(), data) == list.end())
                list.push_back(data);
            // Checked before ShowCharts, so a refused sample leaves the present charts standing.
            if (!CanOpenChart(data))
                return nullptr;
            ShowCharts(list);
            return GetChartCount() > 0 ? GetChart(GetChartCount() - 1) : nullptr;
        }
        return open;
    }
    if (!open)
        open = OpenChart(data, true);
    return open;
}

void TSampleViewerFrame::SetReportFrame(QWidget *report)
{
    m_report = report;
    if (m_report)
        m_report->hide();
}

// The index checks allow repeated calls without adding a widget to a layout or splitter twice.
void TSampleViewerFrame::AttachTo(QWidget *parent, QWidget *toolbarHost, bool withReport)
{
    m_host->setParent(parent);
    if (parent) {
        if (parent->layout() && parent->layout()->indexOf(m_host) < 0)
            parent->layout()->addWidget(m_host);
        // Remembered because ShowReport, which may be called later on its own, does nothing while
        // the report is disabled.
        m_reportEnabled = withReport;
        if (withReport && m_report) {
            if (m_reportSplitter->indexOf(m_report) < 0)
                m_reportSplitter->addWidget(m_report);
            ShowReport(FragConfig.CurrentShowReport);
        }
        // Qt hides a widget when its parent changes, so it has to be shown again explicitly.
        m_host->show();
    } else {
        if (m_report && m_report->parentWidget() == m_reportSplitter)
            m_report->setParent(nullptr);
        // The toolbar comes back to the view.
        if (m_toolBar) {
            m_toolBar->hide();
            m_toolBar->setParent(this);
        }
    }
    if (toolbarHost && m_toolBar) {
        m_toolBar->setParent(toolbarHost);
        if (toolbarHost->layout() && toolbarHost->layout()->indexOf(m_toolBar) < 0)
            toolbarHost->layout()->addWidget(m_toolBar);
        m_toolBar->show();
    }
    if (parent)
        ShowGelImage(FragConfig.CurrentShowGelImage);
}

void TSampleViewerFrame::ShowReport(bool show)
{
    if (!m_report || !m_reportEnabled || m_reportSplitter->indexOf(m_report) < 0)
        return;
    const int width = m_reportSplitter->width();
    if (show) {
        m_report->show();
        // At a width of 1000 and 40 percent the report gets 400 and the view 597, after the
        // 3-pixel handle.
        const int reportWidth = width * m_reportWidthPercent / 100;
        m_reportSplitter->setSizes({width - reportWidth - m_reportSplitter->handleWidth(), reportWidth});
    } else {
        // Keeps the share the user dragged to for the next show: 300 of 1000 is stored as 30. A
        // report that is not visible or a zero width has no usable share, so the old value stays.
        if (m_report->isVisible() && width > 0)
            m_reportWidthPercent = m_report->width() * 100 / width;
        m_report->hide();
    }
}

void TSampleViewerFrame::SelectChannel(int dye, bool exclusive)
{
    if (m_toolBar)
        m_toolBar->SelectChannel(dye, exclusive);
}

int TSampleViewerFrame::SetChannelFlags(const char *flags, int count)
{
    return m_toolBar ? m_toolBar->SetChannelFlags(flags, count) : 0;
}

int TSampleViewerFrame::GetOpenSamples(std::vector<ClSample *> &out) const
{
    out.clear();
    for (int i = 0; i < GetChartCount(); ++i)
        out.push_back(GetChart(i)->GetData());
    return int(out.size());
}

void TSampleViewerFrame::GetStartPointClick()
{
    ClProject *project = g_CurrentProject;
    if (!project || !g_startPointAsker || !m_samples)
        return;
    St_DataProcOption &options = project->Options;
    // The asker works on copies, so a cancelled dialog leaves the project options untouched.
    bool automatic = options.IsAutoStartEnd != 0;
    int start = options.ValidDataStart;
    if (!g_startPointAsker(automatic, start))
        return;
    options.IsAutoStartEnd = automatic ? 1 : 0;
    if (automatic) {
        m_samples->DetectDataStarts();
    } else {
        // The unsigned end is capped before the cast to int; 4294967295 becomes 2147483647 and not
        // a negative number.
        start = ManualDataStart(start, int(std::min<uint32_t>(options.ValidDataEnd, INT32_MAX)));
        options.ValidDataStart = start;
        for (int i = 0; i < m_samples->GetCount(); ++i)
            m_samples->GetItem(i)->SetDataRange(start, m_stage);
    }
    // The data ranges have changed, and the gel lanes read them only when the image is built.
    RefreshAll();
}
