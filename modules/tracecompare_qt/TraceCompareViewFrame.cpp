/*
 * Shows the compared samples' charts under a fixed reference chart, with a toolbar list to choose
 * the reference. A choice there sets the reference in the compare set, runs the comparison again
 * and then updates the charts and a visible report. Each compare chart gets its unit by looking up
 * its sample in the set, when it is opened or prepared and at a full refresh. The reference chart
 * is registered with the chart controller but stands outside the scrolled charts, so the layout
 * reserves its height separately.
 */
#include "modules/tracecompare_qt/TraceCompareViewFrame.h"

#include "app/navigator/StageView.h"
#include "app/project/SampleArray.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"
#include "settings/FragConfig.h"
#include "views/core/ChartController.h"
#include "views/core/ChartLayout.h"
#include "views/ui/QcPlotWidget.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The reference chart keeps its "Reference: " title through every redraw of it.
class TReferenceChart : public TAlleleChartWidget {
public:
    using TAlleleChartWidget::TAlleleChartWidget;

protected:
    // The base class sets the title first and the prefix is added afterwards. The startsWith test
    // keeps repeated calls from stacking the prefix.
    void TitleChanged() override
    {
        TAlleleChartWidget::TitleChanged();
        const QList<QLabel *> labels = TitlePanel()->findChildren<QLabel *>();
        if (!labels.isEmpty() && GetSample() && !labels.front()->text().startsWith("Reference: "))
            labels.front()->setText("Reference: " + labels.front()->text());
    }
};

// The reference list and ReferenceChange both use this order, so a list index is also an index
// into this vector. A null array gives an empty vector.
std::vector<ClSample *> EnabledSamples(ClSampleArray *samples)
{
    std::vector<ClSample *> enabled;
    if (samples)
        samples->GetEnabledSamples(enabled);
    return enabled;
}

} // namespace

TTraceCompareToolBarFrame::TTraceCompareToolBarFrame(TTraceCompareViewFrame *owner, uint8_t stage,
                                                     ClSampleArray *samples, ClChartController *controller)
    : TAlleleToolBarFrame(owner, stage, samples, controller), m_viewer(owner)
{
    ToolBar()->addSeparator();
    // Not shown on the toolbar; the action toggles the texts.
    m_peakProba = ToolBar()->addAction("Peak Probability");
    m_peakProba->setObjectName("tbPeakProba");
    m_peakProba->setToolTip("Peak Probability");
    m_peakProba->setVisible(false);
    connect(m_peakProba, &QAction::triggered, this, [this] { PeakProbaClick(); });
    auto *panel = new QWidget(ToolBar());
    panel->setObjectName("Panel2");
    panel->setFixedWidth(307);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 0);
    row->addWidget(new QLabel(" Reference:", panel));
    m_reference = new QComboBox(panel);
    m_reference->setObjectName("cbReference");
    m_reference->setToolTip("Reference Sample");
    m_reference->setFixedWidth(242);
    row->addWidget(m_reference, 1);
    ToolBar()->addWidget(panel);
    connect(m_reference, &QComboBox::currentIndexChanged, this, [this](int) { ReferenceChange(); });
}

// Adding the first item to an empty combo box selects it and emits currentIndexChanged. m_filling
// makes ReferenceChange ignore that; otherwise filling the list would start a comparison. A sample
// that is null or not enabled leaves nothing selected.
void TTraceCompareToolBarFrame::FillReferenceCombo(ClSample *selected)
{
    m_filling = true;
    m_reference->clear();
    int index = -1;
    const std::vector<ClSample *> enabled = EnabledSamples(Samples());
    for (std::size_t k = 0; k < enabled.size(); ++k) {
        m_reference->addItem(QString::fromStdString(enabled[k]->GetDisplayName(false)));
        if (enabled[k] == selected)
            index = static_cast<int>(k);
    }
    m_reference->setCurrentIndex(index);
    m_filling = false;
}

void TTraceCompareToolBarFrame::PeakProbaClick()
{
    ClChartController *controller = m_viewer->GetController();
    if (!controller)
        return;
    std::vector<TParentChartFrame *> charts;
    controller->GetCharts(charts);
    // The controller also holds the reference chart, which the cast skips. Each compare chart
    // flips its own flag.
    for (TParentChartFrame *chart : charts)
        if (auto *compare = dynamic_cast<TTraceCompareFrame *>(chart))
            compare->TogglePeakProbability();
}

void TTraceCompareToolBarFrame::ReferenceChange()
{
    const int index = m_reference->currentIndex();
    ClTraceCompareSet *set = m_viewer->GetCompareSet();
    if (m_filling || index < 0 || !set)
        return;
    const std::vector<ClSample *> enabled = EnabledSamples(Samples());
    // The enabled samples are collected anew, so there may now be fewer of them than when the list
    // was filled.
    if (index >= static_cast<int>(enabled.size()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ClSample *sample = enabled[static_cast<std::size_t>(index)];
    // The order matters: the comparison needs the new reference, and the charts and report show
    // its results. A hidden report is not refreshed.
    set->SetReference(sample);
    set->Compare(nullptr);
    m_viewer->SetReferenceSample(sample);
    if (auto *report = dynamic_cast<IReportFrame *>(m_viewer->Report()); report && m_viewer->Report()->isVisible())
        report->RefreshReport();
    QGuiApplication::restoreOverrideCursor();
}

TTraceCompareViewFrame::TTraceCompareViewFrame(QWidget *owner, ClTraceCompareSet *set, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_set(set), m_reference(new TReferenceChart(this))
{
    m_reference->setObjectName("ReferenceChart");
    // Only a starting height; UpdateLayout replaces it with the share of one chart.
    m_reference->setFixedHeight(93);
    m_layout->insertWidget(0, m_reference);
    QcPlot()->hide();
}

// Null while there is no toolbar or it is of another type, so callers test the result.
TTraceCompareToolBarFrame *TTraceCompareViewFrame::TraceCompareToolBar() const
{
    return dynamic_cast<TTraceCompareToolBarFrame *>(ToolBarFrame());
}

TParentChartFrame *TTraceCompareViewFrame::NewChartFrame()
{
    auto *chart = new TTraceCompareFrame(nullptr);
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
        // The trace-compare report shows the edited peaks too.
        if (auto *report = dynamic_cast<TTraceCompareReportFrame *>(Report()))
            report->UpdateReport(FragConfig.AutoSort, true);
    };
    return chart;
}

void TTraceCompareViewFrame::Initialize(TContainerChartsChangedEvent event)
{
    // The event is moved into the base class and must not be used after this call. The reference
    // chart is added afterwards, if there is a controller by then.
    TAlleleViewerFrame::Initialize(std::move(event));
    if (GetController())
        GetController()->AddChart(m_reference);
}

// Reports no fixed charts, since the reference has its own widget above the scroll box.
void TTraceCompareViewFrame::GetFixedCharts(std::vector<ClSample *> &out) { out.clear(); }

TParentChartFrame *TTraceCompareViewFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    TParentChartFrame *chart = TSampleViewerFrame::OpenChart(data, scrollIntoView);
    if (auto *compare = dynamic_cast<TTraceCompareFrame *>(chart); compare && m_set) {
        compare->SetCompareUnit(m_set->FindUnit(GetSampleOf(data)));
        compare->RefreshPoissonChart();
    }
    return chart;
}

// Looks up the unit by the sample the chart now shows. Without a compare set the chart keeps the
// unit it had.
void TTraceCompareViewFrame::PrepareChart(TParentChartFrame *chart)
{
    TAlleleViewerFrame::PrepareChart(chart);
    if (auto *compare = dynamic_cast<TTraceCompareFrame *>(chart); compare && m_set)
        compare->SetCompareUnit(m_set->FindUnit(compare->GetSample()));
}

void TTraceCompareViewFrame::UpdateLayout()
{
    // The reference chart takes the height of one chart: the client height
    // less the splitter and the scroll bar, shared by the charts in a page and
    // the reference.
    const int limit = ChartsInPageLimit();
    const int open = GetChartCount();
    // The added one stands for the reference and also keeps the divisor above zero when no chart
    // is open. With a limit of 4 and 6 open charts n is 5, so 500 pixels give 100 each; with a
    // limit of 0 all 6 count and n is 7.
    const int n = (limit > 0 ? std::min(open, limit) : open) + 1;
    auto *splitter = qobject_cast<QSplitter *>(ScrollBox()->parentWidget());
    int available = contentsRect().height();
    if (splitter) {
        // isHidden is true only for widgets hidden explicitly, so the panes are also counted
        // before the window is first shown.
        for (int i = 0; i < splitter->count(); ++i)
            if (splitter->widget(i) != ScrollBox() && !splitter->widget(i)->isHidden())
                available -= splitter->widget(i)->height() + splitter->handleWidth();
    }
    if (!XScrollBar()->isHidden())
        available -= XScrollBar()->height();
    const int h = std::max(1, available / n);
    // A new height is applied first and the charts follow from the resize. Only when the reference
    // already has its height does the base class arrange them directly, which ends the cycle.
    if (m_reference->height() != h) {
        m_reference->setFixedHeight(h);
        // The scroll box's resize arranges the charts.
        ScrollBox()->resize(ScrollBox()->width(), std::max(0, available - h));
        return;
    }
    TAlleleViewerFrame::UpdateLayout();
}

TSampleToolBarFrame *TTraceCompareViewFrame::CreateToolBar()
{
    return new TTraceCompareToolBarFrame(this, GetStage(), Samples(), GetController());
}

// The argument is ignored: the gel image stays off in this viewer.
void TTraceCompareViewFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

// RefreshAll passes null when there is no compare set. The reference chart is removed from the
// controller and added again after its sample changes, and the compare charts drop their selected
// peak before they redraw.
void TTraceCompareViewFrame::SetReferenceSample(ClSample *sample)
{
    m_reference->SetData(sample);
    MarkReferenceTitle();
    if (ClChartController *controller = GetController()) {
        controller->RemoveChart(m_reference);
        controller->AddChart(m_reference);
    }
    for (int i = 0; i < GetChartCount(); ++i)
        if (auto *compare = dynamic_cast<TTraceCompareFrame *>(GetChart(i))) {
            compare->SelectPeak(nullptr);
            compare->UpdateView();
        }
}

// Units come first, because SetReferenceSample redraws the compare charts. The toolbar list is
// filled without starting a comparison. The title is marked again after the base refresh, and last
// the reference chart's zoom is undone.
void TTraceCompareViewFrame::RefreshAll()
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (auto *compare = dynamic_cast<TTraceCompareFrame *>(GetChart(i)); compare && m_set)
            compare->SetCompareUnit(m_set->FindUnit(compare->GetSample()));
    ClSample *reference = m_set ? m_set->GetReferenceSample() : nullptr;
    SetReferenceSample(reference);
    if (TTraceCompareToolBarFrame *toolBar = TraceCompareToolBar())
        toolBar->FillReferenceCombo(reference);
    TSampleViewerFrame::RefreshAll();
    MarkReferenceTitle();
    m_reference->ChartZoomUndone(nullptr);
}

// Adds the prefix under the same test as TReferenceChart::TitleChanged, but without asking for a
// sample, so an empty reference chart is marked too.
void TTraceCompareViewFrame::MarkReferenceTitle()
{
    const QList<QLabel *> labels = m_reference->TitlePanel()->findChildren<QLabel *>();
    if (!labels.isEmpty() && !labels.front()->text().startsWith("Reference: "))
        labels.front()->setText("Reference: " + labels.front()->text());
}
