#pragma once
// The AFLP cluster window without its forms: the enabled samples, their
// profiles and hierarchy with its dendrogram, the gel window and intensity
// range of the traces, the layout of dendrogram, gel and names, the cut
// value picked on the dendrogram, and the pictures beside the dendrogram
// lines (gel pixels, scale ticks and labels, sample names).

#include "modules/clustering/aflp/AFLPReports.h"
#include "analysis/core/ColorArithmetic.h"
#include "modules/clustering/aflpview/AFLPClusterTree.h"

#include <QImage>
#include <QRect>

#include <array>
#include <memory>
#include <string>
#include <vector>

class ClSample;
class DynMatrix;
class ITextMetrics;

inline constexpr const char *AFLPNoPanelMessage = "Clustering analysis cannot run without a panel!";
inline constexpr const char *AFLPSaveFailedMessage = "Failed to save file!";

// A text of a drawing at its top-left pixel.
struct St_AFLPLabel {
    int x = 0, y = 0;
    std::string text;
};

struct St_AFLPDrawing {
    std::vector<St_AFLPSegment> lines;
    std::vector<St_AFLPLabel> labels;
};

// The shown dyes of the gel and the brightness scale of a gray-scale
// position; no dye without a brightness range.
struct St_AFLPGelScale {
    std::array<int, AFLPDyeCount> dyes{};
    int count = 0;
    float scale = 0;
};

// "Percentage", "Correlation" or "Euclidian" by the measure.
std::string AFLPScaleTitle(int measure);

class ClAFLPClusterView {
public:
    static constexpr int LeftMargin = 60, RightMargin = 40, TopMargin = 20, BottomMargin = 20;
    static constexpr int DefaultGrayScale = 89;
    static constexpr int LabelPointSize = 8;

    // The samples of the list that are not disabled; the panel of the list's first sample.
    ClAFLPClusterView(const std::vector<ClSample *> &listSamples, const ITextMetrics &metrics);
    ClAFLPClusterView(const ClAFLPClusterView &) = delete;
    ClAFLPClusterView &operator=(const ClAFLPClusterView &) = delete;

    // Profiles and hierarchy again as flagged, then the gel window, the cut
    // and the dendrogram; true when the gel picture must be drawn again.
    bool RunClustering(bool profilesChanged, bool setChanged);
    // After the settings dialog: rebuilds or only re-cuts as the changes need.
    bool ApplyOption(const St_AFLPClusterOption &edited);
    // "Cluster": re-cuts the hierarchy at the cut value under the similarity rule.
    void ClusterAtCut();

    // The sizes of the scroll area and the three boxes; writes the boxes'
    // new widths and the panel's size, and lays out the tree.
    struct St_Layout {
        int scrollWidth = 0;
        int gelWidth = 0;
        int dendrogramBoxWidth = 0;
        int nameBoxWidth = 0;
        int panelWidth = 0;
        int panelHeight = 0;
    };
    void UpdateLayout(St_Layout &layout);

    // The similarity at a pixel x of the dendrogram.
    float ValueAt(int x) const;
    // The pixel x of the cut line, -1 when none is drawn.
    int CutLineX() const;
    // Whether the right button opens the cut menu: scale mode and 0 < cut < 1.
    bool CutMenuAllowed() const;
    bool ScaleMode() const { return option.bySimilarity != 0; }

    // The gel rows into the image (black where nothing is drawn).
    void DrawGel(QImage &image, int left, int top, double scansPerPixel, float rows, const QRect &clip,
                 int grayScale) const;
    // The gel picture of the given width for the on-screen box.
    QImage RenderGel(int width, int height, int grayScale) const;
    // The pen colour of one gel column at trace point p of a sample.
    TColorValue GelColour(const DynMatrix &trace, int p, double scansPerPixel, int grayScale) const;
    St_AFLPGelScale GelScale(int grayScale, int channels) const;
    TColorValue GelColour(const DynMatrix &trace, int p, double scansPerPixel, const St_AFLPGelScale &gel) const;
    // Both scales, ticks rising from the baseline b; the measure's title never left of x 0.
    St_AFLPDrawing DrawScale(int dx, int b) const;
    St_AFLPDrawing DrawSampleNames(int dx, int dy) const;
    // The saved picture's size: panel width + 10 by panel height + 45.
    static QSize PictureSize(const St_Layout &layout) { return {layout.panelWidth + 10, layout.panelHeight + 45}; }

    std::vector<ClSample *> samples;
    std::vector<int> leafOrder;
    St_AFLPClusterOption option;
    std::unique_ptr<ClsAFLPClusterSet> set;
    ClsAFLPClusterTree tree;
    std::vector<St_AFLPBin> bins;
    std::vector<TAFLPProfile> profiles;
    std::vector<const DynMatrix *> traces;
    int pointCount = 0;
    int gelStart = 0, gelEnd = 0;
    float intensityMin = 100, intensityMax = 0;
    int levelLow = 0, levelHigh = 255;
    int dendrogramWidth = 0, gelWidth = 0, nameWidth = 0;
    float rowHeight = 20;
    float pixelsPerStep = -1;
    float scaleStep = -0.01f, scaleOrigin = 1;
    float cutValue = -1, cursorValue = -1;

private:
    void UpdateLeafOrder();
    const ITextMetrics &m_metrics;
};

// Saves the picture as BMP (filter 1) or PNG (filter 2); "Failed to save
// file!" and false on any failure.
bool SaveAFLPPicture(const QImage &picture, const std::string &path, int filterIndex);
