/*
 * Keeps an ordered column of chart frames in a scroll area, with m_charts, the controller's group
 * and the child widgets of m_content changed together. Initialize has to run before the first
 * chart is opened, because it creates the controller that OpenChart requires. Opening, closing and
 * ShowCharts report their changes through FireChanged, while ArrangeCharts gives the frames their
 * geometry and restores the relative scroll position. The horizontal bar and the controller's X
 * range drive each other: the range callback ends in SyncScrollBar, a move of the bar in
 * XScrollBarChange, and m_syncingBar breaks the circle.
 */
#include "views/ui/ChartContainFrame.h"

#include "settings/FragConfig.h"
#include "views/core/ChartLayout.h"
#include "views/ui/SampleChartWidget.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

TChartContainFrame::TChartContainFrame(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_xScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_xScrollBar->setFixedHeight(16);
    m_xScrollBar->setToolTip("Scroll Chart");
    m_xScrollBar->setRange(0, XScrollBarMax - 5 + 1);
    m_xScrollBar->setPageStep(5);
    m_xScrollBar->setSingleStep(1);
    m_xScrollBar->hide();
    // Changes made by SyncScrollBar are ignored here; otherwise the bar's whole-number position
    // would be sent back to the controller as a new X range.
    connect(m_xScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        if (!m_syncingBar)
            XScrollBarChange(position);
    });
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // ArrangeCharts sizes the content widget itself, so the scroll area must not stretch it to the
    // viewport.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_scrollBox->setWidget(m_content);
    m_scrollBox->viewport()->installEventFilter(this);
    // The position is remembered as a share of the range, so it survives a change of chart
    // heights: 300 of 1200 is kept as 0.25. Nothing is stored while m_updating is raised, or when
    // the range is 0 and there is no share to take.
    connect(m_scrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int range = m_scrollBox->verticalScrollBar()->maximum();
        if (range > 0 && !m_updating)
            m_relativeScroll = float(value) / float(range);
    });
    m_layout->addWidget(m_xScrollBar);
    m_layout->addWidget(m_scrollBox, 1);
}

TChartContainFrame::~TChartContainFrame()
{
    // The charts leave the group before they go.
    for (TParentChartFrame *chart : m_charts) {
        // There is no controller if Initialize was never called.
        if (m_controller)
            m_controller->RemoveChart(chart);
        delete WidgetOf(chart);
    }
    m_charts.clear();
}

QWidget *TChartContainFrame::WidgetOf(TParentChartFrame *chart) { return dynamic_cast<QWidget *>(chart); }

TParentChartFrame *TChartContainFrame::NewChartFrame() { return new TSampleChartWidget(m_content, 0); }

ClChartController *TChartContainFrame::CreateController() { return new ClChartController; }

// CreateController is virtual, so it is called here and not in the constructor, where a derived
// override would not be reached. A second call would replace the controller that the open charts
// were added to.
void TChartContainFrame::Initialize(TContainerChartsChangedEvent event)
{
    m_controller.reset(CreateController());
    m_changed = std::move(event);
    m_controller->SetXRangeCallback([this](float xMin, float xMax) { SyncScrollBar(xMin, xMax); });
}

void TChartContainFrame::FireChanged(ClSample *data, int change)
{
    if (m_changed)
        m_changed(this, data, change);
}

bool TChartContainFrame::CanOpenChart(ClSample *data)
{
    return data && MayOpenAnotherChart(GetChartCount(), FragConfig.MaxOpenChartLimited, FragConfig.DoSampleGrouping,
                                       OpenChartLimit());
}

TParentChartFrame *TChartContainFrame::FindChart(const ClSample *data) const
{
    for (TParentChartFrame *chart : m_charts)
        if (chart->GetData() == data)
            return chart;
    return nullptr;
}

void TChartContainFrame::ScrollIntoView(TParentChartFrame *chart)
{
    if (QWidget *w = WidgetOf(chart))
        m_scrollBox->ensureWidgetVisible(w, 0, 0);
}

TParentChartFrame *TChartContainFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    // A sample that is already open gets its frame refreshed and scrolled to, whatever
    // scrollIntoView says. The chart limit is not asked and no change is reported.
    if (TParentChartFrame *open = FindChart(data)) {
        open->SetData(data);
        PrepareChart(open);
        m_controller->SyncChart(open);
        ScrollIntoView(open);
        return open;
    }
    if (!CanOpenChart(data) || !m_controller)
        return nullptr;
    TParentChartFrame *chart = NewChartFrame();
    if (!chart)
        return nullptr;
    chart->SetData(data);
    // PrepareChart sees a frame that has its data but has not yet joined the group.
    PrepareChart(chart);
    m_controller->AddChart(chart);
    m_charts.push_back(chart);
    QWidget *w = WidgetOf(chart);
    w->setParent(m_content);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    w->show();
    // Without scrollIntoView the new chart has no place in the column yet; the caller must call
    // UpdateLayout, as ShowCharts does once for its whole batch.
    if (scrollIntoView) {
        UpdateLayout();
        ScrollIntoView(chart);
    }
    FireChanged(chart->GetData(), 1);
    return chart;
}

void TChartContainFrame::CloseChart(int index, bool relayout)
{
    if (index >= 0 && index < GetChartCount())
        CloseChartOf(index, m_charts[size_t(index)]->GetData(), relayout);
}

// The frame leaves the controller and the list before it is deleted, so neither holds a dangling
// pointer. The handler runs after that and already sees the smaller count, which is why the sample
// is passed in instead of being read from the chart.
void TChartContainFrame::CloseChartOf(int index, ClSample *data, bool relayout)
{
    if (index < 0 || index >= GetChartCount())
        return;
    TParentChartFrame *chart = m_charts[size_t(index)];
    m_controller->RemoveChart(chart);
    m_charts.erase(m_charts.begin() + index);
    delete WidgetOf(chart);
    FireChanged(data, 0);
    if (relayout)
        UpdateLayout();
}

void TChartContainFrame::CloseChartByData(const ClSample *data, bool relayout)
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (m_charts[size_t(i)]->GetData() == data) {
            CloseChart(i, relayout);
            return;
        }
}

void TChartContainFrame::CloseAllCharts()
{
    // The count is taken once and index 0 closed that many times, as the rest move up after each
    // removal. No layout is done, so the content keeps its old size until UpdateLayout.
    for (int n = GetChartCount(); n > 0; --n)
        CloseChart(0, false);
}

// Calls may nest; painting resumes only when the outermost EndUpdate brings the counter back to 0.
// The raised counter also stops the scroll position from being remembered.
void TChartContainFrame::BeginUpdate()
{
    if (m_updating++ == 0)
        m_content->setUpdatesEnabled(false);
}

void TChartContainFrame::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        m_content->setUpdatesEnabled(true);
}

// Reuses frames by position instead of rebuilding the column. With A, B, C open and the list B, C,
// the third frame is closed first (C, 0). Slot 0 then goes from A to B and reports A closed and B
// opened; slot 1 goes from B to C and reports only C opened, since B is still in the list.
int TChartContainFrame::ShowCharts(const std::vector<ClSample *> &list)
{
    BeginUpdate();
    const int n = int(list.size());
    const int m = GetChartCount();
    while (GetChartCount() > n)
        CloseChart(n, false);
    const int kept = GetChartCount();
    // The old samples are noted before any slot changes, because SetData overwrites what the
    // comparisons below need.
    std::vector<ClSample *> old(size_t(kept), nullptr);
    std::vector<bool> absent(size_t(kept), true);
    for (int j = 0; j < kept; ++j) {
        old[size_t(j)] = m_charts[size_t(j)]->GetData();
        absent[size_t(j)] = std::find(list.begin(), list.end(), old[size_t(j)]) == list.end();
    }
    for (int l = 0; l < kept; ++l) {
        TParentChartFrame *chart = m_charts[size_t(l)];
        if (old[size_t(l)] == list[size_t(l)]) {
            chart->UpdateView();
            continue;
        }
        chart->SetData(list[size_t(l)]);
        PrepareChart(chart);
        m_controller->SyncChart(chart);
        if (absent[size_t(l)])
            FireChanged(old[size_t(l)], 0);
        FireChanged(list[size_t(l)], 1);
        m_controller->SetActiveChartByData(list[size_t(l)]);
        chart->SetActive(true);
    }
    // CanOpenChart may refuse some of these, and a sample listed twice finds its open frame, so
    // the returned count can be smaller than the list.
    for (int k = kept; k < n; ++k)
        OpenChart(list[size_t(k)], false);
    if (n != m)
        UpdateLayout();
    EndUpdate();
    return GetChartCount();
}

// Puts the fixed charts first and the other open ones after them in their present order. Change 2
// is reported once, without a sample, after the single changes from ShowCharts.
void TChartContainFrame::ShowSelected(bool undoZoom)
{
    if (m_charts.empty())
        return;
    std::vector<ClSample *> list;
    GetFixedCharts(list);
    for (TParentChartFrame *chart : m_charts)
        if (std::find(list.begin(), list.end(), chart->GetData()) == list.end())
            list.push_back(chart->GetData());
    ShowCharts(list);
    FireChanged(nullptr, 2);
    if (undoZoom && !m_charts.empty())
        m_charts.front()->ChartUndoZoom(m_charts.front());
}

void TChartContainFrame::ArrangeCharts()
{
    if (m_charts.empty()) {
        m_content->resize(m_scrollBox->viewport()->width(), 0);
        return;
    }
    QWidget *viewport = m_scrollBox->viewport();
    const int h = ChartHeightInPage(viewport->height(), GetChartCount(), ChartsInPageLimit());
    const int width = viewport->width() - 2;
    // Frames are stacked with a one-pixel margin around the column: three charts of height 200
    // start at 1, 201 and 401, and the content becomes 602 high.
    int top = 1;
    bool unchanged = false;
    for (TParentChartFrame *chart : m_charts) {
        QWidget *w = WidgetOf(chart);
        unchanged = unchanged || w->height() == h;
        w->setGeometry(1, top, width, h);
        w->show();
        top += h;
    }
    m_content->resize(viewport->width(), top + 1);
    // Qt sends no resize event to a widget whose size stays the same, so one frame that already
    // had this height is enough to have all repainted.
    if (unchanged)
        RepaintCharts();
    QScrollBar *bar = m_scrollBox->verticalScrollBar();
    // Raising the counter keeps this restoring move from being stored as a new relative position.
    ++m_updating;
    bar->setValue(ScrollPositionOf(bar->maximum(), m_relativeScroll));
    --m_updating;
}

void TChartContainFrame::RepaintCharts()
{
    for (TParentChartFrame *chart : m_charts)
        chart->RepaintChart();
}

void TChartContainFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

// Watches the viewport because its size also changes without a resize of this widget, for instance
// when the vertical bar appears.
bool TChartContainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollBox->viewport()) {
        if (event->type() == QEvent::Resize) {
            ArrangeCharts();
        } else if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            QScrollBar *bar = m_scrollBox->verticalScrollBar();
            // One wheel notch is 120 units, so a delta of 240 moves the bar up by twice
            // MouseWheelIncrement. Returning true keeps the scroll area from scrolling a second
            // time.
            const int notches = wheel->angleDelta().y() / 120;
            bar->setValue(bar->value() - notches * FragConfig.MouseWheelIncrement);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TChartContainFrame::SyncScrollBar(float xMin, float xMax)
{
    float fullMin = 0;
    float fullMax = 0;
    const bool full = GetFullXRange(fullMin, fullMax);
    m_xScrollBar->setVisible(m_xScrollBarEnabled && full);
    const St_XScrollBarState state = XScrollBarFor(xMin, xMax, fullMin, fullMax);
    if (!full || !state.Valid)
        return;
    // The flag covers all three setters, since a new range can clamp the value and emit
    // valueChanged before setValue is reached.
    m_syncingBar = true;
    m_xScrollBar->setPageStep(state.PageSize);
    m_xScrollBar->setRange(0, XScrollBarMax - state.PageSize + 1);
    m_xScrollBar->setValue(state.Position);
    m_syncingBar = false;
}

void TChartContainFrame::XScrollBarChange(int position)
{
    float fullMin = 0;
    float fullMax = 0;
    const bool full = GetFullXRange(fullMin, fullMax);
    m_xScrollBar->setVisible(m_xScrollBarEnabled && full);
    if (!full || std::abs(fullMax - fullMin) < 0.001f || !m_controller)
        return;
    float min = 0;
    float max = 0;
    m_controller->GetXRange(min, max);
    // Only the start of the window comes from the bar; its width is kept. A window of 100 to 300
    // moved to start at 150 becomes 150 to 350.
    const float from = XMinOfScrollPosition(LimitScrollPosition(position, m_xScrollBar->pageStep()), fullMin, fullMax);
    m_controller->SetXRange(from, from + (max - min), nullptr);
}
