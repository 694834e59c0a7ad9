/*
 * Turns an axis range into pixels and label positions, and tells the owning chart about every
 * change of a setting. The range getters first let the owner refresh automatic ranges, so the
 * mapping and label code below goes through them and not through the stored limits. Setters that
 * change the range by hand meet in SetMinMax, which makes the axis fixed. The pixel ends come from
 * the owner's plot rectangle, which in turn depends on GetOuterSize of the axes.
 */
#include "views/chart/ChartAxis.h"

#include "views/chart/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

// IsHorizontal reads m_position, so that member must stay declared before the two label sizes set
// from it. The owner is still being built here, so m_visible is written directly, without Changed.
ClChartAxis::ClChartAxis(ClChartModel &owner, En_AxisPosition position)
    : m_owner(owner), m_position(position), m_labelSize(IsHorizontal() ? 16 : 35),
      m_labelSeparation(IsHorizontal() ? 60 : 30)
{
    // Only the left and bottom axes are shown unless asked.
    m_visible = position == En_AxisPosition::Left || position == En_AxisPosition::Bottom;
}

void ClChartAxis::Changed()
{
    m_owner.Invalidate();
}

double ClChartAxis::GetMinimum() const
{
    if (m_automatic)
        m_owner.UpdateAutomaticRanges();
    return m_minimum;
}

double ClChartAxis::GetMaximum() const
{
    if (m_automatic)
        m_owner.UpdateAutomaticRanges();
    return m_maximum;
}

void ClChartAxis::SetMinMax(double minimum, double maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    m_automatic = false;
    Changed();
}

void ClChartAxis::SetMinimum(double minimum)
{
    // GetMaximum runs while the axis may still be automatic, so the other end is kept at its
    // current value before both become fixed. On 0..10 a new minimum of 20 gives 10..20.
    SetMinMax(minimum, GetMaximum());
}

void ClChartAxis::SetMaximum(double maximum)
{
    SetMinMax(GetMinimum(), maximum);
}

void ClChartAxis::SetAutomatic(bool automatic)
{
    if (m_automatic == automatic)
        return;
    m_automatic = automatic;
    // UpdateAutomaticRanges skips fixed axes and returns at once while the ranges are clean, so
    // without this flag the axis would keep its old fixed limits.
    if (automatic)
        m_owner.m_rangesDirty = true;
    Changed();
}

// Called by the owner in the middle of a range getter. It leaves out Changed, as reading a range
// must not invalidate the chart.
void ClChartAxis::SetAutomaticRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ClChartAxis::Scroll(double offset, bool checkLimits)
{
    double minimum = GetMinimum() + offset;
    double maximum = GetMaximum() + offset;
    double low = 0, high = 0;
    // The shifted range is pushed back whole, so its width survives. With an extent of 0..100,
    // 80..95 scrolled by 10 becomes 90..105 and then 85..100. A range wider than the extent is not
    // limited.
    if (checkLimits && m_owner.GetSeriesExtent(*this, low, high) && maximum - minimum <= high - low) {
        if (minimum < low) {
            maximum += low - minimum;
            minimum = low;
        } else if (maximum > high) {
            minimum -= maximum - high;
            maximum = high;
        }
    }
    SetMinMax(minimum, maximum);
}

void ClChartAxis::SetInverted(bool inverted)
{
    m_inverted = inverted;
    Changed();
}

void ClChartAxis::SetVisible(bool visible)
{
    m_visible = visible;
    Changed();
}

void ClChartAxis::SetLabelsVisible(bool visible)
{
    m_labelsVisible = visible;
    Changed();
}

void ClChartAxis::SetLabelSize(int pixels)
{
    m_labelSize = std::max(0, pixels);
    Changed();
}

void ClChartAxis::SetLabelSeparation(int pixels)
{
    // At least 1, so the wanted step in GetEffectiveIncrement stays above zero and its logarithm
    // finite.
    m_labelSeparation = std::max(1, pixels);
    Changed();
}

void ClChartAxis::SetIncrement(double increment)
{
    // Zero, negative, infinite and NaN steps all become 0, the automatic choice.
    m_increment = std::isfinite(increment) && increment > 0 ? increment : 0;
    Changed();
}

void ClChartAxis::SetLabelDecimals(int decimals)
{
    m_labelDecimals = std::clamp(decimals, -1, 10);
    Changed();
}

void ClChartAxis::SetLabelFontPointSize(int points)
{
    m_labelFontPointSize = std::clamp(points, 1, 72);
    Changed();
}

void ClChartAxis::SetTickLength(int pixels)
{
    m_tickLength = std::max(0, pixels);
    Changed();
}

void ClChartAxis::SetMinorTickLength(int pixels)
{
    m_minorTickLength = std::max(0, pixels);
    Changed();
}

void ClChartAxis::SetMinorTickCount(int count)
{
    m_minorTickCount = std::clamp(count, 0, 20);
    Changed();
}

void ClChartAxis::SetGridVisible(bool visible)
{
    m_gridVisible = visible;
    Changed();
}

void ClChartAxis::SetGridColor(const QColor &color)
{
    m_gridColor = color;
    Changed();
}

void ClChartAxis::SetTitle(const QString &title)
{
    m_title = title;
    Changed();
}

// GetPlotRect calls this while working out the layout, so it must depend on neither the plot
// rectangle nor label texts placed in it. With the default sizes a visible left axis takes 4 + 2 +
// 35 = 41 pixels.
int ClChartAxis::GetOuterSize() const
{
    if (!m_visible)
        return 0;
    int size = m_tickLength + 2;
    if (m_labelsVisible)
        size += m_labelSize;
    if (!m_title.isEmpty())
        size += 18;
    return size;
}

double ClChartAxis::GetStartPixel() const
{
    const St_PlotRect plot = m_owner.GetPlotRect();
    if (IsHorizontal())
        return m_inverted ? plot.Right : plot.Left;
    // Pixel Y grows downwards, so an upright axis starts at the bottom and its length in
    // ValueToPixel is negative.
    return m_inverted ? plot.Top : plot.Bottom;
}

double ClChartAxis::GetEndPixel() const
{
    const St_PlotRect plot = m_owner.GetPlotRect();
    if (IsHorizontal())
        return m_inverted ? plot.Left : plot.Right;
    return m_inverted ? plot.Bottom : plot.Top;
}

double ClChartAxis::ValueToPixel(double value) const
{
    const double minimum = GetMinimum();
    const double span = GetMaximum() - minimum;
    const double start = GetStartPixel();
    // Written as a negation so that a NaN span also ends here instead of reaching the division.
    if (!(span > 0))
        return start;
    return start + (value - minimum) * (GetEndPixel() - start) / span;
}

double ClChartAxis::PixelToValue(double pixel) const
{
    const double minimum = GetMinimum();
    const double span = GetMaximum() - minimum;
    const double start = GetStartPixel();
    const double length = GetEndPixel() - start;
    if (!(span > 0) || length == 0)
        return minimum;
    return minimum + (pixel - start) * span / length;
}

int ClChartAxis::CalcPosValue(double value) const
{
    const double pixel = ValueToPixel(value);
    if (!std::isfinite(pixel))
        return 0;
    // The clamp keeps the rounded pixel within int for values far outside the range.
    return static_cast<int>(std::lround(std::clamp(pixel, -1.0e9, 1.0e9)));
}

double ClChartAxis::GetEffectiveIncrement() const
{
    const double span = GetSpan();
    if (!(span > 0))
        return 0;
    const St_PlotRect plot = m_owner.GetPlotRect();
    const int length = std::max(1, IsHorizontal() ? plot.Width() : plot.Height());
    // The smallest step of 1, 2 or 5 times a power of ten that keeps the labels
    // at least the separation apart.
    const double wanted = span * m_labelSeparation / length;
    double step = m_increment;
    // A set increment holds until it would give more than one label per pixel. Otherwise, a span
    // of 100 on 500 pixels with separation 60 wants 12, so the step becomes 20.
    if (step <= 0 || span / step > length) {
        const double power = std::pow(10.0, std::floor(std::log10(wanted)));
        step = power * 10;
        for (double factor : {1.0, 2.0, 5.0, 10.0}) {
            if (power * factor >= wanted) {
                step = power * factor;
                break;
            }
        }
        // Stays on multiples of the set increment: 0.15 with a found step of 20 gives 134 × 0.15 =
        // 20.1.
        if (m_increment > 0)
            step = std::ceil(step / m_increment) * m_increment;
    }
    return step;
}

std::vector<double> ClChartAxis::GetLabelValues() const
{
    std::vector<double> values;
    const double step = GetEffectiveIncrement();
    if (!(step > 0))
        return values;
    const double minimum = GetMinimum();
    const double maximum = GetMaximum();
    // The small tolerance keeps a minimum that lies on a multiple of the step from being lost to
    // rounding. For 3..11 with step 2 the labels are 4, 6, 8 and 10.
    const double first = std::ceil(minimum / step - 1e-9) * step;
    for (int i = 0; i < 1000; ++i) {
        const double value = first + i * step;
        if (value > maximum + step * 1e-9)
            break;
        // Turns rounding leftovers around zero, and negative zero, into a plain 0 for the label
        // text.
        values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return values;
}

void ClChartAxis::SetLabelFormatter(LabelFormatter formatter)
{
    m_labelFormatter = std::move(formatter);
    Changed();
}

QString ClChartAxis::FormatLabel(double value) const
{
    if (m_labelFormatter)
        return m_labelFormatter(value);
    int decimals = m_labelDecimals;
    if (decimals < 0) {
        const double step = GetEffectiveIncrement();
        decimals = 0;
        // Adds decimals until the step is whole at that precision: 0.25 gives 2.5, then 25, so two
        // decimals. It stops at six.
        while (decimals < 6 && step > 0 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
            ++decimals;
    }
    return QString::number(value, 'f', decimals);
}
