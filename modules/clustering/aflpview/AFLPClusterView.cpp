/*
 * Keeps the data and geometry of the cluster window in step and computes the pictures around the
 * dendrogram. The constructor collects samples and traces and runs the first clustering; later
 * option changes go through RunClustering, which refreshes the hierarchy, gel window, tree and
 * leaf order together. UpdateLayout then fixes the widths, the pixel scale and the tree's origin,
 * which the cut line, gel and scale drawing read, so it must run before them. Entries of leafOrder
 * index both samples and traces, which therefore have to stay parallel.
 */
#include "modules/clustering/aflpview/AFLPClusterView.h"

#include "analysis/core/ColorArithmetic.h"
#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "views/allele/AlleleOverlay.h"
#include "views/chart/ChartPicture.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <array>
#include <cmath>

std::string AFLPScaleTitle(int measure)
{
    switch (measure) {
    case 0: return "Percentage";
    case 1: return "Correlation";
    default: return "Euclidian";
    }
}

// The panel comes from the first sample of the list even if that sample is disabled and so left
// out of samples. The view keeps references to the metrics and to the samples' trace matrices, so
// both must outlive it.
ClAFLPClusterView::ClAFLPClusterView(const std::vector<ClSample *> &listSamples, const ITextMetrics &metrics)
    : m_metrics(metrics)
{
    rowHeight = float(metrics.TextHeight("Ag", LabelPointSize) + 8);
    for (ClSample *sample : listSamples)
        if (sample != nullptr && sample->Status.Disabled == 0)
            samples.push_back(sample);
    int widest = 0;
    for (const ClSample *sample : samples)
        widest = std::max(widest, metrics.TextWidth(sample->GetSampleName(), LabelPointSize));
    nameWidth = widest + 5;
    for (const ClSample *sample : samples) {
        const ClMatrixData &layer = sample->GetData(2);
        const DynMatrix &trace = layer.Traces;
        // One pointer is stored for each sample, in the same order, so an index from leafOrder
        // fits traces as well as samples.
        traces.push_back(&trace);
        const int last = trace.GetColCount() - 1;
        // Only the data range of the layer, clipped to the existing columns, counts for the
        // intensity range, while pointCount takes the full trace length.
        const int start = std::max(0, layer.DataStart), end = std::min(layer.DataEnd, last);
        pointCount = std::max(pointCount, trace.GetColCount());
        for (int c = 0; c < trace.GetRowCount(); ++c) {
            const float *row = trace.GetRow(c);
            for (int p = start; p <= end; ++p) {
                if (row[p] < intensityMin)
                    intensityMin = row[p];
                else if (row[p] > intensityMax)
                    intensityMax = row[p];
            }
        }
        // Negative readings do not lower the black end of the brightness scale below 0.
        if (intensityMin < 0)
            intensityMin = 0;
    }
    set = std::make_unique<ClsAFLPClusterSet>();
    option.SetPanel(!listSamples.empty() && listSamples.front() != nullptr ? listSamples.front()->Panel : nullptr);
    RunClustering(true, true);
}

// Profiles feed the set and the set feeds the tree, so a change of profiles also rebuilds the set.
// With both flags false the existing hierarchy is only clustered again under the current option.
bool ClAFLPClusterView::RunClustering(bool profilesChanged, bool setChanged)
{
    if (profilesChanged || setChanged) {
        if (profilesChanged) {
            bins = CollectAFLPBins(option);
            BuildAFLPProfiles(option, samples, profiles);
        }
        // Until tree.Build runs below, the tree still refers to the previous units, so nothing in
        // between may use it.
        set->DeleteAll();
        set->Build(profiles, samples, &option);
    }
    // The window starts inverted so that the first selected marker sets both ends. A range of 50
    // to 100 becomes trace points 500 to 1000, and the margin below widens it to 450 to 1050.
    gelStart = pointCount;
    gelEnd = 0;
    if (option.panel != nullptr)
        for (int m = 0; m < option.panel->Loci.GetCount(); ++m) {
            if (size_t(m) >= option.markerSelected.size() || !option.markerSelected[size_t(m)])
                continue;
            float low = 0, high = 0;
            option.panel->Loci.GetItem(m)->GetRange(low, high);
            gelStart = std::min(gelStart, int(low * 10));
            gelEnd = std::max(gelEnd, int(high * 10));
        }
    gelStart = std::max(gelStart - 50, 0);
    gelEnd = std::min(gelEnd + 50, pointCount - 1);
    // Without a selected marker the window is still inverted for longer traces: 5000 points give
    // 4950 and 50. The whole trace is shown then, and the end is at least 1 so that the window is
    // never empty.
    if (gelStart >= gelEnd) {
        gelStart = 0;
        gelEnd = std::max(pointCount, 1);
    }
    set->Cluster();
    tree.Build(set.get());
    UpdateLeafOrder();
    return profilesChanged || setChanged;
}

// Translates the leaf rows of the tree into indexes of samples. It has to follow tree.Build, and a
// leaf without a sample from the list is skipped.
void ClAFLPClusterView::UpdateLeafOrder()
{
    leafOrder.clear();
    if (tree.levels.empty())
        return;
    for (const ClsAFLPClusterNode *leaf : tree.levels.front()) {
        const ClSample *sample = ClsAFLPClusterTree::LeafSample(*leaf);
        const auto at = std::find(samples.begin(), samples.end(), sample);
        if (sample != nullptr && at != samples.end())
            leafOrder.push_back(int(at - samples.begin()));
    }
}

bool ClAFLPClusterView::ApplyOption(const St_AFLPClusterOption &edited)
{
    // Both comparisons need the old option, so they come before the assignment. Markers change the
    // profiles; linkage and measure change only the set.
    const bool profilesChanged = edited.markerSelected != option.markerSelected;
    const bool setChanged = edited.linkage != option.linkage || edited.measure != option.measure;
    option = edited;
    return RunClustering(profilesChanged, setChanged);
}

void ClAFLPClusterView::ClusterAtCut()
{
    // The cut value becomes the similarity limit. No flag is set, because profiles and set do not
    // depend on where the hierarchy is cut.
    option.minSimilarity = cutValue;
    option.byBlockNumber = 0;
    RunClustering(false, false);
}

// The box widths come in with their margins and go out the same way. Scale and row height must
// reach the tree before tree.Layout, and the origin can be set only after it, because it depends
// on maxX.
void ClAFLPClusterView::UpdateLayout(St_Layout &layout)
{
    gelWidth = layout.gelWidth;
    dendrogramWidth = layout.dendrogramBoxWidth - LeftMargin;
    nameWidth = layout.nameBoxWidth - RightMargin;
    if (tree.levelCount > 1) {
        double steps = 0;
        if (ScaleMode()) {
            const bool distance = option.measure == AFLPDistanceMeasure;
            scaleOrigin = distance ? 0.0f : 1.0f;
            scaleStep = distance ? 0.01f : -0.01f;
            int row = -1, column = -1;
            const float v = set->FindExtremePair(false, row, column);
            // A step is 0.01 of the measure, so a set value of 0.5 on a similarity scale starting
            // at 1 gives 50 steps. When no pair is found the count is 0 and pixelsPerStep stays as
            // it was.
            steps = row >= 0 ? std::abs((v - scaleOrigin) / scaleStep) : 0;
        } else {
            steps = tree.levelCount - 1;
        }
        if (steps > 0.00001) {
            // A negative pixelsPerStep means no scale has been fitted yet: the dendrogram takes
            // the width left by gel and names. With 306 pixels and 50 steps that is (306 - 6) / 50
            // = 6 pixels per step. Below 3 the scale is held at 3 and the dendrogram widens
            // instead, here to 156. Later calls follow the width of the dendrogram box.
            if (pixelsPerStep < 0) {
                dendrogramWidth = layout.scrollWidth - LeftMargin - RightMargin - nameWidth - gelWidth;
                pixelsPerStep = float((dendrogramWidth - 6) / steps);
                if (pixelsPerStep < 3.0f) {
                    pixelsPerStep = 3.0f;
                    dendrogramWidth = int(3.0 * steps + 6);
                }
            } else {
                pixelsPerStep = float(dendrogramWidth / steps);
            }
        }
    }
    // The tree gets a usable 3 while the member stays negative, so a later layout with steps can
    // still do the first fit.
    tree.pixelsPerStep = pixelsPerStep < 0 ? 3.0f : pixelsPerStep;
    tree.rowHeight = rowHeight;
    tree.scaleStep = scaleStep;
    tree.scaleOrigin = scaleOrigin;
    tree.Layout();
    // The leftmost node lands at x = LeftMargin - 6 = 54, which leaves room for the 30 pixel root
    // stub.
    tree.originX = tree.maxX + LeftMargin - 6;
    tree.originY = TopMargin;
    layout.panelWidth = dendrogramWidth + gelWidth + nameWidth + LeftMargin + RightMargin + 4;
    layout.panelHeight = tree.maxY + TopMargin + BottomMargin;
    layout.dendrogramBoxWidth = dendrogramWidth + LeftMargin;
    layout.nameBoxWidth = nameWidth + RightMargin;
}

// Reverses the x formula of the tree's Layout; the 6 is its nodeOffset and has to match it. With
// originX 210, 3 pixels per step and step -0.01, pixel 54 is 150 pixels or 50 steps from the
// origin, a value of about 0.5.
float ClAFLPClusterView::ValueAt(int x) const
{
    const float step = tree.pixelsPerStep != 0 ? tree.pixelsPerStep : 1.0f;
    return float(tree.originX - 6 - x) / step * scaleStep + scaleOrigin;
}

// The inverse of ValueAt. The initial cutValue of -1 gives no line, and neither does a position
// left of the picture.
int ClAFLPClusterView::CutLineX() const
{
    if (!ScaleMode() || cutValue < 0 || cutValue > 1 || scaleStep == 0)
        return -1;
    const int x = int((tree.originX - 6) + (scaleOrigin - cutValue) * tree.pixelsPerStep / scaleStep);
    return x < 0 ? -1 : x;
}

bool ClAFLPClusterView::CutMenuAllowed() const { return ScaleMode() && cutValue > 0 && cutValue < 1; }

St_AFLPGelScale ClAFLPClusterView::GelScale(int grayScale, int channels) const
{
    St_AFLPGelScale gel;
    // The gray scale is the percentage cut off the top of the intensity range: at 89 and a range
    // of 1000 the span is 110, so a trace reaches levelHigh 110 above intensityMin. At 100 the
    // span is 0 and no dye is returned.
    const float span = float(100 - grayScale) * (intensityMax - intensityMin) * 0.01f;
    // Flat traces (or no range at all) have no brightness scale: black.
    if (!(span > 0))
        return gel;
    gel.scale = 1.0f / span;
    for (int d = 0; d < AFLPDyeCount; ++d)
        if (option.dyeShown[d] && d < channels)
            gel.dyes[size_t(gel.count++)] = d;
    return gel;
}

// Works out the scale on every call; for many points of one trace, compute GelScale once and use
// the other overload, as DrawGel does.
TColorValue ClAFLPClusterView::GelColour(const DynMatrix &trace, int p, double scansPerPixel, int grayScale) const
{
    return GelColour(trace, p, scansPerPixel, GelScale(grayScale, trace.GetRowCount()));
}

// The point p must lie within the trace, since it is read unchecked; only the neighbours are
// clipped to the columns.
TColorValue ClAFLPClusterView::GelColour(const DynMatrix &trace, int p, double scansPerPixel,
                                         const St_AFLPGelScale &gel) const
{
    if (gel.count == 0)
        return MakeColor(0, 0, 0);
    // A pixel that covers several points shows their highest value, so narrow peaks are not lost.
    // For 5 points per pixel half and rest are both 2, covering p - 2 to p + 2; for 4 they are 2
    // and 1.
    const int half = int(scansPerPixel * 0.5), rest = int(scansPerPixel - half - 1);
    const int last = trace.GetColCount() - 1;
    std::array<TColorValue, AFLPDyeCount> colours{};
    std::array<int, AFLPDyeCount> percents{};
    for (int k = 0; k < gel.count; ++k) {
        const int d = gel.dyes[size_t(k)];
        const float *row = trace.GetRow(d);
        float v = row[p];
        if (scansPerPixel > 1)
            for (int q = std::max(0, p - half); q <= std::min(p + rest, last); ++q)
                if (std::trunc(row[q]) > v)
                    v = std::trunc(row[q]);
        const float level = float(levelHigh - levelLow) * (v - intensityMin) * gel.scale + float(levelLow);
        // A single dye is its own colour dimmed by the level, which is clamped to 0 to 255.
        if (gel.count == 1) {
            const int l = std::clamp(int(level + 0.5f), 0, 255);
            const TColorValue c = GelDyeColor(d);
            return MakeColor(RedOf(c) * l / 255, GreenOf(c) * l / 255, BlueOf(c) * l / 255);
        }
        colours[size_t(k)] = GelDyeColor(d);
        // Several dyes are mixed by percentage: a level of 127.5 becomes 12750 / 255 = 50.
        percents[size_t(k)] = std::clamp(int(level * 100) / 255, 0, 100);
    }
    return MixColors(colours.data(), percents.data(), gel.count);
}

void ClAFLPClusterView::DrawGel(QImage &image, int left, int top, double scansPerPixel, float rows, const QRect &clip,
                                int grayScale) const
{
    // Pixels are written straight into the scan lines as QRgb, so the image must have 32 bits per
    // pixel, and this clipping keeps the writes inside it.
    const QRect area = clip.intersected(image.rect());
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)) + area.left(), area.width(), qRgb(0, 0, 0));
    bool anyDye = false;
    for (int d = 0; d < AFLPDyeCount; ++d)
        anyDye = anyDye || option.dyeShown[d];
    if (!anyDye)
        return;
    for (size_t r = 1; r <= leafOrder.size(); ++r) {
        const int entry = leafOrder[r - 1];
        if (entry < 0 || size_t(entry) >= traces.size())
            continue;
        const DynMatrix &trace = *traces[size_t(entry)];
        // Row r is centred on its leaf at (r - 1) * rows + top. With rows and top both 20, the
        // first row spans 10 to 30 and pixels 11 to 28 are painted, which leaves a black gap
        // between samples.
        const int y0 = std::max(area.top(), int((double(r) - 1.5) * rows + top)) + 1;
        const int y1 = std::min(area.bottom() + 1, int((double(r) - 0.5) * rows + top)) - 1;
        if (y0 >= y1)
            continue;
        const St_AFLPGelScale gel = GelScale(grayScale, trace.GetRowCount());
        int lastPoint = -1;
        QRgb colour = qRgb(0, 0, 0);
        for (int x = 0; x < gelWidth; ++x) {
            const int p = int(x * scansPerPixel + gelStart);
            if (p < gelStart)
                continue;
            if (p > gelEnd || p >= trace.GetColCount())
                break;
            // When a pixel covers less than one point, neighbouring pixels share a point and the
            // colour is reused.
            if (p != lastPoint) {
                lastPoint = p;
                const TColorValue c = GelColour(trace, p, scansPerPixel, gel);
                colour = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
            }
            const int px = left + x;
            if (px < area.left() || px > area.right())
                continue;
            for (int y = y0; y < y1; ++y)
                reinterpret_cast<QRgb *>(image.scanLine(y))[px] = colour;
        }
    }
}

// UpdateLayout must have run, because the tree's origin and gelWidth come from it. DrawGel walks
// gelWidth columns, so width should be that same value for the window to fill the picture.
QImage ClAFLPClusterView::RenderGel(int width, int height, int grayScale) const
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    const double scansPerPixel = width > 0 ? double(gelEnd - gelStart) / width : 0;
    // The rows reach half a row above the first leaf and below the last. QRect includes both
    // corners, hence width - 1; the image stays white outside.
    const QRect clip(QPoint(0, int(tree.originY - rowHeight * 0.5)),
                     QPoint(width - 1, int(rowHeight * 0.5 + tree.originY + tree.maxY)));
    DrawGel(image, 0, tree.originY, scansPerPixel, rowHeight, clip, grayScale);
    return image;
}

St_AFLPDrawing ClAFLPClusterView::DrawScale(int dx, int b) const
{
    St_AFLPDrawing out;
    if (ScaleMode()) {
        // The right end is the scale's origin and sits nodeOffset pixels left of the leaves, as in
        // ValueAt.
        const int right = tree.originX + dx - 6, left = right - tree.maxX;
        if (left < right) {
            out.lines.push_back({right, b, left, b});
            const std::string title = AFLPScaleTitle(option.measure);
            const int titleHeight = m_metrics.TextHeight(title, LabelPointSize);
            const int titleWidth = m_metrics.TextWidth(title, LabelPointSize);
            out.labels.push_back({left - titleWidth - 10, b - titleHeight - 2, title});
            // One tick stands for one step, and every tenth is longer and labelled: tick 50 on a
            // similarity scale reads 0.5.
            for (int i = 0; i < 100; ++i) {
                const int d = int(i * tree.pixelsPerStep);
                if (d > tree.maxX)
                    break;
                const int x = right - d;
                if (x < 0)
                    break;
                int length = 3;
                if (i % 10 == 0) {
                    length = 6;
                    const std::string label = FloatToText(i * scaleStep + scaleOrigin, 1);
                    out.labels.push_back({x - m_metrics.TextWidth(label, LabelPointSize) / 2 - 1,
                                          b - 6 - titleHeight - 2, label});
                }
                out.lines.push_back({x, b, x, b - length});
            }
            // Without room left of the scale the title starts at the picture's
            // left edge; where it would meet a tick label, it moves below them.
            St_AFLPLabel &placed = out.labels.front();
            placed.x = std::max(0, placed.x);
            const auto meets = [&](const St_AFLPLabel &label) {
                return &label != &placed && label.x < placed.x + titleWidth &&
                       label.x + m_metrics.TextWidth(label.text, LabelPointSize) > placed.x &&
                       label.y < placed.y + titleHeight &&
                       label.y + m_metrics.TextHeight(label.text, LabelPointSize) > placed.y;
            };
            // The new height is collected apart from placed.y because meets still tests against
            // the original position.
            int lowest = placed.y;
            for (const St_AFLPLabel &label : out.labels)
                if (meets(label))
                    lowest = std::max(lowest, label.y + m_metrics.TextHeight(label.text, LabelPointSize));
            placed.y = lowest;
        }
    }
    // The gel scale is drawn in both modes and keeps 20 pixels clear at each end of the gel.
    const int x0 = dendrogramWidth + LeftMargin + dx + 20, x1 = dendrogramWidth + LeftMargin + dx + gelWidth - 20;
    out.lines.push_back({x0, b, x1, b});
    const int window = gelEnd - gelStart;
    for (int d = gelStart; d < gelEnd && window > 0; ++d) {
        if (d % 200 != 0)
            continue;
        // The window maps linearly onto gelWidth: for points 450 to 1050 on 600 pixels, point 600
        // lies 150 pixels in. The product is taken in 64 bits so that it cannot overflow.
        const int x = int((long long)(d - gelStart) * gelWidth / window) + dendrogramWidth + LeftMargin + dx;
        if (x < x0)
            continue;
        if (x > x1)
            break;
        int length = 3;
        if (d % 1000 == 0) {
            length = 6;
            // Ten trace points make one unit of the marker ranges, so point 3000 is labelled as
            // 300.
            const std::string label = FloatToText(d * 0.1, 1);
            out.labels.push_back({x - m_metrics.TextWidth(label, LabelPointSize) / 2 - 1,
                                  b - 6 - m_metrics.TextHeight(label, LabelPointSize) - 2, label});
        }
        out.lines.push_back({x, b, x, b - length});
    }
    return out;
}

St_AFLPDrawing ClAFLPClusterView::DrawSampleNames(int dx, int dy) const
{
    St_AFLPDrawing out;
    if (tree.levels.empty())
        return out;
    for (const ClsAFLPClusterNode *leaf : tree.levels.front()) {
        const ClSample *sample = ClsAFLPClusterTree::LeafSample(*leaf);
        if (sample == nullptr)
            continue;
        const std::string name = sample->GetSampleName();
        const int h = m_metrics.TextHeight(name, LabelPointSize);
        // The label position is its top edge, so half the text height is taken off to centre the
        // name on its leaf.
        out.labels.push_back({dx + leaf->x + 2, dy + leaf->y - h / 2 - 1, name});
    }
    return out;
}

bool SaveAFLPPicture(const QImage &picture, const std::string &path, int filterIndex)
{
    std::string error;
    // An empty path or another filter index fails before anything is written. The user sees the
    // fixed message, not the text in error.
    if (path.empty() || (filterIndex != 1 && filterIndex != 2) ||
        !SavePictureFile(picture, path, filterIndex == 1 ? En_PictureFormat::Bmp : En_PictureFormat::Png, &error)) {
        ShowError(AFLPSaveFailedMessage);
        return false;
    }
    return true;
}
