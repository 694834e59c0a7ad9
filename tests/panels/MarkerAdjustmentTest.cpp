/*
 * Moves marker bins onto synthetic signal and compares the result with sizes worked out by hand.
 * The helpers put markers with given bin sizes into a panel and turn the same sizes plus an offset
 * into Gaussian peaks at ten curve points per bp, so the expected shift is known beforehand. The
 * first tests adjust one marker, as a whole or bin by bin; the later ones build a scene of six
 * markers on one dye and correct them in a single call. Size is the value that moves, and where
 * DefSize is checked it must keep its starting value.
 */
#include "MarkerTestSupport.h"

#include "panels/markers/MarkerAdjustment.h"
#include "panels/markers/PanelMatching.h"

#include <gtest/gtest.h>

namespace {

// The locus comes from panel.Loci.New() and the bins are handed over through Add, so the tests
// delete neither. Size and DefSize start equal, which lets a test tell a moved bin from its
// original place. Height stays 0 unless given.
ClLocus *AddMarker(ClPanel &panel, const char *name, int dye, const std::vector<float> &sizes, uint16_t height = 0)
{
    ClLocus *marker = panel.Loci.New();
    marker->Reset(name, dye, true);
    marker->n_NucleotideRepeats = 4;
    for (float size : sizes) {
        auto *bin = new St_Allele();
        bin->Size = bin->DefSize = size;
        bin->Height = height;
        marker->Add(bin);
    }
    return marker;
}

// Converts bp to curve points, ten per bp, rounding by adding 0.5 before the cast. That rounds
// correctly only for positive positions: 120 bp with offset -3.5 gives 1165.5, cut to point 1165.
// One common height keeps a bin from standing out through its signal.
std::vector<std::pair<int, float>> CurvePeaks(const std::vector<float> &sizes, float offset, float height = 1000.0f)
{
    std::vector<std::pair<int, float>> peaks;
    for (float size : sizes)
        peaks.push_back({static_cast<int>((size + offset) * 10.0f + 0.5f), height});
    return peaks;
}

// A single default sample without peaks of its own, so the curves carry the signal. The list can't
// be empty, because MatchPanelToSamples refuses an empty one.
const std::vector<St_MarkerSample> OneSample = {St_MarkerSample()};

TEST(MarkerAdjustment, AdjustMarkerFollowsTheCurve)
{
    struct Case {
        float offset;
        float expected;
    } cases[] = {{2.0f, 2.0f}, {-3.5f, -3.5f}, {0.0f, 0.0f}, {4.9f, 4.9f}};
    // The panel is rebuilt for each case, since a marker that has already moved would add its old
    // shift to the next one. The largest offset, 4.9 bp, is 49 points and stays just inside the 50
    // passed to AdjustMarker.
    for (const Case &c : cases) {
        ClPanel panel;
        const std::vector<float> sizes = {120.0f, 124.0f, 128.0f};
        ClLocus *marker = AddMarker(panel, "M", 0, sizes);
        const float lower = marker->LowerBoundary;
        const std::vector<float> curve = GaussianCurve(3000, CurvePeaks(sizes, c.offset));
        ASSERT_TRUE(AdjustMarker(marker, OneSample, curve.data(), curve.data(), 3000, 50));
        EXPECT_NEAR(marker->GetItem(0)->Size, 120.0f + c.expected, 0.01f) << c.offset;
        // Checking the first and the last bin shows that the marker moved as one block, with its
        // inner distances kept.
        EXPECT_NEAR(marker->GetItem(2)->Size, 128.0f + c.expected, 0.01f) << c.offset;
        EXPECT_FLOAT_EQ(marker->GetItem(0)->DefSize, 120.0f);
        EXPECT_NEAR(marker->LowerBoundary, lower + c.expected, 0.01f);
    }
}

TEST(MarkerAdjustment, MarkerWithoutSignalStaysWhereItIs)
{
    ClPanel panel;
    ClLocus *marker = AddMarker(panel, "M", 0, {120.0f, 124.0f});
    const float lower = marker->LowerBoundary;
    // No signal at all, and signal only far outside the search window.
    const std::vector<float> flat(3000, 0.0f);
    const std::vector<float> far = GaussianCurve(3000, {{2500, 5000.0f}});
    // Both curves run on the same marker, which works because neither may move it. The far peak
    // sits at 250 bp, over 120 bp from the bins, and GaussianCurve leaves zeros beyond 40 points
    // from a peak. Finding nothing still counts as success.
    for (const std::vector<float> *curve : {&flat, &far}) {
        ASSERT_TRUE(AdjustMarker(marker, OneSample, curve->data(), curve->data(), 3000, 50));
        EXPECT_FLOAT_EQ(marker->GetItem(0)->Size, 120.0f);
        EXPECT_FLOAT_EQ(marker->LowerBoundary, lower);
    }
    // A marker near the end of the curve reads no point outside it.
    ClLocus *edge = AddMarker(panel, "E", 0, {299.0f});
    // The bin at 299 bp is point 2990, so a search 50 points to the right would pass the last
    // index, 2999. The peak at 2985 pulls the bin to 298.5.
    const std::vector<float> tail = GaussianCurve(3000, {{2985, 1000.0f}});
    ASSERT_TRUE(AdjustMarker(edge, OneSample, tail.data(), tail.data(), 3000, 50));
    EXPECT_NEAR(edge->GetItem(0)->Size, 298.5f, 0.01f);
    // A locus without bins is accepted too and returns true, as there is nothing to move.
    ClLocus empty;
    EXPECT_TRUE(AdjustMarker(&empty, OneSample, flat.data(), flat.data(), 3000, 50));
}

TEST(MarkerAdjustment, StoredHeightsWeighTheTemplate)
{
    // Two bins; the curve matches the first with a +1 bp shift, the second with -1 bp.
    // The bin with the larger stored height decides.
    struct Case {
        uint16_t first, second;
        float expected;
    } cases[] = {{5000, 100, 1.0f}, {100, 5000, -1.0f}};
    for (const Case &c : cases) {
        ClPanel panel;
        ClLocus *marker = AddMarker(panel, "M", 0, {120.0f, 140.0f});
        marker->GetItem(0)->Height = c.first;
        marker->GetItem(1)->Height = c.second;
        // Point 1210 is 121 bp and point 1390 is 139 bp, so no single shift fits both bins. In the
        // second case the first bin must go to 119, away from its own peak, because the marker
        // moves as a whole.
        const std::vector<float> curve = GaussianCurve(3000, {{1210, 1000.0f}, {1390, 1000.0f}});
        ASSERT_TRUE(AdjustMarker(marker, OneSample, curve.data(), curve.data(), 3000, 50));
        EXPECT_NEAR(marker->GetItem(0)->Size, 120.0f + c.expected, 0.01f);
    }
}

// Samples whose peaks sit 10 points per bp apart, 4 bp repeats, around the bins.
std::vector<ClSyntheticSample> RepeatSamples(const std::vector<float> &sizes, float offset)
{
    // Both samples returned are identical, so each peak is backed by two samples at the same
    // position.
    std::vector<ClSyntheticSample::Peak> peaks;
    for (float size : sizes)
        peaks.push_back({static_cast<int>((size + offset) * 10.0f + 0.5f), 1000, 30.0f});
    return {ClSyntheticSample(0, peaks), ClSyntheticSample(0, peaks)};
}

TEST(MarkerAdjustment, AdjustBinsToPeaksMovesEachBinToItsPeak)
{
    ClPanel panel;
    ClLocus *marker = AddMarker(panel, "M", 0, {120.0f, 124.0f, 128.0f});
    // Peaks 0.6 bp above the first two bins, none near the third.
    const std::vector<float> curve = GaussianCurve(3000, {{1206, 1000.0f}, {1246, 1000.0f}});
    const auto samples = RepeatSamples({120.6f, 124.6f}, 0.0f);
    // The views hold raw pointers to peaks owned by the samples, so the samples must outlive them.
    std::vector<St_MarkerSample> views;
    for (const ClSyntheticSample &sample : samples)
        views.push_back(sample.View());
    ASSERT_TRUE(AdjustBinsToPeaks(marker, views, curve.data(), curve.data(), 3000, 0));
    EXPECT_NEAR(marker->GetItem(0)->Size, 120.6f, 0.01f);
    EXPECT_NEAR(marker->GetItem(1)->Size, 124.6f, 0.01f);
    // Unlike AdjustMarker, this works bin by bin: the third bin stays at 128 instead of following
    // the 0.6 bp shift of its neighbours.
    EXPECT_NEAR(marker->GetItem(2)->Size, 128.0f, 0.01f);
    EXPECT_FLOAT_EQ(marker->GetItem(0)->DefSize, 120.0f);

    // No peaks at all: the fresh build fails and nothing changes.
    const std::vector<float> flat(3000, 0.0f);
    // The marker still has the sizes from the successful call, so 120.6 below proves that a failed
    // call neither moves the bins nor sets them back to DefSize.
    EXPECT_FALSE(AdjustBinsToPeaks(marker, views, flat.data(), flat.data(), 3000, 0));
    EXPECT_NEAR(marker->GetItem(0)->Size, 120.6f, 0.01f);
    EXPECT_FALSE(AdjustBinsToPeaks(nullptr, views, flat.data(), flat.data(), 3000, 0));
}

TEST(MarkerAdjustment, WeakCandidateMovesABinOnlyOntoHigherSignal)
{
    // A low peak (150) 0.8 bp from the bin: it moves the bin only when the
    // curve at the bin's own place is lower still.
    struct Case {
        float atBin;
        bool moves;
    } cases[] = {{0.0f, true}, {400.0f, false}};
    for (const Case &c : cases) {
        ClPanel panel;
        ClLocus *marker = AddMarker(panel, "M", 1, {150.0f, 160.0f, 170.0f});
        std::vector<std::pair<int, float>> peaks = {{1508, 150.0f}};
        if (c.atBin > 0.0f)
            peaks.push_back({1500, c.atBin});
        // The narrow sigma of 1.5 keeps the two peaks apart. They are only 8 points from each
        // other, and with the default width of 3 the 400 peak would still add about 11 at point
        // 1508.
        const std::vector<float> curve = GaussianCurve(3000, peaks, 1.5f);
        // The sample has no peaks, so the curve is the only source of a candidate.
        const std::vector<ClSyntheticSample> samples = {ClSyntheticSample(1, {})};
        const std::vector<St_MarkerSample> views = {samples[0].View()};
        AdjustBinsToPeaks(marker, views, curve.data(), curve.data(), 3000, 1);
        EXPECT_NEAR(marker->GetItem(0)->Size, c.moves ? 150.8f : 150.0f, 0.01f) << c.atBin;
    }
}

// A dye with six markers whose bins the samples show shifted and stretched;
// one marker may be missing from the samples.
struct St_MatchScene {
    ClPanel panel;
    std::vector<float> curve;
    // Some markers contain an 8 bp gap among their 4 bp steps, in differing places, which gives
    // the gap pattern something to tell them apart by. These initializers run before the
    // constructor body, which already reads the sizes.
    std::vector<std::vector<float>> sizes = {
        {100.0f, 104.0f, 108.0f, 112.0f}, {140.0f, 144.0f, 148.0f, 156.0f}, {190.0f, 194.0f, 198.0f, 202.0f},
        {240.0f, 244.0f, 252.0f, 256.0f}, {290.0f, 294.0f, 298.0f, 302.0f}, {340.0f, 344.0f, 348.0f, 356.0f}};

    St_MatchScene(float offset, float stretch, int hidden = -1)
    {
        // Markers receive the plain sizes, while the curve gets size * stretch + offset. With
        // offset 2 and stretch 1.01, the bin at 100 shows at 103 and the one at 356 at 361.56. The
        // hidden marker is still added to the panel, and only its peaks are left out.
        std::vector<std::pair<int, float>> peaks;
        for (size_t m = 0; m < sizes.size(); ++m) {
            const std::string name(1, static_cast<char>('A' + m));
            AddMarker(panel, name.c_str(), 0, sizes[m], 1000);
            if (static_cast<int>(m) == hidden)
                continue;
            for (float size : sizes[m])
                peaks.push_back({static_cast<int>((size * stretch + offset) * 10.0f + 0.5f), 1000.0f});
        }
        curve = GaussianCurve(5000, peaks);
    }
};

TEST(PanelMatching, CorrectsEveryMarkerOfTheDye)
{
    struct Case {
        float offset, stretch;
    } cases[] = {{3.0f, 1.0f}, {-4.0f, 1.0f}, {2.0f, 1.01f}};
    // In the stretched case the shift grows from 3 bp at the first bin to 5.56 bp at the last, so
    // one common shift for the dye would miss the 0.15 tolerance.
    for (const Case &c : cases) {
        St_MatchScene scene(c.offset, c.stretch);
        ASSERT_TRUE(MatchPanelToSamples(&scene.panel, 0, OneSample, scene.curve.data(), scene.curve.data(), 5000,
                                        80))
            << c.offset;
        for (size_t m = 0; m < scene.sizes.size(); ++m) {
            const ClLocus *marker = scene.panel.Loci.GetItem(static_cast<int>(m));
            for (int k = 0; k < marker->GetCount(); ++k) {
                EXPECT_NEAR(marker->GetItem(k)->Size, scene.sizes[m][size_t(k)] * c.stretch + c.offset, 0.15f)
                    << c.offset << " marker " << m << " bin " << k;
                EXPECT_FLOAT_EQ(marker->GetItem(k)->DefSize, scene.sizes[m][size_t(k)]);
            }
        }
    }
}

TEST(PanelMatching, MarkerWithoutPeaksKeepsItsPlace)
{
    St_MatchScene scene(3.0f, 1.0f, 2);
    ASSERT_TRUE(MatchPanelToSamples(&scene.panel, 0, OneSample, scene.curve.data(), scene.curve.data(), 5000, 80));
    EXPECT_NEAR(scene.panel.Loci.GetItem(0)->GetItem(0)->Size, 103.0f, 0.15f);
    EXPECT_NEAR(scene.panel.Loci.GetItem(5)->GetItem(3)->Size, 359.0f, 0.15f);
    // An exact 190 means the marker was left alone, not carried along to 193 by the shift of its
    // neighbours.
    EXPECT_FLOAT_EQ(scene.panel.Loci.GetItem(2)->GetItem(0)->Size, 190.0f);
}

TEST(PanelMatching, RefusesQuietly)
{
    {
        St_MatchScene scene(3.0f, 1.0f);
        const std::vector<float> flat(5000, 0.0f);
        // Refused in turn: a curve without signal, an empty sample list, a dye without markers and
        // a null panel. The size check follows the flat curve directly, so it shows that this
        // refusal left the bins in place.
        EXPECT_FALSE(MatchPanelToSamples(&scene.panel, 0, OneSample, flat.data(), flat.data(), 5000, 80));
        EXPECT_FLOAT_EQ(scene.panel.Loci.GetItem(0)->GetItem(0)->Size, 100.0f);
        EXPECT_FALSE(MatchPanelToSamples(&scene.panel, 0, {}, scene.curve.data(), scene.curve.data(), 5000, 80));
        EXPECT_FALSE(MatchPanelToSamples(&scene.panel, 1, OneSample, scene.curve.data(), scene.curve.data(), 5000,
                                         80));
        EXPECT_FALSE(MatchPanelToSamples(nullptr, 0, OneSample, scene.curve.data(), scene.curve.data(), 5000, 80));
    }
    {
        // A lone marker of three bins is refused although its curve fits with a clean 2 bp shift.
        ClPanel panel;
        AddMarker(panel, "A", 0, {100.0f, 104.0f, 108.0f}, 1000);
        const std::vector<float> curve = GaussianCurve(4000, CurvePeaks({100.0f, 104.0f, 108.0f}, 2.0f));
        EXPECT_FALSE(MatchPanelToSamples(&panel, 0, OneSample, curve.data(), curve.data(), 4000, 80));
    }
}

TEST(PanelMatching, DuplicateBinsCountOnce)
{
    St_MatchScene scene(3.0f, 1.0f);
    ClLocus *a = scene.panel.Loci.GetItem(1);
    auto *twin = new St_Allele();
    // The twin lies 0.005 bp from the bin at 144 and has no peak of its own. Both must end near
    // the one peak at 147, and the other bins of the marker must not slip to a wrong peak because
    // of the extra entry.
    twin->Size = twin->DefSize = 144.005f;
    twin->Height = 1000;
    a->Add(twin);
    a->SortBins();
    ASSERT_TRUE(MatchPanelToSamples(&scene.panel, 0, OneSample, scene.curve.data(), scene.curve.data(), 5000, 80));
    for (const St_Allele *bin : a->GetVector())
        EXPECT_NEAR(bin->Size, bin->DefSize + 3.0f, 0.15f);
}

TEST(PanelMatching, BinsWithoutStoredHeightsPairOnGapsAlone)
{
    St_MatchScene scene(3.0f, 1.0f);
    // With the heights cleared, only the distances between bins are left to pair them with peaks.
    // The bin checked last follows the 8 bp gap of its marker: 156 moves to 159.
    for (ClLocus *marker : scene.panel.Loci.GetVector())
        for (St_Allele *bin : marker->GetVector())
            bin->Height = 0;
    ASSERT_TRUE(MatchPanelToSamples(&scene.panel, 0, OneSample, scene.curve.data(), scene.curve.data(), 5000, 80));
    EXPECT_NEAR(scene.panel.Loci.GetItem(1)->GetItem(3)->Size, 159.0f, 0.15f);
}

} // namespace
