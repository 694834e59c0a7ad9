/*
 * Keeps in plain members what a chart would draw, so the state set through the interface can be
 * read back without a screen. CreateSeries sizes the series list and must come before the loads,
 * colours and active flags, because calls with an index outside the list change nothing.
 */
#include "views/core/ChartSurface.h"

void ClMemoryChartSurface::GetAxisRange(En_ChartAxis axis, double &min, double &max) const
{
    min = Axes[int(axis)][0];
    max = Axes[int(axis)][1];
}

void ClMemoryChartSurface::SetAxisRange(En_ChartAxis axis, double min, double max)
{
    Axes[int(axis)][0] = min;
    Axes[int(axis)][1] = max;
}

void ClMemoryChartSurface::CreateSeries(int count, En_ChartAxis)
{
    // Replaces the whole list, so points and colours of earlier series are lost; a negative count
    // gives an empty list.
    Series.assign(count > 0 ? count : 0, St_Series());
}

void ClMemoryChartSurface::LoadSeries(int series, const float *y, int count, double xStep)
{
    if (series < 0 || series >= int(Series.size()))
        return;
    // Copies the points, so the caller's array need not outlive the call.
    Series[series].Y.assign(y, y + count);
    Series[series].XStep = xStep;
}

void ClMemoryChartSurface::ClearSeriesPoints(int series)
{
    if (series >= 0 && series < int(Series.size()))
        Series[series].Y.clear();
}

void ClMemoryChartSurface::SetSeriesActive(int series, bool active)
{
    if (series >= 0 && series < int(Series.size()))
        Series[series].Active = active;
}

void ClMemoryChartSurface::SetSeriesColor(int series, TColorValue colour)
{
    if (series >= 0 && series < int(Series.size()))
        Series[series].Colour = colour;
}

void ClMemoryChartSurface::SetCrossHair(int x, int y, const std::string &text)
{
    CrossX = x;
    CrossY = y;
    CrossText = text;
}
