/*
 * Turns loci, bins, peaks and label texts into drawing steps appended to a display list, and
 * scales traces so that weak markers become readable. Allele labels take two steps:
 * LayoutAlleleLabels assigns rows and box sizes, then DrawAlleleLabelBoxes draws from that layout,
 * which must come from the same label vector because both are matched by index.
 * AlleleLabelMarginPercent turns the layout's highest row and row pitch into the space needed
 * under the plot. Nothing is kept between calls, and base pairs become pixels through
 * St_OverlayGeometry. Later items are meant to cover earlier ones, so the order of appending
 * matters.
 */
#include "views/allele/AlleleOverlay.h"

#include "model/base/PeakRecords.h"
#include "panels/model/Panel.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

St_OverlayItem OverlayRect(int x1, int y1, int x2, int y2, TColorValue fill, bool framed, TColorValue pen)
{
    St_OverlayItem item;
    item.Kind = St_OverlayItem::Rect;
    item.X1 = x1;
    item.Y1 = y1;
    item.X2 = x2;
    item.Y2 = y2;
    item.Fill = fill;
    item.Framed = framed;
    item.Pen = pen;
    return item;
}

St_OverlayItem OverlayLine(int x1, int y1, int x2, int y2, TColorValue pen)
{
    St_OverlayItem item;
    item.Kind = St_OverlayItem::Line;
    item.X1 = x1;
    item.Y1 = y1;
    item.X2 = x2;
    item.Y2 = y2;
    item.Pen = pen;
    return item;
}


bool DrawMarkerBox(const St_OverlayGeometry &g, ClLocus &locus, const ITextMetrics &metrics, bool selected,
                   bool enabled, TOverlayList &out, St_SurfaceRect *box)
{
    if (locus.GetCount() == 0 || !g.IsDrawable())
        return false;
    float lower = 0;
    float upper = 0;
    locus.GetRange(lower, upper);
    const St_SurfaceRect &plot = g.Plot;
    int left = g.XPixel(lower);
    int right = g.XPixel(upper);
    // With axis labels and the plot top at 100, the box runs from 66 to 82, leaving the 18 pixels
    // for the labels.
    const int bottom = plot.Top - (g.AxisLabelsShown ? 18 : 2);
    const int top = bottom - 16;
    left = std::max(left, plot.Left);
    right = std::min(right, plot.Right());
    const std::string name = locus.GetMarkerTitle();
    const int textWidth = metrics.TextWidth(name, 8);
    // A locus wholly outside the axis ends with right below left after the clipping, so this test
    // rejects it as well.
    if (right - left < textWidth)
        return false;
    const TColorValue fill = enabled ? OverlayColors::LightGrey : OverlayColors::MidGrey;
    const TColorValue text = enabled ? OverlayColors::Black : OverlayColors::Grey;
    const TColorValue frame = selected ? OverlayColors::Red : enabled ? OverlayColors::Green : OverlayColors::Grey;
    out.push_back(OverlayRect(left, top, right, bottom, fill, true, frame));
    St_OverlayItem caption;
    caption.Kind = St_OverlayItem::Text;
    caption.X1 = left + (right - left - textWidth) / 2;
    caption.Y1 = top + 1;
    caption.Pen = text;
    caption.Filled = false;
    caption.Caption = name;
    out.push_back(caption);
    // Written on success only; after a false return the caller's rectangle still holds its old
    // value.
    if (box)
        *box = {left, top, right - left, bottom - top};
    return true;
}

void DrawBinMarks(const St_OverlayGeometry &g, const ClLocus &locus, TOverlayList &out)
{
    if (locus.GetCount() == 0 || !g.IsDrawable())
        return;
    const St_SurfaceRect &plot = g.Plot;
    const int top = plot.Top;
    const int bottom = plot.Bottom();
    const TColorValue colour = DyeChartColor(locus.DyeIndex);
    for (int i = 0; i < locus.GetCount(); ++i) {
        const St_Allele *bin = locus.GetItem(i);
        double left = bin->Size - bin->Left_Binning;
        double right = bin->Size + bin->Right_Binning;
        if (right < g.AxisMin || left > g.AxisMax)
            continue;
        // A bin cut by the axis limit gets its tick at the plot edge. Clamping before the
        // conversion also keeps far-off bins from producing huge pixel values.
        left = std::clamp(left, g.AxisMin, g.AxisMax);
        right = std::clamp(right, g.AxisMin, g.AxisMax);
        const int xl = g.XPixel(left);
        const int xr = g.XPixel(right);
        for (int x : {xl, xr}) {
            out.push_back(OverlayLine(x, top + 1, x, top + 5, OverlayColors::Black));
            out.push_back(OverlayLine(x, bottom - 1, x, bottom - 5, OverlayColors::Black));
        }
        // The bar starts one pixel after the left tick and, its far edge being exclusive, stops
        // before the right one, so both ticks stay visible.
        out.push_back(OverlayRect(xl + 1, top + 1, xr, top + 4, colour));
        out.push_back(OverlayRect(xl + 1, bottom - 3, xr, bottom, colour));
    }
}

int MagnifyMultiplierOf(int ratio)
{
    if (ratio <= 1)
        return 1;
    static constexpr int Steps[] = {2, 3, 5, 8};
    int best = Steps[0];
    // The strict comparison lets the smaller step win a tie: ratio 4 is equally far from 3 and 5
    // and gives 3. Ratios above 8 stay at 8.
    for (int step : Steps)
        if (std::abs(step - ratio) < std::abs(best - ratio))
            best = step;
    return best;
}

void ComputeMarkerMagnification(const ClPanel &panel, int dye, const float *trace, int pointCount, int from, int to,
                                std::vector<int> &multipliers, std::vector<float> &scaled)
{
    // The plain copy comes first, so points outside the dye's markers, and the whole trace on the
    // early return, come out unscaled.
    scaled.assign(trace, trace + pointCount);
    if (from >= to || dye < 0)
        return;
    // Growing keeps the multipliers already present and gives new loci 1, so results for other
    // dyes survive successive calls.
    multipliers.resize(size_t(panel.Loci.GetCount()), 1);
    struct St_Range {
        int Locus, Start, End, Height;
    };
    std::vector<St_Range> ranges;
    int tallest = 1;
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        ClLocus *locus = panel.Loci.GetItem(i);
        if (locus->DyeIndex != dye)
            continue;
        float low = 0;
        float high = 0;
        locus->GetRange(low, high);
        // The trace holds ten points per base pair, so a marker starting at 120.5 begins at point
        // 1205, or at from if that is later.
        const int start = std::max(from, int(low * 10 + 0.5));
        const int end = std::min({to, int(high * 10 + 0.5), pointCount});
        if (start >= end || start < 0)
            continue;
        const float top = *std::max_element(trace + start, trace + end);
        // The floor of 1 keeps the division by the height below defined for a flat or negative
        // trace.
        const int height = std::max(1, int(top));
        ranges.push_back({i, start, end, height});
        tallest = std::max(tallest, height);
    }
    // A second pass is needed because the tallest height is known only after all ranges are
    // collected. With a tallest of 3000, a marker of height 700 has ratio 4, takes multiplier 3
    // and is drawn 2100 high.
    for (const St_Range &r : ranges) {
        const int ratio = int(double(tallest) / r.Height + 0.5);
        if (ratio != 1)
            multipliers[size_t(r.Locus)] = MagnifyMultiplierOf(ratio);
        const float factor = float(multipliers[size_t(r.Locus)]);
        // End may equal pointCount, hence the limit at the last valid index. Values below 1 are
        // raised to 1 before scaling.
        for (int k = r.Start; k <= std::min(r.End, pointCount - 1); ++k)
            scaled[size_t(k)] = std::max(trace[k], 1.0f) * factor;
    }
}

St_LabelLayout LayoutAlleleLabels(const St_OverlayGeometry &g, const std::vector<St_LabelInput> &labels,
                                  const ITextMetrics &metrics, int pointSize, int fieldCount, int maxLayer)
{
    St_LabelLayout layout;
    const int lineHeight = metrics.TextHeight("A", pointSize);
    layout.LineHeight = lineHeight;
    // Lines are set one pixel closer than their height: two lines of height 13 give 2 * 12 + 3 =
    // 27, and a row pitch of 28.
    layout.BoxHeight = (fieldCount + 1) * (lineHeight - 1) + 3;
    layout.RowPitch = layout.BoxHeight + 1;
    const size_t n = labels.size();
    layout.Row.assign(n, -1);
    layout.Width.assign(n, 0);
    if (n == 0 || !g.IsDrawable())
        return layout;
    for (size_t k = 0; k < n; ++k)
        for (const std::string &line : labels[k].Lines)
            layout.Width[k] = std::max(layout.Width[k], metrics.TextWidth(line, pointSize));
    const double p = g.PixelsPerBp();
    // Each row remembers just its last label's size and width. That suffices because the labels
    // must arrive in ascending size, which the break at the axis maximum relies on too.
    std::vector<double> lastSize(n, 0.0);
    std::vector<int> lastWidth(n, layout.Width[0] + 4);
    lastSize[0] = labels[0].Peak->Size;
    bool first = true;
    int maxRow = 0;
    for (size_t k = 0; k < n; ++k) {
        const St_AllelePeak &peak = *labels[k].Peak;
        if (peak.Size > g.AxisMax)
            break;
        if (peak.Deleted || peak.Size < g.AxisMin || !labels[k].Shown)
            continue;
        const int width = layout.Width[k];
        size_t row = 0;
        // The first visible label goes straight to row 0, since the seeded sizes and widths do not
        // describe a placed label.
        if (!first) {
            while (row + 1 < n) {
                // The pixel distance is converted to base pairs. For widths 40 and 30 at 10 pixels
                // per base pair the gap is (35 + 8) / 10 = 4.3, so a label 4 base pairs further on
                // moves down a row.
                const double gap = (int((lastWidth[row] + width) / 2) + 8) / p;
                if (peak.Size - lastSize[row] > gap)
                    break;
                ++row;
            }
        }
        first = false;
        layout.Row[k] = int(row);
        lastSize[row] = peak.Size;
        lastWidth[row] = width;
        maxRow = std::max(maxRow, int(row));
    }
    // Past the limit, overlapping boxes in one row are accepted instead of a deep margin.
    // Unlabelled peaks keep their -1.
    if (maxRow >= maxLayer) {
        maxRow = 0;
        for (int &row : layout.Row)
            if (row > 0)
                row = 0;
    }
    layout.MaxRow = maxRow;
    return layout;
}

double AlleleLabelMarginPercent(int maxRow, int rowPitch, int chartHeight)
{
    if (chartHeight <= 0)
        return -1;
    // Adding 0.9 before truncating rounds most fractions up: two rows of pitch 28 in a chart 400
    // high need 14.5 percent and get 15. The cap leaves part of the chart for the plot.
    const double percent = std::trunc(((maxRow + 1) * rowPitch + 2) * 100.0 / chartHeight + 0.9);
    return std::min(percent, 85.0);
}

void DrawAlleleLabelBoxes(const St_OverlayGeometry &g, const std::vector<St_LabelInput> &labels,
                          const St_LabelLayout &layout, int pointSize, TOverlayList &out)
{
    const int bottom = g.Plot.Bottom();
    // All leader lines are appended before the first box, so a box covers the leaders passing
    // behind it to lower rows.
    for (size_t k = 0; k < labels.size(); ++k) {
        if (layout.Row[k] < 0)
            continue;
        const int x = g.XPixel(labels[k].Peak->Size);
        const int top = bottom + 2 + (layout.MaxRow > 0 ? layout.Row[k] * layout.RowPitch : 0);
        out.push_back(OverlayLine(x, bottom, x, top, labels[k].Pen));
    }
    for (size_t k = 0; k < labels.size(); ++k) {
        if (layout.Row[k] < 0)
            continue;
        const int x = g.XPixel(labels[k].Peak->Size);
        const int width = layout.Width[k] + 4;
        const int left = x - width / 2;
        const int top = bottom + 2 + (layout.MaxRow > 0 ? layout.Row[k] * layout.RowPitch : 0);
        const TColorValue fill = labels[k].PeakClass == 1   ? OverlayColors::Red
                                 : labels[k].PeakClass == 0 ? OverlayColors::Yellow
                                                            : OverlayColors::LightGrey;
        out.push_back(OverlayRect(left, top, left + width, top + layout.BoxHeight, fill, true, labels[k].Pen));
        for (size_t j = 0; j < labels[k].Lines.size(); ++j) {
            St_OverlayItem text;
            text.Kind = St_OverlayItem::Text;
            text.X1 = left + 2;
            text.Y1 = top + 1 + int(j) * (layout.LineHeight - 1);
            text.Pen = labels[k].TextPen;
            text.Filled = false;
            text.PointSize = pointSize;
            text.Caption = labels[k].Lines[j];
            out.push_back(text);
        }
    }
}

void DrawPeakLabelBoxes(std::vector<St_PeakLabel> labels, int position, int yTop, int yBottom,
                        const ITextMetrics &metrics, TColorValue fill, TOverlayList &out)
{
    if (labels.empty() || labels.front().Lines.empty())
        return;
    const int dx = position == 0 ? 0 : 3;
    const int dy = position == 0 ? -5 : 0;
    // The first label sets the line count for all boxes, so the others must have at least as many
    // lines.
    const int n = int(labels.front().Lines.size());
    const int h = metrics.TextHeight("TEST", 8);
    const int b = h * n + 2;
    // The anchor Y is the box's bottom edge when t is 0 and its top edge when t is b.
    const int t = position == 1 ? b : 0;
    const int topLimit = yTop + b - t;
    // The maximum keeps the limits in order, as std::clamp requires, even when the plot is too low
    // for a box.
    const int bottomLimit = std::max(topLimit, yBottom - t - 5);
    struct St_Placed {
        int X, Y, W;
    };
    struct St_Anchor {
        const St_PeakLabel *Label;
        int X, Y, W;
    };
    std::vector<St_Anchor> anchors;
    for (const St_PeakLabel &label : labels) {
        int widest = 0;
        for (const std::string &line : label.Lines)
            widest = std::max(widest, metrics.TextWidth(line, 8));
        anchors.push_back({&label, label.PeakX + dx, std::clamp(label.PeakTop + dy, topLimit, bottomLimit), widest + 6});
    }
    std::stable_sort(anchors.begin(), anchors.end(), [](const St_Anchor &a, const St_Anchor &b2) { return a.X < b2.X; });
    std::vector<St_Placed> placed;
    for (St_Anchor &a : anchors) {
        // Anchors are visited from left to right, so a box ending before this one can no longer
        // touch a later one and is dropped.
        std::erase_if(placed, [&](const St_Placed &p) { return p.X + p.W < a.X; });
        int y = a.Y;
        int chosen = a.Y;
        bool free = false;
        int bestEdge = a.X + a.W;
        int bestY = a.Y;
        // Tries heights upwards in steps of 5 pixels until one is free. If none is, it takes the
        // height whose first blocking box ends furthest left, or stays at the anchor when no
        // blocker ends before this box does.
        while (true) {
            int edge = -1;
            for (const St_Placed &p : placed)
                if (std::abs(p.Y - y) <= b + 1 && p.X + p.W >= a.X)
                    edge = edge < 0 ? p.X + p.W : std::min(edge, p.X + p.W);
            if (edge < 0) {
                free = true;
                chosen = y;
                break;
            }
            if (edge < bestEdge) {
                bestEdge = edge;
                bestY = y;
            }
            if (y - 5 <= topLimit)
                break;
            y -= 5;
        }
        a.Y = free ? chosen : bestY;
        placed.push_back({a.X, a.Y, a.W});
        // The leader goes sideways from the box to the peak's column, then vertically to just
        // above the peak top. Above the peak dx is 0 and the sideways part has no length.
        St_OverlayItem leader = OverlayLine(a.X, a.Y, a.X - dx, a.Y, OverlayColors::Black);
        leader.Dotted = true;
        out.push_back(leader);
        leader = OverlayLine(a.X - dx, a.Y, a.X - dx, a.Label->PeakTop - 1, OverlayColors::Black);
        leader.Dotted = true;
        out.push_back(leader);
        out.push_back(OverlayRect(a.X, a.Y + t - b, a.X + a.W, a.Y + t, fill, true, OverlayColors::Black));
        for (int j = 0; j < n; ++j) {
            St_OverlayItem text;
            text.Kind = St_OverlayItem::Text;
            text.X1 = a.X + 3;
            // Lines are counted up from the bottom edge, which puts the first one a pixel below
            // the box top.
            text.Y1 = a.Y + t - (n - j) * h - 1;
            text.Filled = false;
            text.Caption = a.Label->Lines[size_t(j)];
            out.push_back(text);
        }
    }
}
