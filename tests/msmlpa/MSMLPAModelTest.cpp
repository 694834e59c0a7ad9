// The MS-MLPA model on constructed samples: status rules, percentiles, the
// slope correction and its filters, the statuses of missing data, the
// quantification, control adjustment and reset, groups and the settings.

#include "MSMLPASettingsStore.h"
#include "tests/tracecompare/EngineTestSamples.h"

#include "modules/tracecompare/engine/MLPASettings.h"
#include "settings/FragConfig.h"
#include "common/TempProgramFolder.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

class MSMLPAStore : public MSMLPASettingsStore {};

// Sample heights are this value times the probe's factor, so with an unscaled reference the height
// ratio equals the factor: a factor of 0.5 gives 1000 against 2000.
constexpr int ReferenceHeight = 2000;

// A reference and a sample over probes of the panel; each probe is a bin of
// its own marker. The sample's height is the reference's times the factor;
// a factor below 0 leaves that peak out, and so does a reference factor of 0.
struct St_Probe {
    int dye;
    float size;
    float factor;
    // Scales the height of the reference peak alone: its area stays 1000, and the sample's peak
    // does not depend on this value.
    float referenceFactor = 1.0f;
    float peakShift = 0.0f; // bp of both peaks from the bin
    float left = 0.5f;      // bp of the bin's window below its size
};

// The panel and both samples are declared before the set because members are destroyed in reverse
// order, so the set goes first while what it points to still exists. The unit is a plain pointer
// into the set's group and is not deleted here.
struct St_Pair {
    std::unique_ptr<ClPanel> panel = std::make_unique<ClPanel>();
    std::unique_ptr<ClSample> reference = MakeTestSample();
    std::unique_ptr<ClSample> sample = MakeTestSample();
    std::unique_ptr<ClMSMLPA_Set> set = std::make_unique<ClMSMLPA_Set>();
    ClMSMLPA_Unit *unit = nullptr;

    explicit St_Pair(const std::vector<St_Probe> &probes, bool slope = true, uint8_t type = matPromoterMethylation)
    {
        // Both options are set before the group and unit are created and the first compare runs,
        // so that no ratio or status is computed with other values.
        set->Options.DoSlopeCorrection = slope;
        set->Options.AnalysisType = type;
        int k = 0;
        for (const St_Probe &p : probes) {
            // Numbered names keep every locus and bin distinct. The tests rely on compare item i
            // being probe i, in the order of the list.
            const std::string name = "P" + std::to_string(k++);
            AddTestBin(*AddTestLocus(*panel, name.c_str(), p.dye), name.c_str(), p.size, p.left);
            const float at = p.size + p.peakShift;
            if (p.referenceFactor > 0)
                AddTestPeak(*reference, p.dye, at, int(std::lround(ReferenceHeight * p.referenceFactor)), 1000,
                            name.c_str());
            // Zero counts differently on the two sides: a factor of 0 would still add a sample
            // peak, of height 0, while a reference factor of 0 adds none.
            if (p.factor >= 0)
                AddTestPeak(*sample, p.dye, at, int(std::lround(ReferenceHeight * p.factor)),
                            int(std::lround(1000 * p.factor)), name.c_str());
        }
        // Both samples share the one panel, and they need it before the group is made from the
        // reference.
        reference->Panel = sample->Panel = panel.get();
        ClMSMLPA_Group *group = set->GetOrCreateGroup(reference.get());
        unit = static_cast<ClMSMLPA_Unit *>(group->CreateUnit(sample.get()));
        // Ratios and statuses exist only after this call, so a test that changes a peak later has
        // to call it again.
        set->Recompute(nullptr);
    }
    float Ratio(int i) const { return unit->GetCompareDataList().GetItem(i)->Ratio; }
};

// Probes of the dye from 100 to 290 bp whose sample heights drift linearly
// with size (0.6 at 100 bp up to 1.4 at 290 bp), times the given factors.
std::vector<St_Probe> DriftingProbes(int dye, const std::vector<float> &factors)
{
    std::vector<St_Probe> probes;
    const int n = int(factors.size());
    for (int k = 0; k < n; ++k) {
        const float size = 100.0f + 190.0f * float(k) / float(n - 1);
        const float drift = 0.6f + 0.8f * (size - 100.0f) / 190.0f;
        probes.push_back({dye, size, factors[size_t(k)] * drift});
    }
    return probes;
}

TEST_F(MSMLPAStore, StatusRulesAndTexts)
{
    struct Case {
        uint8_t type;
        float ratio;
        int status;
        const char *code;
        const char *name;
        bool normal;
    };
    // The limits belong to the middle or normal range: 0.3 is still normal for promoters, and both
    // 0.3 and 0.7 count as one allele for imprinting. The same status number means different
    // things per type: 1 is abnormal for promoters but normal for imprinting.
    const Case cases[] = {
        {matPromoterMethylation, 0.3f, 0, "-", "Normal", true},
        {matPromoterMethylation, 0.31f, 1, "+", "Methylated", false},
        {matPromoterMethylation, 0.0f, 0, "-", "Normal", true},
        {matPromoterMethylation, 1000.0f, 1, "+", "Methylated", false},
        {matGenomicImprinting, 0.29f, 0, "0", "0 Alleles Methylated", false},
        {matGenomicImprinting, 0.3f, 1, "1", "Normal", true},
        {matGenomicImprinting, 0.7f, 1, "1", "Normal", true},
        {matGenomicImprinting, 0.71f, 2, "2", "Others", false},
        {matGenomicImprinting, 0.0f, 0, "0", "0 Alleles Methylated", false},
    };
    for (const Case &c : cases) {
        St_MSMLPA_Options options;
        options.AnalysisType = c.type;
        // Classifying needs the options alone, so the unit gets null for its other two arguments.
        ClMSMLPA_Unit unit(&options, nullptr, nullptr);
        const int status = unit.ClassifyMethylationRatio(c.ratio);
        EXPECT_EQ(status, c.status) << int(c.type) << " " << c.ratio;
        EXPECT_EQ(unit.GetStatusCode(status), c.code);
        EXPECT_EQ(unit.GetStatusName(status), c.name);
        EXPECT_EQ(unit.IsNormalStatus(status), c.normal);
        EXPECT_EQ(unit.IsAbnormalStatus(status), !c.normal);
        // Missing data is neither normal nor abnormal, so code that tests one of the two must not
        // take the negation as the other.
        EXPECT_EQ(unit.GetStatusCode(MethylationStatusNoData), "?");
        EXPECT_FALSE(unit.IsNormalStatus(MethylationStatusNoData));
        EXPECT_FALSE(unit.IsAbnormalStatus(MethylationStatusNoData));
    }
    EXPECT_STREQ(GetMethylationAnalysisTypeName(0), "Promoter Methylation");
    EXPECT_STREQ(GetMethylationAnalysisTypeName(1), "Genomic Imprinting");
}

TEST(MSMLPAPercentile, IndexAndCopy)
{
    struct Case {
        std::vector<float> values;
        int percent;
        float expected;
    };
    std::vector<float> twenty;
    for (int k = 20; k > 0; --k)
        twenty.push_back(float(k));
    // The index is count times percent over 100, rounded down, into the ascending values: 20
    // values at 85 give index 17, which holds 18. With an even count the 50th percentile is
    // therefore the upper of the two middle values, not their mean.
    const Case cases[] = {
        {{5.0f, 2.0f}, 50, 5.0f},           // index 1: the larger value
        {twenty, 85, 18.0f},                // index 17 of 1..20
        {twenty, 50, 11.0f},                // index 10
        {{3.0f, 1.0f, 2.0f}, 50, 2.0f},     // index 1
        {{3.0f, 1.0f, 2.0f}, 0, 1.0f},      // the smallest
        {{3.0f, 1.0f, 2.0f, 4.0f}, 99, 4.0f},
        {{7.0f}, 85, 7.0f},
    };
    for (const Case &c : cases) {
        const std::vector<float> before = c.values;
        EXPECT_EQ(PercentileValue(c.values.data(), int(c.values.size()), c.percent), c.expected)
            << c.values.size() << " values at " << c.percent;
        EXPECT_EQ(c.values, before) << "the input is not sorted";
    }
    // In both calls the index would equal the count, 0 of 0 and 1 of 1, so there is no value to
    // return and an exception is due.
    const float one[] = {1.0f};
    EXPECT_THROW(PercentileValue(one, 0, 50), std::out_of_range);
    EXPECT_THROW(PercentileValue(one, 1, 100), std::out_of_range);
}

TEST_F(MSMLPAStore, SlopeCorrectionRemovesALinearDrift)
{
    // The medians of both halves lie on the drift line, so the correction is
    // exact; the methylated probe 0 (half the signal) is divided by the same line.
    St_Pair pair(DriftingProbes(0, {0.5f, 1, 1, 1, 1, 1, 1, 1}));
    // The fit object can be asked for in every dye; a null model is what tells that no line was
    // made.
    const ClDataFiter *fit = pair.unit->GetSlopeFit(0);
    ASSERT_NE(fit->GetModel(), nullptr);
    // Probe 0 starts at 0.5 * 0.6 = 0.3 and is divided by the line's 0.6 at 100 bp, which gives
    // 0.5. It is the lowest ratio of the lower half, so it does not pull that half's median off
    // the drift.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(pair.Ratio(i), i == 0 ? 0.5f : 1.0f, 0.002f) << "probe " << i;
    EXPECT_EQ(pair.unit->GetSlopeFit(1)->GetModel(), nullptr) << "a dye without probes";
    EXPECT_EQ(pair.unit->GetSlopeFit(4)->GetModel(), nullptr) << "the size standard's dye";

    St_Pair off(DriftingProbes(0, {0.5f, 1, 1, 1, 1, 1, 1, 1}), false);
    for (int d = 0; d < CompareDyeCount; ++d)
        EXPECT_EQ(off.unit->GetSlopeFit(d)->GetModel(), nullptr);
    // The last probe lies at 290 bp, where the drift alone is 0.6 + 0.8 = 1.4.
    EXPECT_NEAR(off.Ratio(7), 1.4f, 0.002f) << "uncorrected";
}

TEST_F(MSMLPAStore, SlopeCorrectionFilters)
{
    struct Case {
        const char *what;
        std::vector<St_Probe> probes;
        bool corrected;
    };
    // These probes drift just like those that are corrected in the other dyes, so only the dye
    // itself can be the reason for leaving them alone.
    const std::vector<St_Probe> standardDye = DriftingProbes(4, {1, 1, 1, 1, 1, 1});
    // Each rejected case fails at another filter. Under the 10% threshold a largest factor of 4.0
    // sets the limit at 0.4, so both 0.3 probes go. For 10.0 and 1.0 the 85th percentile is index
    // 1, the 10.0, and the range 2 to 30 shuts out the 1.0. With sizes 150, 150 and 250 the median
    // is 150 and no probe lies below it. A line that is negative at a probe would turn its ratio
    // negative.
    const Case cases[] = {
        {"one probe", {{0, 150.0f, 1.3f}}, false},
        {"one probe left after the 10% threshold (of the largest of 3)",
         {{0, 120.0f, 4.0f}, {0, 180.0f, 0.3f}, {0, 240.0f, 0.3f}},
         false},
        {"four probes, the lowest left out of the fit",
         {{0, 120.0f, 1.1f}, {0, 160.0f, 1.0f}, {0, 200.0f, 0.9f}, {0, 240.0f, 0.05f}},
         true},
        {"one probe inside 0.2 to 3 times the 85th percentile", {{0, 120.0f, 10.0f}, {0, 160.0f, 1.0f}}, false},
        {"half the probes at the smallest size: empty lower half",
         {{0, 150.0f, 1.2f, 1.0f, -0.2f}, {0, 150.0f, 1.1f, 1.0f, 0.2f, 0.1f}, {0, 250.0f, 0.8f}}, false},
        {"the line falls below zero at the largest probe",
         {{0, 100.0f, 2.2f}, {0, 150.0f, 2.0f}, {0, 200.0f, 1.2f}, {0, 250.0f, 0.5f}, {0, 290.0f, 0.45f}}, false},
        {"the size standard's dye", standardDye, false},
        {"two probes", {{0, 120.0f, 1.2f}, {0, 240.0f, 0.8f}}, true},
    };
    for (const Case &c : cases) {
        St_Pair pair(c.probes);
        const int dye = c.probes.front().dye;
        EXPECT_EQ(pair.unit->GetSlopeFit(dye)->GetModel() != nullptr, c.corrected) << c.what;
        // Corrected ratios no longer equal the factors, so the checks below hold only for the
        // rejected cases.
        if (c.corrected)
            continue;
        for (size_t i = 0; i < c.probes.size(); ++i)
            EXPECT_NEAR(pair.Ratio(int(i)), c.probes[i].factor, 0.002f) << c.what << ": ratios unchanged";
        // Comes after the ratio checks because it runs the normalization once more. Where no line
        // can be made it must return false; for dye 4 the call is made but its result is not
        // judged.
        EXPECT_FALSE(pair.unit->NormalizeDyeRatios(dye) && dye != 4) << c.what;
    }
    // Two probes: the line passes through both, so both become 1.
    St_Pair two({{0, 120.0f, 1.2f}, {0, 240.0f, 0.8f}});
    // The line gives 1.2 at 120 bp and 0.8 at 240 bp, and each ratio is divided by its own value.
    // Two probes thus lose any real difference between them.
    EXPECT_NEAR(two.Ratio(0), 1.0f, 1e-3f);
    EXPECT_NEAR(two.Ratio(1), 1.0f, 1e-3f);
}

TEST_F(MSMLPAStore, ProbesWithoutAReferencePeakTakeNoPartInTheSlopeFit)
{
    // Four measured probes at 1.0 and four the reference lacks: before, the
    // marks of the missing reference peaks (1000) made the line and every
    // measured ratio was divided by it.
    std::vector<St_Probe> probes;
    // Measured and unmeasured probes alternate by size, 110, 130, 150 and so on, so the even
    // indexes have a reference peak and the odd ones do not. A mark taken into the fit would
    // disturb both halves.
    for (int k = 0; k < 4; ++k) {
        probes.push_back({0, 110.0f + 40.0f * float(k), 1.0f});
        probes.push_back({0, 130.0f + 40.0f * float(k), 1.0f, 0.0f});
    }
    St_Pair pair(probes);
    const ClDataFiter *fit = pair.unit->GetSlopeFit(0);
    ASSERT_NE(fit->GetModel(), nullptr);
    // With only the measured probes in the fit the line is flat at 1.0; 200 bp is a size between
    // probes.
    EXPECT_NEAR(fit->Evaluate(200), 1.0, 1e-3);
    for (int i = 0; i < 8; i += 2)
        EXPECT_NEAR(pair.Ratio(i), 1.0f, 1e-3f) << "probe " << i;
    for (int i = 1; i < 8; i += 2)
        EXPECT_EQ(pair.unit->GetStatus(i), MethylationStatusNoData) << "probe " << i;
}

TEST_F(MSMLPAStore, MissingPeaksAreNoDataButALostPeakIsAResult)
{
    struct Case {
        uint8_t type;
        bool slope;
    };
    // Each type runs with and without the slope correction, since dividing by a line must not turn
    // a missing reference into a status, nor a lost peak into missing data.
    for (const Case c : {Case{matPromoterMethylation, false}, Case{matGenomicImprinting, false},
                         Case{matPromoterMethylation, true}, Case{matGenomicImprinting, true}}) {
        // 0: both peaks; 1: the sample lost its peak; 2: only the sample has one; 3: neither.
        St_Pair pair({{0, 110.0f, 1.0f}, {0, 150.0f, -1.0f}, {0, 190.0f, 1.0f, 0.0f}, {0, 230.0f, -1.0f, 0.0f},
                      {0, 270.0f, 1.0f}},
                     c.slope, c.type);
        const bool imprinting = c.type == matGenomicImprinting;
        // Probes 0 and 4 have ratio 1.0, above 0.7 and above 0.3, hence "2" or "+". The lost peak
        // has ratio 0, which is a real result: no methylated allele, or a normal promoter. Without
        // a reference peak there is nothing to divide by, hence "?".
        const char *const expected[] = {imprinting ? "2" : "+", imprinting ? "0" : "-", "?", "?",
                                        imprinting ? "2" : "+"};
        EXPECT_FLOAT_EQ(pair.Ratio(1), 0.0f);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pair.unit->GetStatusCode(pair.unit->GetStatus(i)), expected[i])
                << "probe " << i << (c.slope ? " with" : " without") << " slope correction";
    }
}

TEST_F(MSMLPAStore, RatiosUseTheMSMLPAQuantification)
{
    // Areas halve where heights stay: area 500 against 1000 at the same height.
    for (const int method : {0, 1}) {
        // The MLPA setting is given the opposite value, so a ratio taken by the wrong module's
        // setting would fail in both rounds. Both are set before the pair is built, because new
        // options take their values from the settings.
        MLPAConfig().QuantifyMethod = 1 - method;
        MSMLPAConfig().QuantifyByMethod = method;
        St_Pair pair({{0, 150.0f, 1.0f}}, false);
        // The pair was already compared when it was built, so the changed area counts only after
        // the next recompute. By height the ratio is 2000 / 2000 = 1, by area 500 / 1000 = 0.5.
        pair.sample->AlleleData.AllelePeaks.GetItem(0)->Area = 500;
        pair.set->Recompute(nullptr);
        EXPECT_EQ(pair.set->Options.QuantifyBy, method);
        EXPECT_NEAR(pair.Ratio(0), method == 1 ? 0.5f : 1.0f, 1e-4f) << QuantifyByNames[method];
    }
}

TEST_F(MSMLPAStore, ControlAdjustmentAndResetKeepStatusesAndOtherDyes)
{
    // Items 0 to 5 belong to dye 0 and items 6 to 11 to dye 1, which the index checks below depend
    // on.
    std::vector<St_Probe> probes = DriftingProbes(0, {1, 1, 1, 1, 1, 1});
    for (const St_Probe &p : DriftingProbes(1, {1, 1, 1, 1, 1, 1}))
        probes.push_back(p);
    St_Pair pair(probes, true, matGenomicImprinting);
    ClMSMLPA_Unit &unit = *pair.unit;
    for (int i = 0; i < 12; ++i) {
        ASSERT_NEAR(pair.Ratio(i), 1.0f, 0.01f);
        ASSERT_EQ(unit.GetStatusCode(unit.GetStatus(i)), "2");
    }
    // The constants are divisors, named after the ratios they lead to: dividing by 2 gives 0.5, by
    // 4 gives 0.25. Imprinting is used because these fall into different statuses, one allele for
    // 0.5 and none for 0.25.
    const double x[1] = {100.0}, half[1] = {2.0}, quarter[1] = {4.0};
    ClDataFiter two, four;
    two.Fit(FitType_Const, x, half, 1);
    four.Fit(FitType_Const, x, quarter, 1);
    ASSERT_EQ(unit.ApplyControlAdjustment(1, four, true), 1);
    ASSERT_EQ(unit.ApplyControlAdjustment(0, two, true), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(pair.Ratio(i), i < 6 ? 0.5f : 0.25f, 0.01f);
        EXPECT_EQ(unit.GetStatusCode(unit.GetStatus(i)), i < 6 ? "1" : "0") << "recomputed after the adjustment";
    }
    // The reset must bring dye 0 back to its slope-corrected 1.0, not to the raw drift of 0.6 to
    // 1.4, and must leave the 0.25 of dye 1 as adjusted.
    ASSERT_TRUE(unit.RemoveControlAdjustment(0));
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(pair.Ratio(i), i < 6 ? 1.0f : 0.25f, 0.01f) << "the reset slope-corrects its own dye only";
        EXPECT_EQ(unit.GetStatusCode(unit.GetStatus(i)), i < 6 ? "2" : "0") << "recomputed after the reset";
    }
    EXPECT_NE(unit.GetSlopeFit(0)->GetModel(), nullptr);
}

TEST_F(MSMLPAStore, ACompareRestoresTheOptionsControlFlagAndUsability)
{
    // The two modules' control settings are set to opposite values, so the unit's flag shows which
    // one it follows. They have to be set before the pair is built, as its constructor already
    // runs the compare.
    MSMLPAConfig().IsAdjustByControl = true;
    MLPAConfig().IsUseControl = false;
    St_Pair pair(DriftingProbes(0, {1, 1, 1}));
    EXPECT_TRUE(pair.unit->AdjustByControl);
    EXPECT_TRUE(pair.unit->IsValidSample);
    // The group keeps an Option of its own besides the set's Options, so the compare type is
    // checked in both.
    EXPECT_EQ(pair.set->Options.CompareType, ctMLPARatio);
    EXPECT_EQ(pair.set->GetGroup(0)->Option.CompareType, ctMLPARatio);
}

TEST_F(MSMLPAStore, GroupsUnitsAndLookups)
{
    std::vector<std::unique_ptr<ClSample>> samples;
    ClPanel panel;
    AddTestBin(*AddTestLocus(panel, "A", 0), "A", 150.0f);
    for (int k = 0; k < 7; ++k) {
        samples.push_back(MakeTestSample());
        samples.back()->Panel = &panel;
        // Heights rise by 100 per sample, from 1000 for sample 0 to 1400 for sample 4, so a ratio
        // shows which two samples were compared.
        AddTestPeak(*samples.back(), 0, 150.0f, 1000 + 100 * k);
    }
    samples[2]->Status.Disabled = 1; // a disabled member is skipped
    samples[3]->Status.Disabled = 1; // a disabled reference is kept
    ClMSMLPA_Set set;
    // The first reference is also listed among its own members and must not get a second unit. The
    // last group has no reference and is not built, which leaves two groups.
    const std::vector<St_MSMLPA_SampleGroup> groups = {
        {samples[0].get(), {samples[0].get(), samples[1].get(), samples[2].get(), samples[4].get()}},
        {samples[3].get(), {samples[5].get(), samples[6].get()}},
        {nullptr, {samples[1].get()}},
    };
    ASSERT_EQ(set.BuildGroups(groups), 2);
    set.Recompute(nullptr);
    ASSERT_EQ(set.GetGroup(0)->GetUnitCount(), 3) << "reference, 1 and 4";
    ASSERT_EQ(set.GetGroup(1)->GetUnitCount(), 3);
    std::vector<ClMSMLPA_Unit *> units;
    EXPECT_EQ(set.GetUnits(units, false), 6);
    // Leaving out the two reference units turns 6 into 4. The same vector is passed again, so the
    // call must replace the earlier content; the loop below would otherwise meet the references.
    EXPECT_EQ(set.GetUnits(units, true), 4);
    for (ClMSMLPA_Unit *unit : units)
        EXPECT_NE(unit->GetSample(), set.FindGroupOfUnit(unit)->GetReferenceSample());
    EXPECT_EQ(set.FindUnit(samples[2].get()), nullptr);
    ClMSMLPA_Unit *six = set.FindUnit(samples[6].get());
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(set.FindGroupOfUnit(six), set.GetGroup(1));
    // A disabled reference brings no compare peaks: its group's probes have no data.
    EXPECT_EQ(six->GetStatusCode(six->GetStatus(0)), "?");
    ClMSMLPA_Unit *four = set.FindUnit(samples[4].get());
    ASSERT_NE(four, nullptr);
    EXPECT_NEAR(four->GetCompareDataList().GetItem(0)->Ratio, 1400.0f / 1000.0f, 1e-3f);
    EXPECT_EQ(set.GetGroup(1)->GetReferenceUnit()->GetSample(), samples[3].get());
    // Asking again for a known reference returns the group that exists; a second one would split
    // its units.
    EXPECT_EQ(set.GetOrCreateGroup(samples[0].get()), set.GetGroup(0));
    EXPECT_EQ(set.AddGroup(nullptr), nullptr);
    EXPECT_THROW(set.GetGroup(2), std::out_of_range);
    EXPECT_EQ(set.FindGroupOfUnit(nullptr), nullptr);
}

TEST_F(MSMLPAStore, OptionsAndDisplayValuesOfTheSettingsFile)
{
    TempProgramFolder folder;
    // The store exchanges the section of the module that keeps it.
    RegisterModule([](St_Module &module) {
        module.Name = "MSMLPA";
        module.SettingsSections.push_back(MSMLPASettingsSection());
    });
    struct Case {
        const char *text;
        int columns, rows;
    };
    // Plot counts are cut to whole numbers and held to 1 to 5: 2.9 becomes 2, 4.5 becomes 4, 7
    // becomes 5, and both 0 and -3 become 1.
    const Case cases[] = {{"PlotMaxCol=0\nPlotMaxRow=2.9\n", 1, 2},
                          {"PlotMaxCol=7\nPlotMaxRow=-3\n", 5, 1},
                          {"PlotMaxCol=4.5\nPlotMaxRow=5\n", 4, 5}};
    for (const Case &c : cases) {
        // The key names must match the section's letter for letter, including the spelling
        // "Anaysis"; a corrected key would no longer be the one that is read.
        folder.WriteText("Plexotrace.ini",
                         std::string("[MSMLPA]\nMethylation Anaysis Type=1\nGeno_Max0AlleleRatio=0.25\n"
                                     "QuantifyByMethod=1\nDoSlopeCorrection=0\nShowPeakRatioInPercentage=1\n") +
                             c.text);
        FragConfig.LoadConfig();
        const St_MSMLPA_DisplaySettings display = LoadMSMLPADisplaySettings();
        EXPECT_EQ(display.PlotMaxCol, c.columns) << c.text;
        EXPECT_EQ(display.PlotMaxRow, c.rows) << c.text;
        EXPECT_TRUE(display.ShowPeakRatioInPercentage);
        // This value and Geno_Min2AlleleRatio below are not in the file text, so they show that
        // absent keys keep their defaults.
        EXPECT_FLOAT_EQ(display.ReferenceSizeShift, 3.0f);
        St_MSMLPA_Options options;
        EXPECT_EQ(options.AnalysisType, matGenomicImprinting);
        EXPECT_FLOAT_EQ(options.Geno_Max0AlleleRatio, 0.25f);
        EXPECT_FLOAT_EQ(options.Geno_Min2AlleleRatio, 0.7f);
        EXPECT_EQ(options.QuantifyBy, 1);
        EXPECT_FALSE(options.DoSlopeCorrection);
    }
    // The options store their own block only, and the display values their keys.
    {
        // The inner block matters: the options write themselves back to the settings when they are
        // destroyed, so the checks have to come after its closing brace.
        St_MSMLPA_Options options;
        options.Prom_MinMetRatio = 0.45f;
        options.MinRatio = 0.5f;
    }
    EXPECT_FLOAT_EQ(MSMLPAConfig().Prom_MinMetRatio, 0.45f);
    // MinRatio must stay out of the MLPA settings, or editing the options here would change the
    // dosage limit of the other module.
    EXPECT_NE(MLPAConfig().MinDosageRatio, 0.5f);
    St_MSMLPA_DisplaySettings display;
    // The plot limits hold on storing as well as on loading, so 0 reaches the settings, and later
    // the file, as 1.
    display.PlotMaxCol = 0;
    display.ShowPeakRatioInPercentage = false;
    StoreMSMLPADisplaySettings(display);
    EXPECT_EQ(MSMLPAConfig().PlotMaxCol, 1);
    EXPECT_FALSE(LoadMSMLPADisplaySettings().ShowPeakRatioInPercentage);
    ASSERT_TRUE(FragConfig.SaveConfig());
    EXPECT_NE(folder.ReadText("Plexotrace.ini").find("ShowPeakRatioInPercentage=0"), std::string::npos);
    EXPECT_NE(folder.ReadText("Plexotrace.ini").find("PlotMaxCol=1"), std::string::npos);
    // The module list outlives this test, so the entry is taken out again before other tests run.
    UnregisterModule("MSMLPA");
}

} // namespace
