// The trisomy model on hand-made samples: allele selection, pair ratios,
// types and scores, the distance fits and a reanalysis of one marker.
#include "modules/trisomy/model/Trisomy.h"

#include "PlainTrimmedFit.h"
#include "TrisomyFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Default settings with the distance correction switched off, so the corrected ratios equal the
// raw ones and a case's expected type follows directly from its heights.
St_TrisomyAnalysisSettings Uncorrected()
{
    St_TrisomyAnalysisSettings s(0);
    s.IsUseCorrectedRatio = false;
    return s;
}

// One sample with one marker, analysed in full.
struct St_OneMarker {
    // The settings go in before Run, which reads them. The 1 given to the samples is the number of
    // markers each added sample carries; the reanalysis test passes 2 for samples of two markers.
    St_OneMarker(const MadeMarker &peaks, const St_TrisomyAnalysisSettings &settings) : samples(1)
    {
        trisomy.GetSettings() = settings;
        trisomy.AddSample(samples.Add({peaks}));
        trisomy.Run();
    }
    // The reference points into this struct's trisomy, so it is good only as long as the
    // St_OneMarker lives. The tests therefore keep the run in a named local.
    const ClTrisomyUnit &Unit() const { return *trisomy.GetItem(0); }

    // Declared before trisomy and so destroyed after it. The model's units refer to the peaks held
    // here, which must outlive them.
    ClSamples samples;
    ClTrisomy trisomy;
};

// Keeps the order of the selection, so comparing with an expected list checks the order of the
// alleles as well as which ones were chosen.
std::vector<int> SelectedHeights(const ClTrisomyUnit &unit, int m)
{
    std::vector<int> heights;
    for (const St_AllelePeak *p : unit.GetPeaks()[size_t(m)])
        heights.push_back(p->Height);
    return heights;
}

TEST(TrisomySelection, PicksTheAllelesAndTheirTypeTexts)
{
    // Heights run from 1000 to 1110 in steps of 10, so each peak is far above 30 % of the tallest
    // (333). Only the limit of 11 alleles can drop one, and it drops the lowest, 1000, which is
    // also the first by position.
    MadeMarker twelve;
    for (int k = 0; k < 12; ++k)
        twelve.push_back({100.0f + 4 * k, 1000 + 10 * k});
    // The limits are strict: a height of 100 is not above MinPeakHeight, and 300 beside 1000 is
    // exactly 30 %, so both stay out. Where a confirmed peak of 80 leads, the ratio limit is 24:
    // 30 gets in although it is below MinPeakHeight, and 20 does not. The count text is the sum of
    // the doses, so "2:1" gives 3 from two peaks, as 80 / 30 = 2.67 lies above the normal range.
    struct Case {
        const char *name;
        MadeMarker peaks;
        std::vector<int> heights; // selected, in ascending position
        const char *type;
        const char *count;
    } cases[] = {
        {"twelve qualifying peaks keep the 11 tallest", twelve,
         {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100, 1110}, "Unknown", ">3"},
        {"nothing above MinPeakHeight", {{120, 100}, {124, 90}}, {}, "0", "0"},
        {"one allele", {{120, 900}}, {900}, "1", "1"},
        {"a peak not above 30 % of the tallest is left out", {{120, 1000}, {124, 300}, {128, 900}}, {1000, 900}, "1:1",
         "2"},
        {"a confirmed peak below MinPeakHeight leads and sets the ratio test",
         {{120, 80, true}, {124, 30}, {128, 20}}, {80, 30}, "2:1", "3"},
        {"a confirmed small peak joins", {{120, 1000}, {124, 50, true}}, {1000, 50}, "2:1", "3"},
        {"three alleles", {{120, 1000}, {124, 500}, {128, 800}}, {1000, 500, 800}, "1:1:1", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const St_OneMarker run(c.peaks, Uncorrected());
        EXPECT_EQ(SelectedHeights(run.Unit(), 0), c.heights);
        EXPECT_EQ(run.Unit().GetCellText(trcTrisomyType, 0), c.type);
        EXPECT_EQ(run.Unit().GetCellText(trcAlleleCount, 0), c.count);
    }
}

TEST(TrisomySelection, MarkerWithoutAllelesHasNoScoreAndNoPoints)
{
    // Two unconfirmed peaks below MinPeakHeight leave an empty selection. The marker still gets
    // its statistics entry, only without points, so callers can index markers without a gap.
    const St_OneMarker run({{120, 50}, {130, 60}}, St_TrisomyAnalysisSettings(0));
    EXPECT_EQ(run.Unit().GetType(0), ttNone);
    EXPECT_EQ(run.Unit().GetRatioScores()[0], 0.0f);
    EXPECT_EQ(run.Unit().GetTScores()[0], 0.0f);
    ASSERT_EQ(run.trisomy.GetMarkerStatCount(), 1);
    EXPECT_TRUE(run.trisomy.GetMarkerStat(0).x.empty());
    // The score reads 0 as a number but is shown as an empty cell, not as "0.00".
    EXPECT_EQ(run.Unit().GetCellText(trcTrisomyScore, 0), "");
}

TEST(TrisomyRatios, TwoAllelesGiveTheRatioAndTypeOfTheLimits)
{
    // The type must not depend on which way the ratio is divided: 800 and 400 give 2.0 as shorter
    // over longer and 0.5 the other way, and both mean a double shorter allele. A ratio of exactly
    // 1.5 is still normal. Zero heights take fixed values in place of a division by zero: the cap,
    // its reciprocal, or 1 when both are zero.
    struct Case {
        const char *name;
        int shorter, longer;
        bool dividedByLonger;
        float ratio;
        En_TrisomyType type;
    } cases[] = {
        {"equal heights, shorter over longer", 800, 800, true, 1.0f, ttNormal},
        {"equal heights, longer over shorter", 800, 800, false, 1.0f, ttNormal},
        {"longer at half height, longer over shorter", 800, 400, false, 0.5f, ttShorterDouble},
        {"longer at half height, shorter over longer", 800, 400, true, 2.0f, ttShorterDouble},
        {"shorter at half height, shorter over longer", 400, 800, true, 0.5f, ttLongerDouble},
        {"shorter at half height, longer over shorter", 400, 800, false, 2.0f, ttLongerDouble},
        {"just inside the upper limit", 1500, 1000, true, 1.5f, ttNormal},
        {"a zero longer height gives the upper cap", 800, 0, true, TrisomyRatioCap, ttShorterDouble},
        {"a zero shorter height gives the lower cap", 0, 800, true, 1.0f / TrisomyRatioCap, ttLongerDouble},
        {"both zero are equal doses", 0, 0, true, 1.0f, ttNormal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        St_TrisomyAnalysisSettings settings = Uncorrected();
        settings.IsDevidedByLargerSize = c.dividedByLonger;
        // Zero heights are selected only when confirmed.
        const St_OneMarker run({{120, c.shorter, c.shorter == 0}, {124, c.longer, c.longer == 0}}, settings);
        const ClTrisomyUnit &unit = run.Unit();
        // Two alleles make exactly one pair. The assertion stops the test here if the list is
        // empty, since the lines below index its first element.
        ASSERT_EQ(unit.GetRawRatios()[0].size(), 1u);
        EXPECT_FLOAT_EQ(unit.GetRawRatios()[0][0], c.ratio);
        EXPECT_FLOAT_EQ(unit.GetCorrectedRatios()[0][0], c.ratio);
        // Distances are whole tenths of the size unit: 124 - 120 gives 40.
        EXPECT_EQ(unit.GetDistances()[0][0], 40);
        EXPECT_EQ(unit.GetType(0), c.type);
        // Even the capped ratios must give scores between 0 and TrisomyScoreCap, with no infinity
        // or NaN getting through.
        for (float score : {unit.GetRatioScores()[0], unit.GetTScores()[0]}) {
            EXPECT_TRUE(std::isfinite(score));
            EXPECT_GE(score, 0.0f);
            EXPECT_LE(score, TrisomyScoreCap);
        }
    }
}

TEST(TrisomyRatios, AreaQuantityAndCellTexts)
{
    St_TrisomyAnalysisSettings settings = Uncorrected();
    // Method 1 takes the peak areas: 3000 / 6000 = 0.5. The heights 800 and 700 would give about
    // 1.14 and a normal type, so a mix-up of the two shows at once.
    settings.QuantifyByMethod = 1;
    const St_OneMarker run({{120.5f, 800, false, 3000}, {124.2f, 700, false, 6000}}, settings);
    const ClTrisomyUnit &unit = run.Unit();
    EXPECT_FLOAT_EQ(unit.GetRawRatios()[0][0], 0.5f);
    EXPECT_EQ(unit.GetDistances()[0][0], 37);
    EXPECT_EQ(unit.GetCellText(trcAlleleName, 0), "120:124");
    // An off-ladder allele is named by its size.
    unit.GetPeaks()[0][1]->SetAlleleName("OL");
    // The cell text is built when asked for, so the new name shows without another Run.
    EXPECT_EQ(unit.GetCellText(trcAlleleName, 0), "120:" + unit.GetPeaks()[0][1]->GetSizeText());
    EXPECT_EQ(unit.GetCellText(trcPeakHeight, 0), "800:700");
    EXPECT_EQ(unit.GetCellText(trcPeakArea, 0), "3000:6000");
    EXPECT_EQ(unit.GetCellText(trcPeakRatio, 0), "0.50");
    // Each range is the peak's size with 0.5 on either side: 120.5 gives 120.0-121.0 and 124.2
    // gives 123.7-124.7.
    EXPECT_EQ(unit.GetCellText(trcPeakStartEnd, 0), "120.0-121.0 : 123.7-124.7");
    EXPECT_EQ(unit.GetCellText(trcTrisomyType, 0), "1:2");
    EXPECT_EQ(unit.GetCellText(trcTrisomyScore, 0), "100.00"); // one sample: the capped ratio score
    // An unknown column and a marker index past the end both give an empty text, so a caller needs
    // no range check of its own.
    EXPECT_EQ(unit.GetCellText(99, 0), "");
    EXPECT_EQ(unit.GetCellText(trcAlleleName, 5), "");
    EXPECT_STREQ(TrisomyContentCaption(trcPeakStartEnd), "Peak Start & End");
}

TEST(TrisomyScores, FewOrFlatClustersScoreAsTheRatioAndThreeAllelesAgree)
{
    // One sample: every cluster has fewer than 3 members.
    {
        const St_OneMarker run({{120, 800}, {124, 500}}, St_TrisomyAnalysisSettings(0));
        // With too few members there is no usable spread to measure against, so the T score falls
        // back to the ratio score.
        EXPECT_FLOAT_EQ(run.Unit().GetTScores()[0], run.Unit().GetRatioScores()[0]);
    }
    // Three alleles: both scores from the three ratios.
    {
        const St_OneMarker run({{120, 1000}, {124, 500}, {128, 700}}, Uncorrected());
        EXPECT_EQ(run.Unit().GetType(0), ttTriallelic);
        EXPECT_FLOAT_EQ(run.Unit().GetTScores()[0], run.Unit().GetRatioScores()[0]);
        EXPECT_GT(run.Unit().GetRatioScores()[0], 0.0f);
        EXPECT_LE(run.Unit().GetRatioScores()[0], TrisomyScoreCap);
    }
    // Identical samples: clusters of 3 or more members without spread.
    {
        ClSamples samples(1);
        ClTrisomy trisomy;
        trisomy.GetSettings() = Uncorrected();
        // Four samples at ratio 1 and four at ratio 2 fill two clusters whose spread is 0. A score
        // divided by that spread would not be finite, so here too the ratio score must stand in.
        for (int k = 0; k < 4; ++k)
            trisomy.AddSample(samples.Add({{{120, 800}, {124, 800}}}));
        for (int k = 0; k < 4; ++k)
            trisomy.AddSample(samples.Add({{{120, 1600}, {124, 800}}}));
        trisomy.Run();
        for (const ClTrisomyUnit *unit : trisomy.GetVector()) {
            EXPECT_TRUE(std::isfinite(unit->GetTScores()[0]));
            EXPECT_FLOAT_EQ(unit->GetTScores()[0], unit->GetRatioScores()[0]);
        }
        EXPECT_EQ(trisomy.GetItem(0)->GetType(0), ttNormal);
        EXPECT_EQ(trisomy.GetItem(7)->GetType(0), ttShorterDouble);
        const St_TrisomyMarkerStat &stat = trisomy.GetMarkerStat(0);
        // Labels follow the order in which the samples were added: 1 is the normal cluster, 2 the
        // one of the double shorter allele.
        EXPECT_EQ(stat.labels, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
    }
}

TEST(TrisomyFits, SlopesModelsAndCaps)
{
    // Both models have one free value, the slope, and pass through 1 at distance 0: exp(slope * x)
    // or 1 + slope * x. Points made from a known slope must give that slope back.
    const std::vector<float> x = {10, 20, 40, 80};
    std::vector<float> expY, linY;
    for (float v : x) {
        expY.push_back(std::exp(-0.002f * v));
        linY.push_back(1.0f + 0.003f * v);
    }
    EXPECT_NEAR(FitExpSlope(x, expY), -0.002f, 1e-6f);
    EXPECT_NEAR(FitLinearSlope(x, linY), 0.003f, 1e-6f);
    // With every distance 0, or no points at all, nothing determines a slope. The result is 0,
    // which means no correction.
    EXPECT_EQ(FitExpSlope({0, 0}, {2, 3}), 0.0f);
    EXPECT_EQ(FitLinearSlope({}, {}), 0.0f);

    // An outlier is dropped before the last fit.
    std::vector<float> tx = {10, 20, 30, 40, 50, 60}, ty = {1.01f, 1.025f, 1.028f, 3.0f, 1.052f, 1.058f};
    // A start value far from the answer shows that the fit really writes the slope.
    float slope = 7;
    EXPECT_TRUE(FitTrimmedSlope(tx, ty, 0.5f, slope, 0));
    // The vectors are trimmed in place: a keep fraction of 0.5 leaves 3 of the 6 points. A
    // least-squares line through 1 over all six would have a slope of about 0.0096, because of the
    // 3.0 at distance 40, instead of about 0.001.
    EXPECT_EQ(tx.size(), 3u);
    EXPECT_NEAR(slope, 0.001f, 2e-4f);
    // Two points: no fit, the slope stays; one point: false.
    std::vector<float> x2 = {10, 20}, y2 = {1.5f, 2.0f};
    // The return value alone does not tell whether a fit took place: two points give true with the
    // slope untouched, so the caller has to set a sensible slope beforehand.
    slope = 0.25f;
    EXPECT_TRUE(FitTrimmedSlope(x2, y2, 0.5f, slope, 1));
    EXPECT_EQ(slope, 0.25f);
    std::vector<float> x1 = {10}, y1 = {1.5f};
    EXPECT_FALSE(FitTrimmedSlope(x1, y1, 0.5f, slope, 1));
    EXPECT_EQ(slope, 0.25f);

    St_TrisomyMarkerStat stat;
    // A slope of 0 gives a fit of 1 in either model. The exponent is capped at 12, so 1.0 * 100
    // yields exp(12) and not exp(100). The linear value has a floor of 1e-6, reached here by 1 -
    // 0.01 * 100 = 0. The fit thus stays finite and above zero.
    struct Case {
        int exponential;
        float slope, x, fit;
    } cases[] = {
        {1, 0.0f, 300, 1.0f},          {0, 0.0f, 300, 1.0f},
        {1, 1.0f, 100, std::exp(12.0f)}, {1, 0.001f, 100, std::exp(0.1f)},
        {0, -0.01f, 100, 1e-6f},        {0, 0.002f, 50, 1.1f},
    };
    for (const Case &c : cases) {
        stat.exponentialModel = c.exponential;
        stat.slope = c.slope;
        EXPECT_FLOAT_EQ(stat.GetFitValue(c.x), c.fit) << c.exponential << " " << c.slope;
    }
}

// The fit's slope and kept points equal the plain scan's to the bit.
void ExpectSameAsPlainFit(const std::vector<float> &x, const std::vector<float> &y, float keepFraction,
                          int exponential, const std::string &what)
{
    // Both fits start from a slope of 0.5, so the slopes also agree when neither one writes it.
    // The points are copied because FitTrimmedSlope removes the dropped ones from the vectors it
    // is given.
    const St_PlainTrimmedFit plain = PlainTrimmedFit(x, y, keepFraction, 0.5f, exponential);
    std::vector<float> fx = x, fy = y;
    float slope = 0.5f;
    const bool result = FitTrimmedSlope(fx, fy, keepFraction, slope, exponential);
    EXPECT_EQ(result, plain.result) << what;
    // Bytes are compared because == would call a NaN different from itself and take 0 and -0.0 as
    // equal.
    EXPECT_EQ(std::memcmp(&slope, &plain.slope, sizeof slope), 0) << what << ": " << slope << " vs " << plain.slope;
    // The sizes must match before the loop indexes both lists. The kept points are compared by
    // position, so their order has to agree as well.
    ASSERT_EQ(fx.size(), plain.x.size()) << what;
    for (size_t i = 0; i < fx.size(); ++i) {
        EXPECT_EQ(std::memcmp(&fx[i], &plain.x[i], sizeof(float)), 0) << what << " point " << i;
        EXPECT_EQ(std::memcmp(&fy[i], &plain.y[i], sizeof(float)), 0) << what << " point " << i;
    }
}

TEST(TrisomyFits, TrimmedFitDropsThePointsThePlainScanDrops)
{
    // Distances few and repeated (as a plate of like runs gives them) or all
    // different; ratios repeated (equal residuals, the first one dropped) or
    // spread; both models.
    struct Case {
        const char *name;
        int points, distances, ratios; // distinct values; 0: every point its own
        float keep;
    } cases[] = {
        {"few distances, repeated ratios", 400, 6, 5, 0.5f},
        {"few distances, spread ratios", 300, 10, 0, 0.5f},
        {"every distance its own", 250, 0, 0, 0.5f},
        {"one distance", 120, 1, 4, 0.5f},
        {"all alike", 60, 1, 1, 0.5f},
        {"keep most", 200, 20, 8, 0.9f},
        {"keep two", 50, 7, 0, 0.0f},
        {"many distances, a long trim", 3000, 300, 0, 0.5f},
    };
    // The fixed seed makes a failing case repeatable. The generator is shared by all cases, so
    // adding or reordering cases changes the data of those after them.
    std::mt19937 random(20261227);
    for (const Case &c : cases)
        for (int exponential = 0; exponential < 2; ++exponential)
            for (int round = 0; round < 4; ++round) {
                std::uniform_int_distribution<int> tenths(0, 900);
                std::lognormal_distribution<float> ratio(0.0f, 0.25f);
                // A pool of candidate distances; a small pool makes many points share a distance.
                // The points below pick their distance and their ratio independently of each
                // other.
                std::vector<float> distance(size_t(c.distances ? c.distances : c.points));
                for (float &d : distance)
                    d = c.distances ? float(tenths(random)) : float(tenths(random)) + 0.37f * float(tenths(random) % 7);
                // The lognormal draw gives ratios that are positive and spread around 1, the value
                // both models take at distance 0.
                std::vector<float> level(size_t(c.ratios ? c.ratios : c.points));
                for (float &v : level)
                    v = ratio(random);
                std::vector<float> x, y;
                for (int i = 0; i < c.points; ++i) {
                    x.push_back(distance[size_t(random()) % distance.size()]);
                    y.push_back(level[size_t(random()) % level.size()]);
                }
                ExpectSameAsPlainFit(x, y, c.keep, exponential,
                                     std::string(c.name) + (exponential ? " exp " : " linear ") + std::to_string(round));
            }
    // Points whose residual is exactly 0 are never dropped; NaN ones neither;
    // a zero distance and an overflowing model take part as in the plain scan.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectSameAsPlainFit({10, 20, 30, 40}, {1.01f, 1.02f, 1.03f, 1.04f}, 0.5f, 0, "on the line");
    // Balanced about the line: slope 0, every residual 0.25 in every group and
    // on both sides of the model; the first point by index goes first.
    ExpectSameAsPlainFit({20, 10, 20, 10}, {0.75f, 1.25f, 1.25f, 0.75f}, 0.5f, 0, "balanced");
    std::vector<float> bx, by;
    for (int k = 0; k < 40; ++k) {
        // The remainder runs through 0 to 10, so the 40 pairs fall on 11 distances from 30 to 130
        // in mixed order; k = 1 gives 100. Each pair holds 0.75 and 1.25, which keeps the slope at
        // 0, and every second pair swaps them.
        const float d = float(30 + (k * 7) % 11 * 10);
        bx.insert(bx.end(), {d, d});
        by.insert(by.end(), k % 2 ? std::initializer_list<float>{1.25f, 0.75f} : std::initializer_list<float>{0.75f, 1.25f});
    }
    // Both lists are reversed together so that each ratio stays with its distance.
    std::reverse(bx.begin(), bx.end());
    std::reverse(by.begin(), by.end());
    ExpectSameAsPlainFit(bx, by, 0.5f, 0, "balanced plate");
    ExpectSameAsPlainFit({10, 20, nan, 40, 50, 60}, {1.2f, nan, 1.3f, 0.9f, 1.1f, 1.0f}, 0.5f, 0, "NaN");
    // 0 and -0.0 are the same distance but differ in their bits, so each kept point must come back
    // with its own zero.
    ExpectSameAsPlainFit({0, 0, -0.0f, 5, 5, 900}, {1.5f, 0.5f, 1.5f, 2.0f, 1.0f, 1000.0f}, 0.3f, 1, "zero and far");
    // The square of 1e30 is beyond the range of float, so sums and model values at this distance
    // can overflow.
    ExpectSameAsPlainFit({1e30f, 1e30f, 2, 3}, {2.0f, 3.0f, 1.0f, 1.0f}, 0.5f, 1, "overflow");
    // 1 - 3e-9 and 1 - 1e-9 both round to 1: equal residuals of different
    // ratios at one distance, the earlier point (3e-9) first.
    for (int exponential = 0; exponential < 2; ++exponential)
        ExpectSameAsPlainFit({10, 20, 0, 30, 40, 0, 50, 0}, {1.01f, 1.02f, 1.0f, 1.03f, 1.04f, 3e-9f, 1.05f, 1e-9f},
                             0.875f, exponential, "rounded alike");
}

TEST(TrisomyFits, TwoNormalPointsMakeNoFitAndCorrectionFollowsTheSlope)
{
    ClSamples samples(1);
    ClTrisomy trisomy;
    // Ratios 800 / 900 and 850 / 800 are both normal, at distances 40 and 100. Two points are too
    // few for a fit, so the marker counts as computed with its slope still 0 and the ratios pass
    // through unchanged.
    trisomy.AddSample(samples.Add({{{120, 800}, {124, 900}}}));
    trisomy.AddSample(samples.Add({{{120, 850}, {130, 800}}}));
    trisomy.Run();
    const St_TrisomyMarkerStat &stat = trisomy.GetMarkerStat(0);
    EXPECT_TRUE(stat.computed);
    EXPECT_EQ(stat.slope, 0.0f);
    for (const ClTrisomyUnit *unit : trisomy.GetVector())
        EXPECT_EQ(unit->GetCorrectedRatios()[0], unit->GetRawRatios()[0]);

    // Ratios that fall with the distance: the fit takes the trend out.
    ClSamples more(1);
    ClTrisomy fitted;
    for (int k = 0; k < 10; ++k) {
        // The gap grows from 4 to 22, that is distances 40 to 220, and the longer allele falls
        // from 984 to 912. The ratios rise from about 1.016 to 1.096, well inside the normal
        // range, so every sample can serve the fit.
        const float gap = 4.0f + 2.0f * k;
        fitted.AddSample(more.Add({{{120, 1000}, {120 + gap, int(1000 * (1 - 0.004f * gap))}}}));
    }
    fitted.Run();
    const St_TrisomyMarkerStat &trend = fitted.GetMarkerStat(0);
    ASSERT_TRUE(trend.computed);
    EXPECT_EQ(trend.exponentialModel, 0); // shorter over longer: ratios above 1
    EXPECT_GT(trend.slope, 0.0f);
    for (const ClTrisomyUnit *unit : fitted.GetVector()) {
        EXPECT_NEAR(unit->GetCorrectedRatios()[0][0], 1.0f, 0.01f);
        EXPECT_EQ(unit->GetType(0), ttNormal);
    }
    // Plot values: raw shown, or corrected when forced.
    EXPECT_FLOAT_EQ(trend.GetPointValue(9, false), trend.y[9]);
    EXPECT_NEAR(trend.GetPointValue(9, true), 1.0f, 0.01f);
    // The limit is multiplied by the fit, so the threshold drawn beside raw points bends with the
    // trend instead of staying at 1.5.
    EXPECT_FLOAT_EQ(trend.GetThresholdValue(100, 1.5f), 1.5f * trend.GetFitValue(100));
}

TEST(TrisomyReanalysis, OnlyTheEditedMarkerChanges)
{
    ClSamples samples(2);
    ClTrisomy trisomy;
    for (int k = 0; k < 5; ++k)
        trisomy.AddSample(samples.Add({{{120, 800 + k}, {124, 790}}, {{200, 600}, {208, 610 + k}}}));
    trisomy.Run();
    // These are copies, taken so that the state before the edit can be compared. The unit below is
    // a reference and shows the new results after each reanalysis.
    const std::vector<float> pointsBefore = trisomy.GetMarkerStat(0).y;
    const float slopeBefore = trisomy.GetMarkerStat(0).slope;
    const ClTrisomyUnit &unit = *trisomy.GetItem(2);
    const std::vector<float> otherBefore = unit.GetCorrectedRatios()[1];
    ASSERT_EQ(unit.GetType(0), ttNormal);

    // The longer allele of marker 0 drops to half height.
    samples.samples[2]->AlleleData.MarkerPeaks[0][1]->Height = 395;
    // The edit gives 802 / 395, about 2.03. Reanalysis redoes the selection, type and label but
    // keeps the marker's points and slope from the full Run, so one edited sample does not shift
    // the correction of the others.
    trisomy.ReanalyzeMarker(0);
    EXPECT_EQ(unit.GetType(0), ttShorterDouble);
    EXPECT_EQ(unit.GetCorrectedRatios()[1], otherBefore);
    EXPECT_EQ(trisomy.GetMarkerStat(0).y, pointsBefore);
    EXPECT_EQ(trisomy.GetMarkerStat(0).slope, slopeBefore);
    EXPECT_EQ(trisomy.GetMarkerStat(0).labels[2], 2);
    EXPECT_EQ(trisomy.GetMarkerStat(1).labels[2], 1);

    // A deleted peak leaves the selection.
    samples.samples[2]->AlleleData.MarkerPeaks[1][0]->Deleted = 1;
    trisomy.ReanalyzeMarker(1);
    EXPECT_EQ(unit.GetType(1), ttSingle);
    // With a single allele there is no ratio to place in a cluster, and the sample's label becomes
    // -1.
    EXPECT_EQ(trisomy.GetMarkerStat(1).labels[2], -1);
    EXPECT_EQ(trisomy.IndexOfUnit(&unit), 2);
    EXPECT_EQ(trisomy.IndexOfUnit(nullptr), -1);
}

TEST(TrisomyClusters, AdjustRelabelsAroundTheNormalSeedAndMerges)
{
    // The seeds run from high over normal to low, so index 1 is the normal cluster in both blocks
    // below.
    const float seeds[3] = {2.0f, 1.0f, 0.5f};
    const int fixed[3] = {};
    // The values near 1 fell into cluster 0: it becomes the normal cluster and
    // the label above it the low one.
    {
        ClClusterPanel panel(seeds, fixed, 3);
        const std::vector<float> values = {0.98f, 1.02f, 1.0f, 0.2f};
        std::vector<int> labels = {0, 0, 0, 1};
        // The cluster means have to be up to date before the adjustment, which judges the clusters
        // by them. Here cluster 0 has mean 1.0, the normal seed.
        panel.UpdateClusterStats(values.data(), 4, labels);
        AdjustRatioClusters(panel, values.data(), 4, labels, 0.4f);
        EXPECT_EQ(labels, (std::vector<int>{1, 1, 1, 2}));
    }
    // A high cluster whose mean lies within 0.4 of the seed distance merges.
    {
        ClClusterPanel panel(seeds, fixed, 3);
        const std::vector<float> values = {1.0f, 1.0f, 1.3f, 0.5f};
        std::vector<int> labels = {1, 1, 0, 2};
        panel.UpdateClusterStats(values.data(), 4, labels);
        // The high and normal seeds are 1.0 apart, so the limit is 0.4, and the mean 1.3 is only
        // 0.3 away. The low seed is 0.5 away, which makes its limit 0.2, so the value 0.5 keeps
        // its cluster.
        AdjustRatioClusters(panel, values.data(), 4, labels, 0.4f);
        EXPECT_EQ(labels, (std::vector<int>{1, 1, 1, 2}));
        // The adjustment also refreshes the panel's statistics, so the merged count is there
        // without another update call.
        EXPECT_EQ(panel.GetCluster(1)->count, 3);
    }
    EXPECT_EQ(FindIndices({3, 1, 3, 2, 3}, 3), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(FindIndices({1, 2}, 5).empty());
}

TEST(TrisomyScales, DataTypesSeedAndMapTheRatios)
{
    for (int scale : {0, 1, 2}) {
        SCOPED_TRACE(scale);
        St_TrisomyAnalysisSettings settings = Uncorrected();
        settings.AnalysisDataType = uint8_t(scale);
        const St_OneMarker run({{120, 800}, {124, 400}}, settings);
        const ClClusterPanel &clusters = run.trisomy.GetMarkerStat(0).clusters;
        ASSERT_EQ(clusters.GetClusterCount(), 3);
        // The normal ratio 1 on each scale: itself, its base-2 logarithm 0, and its arctangent pi
        // / 4. The type must come out the same on all three.
        const float normal[] = {1.0f, 0.0f, 3.1415927f / 4};
        EXPECT_FLOAT_EQ(clusters.GetCluster(1)->seed, normal[scale]);
        EXPECT_EQ(run.Unit().GetType(0), ttShorterDouble);
        EXPECT_TRUE(std::isfinite(run.Unit().GetRatioScores()[0]));
    }
    EXPECT_FLOAT_EQ(MapTrisomyValue(4.0f, 1), 2.0f);
    // An unknown scale leaves the value as it is.
    EXPECT_FLOAT_EQ(MapTrisomyValue(4.0f, 7), 4.0f);
    // The logarithm of 0 is minus infinity, so the mapping has to bound its input or result to
    // stay finite.
    EXPECT_TRUE(std::isfinite(MapTrisomyValue(0.0f, 1)));
}

} // namespace
