// The rules of the comparison engine on constructed samples: matching, sites,
// reference candidates, consistency and lane scores, normalisation, the
// control-probe adjustment and the synthetic control sample.

#include "EngineTestSamples.h"

#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "panels/model/SizeStandard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Adds a site that belongs to no bin. Sizes are whole tenths of a base pair: 100.0 with 1.0 on
// both sides becomes 1000 with limits 990 and 1010. The reference keeps the site; the pointer is
// only for the caller's use.
St_CompareSite *AddFreeSite(St_CompareReference &reference, int dye, float size, float left, float right)
{
    St_CompareSite *site = reference.Sites.New();
    site->Dye = dye;
    site->Size = int(std::lround(size * 10));
    site->Low = int(std::lround((size - left) * 10));
    site->High = int(std::lround((size + right) * 10));
    return site;
}

TEST(CompareUnit, NearerSiteWinsEarlierOnATie)
{
    struct Case {
        float size;
        int holder; // -1 none
    };
    // The sites lie at 100 and 101 bp, 1 bp to each side. A peak at 100.6 is 0.4 from the second
    // and goes there, while 100.5 is equally far from both and stays with the first. The peaks at
    // 99.0 and 102.0 sit exactly on an outer limit and match nothing, so the limits are exclusive.
    const Case cases[] = {{100.6f, 1}, {100.5f, 0}, {100.4f, 0}, {101.0f, 1}, {99.0f, -1}, {102.0f, -1}};
    for (const Case &c : cases) {
        // Option, reference and sample are handed over by pointer, so they are declared before the
        // unit and outlive it.
        St_TraceCompareOption option;
        St_CompareReference reference;
        AddFreeSite(reference, 0, 100.0f, 1.0f, 1.0f);
        AddFreeSite(reference, 0, 101.0f, 1.0f, 1.0f);
        auto sample = MakeTestSample();
        AddTestPeak(*sample, 0, c.size, 500);
        ClTraceCompareUnit unit(&option, sample.get(), &reference);
        // The compare peaks must exist first: BuildCompareData distributes them over the sites.
        unit.BuildComparePeaks();
        unit.BuildCompareData();
        ASSERT_EQ(unit.GetCompareDataList().GetCount(), 2);
        // Both sites are checked, so a peak given to two sites at once fails too.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(unit.GetCompareDataList().GetItem(i)->ComparePeak != nullptr, i == c.holder)
                << c.size << " site " << i;
        EXPECT_EQ(unit.ComparePeaks.GetItem(0)->Matched, c.holder >= 0);
    }
    // A later site strictly nearer takes the peak from an earlier one.
    St_TraceCompareOption option;
    St_CompareReference reference;
    AddFreeSite(reference, 0, 100.0f, 1.0f, 1.0f);
    AddFreeSite(reference, 0, 100.5f, 1.0f, 1.0f);
    AddFreeSite(reference, 1, 100.5f, 1.0f, 1.0f);
    auto sample = MakeTestSample();
    AddTestPeak(*sample, 0, 100.5f, 500);
    ClTraceCompareUnit unit(&option, sample.get(), &reference);
    unit.BuildComparePeaks();
    unit.BuildCompareData();
    // The peak lies inside both dye 0 sites, 0.5 bp from the first and exactly on the second. It
    // has to leave the first, since a peak belongs to one site only.
    EXPECT_EQ(unit.GetCompareDataList().GetItem(0)->ComparePeak, nullptr);
    EXPECT_NE(unit.GetCompareDataList().GetItem(1)->ComparePeak, nullptr);
    EXPECT_EQ(unit.GetCompareDataList().GetItem(2)->ComparePeak, nullptr) << "another dye";
}

TEST(CompareUnit, ComparePeaksAndAreaFractions)
{
    struct Case {
        std::vector<int> areas;
        std::vector<float> fractions;
    };
    // The fraction is the peak's share of its dye's total area: 100 of 400 is 0.25. A total of 0
    // must give fractions of 0 and not a division by 0.
    const Case cases[] = {{{100, 300}, {0.25f, 0.75f}}, {{0, 0}, {0.0f, 0.0f}}, {{0}, {0.0f}}};
    for (const Case &c : cases) {
        auto sample = MakeTestSample();
        for (size_t k = 0; k < c.areas.size(); ++k)
            AddTestPeak(*sample, 1, 100.0f + 10.0f * float(k), 600, c.areas[k]);
        AddTestPeak(*sample, 1, 150.0f, 900)->Deleted = 1;
        // This peak is in dye 2, so it does not disturb the area sum of dye 1; it accounts for the
        // extra peak in the count below.
        St_AllelePeak *negative = AddTestPeak(*sample, 2, 150.0f, 10);
        negative->Height = -5;
        St_TraceCompareOption option;
        St_CompareReference reference;
        ClTraceCompareUnit unit(&option, sample.get(), &reference);
        unit.BuildComparePeaks();
        ASSERT_EQ(unit.ComparePeaks.GetCount(), int(c.areas.size()) + 1) << "the deleted peak is left out";
        // The dye 1 peaks come first in the list, so the case's index can be used directly.
        for (size_t k = 0; k < c.areas.size(); ++k) {
            const St_ComparePeak *p = unit.ComparePeaks.GetItem(int(k));
            EXPECT_FLOAT_EQ(p->AreaFraction, c.fractions[k]);
            // Heights are counted in units of 3000: 600 gives 0.2, and the root height is the
            // square root of that, about 0.447.
            EXPECT_FLOAT_EQ(p->HeightUnits, 600.0f / 3000.0f);
            EXPECT_FLOAT_EQ(p->RootHeight, std::sqrt(0.2f));
            EXPECT_TRUE(p->Probability >= 0.0f && p->Probability <= 1.0f);
        }
        EXPECT_EQ(negative->Height, 0) << "a height below 0 becomes 0 in the table itself";
    }
    auto disabled = MakeTestSample();
    AddTestPeak(*disabled, 0, 100.0f, 600);
    // The sample has a usable peak, so the empty list below can only come from the disabled flag.
    disabled->Status.Disabled = 1;
    St_TraceCompareOption option;
    St_CompareReference reference;
    ClTraceCompareUnit unit(&option, disabled.get(), &reference);
    unit.BuildComparePeaks();
    EXPECT_EQ(unit.ComparePeaks.GetCount(), 0);
}

struct St_SitePanel {
    ClPanel panel;
    // Bins 10 and 11 are just 0.6 bp apart, so that one peak can lie in both.
    St_SitePanel()
    {
        ClLocus *a = AddTestLocus(panel, "A", 0);
        AddTestBin(*a, "10", 100.0f);
        AddTestBin(*a, "11", 100.6f);
        AddTestBin(*a, "12", 110.0f);
        ClLocus *b = AddTestLocus(panel, "B", 1);
        AddTestBin(*b, "7", 90.0f);
    }
};

TEST(CompareSet, SitesFromBinsAndUnbinnedPeaks)
{
    struct Case {
        int type;
        int sites;
        bool referenceSite; // a site for the reference peak outside every bin
        bool sampleSite;    // a site for the sample peak outside every bin
    };
    // The panel has four bins, which gives four sites for the types that use bins only. Types 0
    // and 3 add one site for each of the two peaks outside the bins, hence six.
    for (const Case c : {Case{0, 6, true, true}, Case{3, 6, true, true}, Case{1, 4, false, false},
                         Case{2, 4, false, false}}) {
        St_SitePanel kit;
        auto reference = MakeTestSample();
        reference->Panel = &kit.panel;
        // 100.2 is 0.2 bp from bin 10 and 0.4 from bin 11, so only the name can send it to bin 11.
        St_AllelePeak *named = AddTestPeak(*reference, 0, 100.2f, 800, 1000, "11");
        // OL is not the name of a bin, so this peak has to be placed by size, in bin 12 at 110.0.
        AddTestPeak(*reference, 0, 110.1f, 800, 1000, "OL");
        AddTestPeak(*reference, 0, 120.0f, 800);
        auto sample = MakeTestSample();
        sample->Panel = &kit.panel;
        // This peak lies outside the bins and has no counterpart in the reference. The next one
        // falls into bin 7, which the reference leaves empty.
        AddTestPeak(*sample, 0, 130.0f, 800);
        AddTestPeak(*sample, 1, 90.2f, 800);
        ClTraceCompareSet set;
        // The type decides which sites exist, so it is set before anything is built.
        set.SetCompareType(c.type);
        set.CreateUnit(reference.get());
        set.CreateUnit(sample.get());
        // No separate call builds the sites here: they are expected to be ready as soon as the
        // reference is set, with the units already in the set.
        set.SetReference(reference.get());
        const std::vector<St_CompareSite *> &sites = set.Reference.Sites.GetVector();
        ASSERT_EQ(int(sites.size()), c.sites) << c.type;
        // Sorted by dye, then size.
        for (size_t i = 1; i < sites.size(); ++i)
            EXPECT_TRUE(sites[i - 1]->Dye < sites[i]->Dye ||
                        (sites[i - 1]->Dye == sites[i]->Dye && sites[i - 1]->Size <= sites[i]->Size));
        // The peak inside bins 10 and 11 goes to the bin of its name, though 10 is nearer.
        for (const St_CompareSite *site : sites) {
            if (site->GetLabel() == "11") {
                // A missing reference peak turns into a null that fails the comparison instead of
                // crashing the test.
                EXPECT_EQ(site->ReferencePeak ? site->ReferencePeak->Peak : nullptr, named);
            } else if (site->GetLabel() == "10") {
                EXPECT_EQ(site->ReferencePeak, nullptr);
            } else if (site->GetLabel() == "12") {
                EXPECT_NE(site->ReferencePeak, nullptr) << "no name match: the nearer centre";
            } else if (site->GetLabel() == "7") {
                EXPECT_TRUE(site->HasSamplePeak);
            }
        }
        bool referenceSite = false, sampleSite = false;
        for (const St_CompareSite *site : sites) {
            if (site->HasBin())
                continue;
            // Sites without a bin reach 1 bp to each side, so the one at 1200 spans 1190 to 1210.
            EXPECT_EQ(site->Size - site->Low, 10);
            EXPECT_EQ(site->High - site->Size, 10);
            if (site->Size == 1200 && site->ReferencePeak)
                referenceSite = true;
            // A site made for a sample's peak has no reference peak, which tells it from the one
            // at 1200.
            if (site->Size == 1300 && !site->ReferencePeak && site->HasSamplePeak)
                sampleSite = true;
        }
        EXPECT_EQ(referenceSite, c.referenceSite) << c.type;
        EXPECT_EQ(sampleSite, c.sampleSite) << c.type;
        set.Compare(nullptr);
        // Each unit holds one record per site, whether or not a peak was found there, so records
        // can be looked up by site index.
        for (const ClTraceCompareUnit *unit : set.GetVector())
            EXPECT_EQ(unit->GetCompareDataList().GetCount(), c.sites);
    }
}

TEST(CompareSet, MLPASetFollowsTheSettings)
{
    // The configuration is shared by the whole program; this copy is written back at the end so
    // that other tests see the old values.
    const St_MLPAConfig saved = MLPAConfig();
    MLPAConfig().MLPAMethod = 0;
    MLPAConfig().MinDosageRatio = 0.6f;
    {
        // The extra block ends the set's life before the checks that follow, because the values
        // are written back by its destructor.
        ClMLPACompareSet set;
        EXPECT_EQ(set.Option.CompareType, 1) << "loaded when constructed";
        EXPECT_FLOAT_EQ(set.Option.MinRatio, 0.6f);
        set.Option.CompareType = 2;
        set.Option.MaxRatio = 1.5f;
        EXPECT_EQ(MLPAConfig().MLPAMethod, 0) << "stored only when destroyed";
    }
    // The stored method is one below the compare type: type 1 was loaded from method 0, and type 2
    // is stored as method 1.
    EXPECT_EQ(MLPAConfig().MLPAMethod, 1);
    EXPECT_FLOAT_EQ(MLPAConfig().MaxDosageRatio, 1.5f);
    const ClTraceCompareSet plain;
    EXPECT_EQ(plain.Option.CompareType, 0) << "a trace-compare set keeps the defaults";
    EXPECT_STREQ(plain.GetCompareTypeName(), "Poisson Difference");
    MLPAConfig() = saved;
}

TEST(CompareSet, CandidatesStopAfterLimitPlusOne)
{
    struct Case {
        int units;
        int normalised;
        int invalid;
        int limit;
        int expected;
    };
    // Collecting stops once the list exceeds the limit, so 60 usable units with a limit of 50 give
    // 51, and a limit of 0 still gives one. With 5 normalised and 5 invalid units, 50 of the 60
    // remain and the limit is not passed.
    const Case cases[] = {{60, 0, 0, 50, 51}, {60, 5, 5, 50, 50}, {3, 0, 1, 50, 2}, {10, 10, 0, 50, 0},
                          {5, 0, 0, 0, 1}};
    for (const Case &c : cases) {
        // Declared before the set so that the samples outlive the units pointing at them.
        std::vector<std::unique_ptr<ClSample>> samples;
        ClTraceCompareSet set;
        for (int i = 0; i < c.units; ++i) {
            samples.push_back(MakeTestSample(100));
            ClTraceCompareUnit *unit = set.CreateUnit(samples.back().get());
            unit->IsUnnormalised = i >= c.normalised;
            // The flags are set directly, in blocks: with 5 and 5, units 0 to 4 are normalised, 5
            // to 9 are invalid and the rest are candidates.
            unit->IsValidSample = i < c.normalised || i >= c.normalised + c.invalid;
        }
        std::vector<ClTraceCompareUnit *> list;
        EXPECT_EQ(set.GetCandidates(list, c.limit), c.expected) << c.units << "/" << c.limit;
        EXPECT_EQ(int(list.size()), c.expected);
        for (const ClTraceCompareUnit *unit : list)
            EXPECT_TRUE(unit->IsUnnormalised && unit->IsValidSample);
        // The synthetic sample's member count follows the number of units and not the candidates:
        // 10 normalised units still give 10 members.
        EXPECT_EQ(int(set.SyntheticSample.Members.size()), std::min(c.units, 32)) << "at most 32 members";
    }
}

TEST(CompareSet, ReferenceChoiceAmongConsistentSamples)
{
    // Three samples agree and one is half as high: the choice is one of the three,
    // and it is the same each time.
    ClPanel panel;
    ClLocus *locus = AddTestLocus(panel, "A", 0);
    for (int k = 0; k < 6; ++k)
        AddTestBin(*locus, std::to_string(k).c_str(), 100.0f + 5.0f * float(k));
    std::vector<std::unique_ptr<ClSample>> samples;
    ClTraceCompareSet set;
    for (int i = 0; i < 4; ++i) {
        samples.push_back(MakeTestSample());
        samples.back()->Panel = &panel;
        // Sample 2 has exactly half the heights of sample 0: 400 + 20k against 800 + 40k. The
        // other two differ from sample 0 by only 3 and 9.
        for (int k = 0; k < 6; ++k)
            AddTestPeak(*samples.back(), 0, 100.0f + 5.0f * float(k), i == 2 ? 400 + 20 * k : 800 + 40 * k + 3 * i);
        set.CreateUnit(samples.back().get());
    }
    set.SetPanel(&panel);
    // No reference is set at this point, so the sites have to come from the panel given just
    // before.
    set.BuildCompareSites();
    ClSample *first = set.SelectReferenceSample();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, samples[2].get());
    EXPECT_EQ(set.SelectReferenceSample(), first);
    // SelectReferenceSample returns its choice, and this call also makes it the set's reference.
    set.AutoSelectReference();
    EXPECT_EQ(set.GetReferenceSample(), first);
    // Units normalised to the reference are no candidates: the reference stays.
    for (ClTraceCompareUnit *unit : set.GetVector())
        unit->IsUnnormalised = false;
    // With no candidate the choice is null, and AutoSelectReference must not replace the current
    // reference with it.
    EXPECT_EQ(set.SelectReferenceSample(), nullptr);
    set.AutoSelectReference();
    EXPECT_EQ(set.GetReferenceSample(), first);
}

TEST(CompareUnit, ConsistencyScoreAndClasses)
{
    struct Case {
        std::vector<float> values;
        float score;
    };
    // The score is 1 / (Q3 - Q1 + 0.01), so equal ratios reach the top value of 100. The quartiles
    // are the sorted elements n/4 and 3n/4: for 0.5 0.8 1 1.5 these are 0.8 and 1.5, which gives
    // 1.41. Ratios around 2.5 score 0 however close together they are.
    const Case cases[] = {
        {{}, 0.0f},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 100.0f},
        {{0.95f, 0.97f, 1.0f, 1.02f, 1.05f}, 1.0f / (1.02f - 0.97f + 0.01f)},
        {{2.4f, 2.5f, 2.6f}, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 0.0f},
        {{0.5f, 1.5f, 1.0f, 0.8f}, 1.0f / (1.5f - 0.8f + 0.01f)},
    };
    for (const Case &c : cases) {
        std::vector<float> v = c.values;
        EXPECT_NEAR(ConsistencyScore(v), c.score, 1e-3) << c.values.size();
    }
    std::vector<float> tight = {0.95f, 0.98f, 1.0f, 1.01f, 1.05f};
    // The quartiles are 0.98 and 1.01, so the score is about 25.
    EXPECT_GT(ConsistencyScore(tight), 9.0f);

    struct ClassCase {
        uint8_t scores[5];
        int unitClass;
        int dye0Class;
    };
    // A lower class is better: a score of 3 or more gives -1, a score of 2 gives 0, and 1 or 0
    // gives 1. The unit takes the best score among its dyes, so the last case has unit class -1
    // from its fifth dye while dye 0 alone is in class 1.
    const ClassCase classes[] = {{{3, 0, 0, 0, 0}, -1, -1}, {{2, 2, 0, 0, 0}, 0, 0}, {{1, 1, 1, 1, 1}, 1, 1},
                                 {{0, 0, 0, 0, 0}, 1, 1},   {{0, 0, 0, 0, 50}, -1, 1}};
    for (const ClassCase &c : classes) {
        auto sample = MakeTestSample(10);
        std::copy(std::begin(c.scores), std::end(c.scores), sample->Status.ConsistencyScores);
        St_TraceCompareOption option;
        St_CompareReference reference;
        ClTraceCompareUnit unit(&option, sample.get(), &reference);
        EXPECT_EQ(unit.ConsistencyClass(), c.unitClass) << int(c.scores[0]);
        EXPECT_EQ(unit.DyeConsistencyClass(0), c.dye0Class) << int(c.scores[0]);
    }
}

TEST(CompareUnit, ConsistencyScoresGoToTheStatusBlock)
{
    ClPanel panel;
    ClLocus *locus = AddTestLocus(panel, "A", 0);
    for (int k = 0; k < 5; ++k)
        AddTestBin(*locus, std::to_string(k).c_str(), 100.0f + 5.0f * float(k));
    auto reference = MakeTestSample();
    auto sample = MakeTestSample();
    reference->Panel = sample->Panel = &panel;
    // The reference is 1000 at each size, so these heights divided by 1000 are the ratios.
    const int heights[] = {1000, 980, 1020, 1000, 990};
    for (int k = 0; k < 5; ++k) {
        AddTestPeak(*reference, 0, 100.0f + 5.0f * float(k), 1000);
        AddTestPeak(*sample, 0, 100.0f + 5.0f * float(k), heights[k]);
    }
    ClTraceCompareSet set;
    set.SetCompareType(1);
    set.CreateUnit(reference.get());
    ClTraceCompareUnit *unit = set.CreateUnit(sample.get());
    set.SetReference(reference.get());
    set.Compare(nullptr);
    // Ratios 0.98 0.99 1 1 1.02: 1 / (Q3 - Q1 + 0.01) = 1 / (1 - 0.99 + 0.01) = 50.
    EXPECT_NEAR(sample->Status.ConsistencyScores[0], 50, 1);
    EXPECT_EQ(sample->Status.ConsistencyScores[1], 0) << "a dye without ratios";
    // The one good dye decides the class of the whole unit; dyes with a score of 0 do not pull it
    // down.
    EXPECT_EQ(unit->ConsistencyClass(), -1);
    // The reference is compared with itself: its ratios are 1 with no spread, so the score is 1 /
    // 0.01.
    EXPECT_EQ(reference->Status.ConsistencyScores[0], 100);
    const St_DyeStatistics &stats = unit->GetDyeStatistics(0);
    EXPECT_EQ(stats.CountAll, 5);
    EXPECT_EQ(stats.CountTest, 5);
    EXPECT_EQ(stats.CountNormal, 5);
    // (0.98 + 0.99 + 1 + 1 + 1.02) / 5 = 0.998, while the middle value is exactly 1.
    EXPECT_NEAR(stats.MeanAll, 0.998f, 1e-3);
    EXPECT_NEAR(stats.MedianAll, 1.0f, 1e-6);
    // The intercept lies midway between the ratio limits 0.75 and 1.3, at 1.025.
    EXPECT_FLOAT_EQ(stats.Intercept, (0.75f + 1.3f) / 2);
    set.UpdateSiteStatistics();
    // Reference and sample both contribute a ratio at this site, so two are counted, one too few
    // for a median.
    EXPECT_EQ(set.Reference.Sites.GetItem(0)->RatioCount, 2);
    EXPECT_FLOAT_EQ(set.Reference.Sites.GetItem(0)->RatioMedian, 0.0f) << "fewer than 3 ratios";
}

TEST(CompareUnit, LowQualityFromLaneScores)
{
    struct Case {
        float scores[5];
        bool low;
    };
    // One dye that reaches 10 is enough: the last case passes although its other scores lie below
    // that. Scores of -1 do not help a sample.
    const Case cases[] = {{{50, 60, 70, 80, -1}, false}, {{5, 5, 5, 5, -1}, true}, {{-1, -1, -1, -1, -1}, true},
                          {{9.9f, 0, 0, 10, 0}, false}};
    for (const Case &c : cases) {
        St_TraceCompareOption option;
        St_CompareReference reference;
        auto sample = MakeTestSample(10);
        ClTraceCompareUnit unit(&option, sample.get(), &reference);
        // The scores are put in by hand, so the rule is tested without depending on how they are
        // measured.
        std::copy(std::begin(c.scores), std::end(c.scores), unit.LaneScores);
        EXPECT_EQ(unit.IsLowQuality(), c.low) << c.scores[0];
        unit.UpdateValidity();
        EXPECT_EQ(unit.IsValidSample, !c.low);
    }
    St_TraceCompareOption option;
    St_CompareReference reference;
    auto unsized = MakeTestSample(10);
    unsized->Status.SizeCallScore = 0;
    ClTraceCompareUnit unit(&option, unsized.get(), &reference);
    // High lane scores rule out low quality, so only the missing size call can make the sample
    // invalid.
    std::fill(std::begin(unit.LaneScores), std::end(unit.LaneScores), 90.0f);
    unit.UpdateValidity();
    EXPECT_FALSE(unit.IsValidSample) << "an unsized sample is never valid";
}

// A unit over three bins of dye 0 whose probe heights fall exponentially.
struct St_OwnCurveCase {
    ClPanel panel;
    std::unique_ptr<ClSample> sample = MakeTestSample(2500);
    St_TraceCompareOption option;
    ClTraceCompareSet set;
    ClTraceCompareUnit *unit = nullptr;

    // Five probes 5 bp apart fall from 10000 to 100, roughly a third per step. The optional peak
    // at 200 bp lies far beyond them, where the fitted curve is close to 0 and the factor 3000 /
    // curve becomes enormous.
    explicit St_OwnCurveCase(bool farPeak)
    {
        ClLocus *locus = AddTestLocus(panel, "A", 0);
        const float sizes[] = {100.0f, 105.0f, 110.0f, 115.0f, 120.0f};
        const int heights[] = {10000, 3500, 1000, 300, 100};
        sample->Panel = &panel;
        for (int k = 0; k < 5; ++k) {
            AddTestBin(*locus, std::to_string(k).c_str(), sizes[k]);
            AddTestPeak(*sample, 0, sizes[k], heights[k]);
        }
        if (farPeak)
            AddTestPeak(*sample, 0, 200.0f, 1000);
        // Point 1300 is 130 bp, past the last probe. The curve has fallen to about 10 there, so
        // the factor of about 300 would lift 2000 to 600000 and the cap must step in.
        sample->AlleleData.Traces.GetRow(0)[1300] = 2000.0f;
        unit = set.CreateUnit(sample.get());
        // The sample is its own reference, because normalising on its own curve needs sites but no
        // second sample.
        set.SetReference(sample.get());
    }
};

TEST(CompareUnit, OwnCurveNormalisation)
{
    {
        St_OwnCurveCase c(true);
        // Trace and peak heights are copied first, because a refused normalisation must leave both
        // as they were and not scaled in part.
        const std::vector<float> before(c.sample->AlleleData.Traces.GetRow(0),
                                        c.sample->AlleleData.Traces.GetRow(0) + 2500);
        std::vector<float> heights;
        for (const St_ComparePeak *p : c.unit->ComparePeaks.GetVector())
            heights.push_back(p->Height);
        EXPECT_FALSE(c.unit->NormalizeOnOwnCurve(0, false)) << "the far peak would exceed 200000";
        const std::vector<float> after(c.sample->AlleleData.Traces.GetRow(0),
                                       c.sample->AlleleData.Traces.GetRow(0) + 2500);
        EXPECT_EQ(before, after);
        for (size_t k = 0; k < heights.size(); ++k)
            EXPECT_EQ(c.unit->ComparePeaks.GetItem(int(k))->Height, heights[k]);
    }
    // The same probes without the far peak: now no peak exceeds the limit and the call succeeds.
    St_OwnCurveCase c(false);
    ASSERT_TRUE(c.unit->NormalizeOnOwnCurve(0, false));
    for (const St_ComparePeak *p : c.unit->ComparePeaks.GetVector())
        EXPECT_NEAR(p->Height, 3000.0f, 600.0f) << "flattened onto the level 3000";
    EXPECT_FLOAT_EQ(c.sample->AlleleData.Traces.GetRow(0)[1300], 32000.0f) << "capped";
    // This runs over the dyes and records in DyeFlags which were normalised. Dye 0 is already flat
    // from the call before and must still count as done.
    c.unit->NormalizeOnOwnCurves(false);
    EXPECT_EQ(c.sample->Status.DyeFlags[0], 1);
    EXPECT_EQ(c.sample->Status.DyeFlags[1], 0) << "no sites in dye 1";
    EXPECT_EQ(c.sample->Status.DyeFlags[4], 0) << "the standard dye is left alone";
}

// Reference and sample over the bins of dye 0, the sample's heights given.
struct St_RatioCase {
    ClPanel panel;
    std::unique_ptr<ClSample> reference = MakeTestSample(2500), sample = MakeTestSample(2500);
    ClTraceCompareSet set;
    ClTraceCompareUnit *unit = nullptr;

    // Puts a bin at each size, gives the reference a peak of 1000 in it and the sample the height
    // from the list, so the ratios are heights / 1000. Sites and ratios are ready when the
    // constructor returns. Both lists must have the same length; control marks the bins as control
    // probes.
    St_RatioCase(const std::vector<float> &sizes, const std::vector<int> &heights, bool control = false)
    {
        ClLocus *locus = AddTestLocus(panel, "A", 0);
        // Half a base pair on each side keeps probes 5 or 10 bp apart in separate bins.
        for (size_t k = 0; k < sizes.size(); ++k)
            AddTestBin(*locus, std::to_string(k).c_str(), sizes[k], 0.5f, 0.5f, control);
        reference->Panel = sample->Panel = &panel;
        for (size_t k = 0; k < sizes.size(); ++k) {
            AddTestPeak(*reference, 0, sizes[k], 1000);
            AddTestPeak(*sample, 0, sizes[k], heights[k]);
        }
        set.SetCompareType(1);
        set.CreateUnit(reference.get());
        unit = set.CreateUnit(sample.get());
        set.SetReference(reference.get());
        set.Compare(nullptr);
    }
};

TEST(CompareUnit, RatioCurvesSkipPeaksOfHeightZero)
{
    struct Case {
        std::vector<int> heights;
        bool fitted;
    };
    // At least four usable probes are needed. A height of 0 cannot be divided by and is skipped,
    // so 500 0 500 500 leaves three and is refused just like a list of three.
    const Case cases[] = {{{500, 500, 500, 500}, true}, {{500, 0, 500, 500}, false}, {{0, 0, 0, 0}, false},
                          {{500, 500, 500}, false}};
    for (const Case &c : cases) {
        std::vector<float> sizes;
        for (size_t k = 0; k < c.heights.size(); ++k)
            sizes.push_back(100.0f + 10.0f * float(k));
        St_RatioCase r(sizes, c.heights);
        EXPECT_EQ(r.unit->FitRatioCurve(0, false, FitType_Const), c.fitted) << c.heights[1];
        if (c.fitted) {
            // The curve is reference over sample, the factor that brings the sample up: 1000 / 500
            // = 2.
            EXPECT_NEAR(r.unit->NormFits[0].Evaluate(105.0), 2.0, 1e-6);
        }
        // Three or four probes are too few for the track method, even where the plain fit works.
        EXPECT_FALSE(r.unit->FitRatioCurveByTracks(0, false, FitType_Exp));
    }
    // Probes that all share one size: one track bin, no result.
    St_RatioCase same({100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f}, {500, 500, 500, 500, 500, 500});
    EXPECT_FALSE(same.unit->FitRatioCurveByTracks(0, false, FitType_Exp));
}

TEST(CompareUnit, RatioCurveByTracksFollowsTheLargerGroup)
{
    // 30 probes, ten of them deleted in the middle (ratio 2 instead of 1).
    std::vector<float> sizes;
    std::vector<int> heights;
    // Probes 10 to 19, from 150 to 195 bp, have half height; the other 20 lie between 1000 and
    // 1010, so the unchanged group is twice as large.
    for (int k = 0; k < 30; ++k) {
        sizes.push_back(100.0f + 5.0f * float(k));
        heights.push_back(k >= 10 && k < 20 ? 500 : 1000 + 5 * (k % 3));
    }
    St_RatioCase r(sizes, heights);
    ASSERT_TRUE(r.unit->FitRatioCurveByTracks(0, false, FitType_Const));
    // 150 bp is the first deleted probe, so the curve must pass it at 1 rather than bend up to 2.
    // A plain fit through all the probes would be pulled upwards and hide the deletion.
    EXPECT_NEAR(r.unit->NormFits[0].Evaluate(150.0), 1.0, 0.02) << "the curve of the unchanged probes";
    ASSERT_TRUE(r.unit->NormalizeDyeToReference(0));
}

TEST(CompareSet, PopulationNormalisationToTheReference)
{
    std::vector<float> sizes;
    std::vector<int> heights;
    // Heights of 500 to 521 are about half the reference's 1000, with a small scatter that must
    // survive within the tolerances below.
    for (int k = 0; k < 12; ++k) {
        sizes.push_back(100.0f + 10.0f * float(k));
        heights.push_back(500 + 7 * (k % 4));
    }
    St_RatioCase r(sizes, heights);
    r.set.Option.NormalizeBy = 1;
    r.set.NormalizeToReference(nullptr);
    EXPECT_EQ(r.reference->Status.DyeFlags[0], 1) << "the reference first flattened on its own curve";
    EXPECT_EQ(r.sample->Status.DyeFlags[0], 1);
    EXPECT_EQ(r.sample->Status.DyeFlags[1], 0) << "no probes in dye 1";
    for (const St_ComparePeak *p : r.unit->ComparePeaks.GetVector())
        EXPECT_NEAR(p->Height, 3000.0f, 150.0f) << "onto the reference's flattened heights";
    // Point 1500 is the probe at 150 bp; the trace has to be scaled along with the peak table, or
    // chart and numbers would disagree.
    EXPECT_NEAR(r.sample->AlleleData.Traces.GetRow(0)[1500], 3000.0f, 150.0f);
    // Reference and sample both lose the flag. That leaves no candidates, which is why the
    // automatic choice below must keep the reference.
    for (const ClTraceCompareUnit *unit : r.set.GetVector())
        EXPECT_FALSE(unit->IsUnnormalised);
    // A second choice keeps the reference.
    r.set.AutoSelectReference();
    EXPECT_EQ(r.set.GetReferenceSample(), r.reference.get());

    // Types 0 and 3 do not normalise.
    St_RatioCase poisson(sizes, heights);
    poisson.set.SetCompareType(0);
    poisson.set.NormalizeToReference(nullptr);
    EXPECT_EQ(poisson.sample->Status.DyeFlags[0], 0);
    EXPECT_FLOAT_EQ(poisson.unit->ComparePeaks.GetItem(0)->Height, 500.0f);
}

TEST(CompareUnit, ControlAdjustment)
{
    const std::vector<float> sizes = {100, 110, 120, 130, 140, 150};
    // The control ratios run from 0.4 to 1.8, far too scattered to adjust by.
    St_RatioCase scatter(sizes, {400, 1500, 700, 1800, 500, 1200}, true);
    ClDataFiter curve;
    const double x[] = {100, 150}, y[] = {1, 1};
    // Two points at height 1 give a constant curve, an adjustment that should change next to
    // nothing.
    ASSERT_TRUE(curve.Fit(FitType_Const, x, y, 2));
    EXPECT_EQ(scatter.unit->ApplyControlAdjustment(0, curve, false), 0) << "scattered control probes";
    EXPECT_FALSE(scatter.unit->DyeAdjusted[0]);
    // Forcing skips the scatter check and applies the curve to the same probes that were refused
    // above.
    EXPECT_EQ(scatter.unit->ApplyControlAdjustment(0, curve, true), 1) << "forced";
    EXPECT_TRUE(scatter.unit->DyeAdjusted[0]);
    EXPECT_TRUE(scatter.unit->AdjustByControl);

    St_RatioCase steady(sizes, {1000, 1010, 990, 1000, 1005, 995}, true);
    ClDataFiter half;
    const double yh[] = {0.5, 0.5};
    ASSERT_TRUE(half.Fit(FitType_Const, x, yh, 2));
    // These ratios are steady, so it is the distance between them and the curve that causes the
    // refusal.
    ASSERT_EQ(steady.unit->ApplyControlAdjustment(0, half, false), 0) << "ratios 1 against a curve at 0.5";
    ASSERT_EQ(steady.unit->ApplyControlAdjustment(0, curve, false), 1);
    // The ratio is divided by the curve value plus 1e-6, a small term that keeps a curve value of
    // 0 from dividing by 0.
    EXPECT_NEAR(steady.unit->GetCompareDataList().GetItem(1)->Ratio, 1.01f / (1 + 1e-6f), 1e-5);
    // Removing the adjustment must bring back the unadjusted ratio of 1.01 and drop both the flag
    // and the fitted curve.
    EXPECT_TRUE(steady.unit->RemoveControlAdjustment(0));
    EXPECT_FALSE(steady.unit->DyeAdjusted[0]);
    EXPECT_EQ(steady.unit->ControlFits[0].GetModel(), nullptr);
    EXPECT_FLOAT_EQ(steady.unit->GetCompareDataList().GetItem(1)->Ratio, 1.01f);
    ClDataFiter empty;
    // Force overrides the quality checks but cannot replace a missing curve.
    EXPECT_EQ(steady.unit->ApplyControlAdjustment(0, empty, true), 0);
}

TEST(CompareUnit, RegressionTypeNeedsThreePoints)
{
    struct Case {
        std::vector<float> sizes;
        bool fitted;
    };
    for (const Case &c : {Case{{100, 110, 120, 130}, true}, Case{{100, 110}, false}}) {
        std::vector<int> heights(c.sizes.size(), 1000);
        St_RatioCase r(c.sizes, heights, true);
        // The constructor has compared with type 1, so the comparison is repeated for the
        // regression type.
        r.set.SetCompareType(2);
        r.set.Compare(nullptr);
        EXPECT_EQ(r.unit->Regressions[0].IsCalculated(), c.fitted);
        if (!c.fitted) {
            // Without a regression the p-values stay 0 instead of keeping numbers from no valid
            // fit.
            for (const St_CompareData *d : r.unit->GetCompareDataList().GetVector())
                EXPECT_EQ(d->PValue, 0.0f);
        }
    }
}

TEST(SyntheticSample, MergeModes)
{
    struct Case {
        std::vector<float> values;
        uint8_t mode;
        float merged;
    };
    // The median is element n/2 in descending order, so for an even count it is the lower middle
    // one: 80 40 20 10 gives 20. The maximum starts from 0, so members that are all negative merge
    // to 0.
    const Case cases[] = {
        {{10, 20, 40}, smMedian, 20.0f},    {{10, 20, 40}, smAverage, 70.0f / 3.0f},
        {{10, 20, 40}, smMax, 40.0f},       {{10, 20, 40, 80}, smMedian, 20.0f},
        {{-5, -10}, smMax, 0.0f},           {{7}, smMedian, 7.0f},
    };
    for (const Case &c : cases) {
        std::vector<std::unique_ptr<ClSample>> members;
        ClSynSample synthetic;
        synthetic.MergeMode = c.mode;
        for (float v : c.values) {
            members.push_back(MakeTestSample(3));
            // The value sits at one inner point of dye 2, so a mix-up of rows or columns would
            // show up as 0.
            members.back()->AlleleData.Traces.GetRow(2)[1] = v;
            synthetic.AddSample(members.back().get(), false);
        }
        // The target is given its size first; the merge fills 5 dyes by 3 points.
        synthetic.AlleleData.Traces.GetMatrix().Resize(5, 3, 0.0f);
        synthetic.CombineMemberTraces();
        EXPECT_NEAR(synthetic.AlleleData.Traces.GetRow(2)[1], c.merged, 1e-4) << c.values.size() << "/" << int(c.mode);
    }
    // A shorter member counts as 0 beyond its end.
    auto longer = MakeTestSample(4), shorter = MakeTestSample(2);
    longer->AlleleData.Traces.GetRow(0)[3] = 30.0f;
    ClSynSample synthetic;
    synthetic.MergeMode = smAverage;
    synthetic.AddSample(longer.get(), true);
    synthetic.AddSample(shorter.get(), true);
    // If the shorter sample were taken twice, the average below would be 30 / 3 = 10 instead of 30
    // / 2 = 15.
    EXPECT_FALSE(synthetic.AddSample(shorter.get(), true)) << "duplicate refused";
    synthetic.AlleleData.Traces.GetMatrix().Resize(5, 4, 0.0f);
    synthetic.CombineMemberTraces();
    EXPECT_FLOAT_EQ(synthetic.AlleleData.Traces.GetRow(0)[3], 15.0f);
}

// The block-wise median merge against the plain selection, point by point:
// member counts around the powers of two, members shorter than the merge,
// ties, zeros and negative values, a length that is no multiple of a block.
TEST(SyntheticSample, MedianMergeMatchesPlainSelection)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(29);
    // Only 16 levels, from -3 to 12, so with up to 33 members equal values, zeros and negatives
    // are frequent at a single point.
    std::uniform_int_distribution<int> level(-3, 12);
    for (int count : {2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 32, 33}) {
        constexpr int columns = 203;
        std::vector<std::unique_ptr<ClSample>> members;
        ClSynSample synthetic;
        for (int k = 0; k < count; ++k) {
            // Each third member ends at point 150, so the last 53 points mix real values with the
            // zeros of missing ones.
            members.push_back(MakeTestSample(k % 3 == 2 ? 150 : columns));
            DynMatrix &traces = members.back()->AlleleData.Traces;
            for (int d = 0; d < traces.GetRowCount(); ++d)
                for (int j = 0; j < traces.GetColCount(); ++j)
                    traces.GetRow(d)[j] = float(level(random)) * (d == 1 ? 0.25f : 100.0f);
            synthetic.AddSample(members.back().get(), false);
        }
        synthetic.AlleleData.Traces.GetMatrix().Resize(5, columns, 0.0f);
        synthetic.CombineMemberTraces();
        int differing = 0;
        std::vector<float> values(static_cast<size_t>(count));
        for (int d = 0; d < 5; ++d)
            for (int j = 0; j < columns; ++j) {
                for (int k = 0; k < count; ++k) {
                    const DynMatrix &t = members[size_t(k)]->AlleleData.Traces;
                    values[size_t(k)] = j < t.GetColCount() ? t.GetRow(d)[j] : 0.0f;
                }
                // Sorting in descending order puts the same element at n/2 that the merge must
                // pick, the lower middle one for an even count.
                std::nth_element(values.begin(), values.begin() + count / 2, values.end(), std::greater<float>());
                // Values are selected and not computed, so they must be equal to the last bit.
                // Differences are counted to get one message per member count instead of one per
                // point.
                differing += synthetic.AlleleData.Traces.GetRow(d)[j] != values[size_t(count / 2)];
            }
        EXPECT_EQ(differing, 0) << count << " members";
    }
}

TEST(SyntheticSample, MembersAndRebuild)
{
    ClSynSample synthetic;
    EXPECT_EQ(synthetic.GetDisplayName(false).find("Synthetic Control Sample") != std::string::npos, true);
    // The score is there from construction, since a score of 0 would make the sample invalid.
    EXPECT_EQ(synthetic.Status.SizeCallScore, 100);
    EXPECT_FALSE(synthetic.Build()) << "no members";
    auto a = MakeTestSample(10), b = MakeTestSample(10);
    synthetic.AddSample(a.get(), false);
    synthetic.AddSample(b.get(), false);
    // The flag is cleared by hand before each removal, so that the next check shows the effect of
    // that call alone.
    synthetic.NeedsRebuild = false;
    EXPECT_TRUE(synthetic.RemoveSample(a.get()));
    EXPECT_TRUE(synthetic.NeedsRebuild);
    synthetic.NeedsRebuild = false;
    // The sample is already gone, so the call reports false, yet it still asks for a rebuild.
    EXPECT_FALSE(synthetic.RemoveSample(a.get()));
    EXPECT_TRUE(synthetic.NeedsRebuild);
    EXPECT_EQ(synthetic.Members.size(), 1u);
    synthetic.Clear();
    EXPECT_TRUE(synthetic.Members.empty());
}

TEST(SyntheticSample, DyeFromBinsAndStandardTraces)
{
    ClPanel panel;
    ClLocus *locus = AddTestLocus(panel, "A", 0);
    AddTestBin(*locus, "x", 100.0f);
    AddTestBin(*locus, "empty", 150.0f);
    std::vector<std::unique_ptr<ClSample>> members;
    ClSynSample synthetic;
    // Three different heights, so the median of 1000 is one of the members' own values.
    for (int height : {900, 1000, 1100}) {
        members.push_back(MakeTestSample(2000));
        members.back()->Panel = &panel;
        AddTestPeak(*members.back(), 0, 100.0f, height);
        synthetic.AddSample(members.back().get(), false);
    }
    synthetic.Panel = &panel;
    synthetic.AlleleData.Traces.GetMatrix().Resize(5, 2000, 0.0f);
    // The merge runs first, then dye 0 is redrawn from its bins over the merged trace.
    synthetic.CombineMemberTraces();
    ASSERT_TRUE(synthetic.SynthesizeDyeFromBins(0));
    EXPECT_FALSE(synthetic.SynthesizeDyeFromBins(1)) << "no bins";
    const float *row = synthetic.AlleleData.Traces.GetRow(0);
    EXPECT_NEAR(row[1000], 1000.0f, 1.0f) << "the members' median height";
    // Three points from the centre is one sigma, where the height is 1000 x 0.607 = 607.
    EXPECT_NEAR(row[1003], 1000.0f * std::exp(-0.5f), 30.0f) << "their median width (3 points)";
    EXPECT_EQ(row[1500], 0.0f) << "a bin without peaks adds nothing";
    // Point 1100 is 110 bp, exactly 10 bp from the bin at 100, and already counts as outside.
    EXPECT_EQ(row[1100], 0.0f) << "nothing 10 bp or more from a bin";

    ClSizeStandard standard;
    standard.Sizes = {100.0f, 101.0f, 120.0f};
    // The third fragment is switched off, so nothing may be drawn at 120 bp, point 1200.
    standard.SIZESTDFLAG = {1, 1, 0};
    ClSample sample;
    sample.AlleleData.Traces.GetMatrix().Resize(5, 1300, 0.0f);
    sample.Status.StandardDye = 4;
    sample.SizeStandard = &standard;
    BuildSizeStandardTrace(sample, 3.0f, 1000.0f);
    const float *s = sample.AlleleData.Traces.GetRow(4);
    EXPECT_NEAR(s[1000], 1000.0f, 0.1f);
    // The fragments at 1000 and 1010 are 10 points apart, and with a sigma of 3 each is drawn less
    // than 9 points wide to a side, so neither adds to the other's top.
    EXPECT_NEAR(s[1010], 1000.0f, 0.1f);
    // Nine points is three sigma: the Gaussian would still be about 11 high there, so the 0 shows
    // that drawing stops before it.
    EXPECT_EQ(s[991], 0.0f);
    EXPECT_EQ(s[1019], 0.0f);
    EXPECT_EQ(s[1200], 0.0f) << "a disabled fragment";
}

TEST(SyntheticSample, StandardTraceSkipsPeaksWithoutWidth)
{
    // Peaks on a flat trace have no width: the redrawn trace stays a number.
    ClSynSample synthetic;
    synthetic.AlleleData.Traces.GetMatrix().Resize(5, 600, 0.0f);
    // The peaks are entered in the table only and the trace stays at 0 around them, so there is no
    // shape to measure a width from.
    for (int pos : {200, 300, 400}) {
        St_AllelePeak *p = synthetic.AlleleData.AllelePeaks.New();
        p->Dye = 4;
        p->Position = pos;
        p->Size = pos / 10.0f;
        p->Height = 500;
    }
    synthetic.FitSizeStandardTrace(4);
    // A single NaN or infinity would spread into whatever is computed from the trace, so every
    // point of the row is checked and the test stops at the first bad one.
    for (int p = 0; p < 600; ++p)
        ASSERT_TRUE(std::isfinite(synthetic.AlleleData.Traces.GetRow(4)[p])) << p;

    ClSynSample drawn;
    drawn.AlleleData.Traces.GetMatrix().Resize(5, 600, 0.0f);
    for (int pos : {200, 300, 400}) {
        // Now the trace carries real Gaussians with a sigma of 3 points, drawn out to four sigma,
        // so the fit finds a width.
        for (int x = pos - 12; x <= pos + 12; ++x)
            drawn.AlleleData.Traces.GetRow(4)[x] = 800.0f * std::exp(-0.5f * float((x - pos) * (x - pos)) / 9.0f);
        St_AllelePeak *p = drawn.AlleleData.AllelePeaks.New();
        p->Dye = 4;
        p->Position = pos;
        p->Height = 800;
    }
    drawn.FitSizeStandardTrace(4);
    EXPECT_NEAR(drawn.AlleleData.Traces.GetRow(4)[300], 800.0f, 1.0f);
    // Point 250 is midway between two peaks, 50 points from both, and the redrawn trace must be
    // empty there.
    EXPECT_EQ(drawn.AlleleData.Traces.GetRow(4)[250], 0.0f);
}

} // namespace
