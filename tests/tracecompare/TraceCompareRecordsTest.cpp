// The option record, its settings and ini exchange, the option summary and the
// texts and values of compare records.

#include "modules/tracecompare/engine/TraceCompareUnit.h"

#include "modules/tracecompare/engine/MLPASettings.h"
#include "model/base/PeakRecords.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// An ini file held in memory only (never saved).
const std::string UnsavedIni = "/nonexistent-folder/TraceCompare.ini";

// Pins the values a default-constructed option starts from. Later cases lean on them: 0.75 is what
// a refused MinDosageRatio falls back to, and the Poisson bounds of -0.2 and 0.2 decide the
// classes in PoissonDifferenceAndClass.
TEST(TraceCompareOption, DefaultsAndConsistencyLimits)
{
    const St_TraceCompareOption o;
    EXPECT_EQ(o.CompareType, 0);
    EXPECT_FLOAT_EQ(o.LeftWindow, 1.0f);
    EXPECT_FLOAT_EQ(o.RightWindow, 1.0f);
    EXPECT_FLOAT_EQ(o.PoissonLower, -0.2f);
    EXPECT_FLOAT_EQ(o.PoissonUpper, 0.2f);
    EXPECT_FLOAT_EQ(o.MinRatio, 0.75f);
    EXPECT_FLOAT_EQ(o.MaxRatio, 1.3f);
    EXPECT_FLOAT_EQ(o.ConfidenceLimit, 0.01f);
    EXPECT_TRUE(o.UseOutlierFilter);
    EXPECT_FLOAT_EQ(o.OutlierConfidence, 0.01f);
    EXPECT_FLOAT_EQ(o.OutlierProbeFraction, 0.8f);
    EXPECT_FLOAT_EQ(o.MinTDistance, 0.05f);
    EXPECT_FLOAT_EQ(o.PopulationStartRatio, 0.6f);
    EXPECT_FLOAT_EQ(o.MinLaneScore, 10.0f);
    EXPECT_EQ(o.NormalizeBy, 1);
    // Both limits are reciprocals, so the stricter grade has the larger number: 1 / 0.41 is about
    // 2.44 and 1 / 0.61 about 1.64.
    EXPECT_FLOAT_EQ(o.GoodConsistency, 1.0f / 0.41f);
    EXPECT_FLOAT_EQ(o.FairConsistency, 1.0f / 0.61f);
    // The switch is the settings value itself, read where used.
    const bool saved = MLPAConfig().IsByAllSignal;
    // The option is const and was built before this assignment, so a true result below can come
    // from a read at call time but not from a copy taken at construction.
    MLPAConfig().IsByAllSignal = true;
    EXPECT_TRUE(o.IsByAllSignal());
    // MLPAConfig() hands out one shared object, so the old value goes back for the tests that run
    // later in the same process.
    MLPAConfig().IsByAllSignal = saved;
}

// The settings count the two MLPA types from 0 while the option counts them from 1: stored 0 loads
// as type 1 and stored 1 as type 2, and storing takes the one off again.
TEST(TraceCompareOption, SettingsHoldTheCompareTypeMinusOne)
{
    // StoreToSettings overwrites several fields of the shared settings at once, so the whole
    // record is copied here and put back at the end.
    const St_MLPAConfig saved = MLPAConfig();
    struct Case {
        int stored;
        int type;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}}) {
        MLPAConfig().MLPAMethod = c.stored;
        St_TraceCompareOption o;
        o.LoadFromSettings();
        EXPECT_EQ(o.CompareType, c.type);
        // Wipes the number that was just loaded. Without this the check below would pass even if
        // StoreToSettings left MLPAMethod alone.
        MLPAConfig().MLPAMethod = -5;
        o.StoreToSettings();
        EXPECT_EQ(MLPAConfig().MLPAMethod, c.stored);
    }
    // The type, the filter switch, the ratio and the lane score all differ from their defaults, so
    // the freshly built record further down can match them only if they travelled through the
    // settings.
    St_TraceCompareOption o;
    o.CompareType = 2;
    o.UseOutlierFilter = false;
    o.UsePopulation = true;
    o.MinRatio = 0.6f;
    o.MinLaneScore = 12.5f;
    o.StoreToSettings();
    EXPECT_EQ(MLPAConfig().MLPAMethod, 1);
    // The switches are held as the integers 0 and 1: UseOutlierFilter goes to IsDoDecreRegress and
    // UsePopulation to IsDoPopulation.
    EXPECT_EQ(MLPAConfig().IsDoDecreRegress, 0);
    EXPECT_EQ(MLPAConfig().IsDoPopulation, 1);
    St_TraceCompareOption back;
    back.LoadFromSettings();
    EXPECT_EQ(back.CompareType, 2);
    EXPECT_FALSE(back.UseOutlierFilter);
    EXPECT_TRUE(back.UsePopulation);
    EXPECT_FLOAT_EQ(back.MinRatio, 0.6f);
    EXPECT_FLOAT_EQ(back.MinLaneScore, 12.5f);
    // Fields without a settings value are neither loaded nor stored.
    EXPECT_FLOAT_EQ(back.PoissonUpper, 0.2f);
    EXPECT_EQ(back.NormalizeBy, 1);
    MLPAConfig() = saved;
}

// Each case writes one key into an empty section and reads it into a default option. An accepted
// value lands in the field; one that is out of range or not a number leaves the default standing.
TEST(TraceCompareOption, IniSectionReadRules)
{
    struct Case {
        const char *key;
        const char *value;
        // A pointer to member lets each row name the field it affects, so one loop checks all
        // keys. It fits float fields alone; the integer type has its own table below.
        float St_TraceCompareOption::*field;
        float expected;
    };
    // The accepted ranges differ by key. A value of 1 is refused for IncreConfidence and
    // DecUseProbePercent but taken for Population_StartRatio, and MinDistance takes 0.
    // MaxDosageRatio is also held against the minimum ratio in force, so 0.7 is dropped and 1.3
    // stays.
    const Case cases[] = {
        {"MinDosageRatio", "0.5", &St_TraceCompareOption::MinRatio, 0.5f},
        {"MinDosageRatio", "-1", &St_TraceCompareOption::MinRatio, 0.75f},
        {"MinDosageRatio", "50", &St_TraceCompareOption::MinRatio, 0.75f},
        {"MaxDosageRatio", "0.7", &St_TraceCompareOption::MaxRatio, 1.3f}, // below the minimum 0.75
        {"MaxDosageRatio", "2", &St_TraceCompareOption::MaxRatio, 2.0f},
        {"IncreConfidence", "1", &St_TraceCompareOption::ConfidenceLimit, 0.01f},
        {"IncreConfidence", "0.05", &St_TraceCompareOption::ConfidenceLimit, 0.05f},
        {"MinDistance", "0", &St_TraceCompareOption::MinTDistance, 0.0f},
        {"Population_StartRatio", "1", &St_TraceCompareOption::PopulationStartRatio, 1.0f},
        {"Population_StartRatio", "1.5", &St_TraceCompareOption::PopulationStartRatio, 0.6f},
        {"DecUseProbePercent", "1", &St_TraceCompareOption::OutlierProbeFraction, 0.8f},
        {"MinAvePeakScore", "abc", &St_TraceCompareOption::MinLaneScore, 10.0f},
        {"MinAvePeakScore", "25", &St_TraceCompareOption::MinLaneScore, 25.0f},
    };
    for (const Case &c : cases) {
        ClIniFile ini(UnsavedIni);
        // Must succeed before the read is judged: with the key missing, the rows that expect the
        // default would pass for the wrong reason.
        ASSERT_TRUE(ini.WriteString("MLPA", c.key, c.value));
        St_TraceCompareOption o;
        ReadTraceCompareOption(ini, "MLPA", o);
        EXPECT_FLOAT_EQ(o.*c.field, c.expected) << c.key << "=" << c.value;
    }
    struct TypeCase {
        const char *value;
        int type;
    };
    // Stored 0 is the one value here that gives type 1. The others, including the out-of-range 2
    // and -1, end at type 2 and not at the option's own default of 0.
    for (const TypeCase c : {TypeCase{"0", 1}, TypeCase{"1", 2}, TypeCase{"2", 2}, TypeCase{"-1", 2}}) {
        ClIniFile ini(UnsavedIni);
        ini.WriteString("MLPA", "MLPAMethod", c.value);
        St_TraceCompareOption o;
        ReadTraceCompareOption(ini, "MLPA", o);
        EXPECT_EQ(o.CompareType, c.type) << c.value;
    }
    // Reading an empty section still changes the record: the type goes from the constructed 0 to
    // 2, unlike the float fields above, which keep their defaults when a value is refused.
    ClIniFile empty(UnsavedIni);
    St_TraceCompareOption fresh;
    ReadTraceCompareOption(empty, "MLPA", fresh);
    EXPECT_EQ(fresh.CompareType, 2) << "a missing MLPAMethod is 1, the regression";
}

// The numbers differ from the defaults, so a key lost on the way would show up as the default.
// They must also lie in the ranges the read accepts, with MaxRatio above MinRatio, or the read
// would drop them.
TEST(TraceCompareOption, IniSectionRoundTrip)
{
    St_TraceCompareOption o;
    o.CompareType = 1;
    o.QuantifyBy = 1;
    o.MinRatio = 0.7f;
    o.MaxRatio = 1.4f;
    o.ConfidenceLimit = 0.05f;
    o.UseDosageRange = true;
    o.UseOutlierFilter = false;
    o.OutlierConfidence = 0.02f;
    o.OutlierProbeFraction = 0.7f;
    o.MinTDistance = 0.1f;
    o.AdjustByControl = true;
    o.UsePopulation = true;
    o.PopulationStartRatio = 0.5f;
    o.MinLaneScore = 20.0f;
    ClIniFile ini(UnsavedIni);
    ASSERT_TRUE(WriteTraceCompareOption(ini, "MLPA", o));
    // Looks at the raw keys, where the type is again one lower than in the option. The fallback of
    // -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(ini.ReadInteger("MLPA", "MLPAMethod", -1), 0);
    EXPECT_EQ(ini.ReadInteger("MLPA", "IsApplyRegressRatio", -1), 1);
    St_TraceCompareOption back;
    ReadTraceCompareOption(ini, "MLPA", back);
    EXPECT_EQ(back.CompareType, 1);
    EXPECT_EQ(back.QuantifyBy, 1);
    EXPECT_FLOAT_EQ(back.MinRatio, 0.7f);
    EXPECT_FLOAT_EQ(back.MaxRatio, 1.4f);
    EXPECT_FLOAT_EQ(back.ConfidenceLimit, 0.05f);
    EXPECT_TRUE(back.UseDosageRange);
    EXPECT_FALSE(back.UseOutlierFilter);
    EXPECT_FLOAT_EQ(back.OutlierConfidence, 0.02f);
    EXPECT_FLOAT_EQ(back.OutlierProbeFraction, 0.7f);
    EXPECT_FLOAT_EQ(back.MinTDistance, 0.1f);
    EXPECT_TRUE(back.AdjustByControl);
    EXPECT_TRUE(back.UsePopulation);
    EXPECT_FLOAT_EQ(back.PopulationStartRatio, 0.5f);
    EXPECT_FLOAT_EQ(back.MinLaneScore, 20.0f);
}

// Types 0 and 3 print the type line alone. The two MLPA types add how they normalize and quantify,
// then the limits they classify by: the ratio bounds for type 1 and the confidence limit for type
// 2.
TEST(TraceCompareOption, OptionSummary)
{
    struct Case {
        int type;
        const char *text;
    };
    // Exact texts, line ends included. The ratio bounds are printed with two decimals, so the
    // default 1.3 appears as 1.30, and both bounds themselves count as Equivalent.
    const Case cases[] = {
        {0, "Compare Type: Poisson Difference\n"},
        {3, "Compare Type: GenoType\n"},
        {1, "Compare Type: MLPA Ratio\nNormalization By: Population Normalization\nQuantification By: Peak Height\n"
            "Ratio Classification: Loss < 0.75 <= Equivalent <= 1.30 < Gain\n"},
        {2, "Compare Type: MLPA Regression T-Dist\nNormalization By: Population Normalization\n"
            "Quantification By: Peak Height\nConfidence Probability Limit: 0.01\n"},
    };
    for (const Case &c : cases) {
        St_TraceCompareOption o;
        o.CompareType = c.type;
        std::ostringstream out;
        o.WriteOptionSummary(out);
        EXPECT_EQ(out.str(), c.text) << c.type;
    }
    // Covers the other setting of the two choices that the table leaves at their defaults:
    // NormalizeBy 0 in place of 1, and QuantifyBy 1 in place of 0.
    St_TraceCompareOption o;
    o.CompareType = 1;
    o.NormalizeBy = 0;
    o.QuantifyBy = 1;
    std::ostringstream out;
    o.WriteOptionSummary(out);
    EXPECT_NE(out.str().find("Normalization By: Internal Control Probe Normalization\n"), std::string::npos);
    EXPECT_NE(out.str().find("Quantification By: Peak Area\n"), std::string::npos);
}

// The names are looked up by number, and a number past the end, such as type 4 or class 9, gives
// an empty text, not a null pointer, so callers can print the result directly.
TEST(TraceCompareRecords, Vocabularies)
{
    EXPECT_STREQ(GetCompareTypeName(2), "MLPA Regression T-Dist");
    EXPECT_STREQ(GetCompareTypeName(4), "");
    // The position in both arrays is the class number. For classes 1 to 3 the code is the number
    // minus 2, so Loss is -1, Equivalent 0 and Gain 1; class 0 has the question mark.
    const char *codes[] = {"?", "-1", "0", "1"};
    const char *names[] = {"Unknown", "Loss", "Equivalent", "Gain"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_STREQ(GetCompareClassCode(c), codes[c]);
        EXPECT_STREQ(GetCompareClassName(c), names[c]);
    }
    EXPECT_STREQ(GetCompareClassName(9), "");
    // A new datum counts as Equivalent and has no peak until it is computed and classified.
    const St_CompareData fresh;
    EXPECT_EQ(fresh.Class, ccEquivalent);
    EXPECT_EQ(fresh.ComparePeak, nullptr);
}

TEST(TraceCompareRecords, FormatCompareRatio)
{
    struct Case {
        float ratio;
        bool percent;
        const char *text;
    };
    // Ordinary ratios get three decimals or, as a percentage, a whole number: 0.8 is 0.800 or 80%.
    // The special ratios 1000 and -1 stay plain whole numbers even when percentages are asked for,
    // and 999.5 already prints as 1000. A ratio without a value prints nothing.
    const Case cases[] = {
        {1000.0f, false, "1000"}, {-1.0f, false, "-1"},  {999.5f, false, "1000"}, {0.8f, false, "0.800"},
        {0.8f, true, "80%"},      {0.0f, false, "0.000"}, {1.2345f, false, "1.235"}, {-1.0f, true, "-1"},
        {1000.0f, true, "1000"},  {RatioNoValue, false, ""},
    };
    for (const Case &c : cases) {
        St_CompareData d;
        d.Ratio = c.ratio;
        EXPECT_EQ(FormatCompareRatio(d, c.percent), c.text) << c.ratio << (c.percent ? " %" : "");
    }
    // Without the second argument the format follows the shared setting, so that setting is
    // changed here and put back afterwards.
    const bool saved = MLPAConfig().IsRatioShowAsPercentage;
    MLPAConfig().IsRatioShowAsPercentage = true;
    St_CompareData d;
    d.Ratio = 0.8f;
    EXPECT_EQ(FormatCompareRatio(d), "80%");
    MLPAConfig().IsRatioShowAsPercentage = saved;
}

St_ComparePeak Peak(float probability, float height = 0.0f, float area = 0.0f)
{
    St_ComparePeak p;
    p.Probability = probability;
    p.Height = height;
    p.Area = area;
    // Kept in step with Height, so a peak built here has matching values in both units. Tests that
    // need nothing but a probability leave height and area at 0.
    p.HeightUnits = height / CompareIntensityUnit;
    return p;
}

// With both peaks present the result is not the plain difference: 0.9 against 0.3 gives 0.4, not
// 0.6. With one peak missing the other counts in full, positive for a sample peak and negative for
// a reference peak, as in 0.5 and -0.9.
TEST(TraceCompareRecords, PoissonDifferenceAndClass)
{
    const St_ComparePeak high = Peak(0.9f), low = Peak(0.3f), weak = Peak(0.15f), half = Peak(0.5f);
    struct Case {
        const St_ComparePeak *sample;
        const St_ComparePeak *reference;
        float value;
        uint8_t cls;
    };
    const Case cases[] = {
        {&high, &low, 0.4f, ccGain},        {&low, &high, -0.4f, ccLoss},   {nullptr, &weak, -0.15f, ccEquivalent},
        {&half, nullptr, 0.5f, ccGain},     {nullptr, nullptr, 0.0f, ccEquivalent},
        {&high, &high, 0.0f, ccEquivalent}, {nullptr, &high, -0.9f, ccLoss},
    };
    // The default option compares by Poisson difference with bounds of -0.2 and 0.2, which is why
    // -0.15 stays Equivalent while -0.4 is a Loss.
    St_TraceCompareOption o;
    for (const Case &c : cases) {
        EXPECT_NEAR(PoissonDifference(c.sample, c.reference), c.value, 1e-6);
        St_CompareSite site;
        // The record holds a plain pointer while the peaks here are const objects, so the cast is
        // needed; nothing may write through it.
        site.ReferencePeak = const_cast<St_ComparePeak *>(c.reference);
        St_CompareData d;
        // The datum reaches its reference peak through the site, so the site has to be linked
        // before the datum is computed.
        d.Site = &site;
        d.ComparePeak = const_cast<St_ComparePeak *>(c.sample);
        // Computing fills in the value that classifying reads, so the order matters. The bound
        // check after the loop sets PoissonDiff by hand and therefore needs neither site nor
        // peaks.
        ComputeCompareDatum(d, o);
        EXPECT_EQ(ClassifyCompareDatum(d, o), c.cls) << c.value;
    }
    // A value on a bound stays Equivalent.
    St_CompareData d;
    d.PoissonDiff = 0.2f;
    EXPECT_EQ(ClassifyCompareDatum(d, o), ccEquivalent);
}

TEST(TraceCompareRecords, PeakRatioAndClass)
{
    // Arguments are probability, height and area. r0 has no height and an area of just 0.5, and
    // its ratio is expected to be 1000 either way, although 800 / 0.5 would be 1600.
    const St_ComparePeak s500 = Peak(1, 500, 800), r0 = Peak(1, 0, 0.5f), r250 = Peak(1, 250, 400),
                         r500 = Peak(1, 500, 800), huge = Peak(1, std::numeric_limits<float>::infinity(), 1);
    struct Case {
        int quantify;
        int method;
        const St_ComparePeak *sample;
        const St_ComparePeak *reference;
        float ratio;
        uint8_t cls;
    };
    // A missing peak has its own result: -1 with neither peak, 0 without the sample's and 1000
    // without the reference's. Otherwise the quotient decides: 500 / 250 is 2, above 1.3, so Gain;
    // 250 / 500 is 0.5, below 0.75, so Loss. The last row has that same pair under CompareMethod
    // 1, where the ratio is 1.
    const Case cases[] = {
        {0, 0, &s500, &r0, 1000.0f, ccGain},     {1, 0, &s500, &r0, 1000.0f, ccGain},
        {0, 0, nullptr, nullptr, -1.0f, ccLoss}, {0, 0, nullptr, &r250, 0.0f, ccLoss},
        {0, 0, &s500, nullptr, 1000.0f, ccGain}, {0, 0, &s500, &r250, 2.0f, ccGain},
        {1, 0, &s500, &r250, 2.0f, ccGain},      {0, 0, &r250, &s500, 0.5f, ccLoss},
        {0, 0, &s500, &r500, 1.0f, ccEquivalent}, {0, 1, &r250, &s500, 1.0f, ccEquivalent},
    };
    for (const Case &c : cases) {
        St_TraceCompareOption o;
        o.CompareType = 1;
        o.QuantifyBy = c.quantify;
        o.CompareMethod = c.method;
        EXPECT_FLOAT_EQ(PeakRatio(o, c.sample, c.reference), c.ratio);
        St_CompareSite site;
        site.ReferencePeak = const_cast<St_ComparePeak *>(c.reference);
        St_CompareData d;
        d.Site = &site;
        d.ComparePeak = const_cast<St_ComparePeak *>(c.sample);
        ComputeCompareDatum(d, o);
        EXPECT_EQ(ClassifyCompareDatum(d, o), c.cls) << c.ratio;
    }
    // A quotient that is not a number is no value, classed Unknown (never Equivalent).
    St_TraceCompareOption o;
    o.CompareType = 1;
    // Infinity divided by infinity is NaN, and every ordering test against NaN is false. Checks
    // against the two bounds alone would find neither Loss nor Gain, so this case needs its own
    // answer.
    const float r = PeakRatio(o, &huge, &huge);
    EXPECT_TRUE(IsNoRatioValue(r));
    St_CompareSite site;
    site.ReferencePeak = const_cast<St_ComparePeak *>(&huge);
    St_CompareData d;
    d.Site = &site;
    d.ComparePeak = const_cast<St_ComparePeak *>(&huge);
    ComputeCompareDatum(d, o);
    EXPECT_EQ(ClassifyCompareDatum(d, o), ccUnknown);
}

// Under type 3 the presence of the peaks decides, not their strength: a height of 10 against 9000
// is still Equivalent. A peak on one side alone is a Gain or a Loss.
TEST(TraceCompareRecords, GenoTypeClasses)
{
    const St_ComparePeak small = Peak(0.1f, 10), big = Peak(1.0f, 9000);
    struct Case {
        const St_ComparePeak *sample;
        const St_ComparePeak *reference;
        uint8_t cls;
    };
    St_TraceCompareOption o;
    o.CompareType = 3;
    for (const Case c : {Case{&small, &big, ccEquivalent}, Case{&big, nullptr, ccGain}, Case{nullptr, &big, ccLoss},
                         Case{nullptr, nullptr, ccEquivalent}}) {
        St_CompareSite site;
        site.ReferencePeak = const_cast<St_ComparePeak *>(c.reference);
        St_CompareData d;
        d.Site = &site;
        d.ComparePeak = const_cast<St_ComparePeak *>(c.sample);
        ComputeCompareDatum(d, o);
        EXPECT_EQ(ClassifyCompareDatum(d, o), c.cls);
    }
}

// A compare peak with no allele peak linked counts as alive; it takes a linked peak marked deleted
// to make it dead.
TEST(TraceCompareRecords, ComparePeakAlive)
{
    St_AllelePeak peak;
    St_ComparePeak c;
    EXPECT_TRUE(IsComparePeakAlive(&c));
    c.Peak = &peak;
    EXPECT_TRUE(IsComparePeakAlive(&c));
    // The flag is set after linking, so the check has to look through the pointer on each call and
    // not rely on a state noted earlier.
    peak.Deleted = 1;
    EXPECT_FALSE(IsComparePeakAlive(&c));
}

} // namespace
