/*
 * Keeps a group of charts in step: one horizontal range, one set of channel flags and at most one
 * active chart. AddChart enters a chart and SyncChart brings it to the shared state, or takes the
 * range from it when none is set. SetXRange passes a new horizontal range to the charts, stores it
 * and then runs the callback. Zooming works on the first chart and spreads its result through
 * SyncXRange.
 */
#include "views/core/ChartController.h"

#include <algorithm>
#include <cstring>

ClChartController::ClChartController() { std::memset(m_channels, 1, sizeof m_channels); }

ClChartController::~ClChartController() = default;

int ClChartController::IndexOf(const TParentChartFrame *chart) const
{
    for (int i = 0; i < int(m_charts.size()); ++i)
        if (m_charts[i].Chart == chart)
            return i;
    return -1;
}

int ClChartController::AddChart(TParentChartFrame *chart)
{
    chart->SetController(this);
    chart->SetSeriesColors(DyeColorTable, 0);
    // The chart must be listed and counted before SyncChart, which spreads the range only with
    // more than one chart and ends in SetActiveChart, where an unlisted chart is refused.
    m_charts.push_back({chart});
    ++m_chartCount;
    SyncChart(chart);
    return m_chartCount;
}

bool ClChartController::SyncChart(TParentChartFrame *chart)
{
    chart->SetSeriesColors(DyeColorTable, 0);
    bool taken = false;
    // A maximum not above the minimum counts as no range yet: a first chart showing 0 to 50 then
    // makes 0 to 50 the shared range.
    if (m_xMax > m_xMin) {
        chart->SetAxisRange(m_xMin, m_xMax, m_yMin, m_yMax);
    } else {
        double min = 0;
        double max = 0;
        chart->GetHorizontalRange(min, max);
        m_xMin = float(min);
        m_xMax = float(max);
        taken = true;
    }
    if (m_chartCount > 1)
        SyncXRange(chart);
    chart->SetAutoY(m_autoY);
    if (taken && m_callback)
        m_callback(m_xMin, m_xMax);
    chart->ShowChannels(m_channels, MaxViewChannels);
    return SetActiveChart(chart);
}

int ClChartController::RefreshAll()
{
    for (const TChartObject &entry : m_charts) {
        entry.Chart->SetSeriesColors(DyeColorTable, 0);
        entry.Chart->UpdateView();
        entry.Chart->ShowChannels(m_channels, MaxViewChannels);
    }
    return m_chartCount;
}

int ClChartController::RemoveChart(TParentChartFrame *chart)
{
    const int index = IndexOf(chart);
    if (index < 0)
        return -1;
    m_charts.erase(m_charts.begin() + index);
    --m_chartCount;
    // Later charts move down one place, so the active index follows its chart: active 3 becomes 2
    // when chart 1 goes.
    if (index < m_activeIndex) {
        --m_activeIndex;
    } else if (index == m_activeIndex) {
        // Reset before SetActiveChart: the old index may now name the next chart, which would pass
        // for active already and never get SetActive(true). Of three charts with the last one
        // active, removing it gives min(2, 1), so the chart at 1 takes over.
        m_activeIndex = -1;
        if (m_chartCount > 0)
            SetActiveChart(m_charts[std::min(index, m_chartCount - 1)].Chart);
    }
    return index;
}

int ClChartController::GetCharts(std::vector<TParentChartFrame *> &out) const
{
    out.clear();
    for (const TChartObject &entry : m_charts)
        out.push_back(entry.Chart);
    return int(out.size());
}

bool ClChartController::SetActiveChart(TParentChartFrame *chart)
{
    TParentChartFrame *active = GetActiveChart();
    if (active && active == chart)
        return true;
    if (active)
        active->SetActive(false);
    // A null or unlisted chart leaves no chart active, since the old one has been switched off by
    // now.
    m_activeIndex = -1;
    const int index = chart ? IndexOf(chart) : -1;
    if (index < 0)
        return false;
    m_activeIndex = index;
    chart->SetActive(true);
    return true;
}

bool ClChartController::SetActiveChartByData(const ClSample *sample)
{
    for (const TChartObject &entry : m_charts)
        if (entry.Chart->GetData() == sample)
            return SetActiveChart(entry.Chart);
    return SetActiveChart(nullptr);
}

TParentChartFrame *ClChartController::GetActiveChart() const
{
    return m_activeIndex >= 0 && m_activeIndex < int(m_charts.size()) ? m_charts[m_activeIndex].Chart : nullptr;
}

void ClChartController::ZoomIn()
{
    if (m_charts.empty())
        return;
    m_charts.front().Chart->ZoomIn();
    SyncXRange(m_charts.front().Chart);
}

void ClChartController::ZoomOut()
{
    if (m_charts.empty())
        return;
    m_charts.front().Chart->ZoomOut();
    SyncXRange(m_charts.front().Chart);
}

int ClChartController::SetChannelVisibility(const char *flags, int count)
{
    // Null flags leave the stored set as it is and only send it to the charts again; a short count
    // changes just the first entries.
    if (flags)
        for (int i = 0; i < std::min(MaxViewChannels, count); ++i)
            m_channels[i] = flags[i];
    for (const TChartObject &entry : m_charts)
        entry.Chart->ShowChannels(m_channels, MaxViewChannels);
    return m_chartCount;
}

void ClChartController::GetChannelVisibility(char *out, int count) const
{
    for (int i = 0; i < std::min(MaxViewChannels, count); ++i)
        out[i] = m_channels[i];
}

std::vector<int> ClChartController::GetVisibleChannels(int count) const
{
    // Only a flag of exactly 1 counts as visible: flags 1, 0, 1 with count 3 give 0 and 2.
    std::vector<int> shown;
    for (int i = 0; i < std::min(count, MaxViewChannels); ++i)
        if (m_channels[i] == 1)
            shown.push_back(i);
    return shown;
}

void ClChartController::SyncXRange(TParentChartFrame *chart)
{
    double min = 0;
    double max = 0;
    chart->GetHorizontalRange(min, max);
    SetXRange(float(min), float(max), nullptr);
}

void ClChartController::GetXRange(float &min, float &max) const
{
    min = m_xMin;
    max = m_xMax;
}

void ClChartController::SetXRange(float min, float max, TParentChartFrame *except)
{
    for (const TChartObject &entry : m_charts)
        if (entry.Chart != except)
            entry.Chart->SetAxisRange(min, max, 0, 0);
    // Stored before the callback, so a GetXRange call from inside it returns the new values.
    m_xMin = min;
    m_xMax = max;
    if (m_callback)
        m_callback(min, max);
}

bool ClChartController::GetYRange(int index, float &min, float &max) const
{
    if (index < 0 || index >= int(m_charts.size()))
        return false;
    double lo = 0;
    double hi = 0;
    m_charts[index].Chart->GetLeftRange(lo, hi);
    min = float(lo);
    max = float(hi);
    return true;
}

void ClChartController::SetAxisRanges(float xMin, float xMax, float yMin, float yMax)
{
    m_yMin = yMin;
    m_yMax = yMax;
    for (const TChartObject &entry : m_charts)
        entry.Chart->SetAxisRange(xMin, xMax, yMin, yMax);
}

void ClChartController::SetAutoY(bool on)
{
    m_autoY = on;
    for (const TChartObject &entry : m_charts)
        entry.Chart->SetAutoY(on);
    if (on)
        SetXRange(m_xMin, m_xMax, nullptr);
}

void ClChartController::UndoZoomAll(TParentChartFrame *except)
{
    for (const TChartObject &entry : m_charts)
        if (entry.Chart != except)
            entry.Chart->ChartUndoZoom(nullptr);
    // The first chart's range goes to every chart here, the excepted one included, so all are
    // given one range.
    if (!m_charts.empty())
        SyncXRange(m_charts.front().Chart);
}

void ClChartController::MirrorCrossHair(TParentChartFrame *from, St_ChartPoint p)
{
    // p is a copy, so the caller's Y stays as it was, while the other charts receive only its X
    // position.
    p.Y = -1;
    for (const TChartObject &entry : m_charts)
        if (entry.Chart != from)
            entry.Chart->MoveCrossHair(p);
}

void ClChartController::SetXRangeCallback(TXRangeChangedProc proc) { m_callback = std::move(proc); }
