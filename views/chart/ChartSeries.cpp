/*
 * Stores the points and look of each kind of series and gives every reported change a new
 * revision. Points enter through AddXY, AddPoints or SetPoints, which meet in PointsAppended: it
 * keeps the sorted flag and the optional colour and label arrays right, calls CountChanged for
 * arrays a derived kind adds, and ends in Changed. Changed tells the owning model. Queries by X
 * use the sorted flag to avoid full scans where they can.
 */
#include "views/chart/ChartSeries.h"

#include "views/chart/ChartModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

// Revisions are unique over all series, so a revision names one state of one series.
std::uint64_t NextRevision()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

ClChartSeries::ClChartSeries(En_SeriesKind kind) : m_kind(kind), m_revision(NextRevision()) {}

ClChartSeries::~ClChartSeries() = default;

void ClChartSeries::Changed()
{
    // The new revision is in place before the owner hears of the change, so code run from
    // SeriesChanged already sees it. A series without an owner only renumbers itself.
    m_revision = NextRevision();
    if (m_owner)
        m_owner->SeriesChanged();
}

void ClChartSeries::SetActive(bool active)
{
    // Setting the same state again keeps the revision and does not reach the owner; the colour,
    // pen and mark setters below report every call.
    if (m_active == active)
        return;
    m_active = active;
    Changed();
}

void ClChartSeries::SetColor(const QColor &color)
{
    m_color = color;
    Changed();
}

void ClChartSeries::SetPenWidth(int width)
{
    m_penWidth = std::clamp(width, 0, 20);
    Changed();
}

void ClChartSeries::SetPenStyle(Qt::PenStyle style)
{
    m_penStyle = style;
    Changed();
}

void ClChartSeries::PointerChanged()
{
    Changed();
}

void ClChartSeries::SetHorizontalAxis(En_AxisPosition axis)
{
    // Anything but Top becomes Bottom, so the field holds one of these two: passing Left gives
    // Bottom.
    m_horizontalAxis = axis == En_AxisPosition::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom;
    Changed();
}

void ClChartSeries::SetVerticalAxis(En_AxisPosition axis)
{
    m_verticalAxis = axis == En_AxisPosition::Right ? En_AxisPosition::Right : En_AxisPosition::Left;
    Changed();
}

void ClChartSeries::SetMarksVisible(bool visible)
{
    m_marksVisible = visible;
    Changed();
}

void ClChartSeries::SetMarksArrowLength(int pixels)
{
    m_marksArrowLength = std::max(0, pixels);
    Changed();
}

void ClChartSeries::SetMarksBackColor(const QColor &color)
{
    m_marksBackColor = color;
    Changed();
}

void ClChartSeries::SetMarksClipped(bool clipped)
{
    m_marksClipped = clipped;
    Changed();
}

void ClChartSeries::Clear()
{
    m_x.clear();
    m_y.clear();
    m_colors.clear();
    m_labels.clear();
    m_xSorted = true;
    // Runs once m_x is empty, so a derived kind cuts its own arrays to nothing as well.
    CountChanged();
    Changed();
}

void ClChartSeries::Reserve(std::size_t count)
{
    m_x.reserve(count);
    m_y.reserve(count);
}

void ClChartSeries::PointsAppended(std::size_t firstNew)
{
    // Only the new points are checked, each against its predecessor, so an append does not rescan
    // the series. With X 1, 3 stored and 2 appended, 2 >= 3 fails and the flag drops until Clear
    // or SetPoints; equal values keep it. The negated test also drops it for a NaN.
    for (std::size_t i = std::max<std::size_t>(firstNew, 1); m_xSorted && i < m_x.size(); ++i)
        if (!(m_x[i] >= m_x[i - 1]))
            m_xSorted = false;
    if (!m_colors.empty())
        m_colors.resize(m_x.size(), 0);
    if (!m_labels.empty())
        m_labels.resize(m_x.size());
    CountChanged();
    Changed();
}

int ClChartSeries::AddXY(double x, double y, const QString &label, const QColor &color)
{
    const std::size_t index = m_x.size();
    m_x.push_back(x);
    m_y.push_back(y);
    if (color.isValid()) {
        // Fills up the earlier points with 0, the series colour, so this one lands at its own
        // index. Forcing full alpha keeps a stored colour from ever being 0: black becomes
        // 0xff000000.
        m_colors.resize(index, 0);
        m_colors.push_back(color.rgba() | 0xff000000u);
    }
    if (!label.isEmpty()) {
        m_labels.resize(index);
        m_labels.push_back(label);
    }
    PointsAppended(index);
    return static_cast<int>(index);
}

void ClChartSeries::AddPoints(const double *x, const double *y, std::size_t count)
{
    // PointsAppended runs once for the whole block, so it costs one revision and one notice to the
    // owner, where AddXY costs one for each point.
    const std::size_t first = m_x.size();
    m_x.insert(m_x.end(), x, x + count);
    m_y.insert(m_y.end(), y, y + count);
    PointsAppended(first);
}

void ClChartSeries::SetPoints(std::vector<double> x, std::vector<double> y)
{
    if (x.size() != y.size())
        throw std::invalid_argument("ClChartSeries::SetPoints: X and Y differ in length");
    // Emptying X first lets CountChanged drop what a derived kind keeps for the old points.
    // Without it a Gantt series going from 5 to 3 points would keep the first 3 old ends beside
    // the new starts.
    m_x.clear();
    CountChanged();
    m_x = std::move(x);
    m_y = std::move(y);
    m_colors.clear();
    m_labels.clear();
    m_xSorted = true;
    PointsAppended(0);
}

void ClChartSeries::SetPointsEvenlySpaced(double first, double step, const double *y, std::size_t count)
{
    std::vector<double> xs(count);
    for (std::size_t i = 0; i < count; ++i)
        xs[i] = first + static_cast<double>(i) * step;
    SetPoints(std::move(xs), std::vector<double>(y, y + count));
}

void ClChartSeries::SetY(int index, double y)
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value
    // and throws too.
    m_y.at(static_cast<std::size_t>(index)) = y;
    Changed();
}

QColor ClChartSeries::GetPointColor(int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_colors.size() && m_colors[static_cast<std::size_t>(index)] != 0)
        return QColor::fromRgba(m_colors[static_cast<std::size_t>(index)]);
    return m_color;
}

void ClChartSeries::SetPointColor(int index, const QColor &color)
{
    if (index < 0 || index >= Count())
        return;
    m_colors.resize(m_x.size(), 0);
    m_colors[static_cast<std::size_t>(index)] = color.isValid() ? (color.rgba() | 0xff000000u) : 0;
    Changed();
}

QString ClChartSeries::GetLabel(int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_labels.size())
        return m_labels[static_cast<std::size_t>(index)];
    return QString();
}

void ClChartSeries::SetLabel(int index, const QString &label)
{
    if (index < 0 || index >= Count())
        return;
    m_labels.resize(m_x.size());
    m_labels[static_cast<std::size_t>(index)] = label;
    Changed();
}

int ClChartSeries::LowerBound(double x) const
{
    return static_cast<int>(std::lower_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
}

int ClChartSeries::UpperBound(double x) const
{
    return static_cast<int>(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
}

static bool ExtentOf(const std::vector<double> &values, double &minimum, double &maximum)
{
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        if (!any) {
            minimum = maximum = v;
            any = true;
        } else {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    return any;
}

bool ClChartSeries::GetXExtent(double &minimum, double &maximum) const
{
    // Sorted X has its extremes at the ends. They are still tested because an infinity sorts
    // there, and a lone NaN point has no neighbour to clear the flag; the full scan then skips
    // such values.
    if (m_xSorted && !m_x.empty() && std::isfinite(m_x.front()) && std::isfinite(m_x.back())) {
        minimum = m_x.front();
        maximum = m_x.back();
        return true;
    }
    return ExtentOf(m_x, minimum, maximum);
}

bool ClChartSeries::GetYExtent(double &minimum, double &maximum) const
{
    return ExtentOf(m_y, minimum, maximum);
}

bool ClChartSeries::GetYExtentInside(double xFrom, double xTo, double &minimum, double &maximum) const
{
    if (xFrom > xTo)
        std::swap(xFrom, xTo);
    std::size_t first = 0, last = m_x.size();
    if (m_xSorted) {
        first = static_cast<std::size_t>(LowerBound(xFrom));
        last = static_cast<std::size_t>(UpperBound(xTo));
    }
    bool any = false;
    for (std::size_t i = first; i < last; ++i) {
        if (!(m_x[i] >= xFrom && m_x[i] <= xTo) || !std::isfinite(m_y[i]))
            continue;
        if (!any) {
            minimum = maximum = m_y[i];
            any = true;
        } else {
            minimum = std::min(minimum, m_y[i]);
            maximum = std::max(maximum, m_y[i]);
        }
    }
    return any;
}

ClFastLineSeries::ClFastLineSeries() : ClChartSeries(En_SeriesKind::FastLine)
{
    Pointer().Visible = false;
}

ClLineSeries::ClLineSeries() : ClChartSeries(En_SeriesKind::Line)
{
    Pointer().Visible = false;
}

ClPointSeries::ClPointSeries() : ClChartSeries(En_SeriesKind::Point) {}

ClBarSeries::ClBarSeries() : ClChartSeries(En_SeriesKind::Bar) {}

void ClBarSeries::SetBarWidthPercent(int percent)
{
    m_barWidthPercent = std::clamp(percent, 1, 100);
    Changed();
}

void ClBarSeries::SetOrigin(double origin)
{
    m_origin = origin;
    Changed();
}

bool ClBarSeries::GetYExtent(double &minimum, double &maximum) const
{
    if (!ClChartSeries::GetYExtent(minimum, maximum))
        return false;
    // Bars start at the origin, so the extent must include it: Y from 3 to 7 with origin 0 gives 0
    // to 7.
    minimum = std::min(minimum, m_origin);
    maximum = std::max(maximum, m_origin);
    return true;
}

ClGanttSeries::ClGanttSeries() : ClChartSeries(En_SeriesKind::Gantt) {}

int ClGanttSeries::AddGantt(double start, double end, double y, const QString &label, const QColor &color)
{
    if (start > end)
        std::swap(start, end);
    const int index = AddXY(start, y, label, color);
    // AddXY has already grown m_end through CountChanged and put the start there; this replaces it
    // with the real end.
    m_end[static_cast<std::size_t>(index)] = end;
    return index;
}

void ClGanttSeries::CountChanged()
{
    // Ends of points that remain are kept. Each new point gets its start as its end, a bar of zero
    // length, so points added through AddXY or AddPoints have an end too.
    const std::size_t old = std::min(m_end.size(), m_x.size());
    m_end.resize(m_x.size());
    for (std::size_t i = old; i < m_x.size(); ++i)
        m_end[i] = m_x[i];
}

bool ClGanttSeries::GetXExtent(double &minimum, double &maximum) const
{
    if (!ClChartSeries::GetXExtent(minimum, maximum))
        return false;
    double low = 0, high = 0;
    if (ExtentOf(m_end, low, high)) {
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
    }
    return true;
}
