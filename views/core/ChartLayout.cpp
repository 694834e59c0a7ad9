/*
 * Turns settings, pixel sizes and X windows into limits, chart heights and scroll bar values. The
 * functions keep no state; only the three limit functions read FragConfig, the others work on
 * their arguments alone.
 */
#include "views/core/ChartLayout.h"

#include "settings/FragConfig.h"

#include <algorithm>
#include <cmath>

int ChartsInPageLimit() { return std::clamp(FragConfig.MaxChartInPage, 1, 8); }
int OpenChartLimit() { return std::clamp(FragConfig.MaxOpenChart, 1, 96); }
int AlleleLabelLayerLimit() { return std::clamp(FragConfig.MaxAlleleLabelLayer, 1, 10); }

int ChartHeightInPage(int clientHeight, int count, int maxInPage)
{
    if (count <= 0)
        return 0;
    // A client height of 602 gives three charts 200 pixels each; eight charts with four to a page
    // get 150 each.
    return (clientHeight - 2) / std::min(count, std::max(maxInPage, 1));
}

int GelHeightInView(int clientHeight, int splitterHeight, int scrollBarHeight, int count, int maxInPage)
{
    // The gel takes one share beside the charts, hence the extra 1, which also keeps the divisor
    // above zero.
    const int n = std::min(std::max(count, 0), std::max(maxInPage, 1)) + 1;
    return (clientHeight - splitterHeight - scrollBarHeight) / n;
}

bool MayOpenAnotherChart(int openCount, bool limited, bool grouping, int maxOpen)
{
    if (limited && !grouping && openCount >= maxOpen)
        return false;
    return openCount < AbsoluteChartLimit;
}

St_XScrollBarState XScrollBarFor(float xMin, float xMax, float fullMin, float fullMax)
{
    St_XScrollBarState state;
    const float full = fullMax - fullMin;
    if (std::fabs(full) < 0.001f)
        return state;
    state.Valid = true;
    // For a full range of 0 to 1000, the window 200 to 700 gives position 30 and page size 50.
    state.Position = std::clamp(int((xMin - fullMin) * 100 / full + 10 + 0.5f), 0, 99);
    state.PageSize = std::clamp(int((xMax - xMin) * 100 / full + 0.5f), 5, 99);
    return state;
}

float XMinOfScrollPosition(int position, float fullMin, float fullMax)
{
    return fullMin + (position - 10) * (fullMax - fullMin) * 0.01f;
}

int LimitScrollPosition(int position, int pageSize)
{
    // Position 90 with page size 40 becomes 81, so the page's last step, 81 + 40 - 1, is 120.
    return position + pageSize > XScrollBarMax ? XScrollBarMax - pageSize + 1 : position;
}

int ScrollPositionOf(int range, float relative) { return int(range * relative + 0.5f); }

int ManualDataStart(int start, int validEnd) { return std::max(0, std::min(start, validEnd - 10)); }
