/*
 * Shows one dye of several samples as overlaid lines, as an average and a maximum curve, or as a
 * gel-like image with one row per sample. Changes of samples, dye or mode end in RebuildSeries,
 * which replaces the lines in m_series, or in a cheaper update of a single line. The chart model's
 * events come back through callbacks, and AutoScaleY refits the left axis from the sample matrices
 * after each change of the X window. In overlay mode m_series and m_samples are matched by index,
 * so both must keep the same order. ControlsChanged receives flags telling which control state has
 * changed.
 */
#include "views/overlay/SampleOverlayChart.h"

#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/SummaryCurves.h"
#include "views/core/DyeTables.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QColor ToQColor(TColorValue value)
{
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

QColor HsvColor(float h, float s, float v)
{
    float r = 0, g = 0, b = 0;
    HsvToRgb(r, g, b, h, s, v);
    // The cast drops the fraction, and the clamp keeps rounding errors of the conversion from
    // producing an invalid QColor.
    return QColor(std::clamp(static_cast<int>(r), 0, 255), std::clamp(static_cast<int>(g), 0, 255),
                  std::clamp(static_cast<int>(b), 0, 255));
}

} // namespace

QColor OverlayDyeColor(int dye)
{
    return ToQColor(DyeChartColor(dye));
}

QColor OverlayGelDyeColor(int dye)
{
    return ToQColor(GelDyeColor(dye));
}

// Derives two distinguishable shades from one dye. A value of 200 keeps the dye for the average
// and gives 100 for the maximum; a dark dye with value 40 is raised to 120 for the average and
// gives 20 for the maximum.
void SummaryCurveColors(const QColor &dye, QColor &average, QColor &maximum)
{
    float h = 0, s = 0, v = 0;
    RgbToHsv(static_cast<float>(dye.red()), static_cast<float>(dye.green()), static_cast<float>(dye.blue()), h, s, v);
    average = v < 50 ? HsvColor(h, s, 120) : dye;
    maximum = HsvColor(h, s, v / 2);
}

// Maps a value to a brightness from 0 to 255, rounding to the nearest level. With minimum 0 and an
// inverse scale of 0.001, 400 gives 102 and anything from 1000 up gives 255. The negated test
// turns NaN into 0 before the cast.
int GelLevel(float value, float minimum, float inverseScale)
{
    const double level = std::trunc(255.0 * (static_cast<double>(value) - minimum) * inverseScale + 0.5);
    if (!(level > 0))
        return 0;
    return level > 255 ? 255 : static_cast<int>(level);
}

ClSampleOverlayChart::ClSampleOverlayChart(ClChartModel &chart) : m_chart(chart)
{
    m_chart.SetView3D(false);
    m_chart.SetTitleVisible(false);
    m_chart.SetPanning(En_ChartDirection::Horizontal);
    m_chart.RightAxis().SetVisible(false);
    m_chart.TopAxis().SetVisible(false);
    m_chart.LeftAxis().SetGridVisible(false);
    m_chart.TopAxis().SetGridVisible(false);
    m_chart.SetMargins(0, 2, 2, 2);

    // This series only marks the extent of the gel image and binds it to an X axis; PaintGelImage
    // draws the pixels. It is kept out of m_series, so DeleteFrameSeries leaves it alone.
    m_gelImage = m_chart.AddSeries<ClPointSeries>();
    m_gelImage->SetColor(Qt::yellow);
    m_gelImage->Pointer().Style = En_PointerStyle::SmallDot;
    m_gelImage->PointerChanged();
    m_gelImage->SetActive(false);

    m_chart.OnZoom = [this] { ChartZoom(); };
    m_chart.OnScroll = [this] { ChartScroll(); };
    m_chart.OnUndoZoom = [this] { ChartUndoZoom(); };
    // The headroom above the peaks depends on the plot's height.
    m_chart.OnResize = [this] { AutoScaleY(); };
    m_chart.OnMouseDown = [this](St_ChartMouseEvent &event) { ChartMouseDown(event); };
    m_chart.OnMouseMove = [this](St_ChartMouseEvent &event) { ChartMouseMove(event); };
    m_chart.OnMouseUp = [this](St_ChartMouseEvent &event) { ChartMouseUp(event); };
    m_chart.OnDoubleClick = [this](St_ChartMouseEvent &event) { ChartDoubleClick(event); };
    m_chart.OnClickSeries = [this](ClChartSeries *series, int point, St_ChartMouseEvent &event) {
        ChartClickSeries(series, point, event);
    };
    m_chart.OnBeforeDrawAxes = [this](QPainter &painter) { ChartBeforeDrawAxes(painter); };
    m_chart.OnBeforeDrawSeries = [this](QPainter &painter) { ChartBeforeDrawSeries(painter); };
    m_chart.OnAfterDraw = [this](QPainter &painter) { ChartAfterDraw(painter); };
}

ClSampleOverlayChart::~ClSampleOverlayChart()
{
    // Each callback captures this, and the model is not owned here, so every one set in the
    // constructor has to be cleared.
    m_chart.OnZoom = nullptr;
    m_chart.OnScroll = nullptr;
    m_chart.OnUndoZoom = nullptr;
    m_chart.OnResize = nullptr;
    m_chart.OnMouseDown = nullptr;
    m_chart.OnMouseMove = nullptr;
    m_chart.OnMouseUp = nullptr;
    m_chart.OnDoubleClick = nullptr;
    m_chart.OnClickSeries = nullptr;
    m_chart.OnBeforeDrawAxes = nullptr;
    m_chart.OnBeforeDrawSeries = nullptr;
    m_chart.OnAfterDraw = nullptr;
}

// Neighbouring points lie 0.1 apart, so index 1234 is at X 123.4. GetScanIndex does the reverse,
// and the factors in both must agree.
double ClSampleOverlayChart::GetXValue(int index) const
{
    return index * 0.1;
}

// Truncates toward zero: 12.37 gives 123. The limits keep the cast inside the int range, and NaN
// ends at the lower one. Results may be negative or past the data, so callers check them against
// the matrix.
int ClSampleOverlayChart::GetScanIndex(double x) const
{
    const double scan = std::trunc(x * 10);
    if (!(scan > -2.0e9))
        return -2000000000;
    return scan < 2.0e9 ? static_cast<int>(scan) : 2000000000;
}

// Starts over without samples or lines, so samples have to be added again after the dye count
// changes.
void ClSampleOverlayChart::SetDyeCount(int count)
{
    m_dyeCount = std::clamp(count, 0, ViewDyeCount);
    m_samples.clear();
    DeleteFrameSeries();
    BuildDyeMenu(m_dyeCount);
}

// Returns a reference into the sample's own data, so a sample must stay alive as long as it is in
// m_samples.
const ClMatrix<float> &ClSampleOverlayChart::StageMatrix(const ClSample &sample) const
{
    return sample.GetData(Stage).Traces.GetMatrix();
}

int ClSampleOverlayChart::AddSample(ClSample *sample, bool redraw)
{
    // A null or already present sample changes nothing; the return value is the number of samples
    // in any case.
    if (!sample || std::find(m_samples.begin(), m_samples.end(), sample) != m_samples.end())
        return GetSampleCount();
    const ClMatrix<float> &m = StageMatrix(*sample);
    const int n = m.GetColCount();
    m_xRangeStart = 0;
    // The ranges only widen here, and RemoveSample leaves them as they are.
    m_xRangeEnd = std::max(m_xRangeEnd, n * 0.1);
    m_maxPointCount = std::max(m_maxPointCount, n);
    for (int row = 0; row < m.GetRowCount(); ++row) {
        const float *values = m.GetRow(row);
        for (int i = 0; i < n; ++i) {
            m_intensityMin = std::min(m_intensityMin, values[i]);
            m_intensityMax = std::max(m_intensityMax, values[i]);
        }
    }
    // Negative intensities count as zero, so the gel image shows them black.
    m_intensityMin = std::max(m_intensityMin, 0.0f);
    // The sample must be in the list before its line is made, because AutoScaleY looks up the data
    // of line i in m_samples[i].
    m_samples.push_back(sample);
    if (redraw) {
        // Without redraw neither the curves nor the lines are updated, which lets a caller add
        // many samples and rebuild once. With it, overlay mode needs just one more line, while the
        // other modes depend on all samples.
        UpdateSummaryCurves();
        if (m_traceMode == TraceModeOverlay)
            AddSampleTrace(sample, true);
        else
            RebuildSeries();
    }
    return GetSampleCount();
}

int ClSampleOverlayChart::RemoveSample(ClSample *sample, bool redraw)
{
    const auto found = std::find(m_samples.begin(), m_samples.end(), sample);
    if (found == m_samples.end())
        return GetSampleCount();
    // The index is taken before erase, which invalidates the iterator, and then finds the matching
    // line in m_series.
    const std::size_t i = static_cast<std::size_t>(found - m_samples.begin());
    m_samples.erase(found);
    if (redraw)
        UpdateSummaryCurves();
    if (m_traceMode == TraceModeOverlay) {
        // A sample added without redraw may not have a line yet.
        if (i < m_series.size()) {
            ClFastLineSeries *series = m_series[i];
            // The highlight must be dropped before the line is deleted, or HighlightSeries would
            // later set the pen width through a dangling pointer.
            if (m_highlighted == series)
                m_highlighted = nullptr;
            m_series.erase(m_series.begin() + static_cast<std::ptrdiff_t>(i));
            m_chart.DeleteSeries(series);
        }
        if (redraw)
            AutoScaleY();
    } else if (redraw) {
        RebuildSeries();
    }
    return GetSampleCount();
}

void ClSampleOverlayChart::UpdateSummaryCurves()
{
    BuildSummaryCurves(MarkerSamplesOf(m_samples), AverageCurve, MaximumCurve);
}

void ClSampleOverlayChart::DeleteFrameSeries()
{
    for (ClFastLineSeries *series : m_series)
        m_chart.DeleteSeries(series);
    m_series.clear();
    m_highlighted = nullptr;
}

// Adds one line with the current dye's row of the matrix and returns its point count. A dye
// without a row gives an empty line that still takes its place in m_series, so the index match
// with m_samples holds. With show false the line stays inactive and the axes are left to the
// caller.
int ClSampleOverlayChart::AddSampleSeries(const ClMatrix<float> &matrix, const QColor &color, ClSample *tag, bool show)
{
    ClChartAxis &xAxis = XAxis();
    // Read before the series is added, so that a zoomed window can be put back afterwards.
    const double windowMin = xAxis.GetMinimum();
    const double windowMax = xAxis.GetMaximum();
    auto *series = m_chart.AddSeries<ClFastLineSeries>();
    m_series.push_back(series);
    series->SetTag(tag);
    series->SetColor(color);
    series->SetActive(false);
    series->SetHorizontalAxis(m_xAxis == En_AxisPosition::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom);
    const int n = m_dye < matrix.GetRowCount() ? matrix.GetColCount() : 0;
    if (n > 0) {
        std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
        const float *row = matrix.GetRow(m_dye);
        for (int i = 0; i < n; ++i) {
            xs[static_cast<std::size_t>(i)] = GetXValue(i);
            ys[static_cast<std::size_t>(i)] = row[i];
        }
        series->SetPoints(std::move(xs), std::move(ys));
    }
    if (show) {
        // A window that starts below zero or has no width counts as not set, and the whole line is
        // shown instead.
        if (windowMin >= 0 && windowMin < windowMax)
            xAxis.SetMinMax(windowMin, windowMax);
        else
            xAxis.SetMinMax(0, GetXValue(n));
        series->SetActive(true);
        AutoScaleY();
    }
    m_maxPointCount = std::max(m_maxPointCount, n);
    m_xRangeStart = 0;
    m_xRangeEnd = std::max(m_xRangeEnd, n * 0.1);
    return n;
}

int ClSampleOverlayChart::AddSampleTrace(ClSample *sample, bool show)
{
    return AddSampleSeries(StageMatrix(*sample), OverlayDyeColor(m_dye), sample, show);
}

// Replaces all lines according to mode, dye and samples. The X window is remembered across the
// deletion, so changing the dye keeps the zoom.
void ClSampleOverlayChart::RebuildSeries()
{
    ClChartAxis &xAxis = XAxis();
    const double windowMin = xAxis.GetMinimum();
    const double windowMax = xAxis.GetMaximum();
    DeleteFrameSeries();
    m_gelImage->SetActive(m_traceMode == TraceModeGelImage);
    if (m_traceMode == TraceModeOverlay) {
        int largest = 0;
        // The lines are added hidden and activated together, so the axes are set once instead of
        // once per sample.
        for (ClSample *sample : m_samples)
            largest = std::max(largest, AddSampleTrace(sample, false));
        for (ClFastLineSeries *series : m_series)
            series->SetActive(true);
        if (windowMin >= 0 && windowMin < windowMax)
            xAxis.SetMinMax(windowMin, windowMax);
        else
            xAxis.SetMinMax(0, GetXValue(largest));
        AutoScaleY();
    } else if (m_traceMode == TraceModeMaxAverage) {
        QColor average, maximum;
        SummaryCurveColors(OverlayDyeColor(m_dye), average, maximum);
        // The curves carry no sample tag, so clicking them highlights a line but reports no
        // sample.
        AddSampleSeries(AverageCurve, average, nullptr, true);
        AddSampleSeries(MaximumCurve, maximum, nullptr, true);
    } else {
        SetGelImageExtent();
        RepaintChart();
    }
}

void ClSampleOverlayChart::RepaintChart()
{
    m_chart.Invalidate();
}

void ClSampleOverlayChart::AutoScaleY()
{
    if (m_traceMode == TraceModeGelImage) {
        // Row r covers r to r + 1, so three samples need an axis from 1 to 4.
        m_chart.LeftAxis().SetMinMax(1.0, GetSampleCount() + 1.0);
        return;
    }
    if (m_series.empty())
        return;
    float low = 10000000.0f;
    float high = -1000000.0f;
    bool found = false;
    // The left edge is limited to the first point, and the right index is exclusive: a window from
    // 0 to 50 reads points 0 to 499.
    const int start = std::max(0, GetScanIndex(XAxis().GetMinimum()));
    const int end = GetScanIndex(XAxis().GetMaximum());
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        const ClMatrix<float> *data = nullptr;
        if (m_traceMode == TraceModeMaxAverage)
            data = &AverageCurve;
        else if (i < m_samples.size())
            data = &StageMatrix(*m_samples[i]);
        // Lines without this dye or ending before the window are skipped; testing start here also
        // keeps the read below inside the row.
        if (!data || m_dye >= data->GetRowCount() || start >= data->GetColCount())
            continue;
        const float *row = data->GetRow(m_dye);
        const int stop = std::min(end, data->GetColCount());
        for (int n = start; n < stop; ++n) {
            low = std::min(low, row[n]);
            high = std::max(high, row[n]);
            found = true;
        }
    }
    // Without a value in the window the scale is that of a flat zero line.
    if (!found)
        low = high = 0;
    const int span = static_cast<int>(high - low);
    low -= static_cast<float>(span / 10);
    const St_PlotRect plot = m_chart.GetPlotRect();
    const int h = plot.Bottom - plot.Top;
    // The span that 20 pixels represent, or a fifth of the span without a plot height. Values from
    // 0 to 2000 at height 400 give 100, so the axis runs from -200 to 2150.
    const int margin = h >= 1 ? span * 20 / h : span / 5;
    double top = high + margin * 1.5;
    double bottom = low;
    // Weak signals get a top of at least 500, so that noise isn't blown up to full height. Values
    // from 0 to 200 at height 400 give a bottom of -20, lowered here to -85.
    if (top < 500) {
        top = 500;
        bottom -= (500 - bottom) * 0.125;
    }
    m_chart.LeftAxis().SetMinMax(bottom, top);
}

// Shows another dye, rebuilding the lines only when it differs from the current one. The menu's
// check marks are not touched; DyeMenuItemClick sets them first.
void ClSampleOverlayChart::SetDye(int dye)
{
    m_dyeButtonImage = dye;
    unsigned changed = OverlayControlDyeButton;
    if (dye != m_dye) {
        m_dye = dye;
        RebuildSeries();
    }
    ControlsChanged(changed);
}

void ClSampleOverlayChart::BuildDyeMenu(int count)
{
    m_dyeItems.clear();
    count = std::clamp(count, 0, ViewDyeCount);
    for (int dye = 0; dye < count; ++dye) {
        St_OverlayDyeItem item;
        item.Caption = GetDyeName(dye);
        item.Image = dye;
        item.Tag = dye;
        m_dyeItems.push_back(item);
    }
    // A dye beyond the new count falls back to the first, so the index used for the check mark is
    // valid whenever there are items.
    if (m_dye < 0 || m_dye >= count)
        m_dye = 0;
    if (!m_dyeItems.empty()) {
        m_dyeItems[static_cast<std::size_t>(m_dye)].Checked = true;
        m_dyeButtonImage = m_dye;
    }
    ControlsChanged(OverlayControlDyeMenu | OverlayControlDyeButton);
}

void ClSampleOverlayChart::DyeMenuItemClick(int item)
{
    if (item < 0 || item >= static_cast<int>(m_dyeItems.size()))
        return;
    for (std::size_t i = 0; i < m_dyeItems.size(); ++i)
        m_dyeItems[i].Checked = static_cast<int>(i) == item;
    ControlsChanged(OverlayControlDyeMenu);
    SetDye(m_dyeItems[static_cast<std::size_t>(item)].Tag);
}

void ClSampleOverlayChart::tbShowDyeClick()
{
    const int count = static_cast<int>(m_dyeItems.size());
    for (int i = 0; i < count; ++i)
        if (m_dyeItems[static_cast<std::size_t>(i)].Checked) {
            // Moves on to the next dye and wraps: with four items, item 3 is followed by item 0.
            DyeMenuItemClick((i + 1) % count);
            // Needed because the call has just checked the next item, which the loop would
            // otherwise find and advance again.
            return;
        }
}

// Ignores an unknown or unchanged mode and returns the mode in force. The mode button is reported
// even then, so that its display can be brought back in line.
int ClSampleOverlayChart::SetTraceMode(int mode)
{
    if (mode >= TraceModeOverlay && mode <= TraceModeGelImage && mode != m_traceMode) {
        m_chart.LeftAxis().SetInverted(false);
        m_chart.LeftAxis().SetIncrement(0);
        if (mode == TraceModeGelImage) {
            // Row 1 at the top, one label per row.
            m_chart.LeftAxis().SetInverted(true);
            m_chart.LeftAxis().SetIncrement(1);
        }
        // Must be set before RebuildSeries, which chooses what to build by it.
        m_traceMode = mode;
        RebuildSeries();
        ControlsChanged(OverlayControlGrayScale);
    }
    ControlsChanged(OverlayControlModeButton);
    return m_traceMode;
}

void ClSampleOverlayChart::tbSetModeClick()
{
    SetTraceMode((m_traceMode + 1) % 3);
}

void ClSampleOverlayChart::OnModeMenuClick(int tag)
{
    SetTraceMode(tag);
}

// Tells a click from a drag: the pointer may move up to 2 pixels in each direction. It holds only
// while the button is down, so it has to be asked before ChartMouseUp.
bool ClSampleOverlayChart::IsClick(int x, int y) const
{
    return m_mouseDown && std::abs(x - m_pressX) <= 2 && std::abs(y - m_pressY) < 3;
}

void ClSampleOverlayChart::SetGelImageExtent()
{
    // Two opposite corners span the image. Three samples with at most 5000 points give (1, 4) and
    // (500, 1).
    m_gelImage->Clear();
    m_gelImage->AddXY(1.0, GetSampleCount() + 1.0);
    m_gelImage->AddXY(m_maxPointCount * 0.1, 1.0);
    m_gelImage->SetHorizontalAxis(m_xAxis == En_AxisPosition::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom);
    m_chart.LeftAxis().SetMinMax(1.0, GetSampleCount() + 1.0);
}

// Any position other than Top counts as Bottom. Lines take their axis when AddSampleSeries creates
// them; the gel series is rebound here.
void ClSampleOverlayChart::SetXAxis(En_AxisPosition axis)
{
    m_xAxis = axis == En_AxisPosition::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom;
    m_chart.TopAxis().SetVisible(m_xAxis == En_AxisPosition::Top);
    m_chart.BottomAxis().SetVisible(m_xAxis == En_AxisPosition::Bottom);
    m_gelImage->SetHorizontalAxis(m_xAxis);
}

void ClSampleOverlayChart::trkGrayScaleChange(int position)
{
    // The lower limit of 1 keeps the scale in PaintGelImage, which is inverted there, from
    // becoming zero.
    m_grayScale = std::clamp(position, 1, 100);
    RepaintChart();
    ControlsChanged(OverlayControlGrayScale);
}

// Thickens one line and restores the previous one. Null, the gel series or a line not in m_series
// just clears the highlight.
void ClSampleOverlayChart::HighlightSeries(ClChartSeries *series)
{
    if (m_highlighted)
        m_highlighted->SetPenWidth(1);
    m_highlighted = nullptr;
    if (series && series->GetKind() == En_SeriesKind::FastLine) {
        const auto found = std::find(m_series.begin(), m_series.end(), series);
        if (found != m_series.end()) {
            m_highlighted = *found;
            m_highlighted->SetPenWidth(2);
        }
    }
}

void ClSampleOverlayChart::ChartZoom()
{
    AutoScaleY();
}

void ClSampleOverlayChart::ChartScroll()
{
    AutoScaleY();
}

void ClSampleOverlayChart::ChartUndoZoom()
{
    // Returns to the full range collected from the samples instead of a previous zoom step.
    XAxis().SetMinMax(m_xRangeStart, m_xRangeEnd);
    AutoScaleY();
}

void ClSampleOverlayChart::ChartMouseDown(St_ChartMouseEvent &event)
{
    m_mouseDown = true;
    m_pressX = event.X;
    m_pressY = event.Y;
}

void ClSampleOverlayChart::ChartMouseMove(St_ChartMouseEvent &event)
{
    std::string text;
    if (m_traceMode != TraceModeGelImage) {
        const St_PlotRect plot = m_chart.GetPlotRect();
        const int w = plot.Width();
        if (w <= 0)
            return;
        const int hgt = plot.Height();
        const ClChartAxis &xAxis = XAxis();
        const ClChartAxis &yAxis = m_chart.LeftAxis();
        // Linear conversion from pixel to axis value: on an axis from 100 to 200 over 500 pixels,
        // 250 pixels from the left is 150. Y is measured from the plot's bottom because pixel rows
        // grow downward.
        const double x = xAxis.GetMinimum() + (event.X - plot.Left) * (xAxis.GetMaximum() - xAxis.GetMinimum()) / w;
        const double y = hgt > 0 ? yAxis.GetMinimum() + (plot.Bottom - event.Y) * (yAxis.GetMaximum() - yAxis.GetMinimum()) / hgt
                                 : yAxis.GetMinimum();
        if (x >= 0 && y >= 0 && x >= xAxis.GetMinimum() && x <= xAxis.GetMaximum() && y >= yAxis.GetMinimum() &&
            y <= yAxis.GetMaximum()) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.1f/%d", x, static_cast<int>(y));
            text = buffer;
        }
    }
    // Reports only a changed text, so moves within the same displayed position cause no updates.
    // Leaving the axis window or using gel mode empties it.
    if (text != m_mousePosText) {
        m_mousePosText = text;
        ControlsChanged(OverlayControlMousePos);
    }
}

void ClSampleOverlayChart::ChartMouseUp(St_ChartMouseEvent &)
{
    m_mouseDown = false;
}

void ClSampleOverlayChart::ChartDoubleClick(St_ChartMouseEvent &) {}

void ClSampleOverlayChart::ChartClickSeries(ClChartSeries *series, int, St_ChartMouseEvent &)
{
    HighlightSeries(series);
    if (m_highlighted && m_highlighted->GetTag() && OnSampleClick)
        OnSampleClick(static_cast<ClSample *>(m_highlighted->GetTag()));
}

bool ClSampleOverlayChart::ChartKeyDown(int, Qt::KeyboardModifiers)
{
    return false;
}

void ClSampleOverlayChart::ChartBeforeDrawAxes(QPainter &) {}

void ClSampleOverlayChart::ChartBeforeDrawSeries(QPainter &painter)
{
    // Drawn before the series, so the image lies beneath anything they paint.
    if (m_traceMode == TraceModeGelImage)
        PaintGelImage(painter);
}

void ClSampleOverlayChart::ChartAfterDraw(QPainter &) {}

void ClSampleOverlayChart::PaintGelImage(QPainter &painter)
{
    const St_PlotRect plot = m_chart.GetPlotRect();
    if (plot.IsEmpty())
        return;
    QImage image(plot.Width(), plot.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    const float range = m_intensityMax - m_intensityMin;
    // A zero range would make the inverse scale infinite; in that case the plot just stays black.
    if (!m_samples.empty() && m_maxPointCount > 0 && range > 0) {
        // The position is the percentage of the intensity range that reaches full brightness. At
        // 50 and a range of 4000, values 2000 above the minimum are already at full colour, so
        // lower positions brighten the image.
        const float scale = static_cast<float>(m_grayScale) * range * 0.01f;
        const float inverse = 1.0f / scale;
        const ClChartAxis &yAxis = m_chart.LeftAxis();
        const ClChartAxis &xAxis = m_chart.HorizontalAxisOf(*m_gelImage);
        const QColor gel = OverlayGelDyeColor(m_dye);
        const int firstRow = std::max(1, static_cast<int>(std::trunc(yAxis.GetMinimum())));
        const int lastRow = std::min(GetSampleCount(), static_cast<int>(std::trunc(yAxis.GetMaximum())));
        // The point index for each pixel column is the same in every row, so it is worked out
        // once.
        std::vector<int> columns(static_cast<std::size_t>(plot.Width()));
        for (int x = plot.Left; x < plot.Right; ++x)
            columns[static_cast<std::size_t>(x - plot.Left)] = GetScanIndex(xAxis.PixelToValue(x));
        std::vector<QRgb> line(static_cast<std::size_t>(plot.Width()));
        for (int r = firstRow; r <= lastRow; ++r) {
            const int edgeA = yAxis.CalcPosValue(r);
            const int edgeB = yAxis.CalcPosValue(r + 1);
            // The edges are sorted because their order depends on whether the axis is inverted,
            // then limited to the plot so that scanLine stays inside the image.
            const int top = std::max(plot.Top, std::min(edgeA, edgeB));
            const int bottom = std::min(plot.Bottom, std::max(edgeA, edgeB));
            if (bottom <= top)
                continue;
            const ClMatrix<float> &data = m_samples[static_cast<std::size_t>(r - 1)]->GetData(StageAllele).Traces.GetMatrix();
            // The buffer is shared by all rows; without clearing, a shorter sample would show the
            // tail of the one before.
            std::fill(line.begin(), line.end(), qRgb(0, 0, 0));
            if (m_dye < data.GetRowCount()) {
                const float *values = data.GetRow(m_dye);
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const int i = columns[c];
                    if (i < 0)
                        continue;
                    // Stopping here relies on the indexes rising from left to right; columns
                    // before the first point are skipped instead.
                    if (i >= data.GetColCount())
                        break;
                    const int level = GelLevel(values[i], m_intensityMin, inverse);
                    // Scales the gel colour by the level: a red of 200 at level 128 becomes 100.
                    line[c] = qRgb(gel.red() * level / 255, gel.green() * level / 255, gel.blue() * level / 255);
                }
            }
            // All pixel lines of a row are alike, so the finished line is copied. Image lines
            // count from the plot's top, not the widget's.
            for (int y = top; y < bottom; ++y)
                std::copy(line.begin(), line.end(), reinterpret_cast<QRgb *>(image.scanLine(y - plot.Top)));
        }
    }
    painter.drawImage(plot.Left, plot.Top, image);
}

void ClSampleOverlayChart::ControlsChanged(unsigned) {}
