#pragma once
// What the MS-MLPA ratio plots show without their widgets: the points of one
// unit and dye, the threshold lines of the analysis type, the control-curve
// fit, the point colours and the layout of the plot grid.

#include "modules/instability/msmlpa/MSMLPAModel.h"

#include <vector>

class ClDataFiter;

struct St_MSMLPA_PlotPoint {
    float Size = 0;
    float Ratio = 0;      // a negative ratio is plotted at 0 and flagged abnormal
    bool Control = false; // the site is a control probe
    int DataIndex = -1;   // index of the unit's compare datum
    bool Abnormal = false;
};

// Upper and lower threshold lines: the 2-allele and 0-allele limits under
// "Genomic Imprinting", the promoter limit and 0 otherwise.
void GetMSMLPAThresholds(const St_MSMLPA_Options &options, float &upper, float &lower);

// The unit's data whose site lies in the dye, in compare-data order.
std::vector<St_MSMLPA_PlotPoint> CollectMSMLPAPlotPoints(const ClMSMLPA_Unit &unit, int dye);

// Fits the holder to the control probes of the points (a constant or, when it
// is clearly better, a line, each trimmed of its worst points down to about
// 80 %); true when the control probes deviate significantly from the others.
// No control probe: false and no model.
bool FitMSMLPAControlCurve(const std::vector<St_MSMLPA_PlotPoint> &points, ClDataFiter &holder);

enum class En_PlotPointColour { White, Blue, Red, Green };
// Control probes blue, outside the lines or abnormal red, others green; all
// white for a unit that is not compared.
En_PlotPointColour MSMLPAPointColour(const St_MSMLPA_PlotPoint &point, float upper, float lower, bool compared);

// The plotted y of a ratio (at most 2.5) and the axis ranges of the points.
double MSMLPAPlotY(float ratio);
void GetMSMLPAPlotXRange(const std::vector<St_MSMLPA_PlotPoint> &points, double &from, double &to);
constexpr double MSMLPAPlotYMinimum = -0.2, MSMLPAPlotYMaximum = 2.8;

// One cell of the plot grid in the scroll box's client coordinates.
struct St_MSMLPA_PlotCell {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
struct St_MSMLPA_PlotGrid {
    // False when the plots wait for a larger area (cells under 10 pixels).
    bool Ready = false;
    int Columns = 0, CellWidth = 0, CellHeight = 0;
    std::vector<St_MSMLPA_PlotCell> Cells; // one per plot, in order
};
// n plots in at most maxCols columns, maxRows rows visible at once (both
// clamped to 1..5) over a client area of width x height.
St_MSMLPA_PlotGrid ArrangeMSMLPAPlotGrid(int n, int maxCols, int maxRows, int width, int height);
// The vertical scroll position that brings the plot of the given row into
// view: its row at the top when it lies below the visible part or above it;
// the current position when it can be seen.
int MSMLPAPlotScrollPosition(const St_MSMLPA_PlotGrid &grid, int index, int maxRows, int scroll, int clientHeight);
