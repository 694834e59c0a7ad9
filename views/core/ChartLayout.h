#pragma once
// The arithmetic of the chart column of a view: how many charts a page holds,
// how high each is, which charts may open, and how the group's X window maps
// onto the horizontal scroll bar (positions 0 to 120, 10 = start and 110 = end
// of the full range).

// The chart limits of the settings, kept inside their ranges whatever the
// settings hold: charts per page 1..8, open charts 1..96, label layers 1..10.
int ChartsInPageLimit();
int OpenChartLimit();
int AlleleLabelLayerLimit();

// Height of each chart when count charts share a client height (the page
// shows at most maxInPage of them, at least one); 0 without charts.
int ChartHeightInPage(int clientHeight, int count, int maxInPage);
// Height of the gel image above the charts of a stage view.
int GelHeightInView(int clientHeight, int splitterHeight, int scrollBarHeight, int count, int maxInPage);

// Whether one more chart may open beside the open ones.
constexpr int AbsoluteChartLimit = 384;
bool MayOpenAnotherChart(int openCount, bool limited, bool grouping, int maxOpen);

constexpr int XScrollBarMax = 120;
struct St_XScrollBarState {
    bool Valid = false; // false: the full range is too short to map
    int Position = 0;
    int PageSize = 0;
};
St_XScrollBarState XScrollBarFor(float xMin, float xMax, float fullMin, float fullMax);
// The X minimum of a scroll bar position.
float XMinOfScrollPosition(int position, float fullMin, float fullMax);
// A dragged position that would run the page past the end.
int LimitScrollPosition(int position, int pageSize);

// Vertical position of a relative scroll position after a re-layout.
int ScrollPositionOf(int range, float relative);

// A manual data start: at least 0 and at least 10 scans before the end.
int ManualDataStart(int start, int validEnd);
