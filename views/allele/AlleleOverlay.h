#pragma once
// The pictures the allele chart draws over its traces, as display lists in
// pixels: marker boxes with their magnification marks, bins, peak bars, the
// mark of the selected peak or site, and the allele label boxes in rows under
// the plot. Computed headless from the plot rectangle and the horizontal axis;
// the Qt frame paints the lists.

#include "analysis/core/ColorArithmetic.h"
#include "views/core/ChartSurface.h"

#include <string>
#include <vector>

class ClLocus;
class ClPanel;
struct St_AllelePeak;

// Text sizes in pixels of the canvas font of the given point size.
class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    virtual int TextWidth(const std::string &text, int pointSize) const = 0;
    virtual int TextHeight(const std::string &text, int pointSize) const = 0;
};

// Fixed metrics: every character Width pixels, lines Height pixels.
class ClFixedTextMetrics : public ITextMetrics {
public:
    ClFixedTextMetrics(int width = 6, int height = 13) : Width(width), Height(height) {}
    int TextWidth(const std::string &text, int) const override { return Width * int(text.size()); }
    int TextHeight(const std::string &, int) const override { return Height; }
    int Width;
    int Height;
};

namespace OverlayColors {
inline const TColorValue LightGrey = MakeColor(231, 227, 231);
inline const TColorValue MidGrey = MakeColor(204, 204, 204);
inline const TColorValue Grey = MakeColor(128, 128, 128);
inline const TColorValue Aqua = MakeColor(0, 255, 255);
inline const TColorValue Yellow = MakeColor(255, 255, 0);
inline const TColorValue Red = MakeColor(255, 0, 0);
inline const TColorValue Green = MakeColor(0, 128, 0);
inline const TColorValue Blue = MakeColor(0, 0, 255);
inline const TColorValue Black = MakeColor(0, 0, 0);
} // namespace OverlayColors

// One drawing step. Rect: (X1, Y1) to (X2, Y2) exclusive of the far edges,
// filled when Filled, framed when Framed. Line: (X1, Y1) to (X2, Y2). Text:
// top-left at (X1, Y1). Triangle: apex (X1, Y1), base (X2, Y2) and (X3, Y2).
// Hatch: the rectangle hatched with diagonal lines 4 pixels apart.
struct St_OverlayItem {
    enum En_Kind { Rect, Line, Text, Triangle, Hatch };
    En_Kind Kind = Rect;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0;
    TColorValue Fill = 0;
    TColorValue Pen = 0;
    bool Filled = true;
    bool Framed = false;
    bool Dotted = false; // lines
    int PointSize = 8;
    std::string Caption;
};
using TOverlayList = std::vector<St_OverlayItem>;

// A filled rectangle, framed in the pen colour when framed, and a line.
St_OverlayItem OverlayRect(int x1, int y1, int x2, int y2, TColorValue fill, bool framed = false, TColorValue pen = 0);
St_OverlayItem OverlayLine(int x1, int y1, int x2, int y2, TColorValue pen);

// The plot and its horizontal axis at paint time.
struct St_OverlayGeometry {
    St_SurfaceRect Plot;
    double AxisMin = 0;
    double AxisMax = 0;
    int ChartHeight = 0;
    bool AxisLabelsShown = true;

    // False when the plot is narrower than 1 pixel or the span below 0.001.
    bool IsDrawable() const { return Plot.Width >= 1 && AxisMax - AxisMin >= 0.001; }
    double PixelsPerBp() const { return IsDrawable() ? Plot.Width / (AxisMax - AxisMin) : 0; }
    int XPixel(double size) const { return int((size - AxisMin) * PixelsPerBp()) + Plot.Left; }
};

// Peak information boxes inside the plot, stacked upwards from their anchors.
struct St_PeakLabel {
    int PeakX = 0;   // pixel of the peak's size
    int PeakTop = 0; // pixel of the peak's height
    std::vector<std::string> Lines;
};
// Position 0 puts the boxes above their peaks, 1 to their right. yTop and
// yBottom are the pixels of the left axis's maximum and minimum.
void DrawPeakLabelBoxes(std::vector<St_PeakLabel> labels, int position, int yTop, int yBottom,
                        const ITextMetrics &metrics, TColorValue fill, TOverlayList &out);

// The marker box of the locus: its range, 16 pixels high, 18 pixels (2
// without axis labels) above the plot, clipped to the plot. False, adding
// nothing, without bins, on an undrawable plot or when the clipped box is
// narrower than the name.
bool DrawMarkerBox(const St_OverlayGeometry &g, ClLocus &locus, const ITextMetrics &metrics, bool selected,
                   bool enabled, TOverlayList &out, St_SurfaceRect *box = nullptr);
// The bins of the locus as ticks and bars in its dye colour at the plot's
// top and bottom edges.
void DrawBinMarks(const St_OverlayGeometry &g, const ClLocus &locus, TOverlayList &out);

// The magnification of a marker for a height ratio r: 1 when r is 1 (or
// below), else the nearest of 2, 3, 5, 8 (the first of equals).
int MagnifyMultiplierOf(int ratio);
// Multipliers of the loci of one dye over points [from, to) of its trace: the
// tallest locus sets G, each locus gets MagnifyMultiplierOf(G / height).
// Loci of other dyes keep theirs. Writes the scaled trace into scaled.
void ComputeMarkerMagnification(const ClPanel &panel, int dye, const float *trace, int pointCount, int from, int to,
                                std::vector<int> &multipliers, std::vector<float> &scaled);

// The allele label rows of one dye's peaks: each labelled peak's row and the
// highest row used, with the bottom margin the rows need.
struct St_LabelLayout {
    std::vector<int> Row;      // per peak; -1 not labelled
    std::vector<int> Width;    // widest text line per peak
    int MaxRow = 0;            // after the collapse into row 0
    int RowPitch = 0;          // box height + 1
    int BoxHeight = 0;
    int LineHeight = 0;
};

struct St_LabelInput {
    const St_AllelePeak *Peak = nullptr;
    bool Shown = true; // IsPeakShown
    std::vector<std::string> Lines;
    int PeakClass = -1; // GetPeakClass: 1 red, 0 yellow, else light grey
    TColorValue Pen = OverlayColors::Green; // leader line and frame
    TColorValue TextPen = OverlayColors::Black;
};

// Rows by the stacking rule: a label shares row r with the previous one there
// when the two are more than half their summed widths plus 8 pixels apart.
// With the highest row at maxLayer or above, everything is in row 0.
St_LabelLayout LayoutAlleleLabels(const St_OverlayGeometry &g, const std::vector<St_LabelInput> &labels,
                                  const ITextMetrics &metrics, int pointSize, int fieldCount, int maxLayer);
// The leader lines and boxes of the laid-out labels.
void DrawAlleleLabelBoxes(const St_OverlayGeometry &g, const std::vector<St_LabelInput> &labels,
                          const St_LabelLayout &layout, int pointSize, TOverlayList &out);
// Bottom margin in percent for the rows; -1 when the chart height is 0.
double AlleleLabelMarginPercent(int maxRow, int rowPitch, int chartHeight);
