#pragma once
// The marker labels of a SNP trace chart: the panel's markers in up to four
// rows above the plot, the current SNP's two markers highlighted, the hit
// test of a double-click on a label and the top margin the rows need.

#include "views/allele/AlleleOverlay.h"

#include <functional>
#include <vector>

class ClClusterDescription;
class ClLocus;
class ClPanel;

struct St_SNPMarkerLabel {
    ClLocus *Locus = nullptr; // not owned
    St_SurfaceRect Box;
    int Row = 1; // 1 just above the plot
};

struct St_SNPLabelLayout {
    std::vector<St_SNPMarkerLabel> Labels; // in drawing order before highlighting
    int RowsUsed = 1;
};

constexpr int SNPLabelFontSize = 8;
constexpr int SNPLabelRowPitch = 17;
constexpr int SNPLabelMaxRow = 4;

// The labels of the markers whose dye is shown, laid out by the rows rule;
// empty on an undrawable plot.
St_SNPLabelLayout LayoutSNPMarkerLabels(const St_OverlayGeometry &g, const ClPanel &panel, int dyeCount,
                                        const std::function<bool(int dye)> &dyeShown, const ITextMetrics &metrics);
// The boxes, other markers first and grey, then the SNP's markers with a
// green frame, each with its bin marks.
void DrawSNPMarkerLabels(const St_OverlayGeometry &g, const St_SNPLabelLayout &layout,
                         const ClClusterDescription *snp, const ITextMetrics &metrics, TOverlayList &out);
// The first label whose box the pixel hits, or -1.
int HitSNPMarkerLabel(const St_SNPLabelLayout &layout, int x, int y, const ITextMetrics &metrics);
// The chart's top margin in percent for the rows used (at least one).
int SNPLabelTopMarginPercent(int rowsUsed, int chartHeight);
