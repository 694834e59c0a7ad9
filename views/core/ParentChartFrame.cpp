/*
 * Turns the rows of a trace matrix into line series on a surface and keeps the axes, active flags
 * and cross-hair in step with them. SetTraces creates empty, inactive series and sets the X
 * window; ShowChannels then loads the rows that are wanted. Most changes of the X window or of the
 * channels end in AutoScaleY, which asks CalcYRange for a range and leaves the left axis alone
 * when it refuses. Scrolls, zoom undos with a sender, presses and cross-hair moves also go to the
 * controller if one is set.
 */
#include "views/core/ParentChartFrame.h"

#include "analysis/text/TextConvert.h"
#include "settings/FragConfig.h"
#include "views/core/ChartController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Takes the extremes over the active rows together. The window is first cut to the matrix's
// columns, and yMin and yMax stay untouched when false is returned. The active array needs an
// entry for each row visited.
bool ScanYRange(const DynMatrix &matrix, const bool *active, int rows, int first, int last, int &yMin, int &yMax)
{
    first = std::max(first, 0);
    last = std::min(last, matrix.GetColCount() - 1);
    if (first > last)
        return false;
    bool any = false;
    float lo = 0;
    float hi = 0;
    for (int r = 0; r < rows && r < matrix.GetRowCount(); ++r) {
        if (!active[r])
            continue;
        const float *row = matrix.GetRow(r);
        // Both extremes start from a real sample, so traces that lie wholly below or above zero
        // are not stretched to include it.
        float a = row[first];
        float b = row[first];
        for (int j = first + 1; j <= last; ++j) {
            a = std::min(a, row[j]);
            b = std::max(b, row[j]);
        }
        // The first active row replaces the zeros in lo and hi; later rows only widen them.
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    if (!any)
        return false;
    // Truncation keeps the order, so the truncated extremes are the extremes
    // of the truncated values.
    yMin = int(lo);
    yMax = int(hi);
    return true;
}

void PadYRange(int &yMin, int &yMax, int plotHeight)
{
    int span = yMax - yMin;
    yMin -= span / 8;
    // With 0 to 800 on a plot 300 pixels high, yMin becomes -100, span becomes 53 and yMax becomes
    // 879. The room above is thus 20 pixels' worth times 1.5.
    span = plotHeight > 0 ? span * 20 / plotHeight : span / 5;
    yMax = int(span * 1.5 + yMax);
}

TParentChartFrame::TParentChartFrame(IChartSurface &surface) : m_surface(surface) {}

TParentChartFrame::~TParentChartFrame()
{
    // The surface may already be gone with its widget; only forget the series.
    m_seriesCount = 0;
}

void TParentChartFrame::CreateSeries(int count)
{
    ClearSeries();
    // The flag arrays have MaxSeries entries, so a matrix with more rows shows only its first 12.
    m_seriesCount = std::clamp(count, 0, MaxSeries);
    m_surface.CreateSeries(m_seriesCount, m_horizontalAxis);
    for (int s = 0; s < m_seriesCount; ++s) {
        m_active[s] = false;
        m_loaded[s] = false;
    }
}

void TParentChartFrame::ClearSeries()
{
    for (int s = 0; s < MaxSeries; ++s) {
        m_loaded[s] = false;
        m_active[s] = false;
    }
    m_seriesCount = 0;
    m_surface.CreateSeries(0, m_horizontalAxis);
}

double TParentChartFrame::GetXValue(int scan) const { return scan; }

// The count comes from the matrix and not from the surface, and it falls to 0 as soon as the
// loaded flag is cleared.
int TParentChartFrame::SeriesPointCount(int s) const
{
    return IsSeriesLoaded(s) && m_matrix ? m_matrix->GetColCount() : 0;
}

double TParentChartFrame::SeriesMaxX(int s) const
{
    const int n = SeriesPointCount(s);
    return n > 0 ? GetXValue(n - 1) : 0.0;
}

// Finds the scans inside the visible X window, takes the Y extremes of the active, loaded series
// there and pads them. It returns false, meaning leave the axis alone, when auto-Y is off, nothing
// is loaded or the window holds no point.
bool TParentChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (!m_autoY || m_seriesCount == 0 || !m_matrix)
        return false;
    int largest = 0;
    for (int s = 0; s < m_seriesCount && s < MaxViewChannels; ++s)
        largest = std::max(largest, SeriesPointCount(s));
    if (largest == 0)
        return false;
    int firstActive = -1;
    for (int s = 0; s < m_seriesCount && s < MaxViewChannels && firstActive < 0; ++s)
        if (m_active[s])
            firstActive = s;
    double hMin = 0;
    double hMax = 0;
    GetHorizontalRange(hMin, hMax);
    const int lowX = std::max(0, int(hMin));
    // The window is rounded outwards to whole X values: 99.6 to 200.2 becomes 99 to 201, if the
    // first active series reaches that far. Without an active series the upper bound is 0.
    const int highX = std::min(firstActive >= 0 ? int(SeriesMaxX(firstActive)) : 0, int(hMax + 1));
    // X grows with the scan: the window's scans by binary search.
    const int n = largest;
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (GetXValue(mid) < lowX)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The first scan whose X is not below lowX. An override of GetXValue must never decrease with
    // the scan, or both searches fail.
    const int first = lo;
    lo = first;
    hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (GetXValue(mid) <= highX)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The second search stops at the first scan beyond highX, so the one before it is the last
    // inside; it is first - 1 when the window is empty, which ScanYRange rejects.
    const int last = lo - 1;
    bool active[MaxViewChannels] = {};
    for (int s = 0; s < m_seriesCount && s < MaxViewChannels; ++s)
        active[s] = m_active[s] && m_loaded[s];
    // A window without points keeps the axis as it is.
    if (!ScanYRange(*m_matrix, active, std::min(m_seriesCount, MaxViewChannels), first, last, yMin, yMax))
        return false;
    PadYRange(yMin, yMax, m_surface.GetPlotRect().Height);
    return true;
}

void TParentChartFrame::GetXRange(float &from, float &to)
{
    from = float(GetXValue(StartScan));
    to = float(GetXValue(EndScan));
}

void TParentChartFrame::ZoomPercent(double percent)
{
    if (percent <= 0)
        return;
    double min = 0;
    double max = 0;
    GetHorizontalRange(min, max);
    const double centre = (min + max) / 2;
    // At 111 percent a window of 0 to 1000 becomes about 49.5 to 950.5; at 90 percent it becomes
    // about -55.6 to 1055.6.
    const double half = (max - min) / 2 * 100.0 / percent;
    m_surface.SetAxisRange(m_horizontalAxis, centre - half, centre + half);
}

void TParentChartFrame::ZoomIn()
{
    double min = 0;
    double max = 0;
    GetHorizontalRange(min, max);
    // Stops the window from shrinking further once it is narrower than 10 X units.
    if (max - min < 10.0)
        return;
    ZoomPercent(111.0);
    if (m_autoY)
        AutoScaleY();
}

void TParentChartFrame::ZoomOut()
{
    double min = 0;
    double max = 0;
    GetHorizontalRange(min, max);
    // Refused when the view already shows more than the data on both sides.
    if (min < 0 && (m_seriesCount == 0 || SeriesMaxX(0) < max))
        return;
    ZoomPercent(90.0);
    if (m_autoY)
        AutoScaleY();
}

void TParentChartFrame::SetAxisRange(double xMin, double xMax, double yMin, double yMax)
{
    m_surface.SetAxisRange(m_horizontalAxis, xMin, xMax);
    if (m_autoY)
        AutoScaleY();
    // A Y pair of 0 and 0 means that no Y range was given, so the fit above stands. Any other pair
    // is set last and overrides the fit.
    if (std::fabs(yMin) >= 0.001 || std::fabs(yMax) >= 0.001)
        m_surface.SetAxisRange(En_ChartAxis::Left, yMin, yMax);
}

void TParentChartFrame::ShowChannels(const char *flags, int count)
{
    const int n = std::min(m_seriesCount, count);
    for (int i = 0; i < n; ++i) {
        // Loading comes before the Y fit below, since CalcYRange counts only series that are both
        // active and loaded. A channel hidden later keeps its points and is not loaded again.
        if (flags[i] && !m_loaded[i])
            LoadChannelSeries(i);
        m_active[i] = flags[i] != 0;
        m_surface.SetSeriesActive(i, m_active[i]);
    }
    if (m_autoY)
        AutoScaleY();
}

void TParentChartFrame::LoadChannelSeries(int channel)
{
    if (channel < 0 || channel >= m_seriesCount)
        return;
    m_surface.ClearSeriesPoints(channel);
    // The surface places point k at k times one fixed step, so the first two scans set the spacing
    // of the whole row.
    if (m_matrix && channel < m_matrix->GetRowCount())
        m_surface.LoadSeries(channel, m_matrix->GetRow(channel), m_matrix->GetColCount(), GetXValue(1) - GetXValue(0));
    m_loaded[channel] = true;
}

// Rebuilds the points of the active series from the current matrix and keeps the flags and, if
// data was loaded before, the X window. Hidden series lose their points and load again when next
// shown.
void TParentChartFrame::ReloadSeries()
{
    bool wasActive[MaxSeries] = {};
    for (int s = 0; s < m_seriesCount; ++s)
        wasActive[s] = m_active[s];
    double hMin = 0;
    double hMax = 0;
    GetHorizontalRange(hMin, hMax);
    if (m_seriesCount == 0)
        return;
    int largest = 0;
    for (int s = 0; s < m_seriesCount; ++s) {
        // Must be read before the loaded flag is cleared below, because SeriesPointCount gives 0
        // for a series that is not loaded.
        largest = std::max(largest, SeriesPointCount(s));
        m_surface.ClearSeriesPoints(s);
        m_active[s] = false;
        m_loaded[s] = false;
    }
    const int channels = m_matrix ? std::min(m_matrix->GetRowCount(), m_seriesCount) : 0;
    for (int c = 0; c < channels; ++c)
        if (wasActive[c])
            LoadChannelSeries(c);
    for (int s = 0; s < m_seriesCount; ++s) {
        m_active[s] = wasActive[s];
        m_surface.SetSeriesActive(s, m_active[s]);
    }
    // Nothing was loaded before, as just after CreateSeries, so there is no window worth keeping
    // and the StartScan to EndScan range is shown.
    if (largest == 0) {
        float from = 0;
        float to = 0;
        GetXRange(from, to);
        m_surface.SetAxisRange(m_horizontalAxis, from, to);
    } else {
        m_surface.SetAxisRange(m_horizontalAxis, hMin, hMax);
    }
    AutoScaleY();
}

void TParentChartFrame::AutoScaleY()
{
    int yMin = 0;
    int yMax = 0;
    if (CalcYRange(yMin, yMax))
        m_surface.SetAxisRange(En_ChartAxis::Left, yMin, yMax);
}

bool TParentChartFrame::SetTraces(const DynMatrix *traces)
{
    if (!traces)
        return false;
    // Only the pointer is kept: the matrix must live until ClearData or the next SetTraces.
    // StartScan and EndScan should be set before this call, as UpdateView takes the first X window
    // from them.
    m_matrix = traces;
    CreateSeries(m_matrix->GetRowCount());
    UpdateView();
    return true;
}

void TParentChartFrame::ClearData()
{
    ClearSeries();
    m_matrix = nullptr;
}

void TParentChartFrame::UpdateView() { ReloadSeries(); }

void TParentChartFrame::SetSeriesColors(const TColorValue *colours, int)
{
    // The array needs an entry for each series up to ViewDyeCount; its length is not checked, as
    // the second argument is ignored.
    for (int s = 0; s < m_seriesCount; ++s)
        m_surface.SetSeriesColor(s, s < ViewDyeCount ? colours[s] : DyeChartColor(s));
}

void TParentChartFrame::ChartScroll()
{
    if (m_autoY)
        AutoScaleY();
    if (m_controller)
        m_controller->SyncXRange(this);
}

void TParentChartFrame::ChartZoom() { ChartScroll(); }

void TParentChartFrame::ChartUndoZoom(const void *sender)
{
    float from = 0;
    float to = 0;
    GetXRange(from, to);
    m_surface.SetAxisRange(m_horizontalAxis, from, to);
    if (m_autoY)
        AutoScaleY();
    // A null sender keeps an undo that the controller asked for from being reported back to it.
    if (sender && m_controller)
        m_controller->SyncXRange(this);
}

void TParentChartFrame::ChartMouseDown(int x, int y)
{
    m_mouseDown = true;
    m_press = {x, y};
    if (m_controller)
        m_controller->SetActiveChart(this);
    if (m_focusHook)
        m_focusHook();
}

bool TParentChartFrame::IsClick(int x, int y) const
{
    // Up to 2 pixels of drift still count: a press at 100, 50 and a release at 102, 48 is a click,
    // but 103, 50 is not. Ask before ChartMouseUp, which clears m_mouseDown.
    return m_mouseDown && std::abs(x - m_press.X) <= 2 && std::abs(y - m_press.Y) <= 2;
}

void TParentChartFrame::ChartMouseMove(int x, int y)
{
    const St_SurfaceRect r = m_surface.GetPlotRect();
    if (r.Width < 1 || r.Height < 1)
        return;
    double hMin = 0;
    double hMax = 0;
    double lMin = 0;
    double lMax = 0;
    GetHorizontalRange(hMin, hMax);
    GetLeftRange(lMin, lMax);
    // Pixels map linearly onto the axes: with a plot 1000 wide from 0 and an axis of 0 to 100,
    // pixel 250 reads 25. Y is measured up from the bottom edge, as pixels count downwards.
    m_mouseX = float(hMin + (x - r.Left) * (hMax - hMin) / r.Width);
    m_mouseY = float(lMin + (r.Bottom() - y) * (lMax - lMin) / r.Height);
    std::string text;
    if (m_mouseX >= hMin && m_mouseX <= hMax && m_mouseY >= lMin && m_mouseY <= lMax)
        text = FloatToText(m_mouseX, FragConfig.DecimalPrecision) + "/" + std::to_string(int(m_mouseY));
    ShowMousePosition(text);
    // Only x is tested here; a pointer above or below the plot still moves the vertical line, and
    // DrawCrossHair drops the horizontal one.
    if (m_crossHairOn && x > r.Left && x < r.Right()) {
        MoveCrossHair({x, y}, text);
        if (m_controller)
            m_controller->MirrorCrossHair(this, {x, y});
    }
}

void TParentChartFrame::DrawCrossHair(St_ChartPoint p, const std::string &text)
{
    const St_SurfaceRect r = m_surface.GetPlotRect();
    const int x = p.X > r.Left && p.X < r.Right() ? p.X : -1;
    const int y = p.Y > r.Top && p.Y < r.Bottom() ? p.Y : -1;
    m_surface.SetCrossHair(x, y, text);
}

void TParentChartFrame::MoveCrossHair(St_ChartPoint p, const std::string &text)
{
    // The cross-hair is an overlay of the surface: the chart itself needs no
    // repaint.
    DrawCrossHair(p, text);
    m_crossHair = p;
}
