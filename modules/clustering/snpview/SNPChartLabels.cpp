/*
 * Places marker labels above a trace plot, then draws them and tests clicks against the same
 * layout. LayoutSNPMarkerLabels walks the markers from left to right and stacks overlapping ones
 * upward from a reference label in row 1. The resulting boxes are in pixels of the given geometry,
 * so a changed plot or range needs a new layout before drawing or hit testing. RowsUsed feeds
 * SNPLabelTopMarginPercent, which turns the rows into a chart margin.
 */
#include "modules/clustering/snpview/SNPChartLabels.h"

#include "analysis/core/Cluster.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct St_Ranged {
    ClLocus *Locus;
    float Lower;
    float Upper;
};

// Half of the wider of title and box, because a long title sticks out of a narrow box and must
// still count for overlap and hits.
double HalfExtent(const St_SNPMarkerLabel &label, const ITextMetrics &metrics)
{
    return std::max(metrics.TextWidth(label.Locus->GetMarkerTitle(), SNPLabelFontSize), label.Box.Width) / 2.0;
}

double Centre(const St_SurfaceRect &box) { return box.Left + box.Width / 2.0; }

} // namespace

St_SNPLabelLayout LayoutSNPMarkerLabels(const St_OverlayGeometry &g, const ClPanel &panel, int dyeCount,
                                        const std::function<bool(int dye)> &dyeShown, const ITextMetrics &metrics)
{
    St_SNPLabelLayout layout;
    if (!g.IsDrawable())
        return layout;
    std::vector<St_Ranged> markers;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        float lower = 0, upper = 0;
        locus->GetRange(lower, upper);
        markers.push_back({locus, lower, upper});
    }
    // The row rule compares a marker only with the current reference, so it needs them ordered by
    // lower end; the stable sort keeps panel order for equal ones.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const St_Ranged &a, const St_Ranged &b) { return a.Lower < b.Lower; });
    const St_SurfaceRect &plot = g.Plot;
    int counter = 0;
    const St_SNPMarkerLabel *reference = nullptr;
    size_t referenceIndex = 0;
    for (const St_Ranged &marker : markers) {
        const int dye = marker.Locus->DyeIndex;
        if (dye < 0 || dye >= dyeCount || !dyeShown(dye))
            continue;
        ++counter;
        int left = g.XPixel(marker.Lower), right = g.XPixel(marker.Upper);
        bool cut = false;
        if (left < plot.Left) {
            left = plot.Left;
            cut = true;
        }
        if (right > plot.Right()) {
            right = plot.Right();
            cut = true;
        }
        const int nameWidth = metrics.TextWidth(marker.Locus->GetMarkerTitle(), SNPLabelFontSize);
        // A marker cut by the plot edge is dropped once its title no longer fits. One wholly
        // outside gets a negative width here and goes the same way, while an uncut marker stays
        // however narrow it is.
        if (cut && right - left < nameWidth)
            continue;
        St_SNPMarkerLabel label{marker.Locus, {left, 0, right - left, 16}, 1};
        bool newReference = reference == nullptr;
        if (!newReference) {
            const double distance = std::abs(Centre(label.Box) - Centre(reference->Box));
            // Two labels of half extent 20 overlap when their centres are less than 44 pixels
            // apart.
            const bool overlap = distance < HalfExtent(label, metrics) + HalfExtent(*reference, metrics) + 4;
            // The counter restarts at each reference, so overlapping followers take rows 2, 3 and
            // 4; the next would be row 5 and becomes a new reference in row 1.
            if (!overlap || 1 + counter > SNPLabelMaxRow)
                newReference = true;
            else
                label.Row = 1 + counter;
        }
        if (newReference) {
            label.Row = 1;
            counter = 0;
        }
        // Row 1 ends 21 pixels above the plot and row 2 38 pixels above it; boxes 16 high at a
        // pitch of 17 leave one pixel between rows.
        const int bottom = plot.Top - (label.Row * SNPLabelRowPitch + 4);
        label.Box.Top = bottom - 16;
        layout.RowsUsed = std::max(layout.RowsUsed, label.Row);
        layout.Labels.push_back(label);
        if (newReference) {
            referenceIndex = layout.Labels.size() - 1;
        }
        // Taken afresh after every push_back, because growth of the vector would leave the old
        // pointer dangling.
        reference = &layout.Labels[referenceIndex];
    }
    return layout;
}

void DrawSNPMarkerLabels(const St_OverlayGeometry &g, const St_SNPLabelLayout &layout,
                         const ClClusterDescription *snp, const ITextMetrics &metrics, TOverlayList &out)
{
    const auto isSNP = [snp](const ClLocus *locus) {
        return snp != nullptr && (locus == snp->firstLocus || locus == snp->secondLocus);
    };
    for (bool highlighted : {false, true})
        for (const St_SNPMarkerLabel &label : layout.Labels) {
            if (isSNP(label.Locus) != highlighted)
                continue;
            const St_SurfaceRect &box = label.Box;
            const TColorValue pen = highlighted ? OverlayColors::Green : OverlayColors::Grey;
            out.push_back(OverlayRect(box.Left, box.Top, box.Right(), box.Bottom(), OverlayColors::LightGrey, true, pen));
            St_OverlayItem caption;
            caption.Kind = St_OverlayItem::Text;
            caption.Caption = label.Locus->GetMarkerTitle();
            caption.PointSize = SNPLabelFontSize;
            // A title wider than its box gives a negative offset and overhangs on both sides.
            caption.X1 = box.Left + (box.Width - metrics.TextWidth(caption.Caption, SNPLabelFontSize)) / 2;
            caption.Y1 = box.Top + 1;
            caption.Pen = highlighted ? OverlayColors::Black : OverlayColors::Grey;
            caption.Filled = false;
            out.push_back(caption);
            DrawBinMarks(g, *label.Locus, out);
        }
}

int HitSNPMarkerLabel(const St_SNPLabelLayout &layout, int x, int y, const ITextMetrics &metrics)
{
    for (size_t i = 0; i < layout.Labels.size(); ++i) {
        const St_SNPMarkerLabel &label = layout.Labels[i];
        if (y <= label.Box.Top || y >= label.Box.Bottom())
            continue;
        if (std::abs(x - Centre(label.Box)) < HalfExtent(label, metrics))
            return int(i);
    }
    return -1;
}

int SNPLabelTopMarginPercent(int rowsUsed, int chartHeight)
{
    if (chartHeight <= 0)
        return 0;
    const int rows = std::max(1, rowsUsed);
    // Rounds to the nearest percent: 4 rows on a chart 400 high need 53 pixels, 13.25 percent,
    // giving 13.
    return int(double(rows * SNPLabelRowPitch - 15) * 100.0 / chartHeight + 0.5);
}
