/*
 * Builds markers and their bins from synthetic peaks and compares sizes, labels, widths and titles
 * with fixed values. One part drives whole marker creation, for a single marker within given
 * boundaries and for a dye whose peaks fall into clusters; the other calls the steps for thinning
 * peaks, filling the repeat grid and labelling bins on their own. Peak positions are curve points
 * at ten per bp, while bin sizes and boundaries are in bp. Samples own their peaks and the views
 * only point to them, so a scene has to live as long as its views.
 */
#include "MarkerTestSupport.h"

#include "panels/markers/MarkerCreation.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

namespace {

std::vector<float> BinSizes(const ClLocus &marker)
{
    std::vector<float> sizes;
    for (const St_Allele *bin : marker.GetVector())
        sizes.push_back(bin->Size);
    return sizes;
}

// The assertion on the count comes first because the loop indexes both lists. It leaves only this
// helper, so the calling test goes on after a mismatch.
void ExpectSizes(const ClLocus &marker, const std::vector<float> &expected)
{
    const std::vector<float> sizes = BinSizes(marker);
    ASSERT_EQ(sizes.size(), expected.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_NEAR(sizes[i], expected[i], 0.01f) << i;
}

// Three samples of a 4 bp repeat marker at 10 points per bp, alleles at
// 120, 124 and 128 bp, with their summary curves.
struct St_FragmentScene {
    std::vector<ClSyntheticSample> samples;
    std::vector<float> curve;

    // Each sample shows two of the three alleles, so the full set appears only when the samples
    // are combined. The curve holds the highest peak at each position: at 1240 the samples have
    // 800 and 900, and the curve has 900.
    St_FragmentScene()
    {
        samples.emplace_back(0, std::vector<ClSyntheticSample::Peak>{{1200, 1000, 30.0f}, {1240, 800, 30.0f}});
        samples.emplace_back(0, std::vector<ClSyntheticSample::Peak>{{1240, 900, 30.0f}, {1280, 1000, 30.0f}});
        samples.emplace_back(0, std::vector<ClSyntheticSample::Peak>{{1200, 700, 30.0f}, {1280, 1000, 30.0f}});
        curve = GaussianCurve(3000, {{1200, 1000.0f}, {1240, 900.0f}, {1280, 1000.0f}});
    }
    // The pointers in the views refer to peaks held by this scene, which must stay alive while
    // they are used.
    std::vector<St_MarkerSample> Views() const
    {
        std::vector<St_MarkerSample> views;
        for (const ClSyntheticSample &sample : samples)
            views.push_back(sample.View());
        return views;
    }
};

TEST(MarkerCreation, FragmentMarkerGetsARepeatGrid)
{
    St_FragmentScene scene;
    ClLocus marker("D1", 0, true);
    St_CreateMarkerOptions options;
    options.LowerBoundary = 110.0f;
    options.UpperBoundary = 140.0f;
    ASSERT_TRUE(CreateMarkerFromPeaks(&marker, scene.Views(), scene.curve.data(), scene.curve.data(), 3000, 0,
                                      options, 0, true));
    // The repeat found from the 40 point spacing is reported in the options as well as stored in
    // the marker.
    EXPECT_EQ(options.NucleotideRepeat, 4);
    EXPECT_EQ(marker.n_NucleotideRepeats, 4);
    EXPECT_EQ(marker.GetMarkerTitle(), "D1");
    // The grid runs outward from the alleles in 4 bp steps and stays inside 110 to 140. On the
    // left 112 fits and 108 does not; on the right 136 fits, and 140 is left out because it falls
    // on the boundary.
    ExpectSizes(marker, {112.0f, 116.0f, 120.0f, 124.0f, 128.0f, 132.0f, 136.0f});
    EXPECT_EQ(marker.GetItem(2)->GetLabel(), "120");
    EXPECT_FLOAT_EQ(marker.GetItem(2)->Left_Binning, 0.5f);
    EXPECT_EQ(marker.GetItem(2)->Height, 1000);
    EXPECT_EQ(marker.GetItem(0)->Locus, &marker);
    // The first bin reaches down to 112 - 0.5 = 111.5, and the marker has to cover it.
    EXPECT_LT(marker.LowerBoundary, 111.6f);
}

TEST(MarkerCreation, TypedRepeatIsUsedOnlyWithoutASpacing)
{
    St_FragmentScene scene;
    ClLocus marker("D1", 0, true);
    St_CreateMarkerOptions options;
    options.LowerBoundary = 110.0f;
    options.UpperBoundary = 140.0f;
    // With detection off, the typed 7 is kept as the marker's repeat number, but the grid still
    // follows the peaks. Steps of 7 from 120 would have given 113, 127 and 134.
    options.AutoDetectNP = 0;
    options.NucleotideRepeat = 7;
    ASSERT_TRUE(CreateMarkerFromPeaks(&marker, scene.Views(), scene.curve.data(), scene.curve.data(), 3000, 0,
                                      options, 4, true));
    EXPECT_EQ(options.NucleotideRepeat, 7);
    EXPECT_EQ(marker.n_NucleotideRepeats, 7);
    ExpectSizes(marker, {112.0f, 116.0f, 120.0f, 124.0f, 128.0f, 132.0f, 136.0f}); // the samples' spacing
}

TEST(MarkerCreation, NoPeaksLeavesTheMarkerAndSaysSo)
{
    St_FragmentScene scene;
    ClLocus marker("D1", 0, true);
    // This bin shows whether a failed creation clears the marker. The boundaries of 200 to 250 bp
    // hold none of the scene's peaks, which end at 128.
    St_Allele *bin = marker.New();
    bin->Size = 300.0f;
    St_CreateMarkerOptions options;
    options.LowerBoundary = 200.0f;
    options.UpperBoundary = 250.0f;
    // The sink has to exist before the call whose message it records.
    ClRecordingMessageSink sink;
    EXPECT_FALSE(CreateMarkerFromPeaks(&marker, scene.Views(), scene.curve.data(), scene.curve.data(), 3000, 0,
                                       options, 0, true));
    EXPECT_EQ(marker.GetCount(), 1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "No allele peaks detected for new marker!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    // The last argument decides whether the failure is reported: with false the call fails just
    // the same, but the count of messages stays at one.
    EXPECT_FALSE(CreateMarkerFromPeaks(&marker, scene.Views(), scene.curve.data(), scene.curve.data(), 3000, 0,
                                       options, 0, false));
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_FALSE(CreateMarkerFromPeaks(nullptr, scene.Views(), scene.curve.data(), scene.curve.data(), 3000, 0,
                                       options, 0, true));
    EXPECT_FALSE(CreateMarkerFromPeaks(&marker, {}, scene.curve.data(), scene.curve.data(), 3000, 0, options, 0,
                                       true));
}

TEST(MarkerCreation, PeakTypesGetOneBinPerPeak)
{
    const std::vector<float> curve = GaussianCurve(3000, {{1000, 2000.0f}, {1500, 1500.0f}, {2000, 1800.0f}});
    // The sample is empty, so the bins have to come from the curve.
    const std::vector<ClSyntheticSample> samples = {ClSyntheticSample(1, {})};
    const std::vector<St_MarkerSample> views = {samples[0].View()};
    struct Case {
        int type;
        bool fixedWidth;
    } cases[] = {{1, false}, {2, false}, {3, true}, {5, false}};
    for (const Case &c : cases) {
        ClLocus marker("Chosen", 1, true);
        // Fresh options for each type, because creation can write to them, as it does with the
        // repeat.
        St_CreateMarkerOptions options;
        options.LowerBoundary = 50.0f;
        options.UpperBoundary = 250.0f;
        ASSERT_TRUE(CreateMarkerFromPeaks(&marker, views, curve.data(), curve.data(), 3000, 1, options, c.type,
                                          false))
            << c.type;
        // The title given to the marker is replaced by one made of the dye's colour and a number,
        // unlike in the repeat grid test, where "D1" is kept.
        EXPECT_EQ(marker.GetMarkerTitle(), "Green1") << c.type;
        ExpectSizes(marker, {100.0f, 150.0f, 200.0f});
        EXPECT_EQ(marker.GetItem(1)->GetLabel(), "150");
        EXPECT_EQ(marker.GetItem(1)->Height, 1500);
        const St_Allele *bin = marker.GetItem(0);
        // Type 3 gives both sides a fixed 1.5 bp. For the other types the left width may vary with
        // the peak, but within 0.4 to 3.0 bp.
        if (c.fixedWidth) {
            EXPECT_FLOAT_EQ(bin->Left_Binning, 1.5f);
            EXPECT_FLOAT_EQ(bin->Right_Binning, 1.5f);
        } else {
            EXPECT_GE(bin->Left_Binning, 0.4f);
            EXPECT_LE(bin->Left_Binning, 3.0f);
        }
        EXPECT_EQ(marker.LowerBoundary, -1.0f); // follows the bins on the next GetRange
    }
}

// Two peaks closer than 4/5 of the spacing can't both stay, and the lower one goes. In the
// two-pass case the limit is 8: 100 loses to 105, and 110 is lower than both its neighbours. That
// leaves 105 and 112, 7 apart, so 600 yields to 700. A spacing of 0 makes the limit 0 and removes
// nothing.
TEST(MarkerCreation, ThinPeaksBySpacing)
{
    struct Case {
        std::vector<std::pair<int, int>> peaks; // position, height
        int spacing;
        std::vector<int> kept;
    } cases[] = {
        {{{100, 500}, {107, 500}}, 10, {100}},        // equal heights: the second goes
        {{{100, 400}, {107, 500}}, 10, {107}},        // the lower goes
        {{{100, 500}, {108, 400}}, 10, {100, 108}},   // 8 is not below 4/5 x 10
        {{{100, 500}, {105, 300}, {110, 400}}, 10, {100, 110}},
        {{{100, 500}, {105, 600}, {110, 400}, {112, 700}}, 10, {112}}, // two passes
        {{{100, 500}, {107, 500}}, 0, {100, 107}},
    };
    for (const Case &c : cases) {
        std::vector<St_Peak> storage;
        for (const auto &[position, height] : c.peaks)
            storage.push_back(St_Peak{0, position, height, 0, 0, 0});
        // Pointers are taken only after storage is complete, since a growing vector would move its
        // elements. Thinning shortens this list and leaves the peaks themselves in storage.
        std::vector<St_Peak *> list;
        for (St_Peak &peak : storage)
            list.push_back(&peak);
        ThinPeaksBySpacing(list, c.spacing);
        std::vector<int> kept;
        for (const St_Peak *peak : list)
            kept.push_back(peak->Position);
        EXPECT_EQ(kept, c.kept);
    }
}

// The spacing is in points, so 40 means 4 bp and 20 means 2 bp. Side 1 widens the left half of the
// bins to 1.5, side 2 the right half, and 0 neither. Unsorted input comes out sorted. Between 100
// and 103 there is no room for a 4 bp step, and the next steps outward, 99 and 104, lie on or
// beyond the boundaries.
TEST(MarkerCreation, FillRepeatBins)
{
    struct Case {
        std::vector<float> sizes;
        float lower, upper;
        int spacing, side;
        std::vector<float> expected;
        float left, right;
    } cases[] = {
        {{100.0f, 108.0f}, 99.0f, 109.0f, 40, 0, {100.0f, 104.0f, 108.0f}, 0.5f, 0.5f},
        {{100.0f, 108.0f}, 96.0f, 112.0f, 40, 1, {100.0f, 104.0f, 108.0f}, 1.5f, 0.5f}, // not at the boundaries
        {{100.0f, 108.0f}, 95.9f, 112.1f, 40, 2, {96.0f, 100.0f, 104.0f, 108.0f, 112.0f}, 0.5f, 1.5f},
        {{108.0f, 100.0f}, 99.0f, 109.0f, 20, 0, {100.0f, 102.0f, 104.0f, 106.0f, 108.0f}, 0.5f, 0.5f},
        {{100.0f, 103.0f}, 99.0f, 104.0f, 40, 0, {100.0f, 103.0f}, 0.5f, 0.5f},
        {{100.0f}, 0.0f, 1000.0f, 0, 0, {100.0f}, 0.5f, 0.5f}, // no grid without a spacing
    };
    for (const Case &c : cases) {
        ClLocus marker("M", 0, true);
        for (float size : c.sizes) {
            St_Allele *bin = marker.New();
            bin->Size = bin->DefSize = size;
        }
        marker.LowerBoundary = c.lower;
        marker.UpperBoundary = c.upper;
        ASSERT_TRUE(FillRepeatBins(&marker, c.spacing, c.side));
        ExpectSizes(marker, c.expected);
        // In the third case the first bin is the added one at 96, so the widths are shown to apply
        // to new bins as well.
        EXPECT_FLOAT_EQ(marker.GetItem(0)->Left_Binning, c.left);
        EXPECT_FLOAT_EQ(marker.GetItem(0)->Right_Binning, c.right);
    }
    ClLocus empty;
    EXPECT_FALSE(FillRepeatBins(&empty, 40, 0));
}

TEST(MarkerCreation, LabelBinsBySize)
{
    ClLocus marker("M", 0, true);
    // 99.5 rounds up and 100.4 rounds down, so two bins may share the label "100"; labels are not
    // made unique.
    for (float size : {99.5f, 100.4f, 7.0f}) {
        St_Allele *bin = marker.New();
        bin->Size = size;
    }
    LabelBinsBySize(&marker);
    EXPECT_EQ(marker.GetItem(0)->GetLabel(), "100");
    EXPECT_EQ(marker.GetItem(1)->GetLabel(), "100");
    EXPECT_EQ(marker.GetItem(2)->GetLabel(), "7");
}

// Detected peaks scored 20 in two clusters, 100-112 and 200-212 bp, in every sample.
std::vector<ClSyntheticSample> ClusterSamples(float score)
{
    // Positions are the same in all three samples and only the heights differ, from 900 to 920.
    // Within a cluster the peaks are 40 points apart, which makes a 4 bp repeat, and the score is
    // left to the caller.
    std::vector<ClSyntheticSample> samples;
    for (int s = 0; s < 3; ++s) {
        std::vector<ClSyntheticSample::Peak> peaks;
        for (int base : {1000, 2000})
            for (int k = 0; k < 4; ++k)
                peaks.push_back({base + 40 * k, 900 + 10 * s, score});
        samples.emplace_back(0, peaks);
    }
    return samples;
}

TEST(MarkerCreation, MarkersForADyeFollowThePeakClusters)
{
    const std::vector<ClSyntheticSample> samples = ClusterSamples(20.0f);
    std::vector<St_MarkerSample> views;
    for (const ClSyntheticSample &sample : samples)
        views.push_back(sample.View());
    std::vector<std::pair<int, float>> curvePeaks;
    for (int base : {1000, 2000})
        for (int k = 0; k < 4; ++k)
            curvePeaks.push_back({base + 40 * k, 900.0f});
    const std::vector<float> curve = GaussianCurve(3000, curvePeaks);

    std::vector<int> starts, ends;
    // The regions are held to loose limits: they must reach the clusters and must not overlap, but
    // their exact edges are left open.
    ASSERT_TRUE(FindMarkerRegions(views, starts, ends, 0));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_LE(starts[0], 1000);
    EXPECT_GE(ends[0], 1100);
    EXPECT_LT(ends[0], starts[1]);
    EXPECT_LE(starts[1], 2000);
    EXPECT_GE(ends[1], 2100);

    ClPointerArray<ClLocus> markers;
    ASSERT_TRUE(CreateMarkersForDye(views, curve.data(), curve.data(), 3000, 0, 3000, 0, markers, 0, 100));
    ASSERT_EQ(markers.GetCount(), 2);
    EXPECT_EQ(markers.GetItem(0)->GetMarkerTitle(), "Blue_1");
    EXPECT_EQ(markers.GetItem(1)->GetMarkerTitle(), "Blue_2");
    for (const ClLocus *marker : markers.GetVector()) {
        EXPECT_EQ(marker->n_NucleotideRepeats, 4);
        // More than four bins are allowed, because the repeat grid may add some around the four
        // peaks.
        EXPECT_GE(marker->GetCount(), 4);
    }

    ClPointerArray<ClLocus> hid;
    ASSERT_TRUE(CreateMarkersForDye(views, curve.data(), curve.data(), 3000, 0, 3000, 0, hid, 6, 100));
    ASSERT_EQ(hid.GetCount(), 2);
    EXPECT_EQ(hid.GetItem(0)->n_NucleotideRepeats, 4);

    ClPointerArray<ClLocus> snap;
    // Type 1 does not split by cluster. Points 900 to 2200 span both groups, so one marker
    // receives all eight peaks, and its title has no underscore.
    ASSERT_TRUE(CreateMarkersForDye(views, curve.data(), curve.data(), 3000, 900, 2200, 0, snap, 1, 100));
    ASSERT_EQ(snap.GetCount(), 1);
    EXPECT_EQ(snap.GetItem(0)->GetMarkerTitle(), "Blue1");
    EXPECT_EQ(snap.GetItem(0)->GetCount(), 8);
}

TEST(MarkerCreation, LowScoresFindNoRegion)
{
    const std::vector<ClSyntheticSample> samples = ClusterSamples(10.0f);
    std::vector<St_MarkerSample> views;
    for (const ClSyntheticSample &sample : samples)
        views.push_back(sample.View());
    std::vector<int> starts, ends;
    // Peaks scored too low still give true with empty lists, so a caller has to look at the lists
    // as well. False is kept for a dye without peaks or an empty sample list.
    EXPECT_TRUE(FindMarkerRegions(views, starts, ends, 0));
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(FindMarkerRegions(views, starts, ends, 3)); // no peak of that dye at all
    EXPECT_FALSE(FindMarkerRegions({}, starts, ends, 0));
}

} // namespace
