// The MLPA settings dialogs' logic: the record shown as fields, the checks
// at OK and the fields copied back, and the display dialog's shift.

#include "modules/tracecompare/engine/TraceCompareRecords.h"
#include "modules/tracecompare/mlpa/MLPASettingsForms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using F = En_MLPAAnalysisField;

// A record that passes the OK checks unedited, so a test changes just the field it is about. The
// limits are fractions here and percentages in the dialog: a ConfidenceLimit of 0.01 is shown as
// 99.00, an OutlierProbeFraction of 0.8 as 80.
St_TraceCompareOption Options(int type)
{
    St_TraceCompareOption o;
    o.CompareType = type;
    o.MinRatio = 0.75f;
    o.MaxRatio = 1.3f;
    o.ConfidenceLimit = 0.01f;
    o.MinTDistance = 0.05f;
    o.OutlierConfidence = 0.01f;
    o.OutlierProbeFraction = 0.8f;
    o.MinLaneScore = 10.0f;
    return o;
}

TEST(MLPASettingsForms, TheRecordAsFields)
{
    St_MLPAAnalysisFields f = MLPAAnalysisFieldsOf(Options(ctMLPARegression));
    EXPECT_EQ(f.Method, 1);
    EXPECT_EQ(f.MinRatio, "0.75");
    EXPECT_EQ(f.MaxRegRatio, "1.30");
    // The confidence is the complement of the stored limit: (1 - 0.01) * 100 = 99.00. The number
    // of used probes is not inverted: 0.8 * 100 = 80.
    EXPECT_EQ(f.ConfidenceLimit, "99.00");
    EXPECT_EQ(f.OutlierProbes, "80");
    EXPECT_EQ(f.MinPeakScore, "10.00");
    EXPECT_TRUE(f.MinDistanceOn);
    // Poisson Difference opens on "MLPA Ratio" and stores type 1.
    St_TraceCompareOption poisson = Options(ctPoissonDifference);
    f = MLPAAnalysisFieldsOf(poisson);
    EXPECT_EQ(f.Method, 0);
    StoreMLPAAnalysisFields(f, poisson);
    EXPECT_EQ(poisson.CompareType, ctMLPARatio);
    // A minimum T-distance of 0 opens unticked and stays 0.
    St_TraceCompareOption zero = Options(ctMLPARegression);
    zero.MinTDistance = 0;
    f = MLPAAnalysisFieldsOf(zero);
    EXPECT_FALSE(f.MinDistanceOn);
    EXPECT_EQ(f.MinDistance, "0.00");
    // The text is changed while MinDistanceOn is still false, so storing has to go by the tick and
    // not by the text.
    f.MinDistance = "0.30";
    StoreMLPAAnalysisFields(f, zero);
    EXPECT_EQ(zero.MinTDistance, 0.0f) << "the edit is disabled";
}

// Each case starts from fields freshly made from the same regression record, so edits do not add
// up. The check names the one field that failed, or None.
TEST(MLPASettingsForms, ChecksAtOK)
{
    const struct {
        const char *name;
        std::function<void(St_MLPAAnalysisFields &)> edit;
        F failed;
    } cases[] = {
        {"as opened", [](St_MLPAAnalysisFields &) {}, F::None},
        {"lane score no number", [](St_MLPAAnalysisFields &f) { f.MinPeakScore = "x"; }, F::MinPeakScore},
        {"confidence 0 %", [](St_MLPAAnalysisFields &f) { f.ConfidenceLimit = "0"; }, F::ConfidenceLimit},
        {"confidence 100 %", [](St_MLPAAnalysisFields &f) { f.ConfidenceLimit = "100"; }, F::None},
        {"confidence above 100 %", [](St_MLPAAnalysisFields &f) { f.ConfidenceLimit = "100.5"; }, F::ConfidenceLimit},
        {"outlier confidence 0 %", [](St_MLPAAnalysisFields &f) { f.OutlierConfidence = "0"; }, F::OutlierConfidence},
        {"used probes 80.5", [](St_MLPAAnalysisFields &f) { f.OutlierProbes = "80.5"; }, F::OutlierProbes},
        {"used probes 120", [](St_MLPAAnalysisFields &f) { f.OutlierProbes = "120"; }, F::OutlierProbes},
        {"T-distance above 1, disabled", [](St_MLPAAnalysisFields &f) {
             // An unticked minimum T-distance is still checked, 1.5 being above 1, whereas the
             // dosage range below is skipped while it is off.
             f.MinDistanceOn = false;
             f.MinDistance = "1.5";
         }, F::MinDistance},
        {"dosage range reversed", [](St_MLPAAnalysisFields &f) {
             f.DosageRange = true;
             f.MinRegRatio = "1.5";
             f.MaxRegRatio = "1.2";
         }, F::MaxRegRatio},
        {"dosage range reversed but off", [](St_MLPAAnalysisFields &f) {
             f.MinRegRatio = "1.5";
             f.MaxRegRatio = "1.2";
         }, F::None},
        {"ratio: equal thresholds", [](St_MLPAAnalysisFields &f) {
             f.Method = 0;
             f.MinRatio = f.MaxRatio = "1.00";
         }, F::None},
        {"ratio: reversed", [](St_MLPAAnalysisFields &f) {
             // MaxRatio keeps the record's 1.30, so a minimum of 1.4 lies above it. The maximum is
             // the field reported.
             f.Method = 0;
             f.MinRatio = "1.4";
         }, F::MaxRatio},
        {"ratio: regression fields not checked", [](St_MLPAAnalysisFields &f) {
             f.Method = 0;
             f.ConfidenceLimit = "0";
         }, F::None},
    };
    for (const auto &c : cases) {
        St_MLPAAnalysisFields f = MLPAAnalysisFieldsOf(Options(ctMLPARegression));
        c.edit(f);
        // The case name tells which row of the table failed, as the loop goes on after a mismatch.
        EXPECT_EQ(CheckMLPAAnalysisFields(f), c.failed) << c.name;
    }
}

TEST(MLPASettingsForms, CopiedBackByMethod)
{
    St_TraceCompareOption o = Options(ctMLPARatio);
    St_MLPAAnalysisFields f = MLPAAnalysisFieldsOf(o);
    // Switching to the regression without a dosage range keeps the thresholds.
    f.Method = 1;
    // MinRatio belongs to the ratio method. With Method 1 and no dosage range it is not stored,
    // and the record keeps 0.75.
    f.MinRatio = "0.50";
    f.ConfidenceLimit = "95";
    f.OutlierProbes = "70";
    f.UsePopulation = true;
    StoreMLPAAnalysisFields(f, o);
    EXPECT_EQ(o.CompareType, ctMLPARegression);
    EXPECT_FLOAT_EQ(o.MinRatio, 0.75f);
    // 95 % is stored as 1 - 0.95 = 0.05. The comparison allows for the rounding of the float
    // arithmetic.
    EXPECT_NEAR(o.ConfidenceLimit, 0.05f, 1e-6);
    EXPECT_NEAR(o.OutlierProbeFraction, 0.7f, 1e-6);
    EXPECT_TRUE(o.UsePopulation);
    f.DosageRange = true;
    // With the dosage range on, the regression's own pair of fields is written to the thresholds
    // that the ratio method uses too: 0.75 becomes 0.6 and 1.3 becomes 1.5.
    f.MinRegRatio = "0.60";
    f.MaxRegRatio = "1.50";
    StoreMLPAAnalysisFields(f, o);
    EXPECT_FLOAT_EQ(o.MinRatio, 0.6f);
    EXPECT_FLOAT_EQ(o.MaxRatio, 1.5f);
    EXPECT_TRUE(o.UseDosageRange);
}

// Both ends of 0.5 to 5 are accepted. A refused text gives its message and leaves the output as it
// was, also when it is no number or empty.
TEST(MLPASettingsForms, ReferenceShift)
{
    const struct {
        const char *text;
        const char *message;
        float value;
    } cases[] = {
        {"5", "", 5.0f},       {"0.5", "", 0.5f},
        {"5.01", MLPAShiftRangeMessage, 0}, {"0.4", MLPAShiftRangeMessage, 0},
        {"abc", "abcis not a valid real number!", 0}, {"", "is not a valid real number!", 0},
    };
    for (const auto &c : cases) {
        // -1 lies outside the accepted range, so a value written despite a refusal would show.
        float value = -1;
        EXPECT_EQ(CheckReferenceShift(c.text, value), c.message) << c.text;
        if (!*c.message)
            EXPECT_FLOAT_EQ(value, c.value);
        else
            EXPECT_EQ(value, -1) << "unchanged";
    }
}

} // namespace
