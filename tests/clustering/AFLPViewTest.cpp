// The AFLP cluster window's logic without its forms: the dendrogram tree's
// node places and lines, the gel pixels by gray scale and dye, the scale
// ticks, the settings dialog's rules and the picture files.

#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "modules/clustering/aflpview/AFLPClusterTree.h"
#include "modules/clustering/aflpview/AFLPClusterView.h"
#include "modules/clustering/aflpview/AFLPSettingsForm.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "views/allele/AlleleOverlay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// A clustered set of hand-made profiles, one sample per profile.
struct St_SmallSet {
    St_SmallSet(const std::vector<TAFLPProfile> &profiles, int measure, int blocks, bool scale = true)
    {
        option.measure = measure;
        option.isDissimilarity = measure == AFLPDistanceMeasure;
        option.linkage = 2;
        option.byBlockNumber = 1;
        option.blockNumber = blocks;
        option.bySimilarity = scale ? 1 : 0;
        for (size_t i = 0; i < profiles.size(); ++i) {
            samples.push_back(std::make_unique<ClSample>());
            pointers.push_back(samples.back().get());
        }
        set.Build(profiles, pointers, &option);
        set.Cluster();
        tree.Build(&set);
        tree.pixelsPerStep = 3;
        tree.rowHeight = 20;
        tree.scaleStep = measure == AFLPDistanceMeasure ? 0.01f : -0.01f;
        tree.scaleOrigin = measure == AFLPDistanceMeasure ? 0.0f : 1.0f;
        tree.Layout();
    }
    const ClsAFLPClusterNode *NodeOf(const ClsAFLPClusterUnit *unit) const
    {
        for (const ClsAFLPClusterNode *node : tree.nodes.GetVector())
            if (node->unit == unit)
                return node;
        return nullptr;
    }

    St_AFLPClusterOption option;
    std::vector<std::unique_ptr<ClSample>> samples;
    std::vector<ClSample *> pointers;
    ClsAFLPClusterSet set;
    ClsAFLPClusterTree tree;
};

TEST(AFLPClusterTree, ScaleModePlacesAJoinAtItsSimilarity)
{
    // The first two profiles join, at 3 pixels per step of 0.01, nodeOffset
    // (6) left of the leaves plus their value's distance from the scale's origin.
    const struct {
        std::vector<TAFLPProfile> profiles;
        int measure;
        int x;
    } cases[] = {
        // 0.75 of the genotypes agree: |trunc((1 - 0.75) / -0.01 x 3)| + 6.
        {{{1, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}}, 0, 81},
        // Euclidean distance sqrt(1/4) = 0.5.
        {{{1, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}}, 2, 156},
        // Identical profiles: joined at distance 0, on the scale's 0.0 line.
        {{{1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}, 2, 6},
        // and at similarity 1.0.
        {{{1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}, 0, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        St_SmallSet small(c.profiles, c.measure, 2);
        ASSERT_GE(small.tree.levelCount, 2);
        const ClsAFLPClusterUnit *joined = nullptr;
        for (const ClsAFLPClusterUnit *child : small.set.children)
            if (child->members.size() == 2)
                joined = child;
        ASSERT_NE(joined, nullptr);
        const ClsAFLPClusterNode *node = small.NodeOf(joined);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->x, c.x);
        EXPECT_EQ(node->y, 10) << "midway between the rows 0 and 20";
    }
    St_SmallSet small({{1, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}}, 0, 2);
    // Leaves stand in rows rowHeight apart.
    ASSERT_EQ(small.tree.levels[0].size(), 3u);
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(small.tree.levels[0][j]->x, 0);
        EXPECT_EQ(small.tree.levels[0][j]->y, int(j) * 20);
    }
    EXPECT_EQ(small.tree.maxY, 40);
}

TEST(AFLPClusterTree, DepthModeAndTheLines)
{
    St_SmallSet small({{1, 1, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}}, 0, 1, false);
    small.tree.pixelsPerStep = 25;
    small.tree.Layout();
    for (size_t k = 1; k < small.tree.levels.size(); ++k)
        for (const ClsAFLPClusterNode *node : small.tree.levels[k])
            EXPECT_EQ(node->x, node->maxChildX + 25) << k;
    small.tree.originX = 200;
    small.tree.originY = 20;
    const std::vector<St_AFLPSegment> lines = small.tree.Draw(0, 5);
    ASSERT_FALSE(lines.empty());
    // Every vertical joins the rows of its node's children; the root ends in a 30-pixel stub.
    const ClsAFLPClusterNode &root = *small.tree.levels.back().front();
    const int x = 200 - root.x, middle = (root.minChildY + 25 + root.maxChildY + 25) / 2;
    EXPECT_EQ(lines.back(), (St_AFLPSegment{x, middle, x - 30, middle}));
    for (const St_AFLPSegment &line : lines)
        EXPECT_TRUE(line.x1 == line.x2 || line.y1 == line.y2);
}

TEST(AFLPClusterTree, OneSampleRootStandsOneStepLeft)
{
    for (int measure : {0, 2}) {
        St_SmallSet small({{1, 0, 1}}, measure, 1);
        EXPECT_EQ(small.tree.levelCount, 2) << measure;
        ASSERT_EQ(small.tree.levels.size(), 2u);
        const ClsAFLPClusterNode &root = *small.tree.levels[1].front();
        EXPECT_EQ(root.x, 3) << "no position from an unset pair value";
        EXPECT_EQ(small.tree.maxX, 3);
        const std::vector<St_AFLPSegment> lines = small.tree.Draw(0, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().x1 - lines.back().x2, 30);
    }
    ClsAFLPClusterTree empty;
    empty.Build(nullptr);
    empty.Layout();
    EXPECT_EQ(empty.levelCount, 0);
    EXPECT_TRUE(empty.Draw(0, 0).empty());
}

// A sample whose dye-0 and dye-1 traces hold the given values from point 0.
std::unique_ptr<ClSample> TraceSample(const std::vector<float> &blue, const std::vector<float> &green)
{
    auto sample = std::make_unique<ClSample>();
    ClMatrixData &layer = sample->GetData(2);
    layer.Traces.GetMatrix().Resize(2, int(blue.size()));
    for (size_t p = 0; p < blue.size(); ++p) {
        layer.Traces.GetRow(0)[p] = blue[p];
        layer.Traces.GetRow(1)[p] = green[p];
    }
    layer.DataStart = 0;
    layer.DataEnd = int(blue.size()) - 1;
    return sample;
}

TEST(AFLPGelPicture, ColoursFollowTheGrayScaleAndTheDyes)
{
    const ClFixedTextMetrics metrics;
    auto sample = TraceSample({0, 10, 20, 110, 1000}, {0, 0, 500, 0, 1000});
    const std::vector<ClSample *> list{sample.get()};
    ClAFLPClusterView view(list, metrics);
    ASSERT_FLOAT_EQ(view.intensityMin, 0);
    ASSERT_FLOAT_EQ(view.intensityMax, 1000);
    const DynMatrix &trace = sample->GetData(2).Traces;
    view.option.dyeShown[0] = 1;
    view.option.dyeShown[1] = 0;
    // Gray scale 89: the lowest 11 % (110) already gives the full colour.
    const struct {
        int point, grayScale;
        TColorValue colour;
    } cases[] = {
        {0, 89, MakeColor(0, 0, 0)},     {3, 89, MakeColor(0, 0, 255)}, {4, 89, MakeColor(0, 0, 255)},
        {1, 89, MakeColor(0, 0, 23)},    {3, 0, MakeColor(0, 0, 28)},   {4, 0, MakeColor(0, 0, 255)},
        {1, 99, MakeColor(0, 0, 255)},   {2, 98, MakeColor(0, 0, 255)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(view.GelColour(trace, c.point, 1, c.grayScale), c.colour) << c.point << " " << c.grayScale;
    // Two points per pixel: the pixel shows the peak of the points it covers.
    EXPECT_EQ(view.GelColour(trace, 2, 3.5, 89), MakeColor(0, 0, 255));
    EXPECT_EQ(view.GelColour(trace, 2, 1, 89), MakeColor(0, 0, 46));
    // Two dyes mix by percent.
    view.option.dyeShown[1] = 1;
    const TColorValue blue = MakeColor(0, 0, 255), green = MakeColor(0, 128, 0);
    const TColorValue colours[] = {blue, green};
    const int percents[] = {100, 100};
    EXPECT_EQ(view.GelColour(trace, 4, 1, 89), MixColors(colours, percents, 2));
    // No dye shown, or flat traces: black.
    view.option.dyeShown[0] = view.option.dyeShown[1] = 0;
    EXPECT_EQ(view.GelColour(trace, 4, 1, 89), MakeColor(0, 0, 0));
    auto flat = TraceSample({50, 50, 50}, {50, 50, 50});
    const std::vector<ClSample *> flatList{flat.get()};
    ClAFLPClusterView flatView(flatList, metrics);
    flatView.option.dyeShown[0] = 1;
    EXPECT_EQ(flatView.GelColour(flat->GetData(2).Traces, 1, 1, 0), MakeColor(0, 0, 0));
    // Without an enabled sample the range stays 100 > 0: black as well.
    const std::vector<ClSample *> none;
    ClAFLPClusterView emptyView(none, metrics);
    EXPECT_GT(emptyView.intensityMin, emptyView.intensityMax);
    emptyView.option.dyeShown[0] = 1;
    EXPECT_EQ(emptyView.GelColour(trace, 4, 1, 50), MakeColor(0, 0, 0));
    const QImage gel = emptyView.RenderGel(40, 30, 89);
    EXPECT_EQ(gel.size(), QSize(40, 30));
    ClAFLPClusterView::St_Layout layout;
    layout.scrollWidth = 600;
    layout.gelWidth = 200;
    layout.dendrogramBoxWidth = 360;
    layout.nameBoxWidth = 45;
    emptyView.UpdateLayout(layout);
    EXPECT_TRUE(emptyView.leafOrder.empty());
    EXPECT_TRUE(emptyView.DrawSampleNames(0, 20).labels.empty());
}

TEST(AFLPScale, TicksEveryStepAndEvery20BasePairsTitleInsideThePicture)
{
    const ClFixedTextMetrics metrics(6, 10);
    auto sample = TraceSample(std::vector<float>(5000, 1), std::vector<float>(5000, 2));
    const std::vector<ClSample *> list{sample.get()};
    ClAFLPClusterView view(list, metrics);
    view.option.bySimilarity = 1;
    view.option.measure = 0;
    view.tree.originX = 130;
    view.tree.maxX = 60;
    view.tree.pixelsPerStep = 3;
    view.scaleStep = -0.01f;
    view.scaleOrigin = 1;
    view.gelStart = 800;
    view.gelEnd = 3200;
    view.gelWidth = 240;
    view.dendrogramWidth = 100;
    const St_AFLPDrawing drawing = view.DrawScale(0, 25);
    std::vector<std::string> labels;
    for (const St_AFLPLabel &label : drawing.labels)
        labels.push_back(label.text);
    // Measure ticks at i = 0..20 (3 px each, 60 px), labels every 10; trace
    // ticks at 1000, 1200 .. 3000 points inside the 20-pixel insets.
    EXPECT_EQ(labels, (std::vector<std::string>{"Percentage", "1.0", "0.9", "0.8", "100.0", "200.0", "300.0"}));
    EXPECT_EQ(drawing.lines.front(), (St_AFLPSegment{124, 25, 64, 25}));
    int measureTicks = 0, pointTicks = 0;
    for (const St_AFLPSegment &line : drawing.lines) {
        if (line.x1 != line.x2)
            continue;
        (line.x1 <= 124 ? measureTicks : pointTicks) += 1;
        const int length = line.y1 - line.y2;
        EXPECT_TRUE(length == 3 || length == 6) << length;
    }
    EXPECT_EQ(measureTicks, 21);
    EXPECT_EQ(pointTicks, 11);
    EXPECT_EQ(AFLPScaleTitle(1), "Correlation");
    EXPECT_EQ(AFLPScaleTitle(2), "Euclidian");

    // The title 10 pixels left of the scale's left end (originX + dx - 6 -
    // maxX) where there is room, else from the picture's left edge and, where
    // it would meet the leftmost tick label there, below the tick labels (whose
    // tops are at 25 - 6 - 10 - 2); 6 pixels a character: "Euclidian" is 54
    // wide, "Percentage" 60, "0.8" 18.
    const struct {
        int measure, originX, dx, x, y;
    } cases[] = {
        {2, 200, 0, 200 - 6 - 60 - 54 - 10, 25 - 10 - 2},
        {0, 200, -20, 200 - 20 - 6 - 60 - 60 - 10, 25 - 10 - 2},
        // The window's margins leave 48 pixels left of the scale.
        {2, 114, 0, 0, 25 - 6 - 2},
        {0, 114, -4, 0, 25 - 6 - 2},
    };
    for (const auto &c : cases) {
        view.option.measure = c.measure;
        view.tree.originX = c.originX;
        const std::vector<St_AFLPLabel> texts = view.DrawScale(c.dx, 25).labels;
        ASSERT_FALSE(texts.empty());
        const St_AFLPLabel &title = texts.front();
        EXPECT_EQ(title.text, AFLPScaleTitle(c.measure));
        EXPECT_EQ(title.x, c.x) << c.measure << " " << c.originX << " " << c.dx;
        EXPECT_EQ(title.y, c.y) << c.measure << " " << c.originX << " " << c.dx;
        // The title's box meets no tick label's box.
        const auto meet = [&](const St_AFLPLabel &a, const St_AFLPLabel &b) {
            return a.x < b.x + metrics.TextWidth(b.text, 8) && b.x < a.x + metrics.TextWidth(a.text, 8) &&
                   a.y < b.y + metrics.TextHeight(b.text, 8) && b.y < a.y + metrics.TextHeight(a.text, 8);
        };
        for (size_t k = 1; k < texts.size(); ++k)
            EXPECT_FALSE(meet(title, texts[k])) << c.measure << " " << c.originX << " " << texts[k].text;
    }
}

// A panel of three dye-0 markers and one dye-2 marker.
std::unique_ptr<ClPanel> SettingsPanel()
{
    auto panel = std::make_unique<ClPanel>();
    const std::pair<const char *, int> loci[] = {{"m1", 0}, {"y1", 2}, {"m2", 0}, {"m3", 0}};
    for (const auto &[name, dye] : loci) {
        auto *locus = new ClLocus(name, dye, true);
        locus->Add(new St_Allele);
        panel->Loci.Add(locus);
    }
    return panel;
}

TEST(AFLPSettingsForm, FillCheckAndCopyBack)
{
    const auto panel = SettingsPanel();
    St_AFLPClusterOption option;
    option.SetPanel(panel.get());
    option.markerSelected = {true, false}; // out of step with the panel
    St_AFLPSettingsForm form = St_AFLPSettingsForm::FromOption(option);
    EXPECT_EQ(option.markerSelected, (std::vector<bool>{true, true, true, true}));
    std::vector<std::string> rows;
    for (const St_AFLPMarkerRow &row : form.markers)
        rows.push_back(row.dyeName + ":" + row.marker);
    EXPECT_EQ(rows, (std::vector<std::string>{"Blue:m1", "Blue:m2", "Blue:m3", "Yellow:y1"}));
    EXPECT_EQ(form.similarityText, "0.000");
    EXPECT_EQ(form.ThresholdCaption(), "Max Distance");

    // The measure buttons: similarity without a choice takes the correlation.
    form.dissimilarity = false;
    form.euclidean = false;
    form.MeasureClicked();
    EXPECT_TRUE(form.pearson);
    EXPECT_EQ(form.ThresholdCaption(), "Min Correlation");
    form.pearson = false;
    form.sameGenotype = true;
    EXPECT_EQ(form.ThresholdCaption(), "Min Percentage");

    const struct {
        const char *block, *similarity;
        int invalid;
    } checks[] = {{"2", "0", -1},   {"0", "0.5", 0}, {"-3", "0.5", 0}, {"x", "0.5", 0},
                  {"4", "-0.5", 1}, {"4", "abc", 1}, {"4", "-0.0000001", -1}, {"1", "12.5", -1}};
    for (const auto &c : checks) {
        St_AFLPSettingsForm checked = form;
        checked.blockText = c.block;
        checked.similarityText = c.similarity;
        EXPECT_EQ(checked.FirstInvalidField(), c.invalid) << c.block << " " << c.similarity;
    }

    // Unchecking every marker of a dye clears that dye.
    form.blockRule = false;
    form.similarityText = "0.625";
    form.linkage = 1;
    form.markers[3].checked = false;
    form.markers[1].checked = false;
    form.CopyTo(option);
    EXPECT_EQ(option.byBlockNumber, 0);
    EXPECT_FLOAT_EQ(option.minSimilarity, 0.625f);
    EXPECT_EQ(option.linkage, 1);
    EXPECT_EQ(option.isDissimilarity, 0);
    EXPECT_EQ(option.measure, 0);
    EXPECT_EQ(option.markerSelected, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(option.dyeShown[0], 1);
    EXPECT_EQ(option.dyeShown[2], 0);
    form.dissimilarity = true;
    form.MeasureClicked();
    form.CopyTo(option);
    EXPECT_EQ(option.measure, 2);
}

TEST(AFLPPicture, SavedAsBmpOrPngAndFailuresSaySo)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    TempFolder folder;
    const struct {
        int filter;
        const char *name;
        const char *magic;
    } files[] = {{1, "tree.BMP", "BM"}, {2, "tree.PNG", "\x89PNG"}};
    for (const auto &f : files) {
        ClRecordingMessageSink sink;
        ASSERT_TRUE(SaveAFLPPicture(picture, folder.File(f.name), f.filter));
        EXPECT_TRUE(sink.shown.empty());
        std::ifstream in(folder.File(f.name), std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head.substr(0, std::string(f.magic).size()), f.magic);
    }
    ClRecordingMessageSink sink;
    EXPECT_FALSE(SaveAFLPPicture(picture, folder.File("missing/tree.PNG"), 2));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Failed to save file!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    ClAFLPClusterView::St_Layout layout;
    layout.panelWidth = 500;
    layout.panelHeight = 300;
    EXPECT_EQ(ClAFLPClusterView::PictureSize(layout), QSize(510, 345));
}

} // namespace
