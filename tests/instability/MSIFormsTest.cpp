// The logic of the MSI forms: the checks of the analysis and display settings,
// the print options kept until a dialog is accepted, the reference overlay
// and its Y fit, the report's texts and file name.

#include "tracecompare/EngineTestSamples.h"

#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi/MSIReport.h"
#include "modules/instability/msi/MSISettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// MSIConfig() is one record shared by the whole process, and several tests here write to it. The
// fixture copies it before a test and puts the copy back afterwards, so that a value such as a
// shift of 2.5 does not reach the next test.
class MSIFormsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = MSIConfig(); }
    void TearDown() override { MSIConfig() = saved; }
    St_MSIConfig saved;
};

// A form that passes the whole check. The table cases start from it and spoil one thing, so a
// reported field is the result of that one edit and not of some other text.
St_MSIAnalysisSettingsForm ValidForm()
{
    St_MSIAnalysisSettingsForm f;
    f.MinIntensity = "100";
    f.MinPercent = "15.00";
    f.MinRatio = "-0.50";
    f.MaxRatio = "0.50";
    f.FilterStutter = true;
    f.LeftStutter = "80.00";
    f.RightStutter = "40.00";
    return f;
}

// FirstInvalidField reports one field, the first that fails, so a case names the field and not a
// list of errors. Reordering the checks would change which edit the user is sent to.
TEST_F(MSIFormsTest, AnalysisSettingsAreCheckedInOrderAndTheLastReadEditFails)
{
    using F = En_MSISettingsField;
    struct Case {
        const char *what;
        void (*edit)(St_MSIAnalysisSettingsForm &);
        F failed;
    };
    // The edits are lambdas without captures because the table keeps them as plain function
    // pointers. For the crossed bounds, 0.6 is a good number by itself but lies above the upper
    // bound 0.50 of ValidForm; the fault is then put on the upper edit, the later of the two.
    const Case cases[] = {
        {"valid", [](St_MSIAnalysisSettingsForm &) {}, F::None},
        {"negative intensity", [](St_MSIAnalysisSettingsForm &f) { f.MinIntensity = "-1"; }, F::MinIntensity},
        {"real intensity", [](St_MSIAnalysisSettingsForm &f) { f.MinIntensity = "1.5"; }, F::MinIntensity},
        {"zero intensity", [](St_MSIAnalysisSettingsForm &f) { f.MinIntensity = "0"; }, F::None},
        {"percent exactly 100", [](St_MSIAnalysisSettingsForm &f) { f.MinPercent = "100"; }, F::None},
        {"percent above 100", [](St_MSIAnalysisSettingsForm &f) { f.MinPercent = "100.01"; }, F::MinPercent},
        {"negative percent", [](St_MSIAnalysisSettingsForm &f) { f.MinPercent = "-0.01"; }, F::MinPercent},
        {"lower bound no number", [](St_MSIAnalysisSettingsForm &f) { f.MinRatio = "x"; }, F::MinRatio},
        {"upper bound no number", [](St_MSIAnalysisSettingsForm &f) { f.MaxRatio = ""; }, F::MaxRatio},
        {"lower above upper: the upper edit", [](St_MSIAnalysisSettingsForm &f) { f.MinRatio = "0.6"; },
         F::MaxRatio},
        {"equal bounds", [](St_MSIAnalysisSettingsForm &f) { f.MinRatio = f.MaxRatio = "0.3"; }, F::None},
        {"left stutter above 100", [](St_MSIAnalysisSettingsForm &f) { f.LeftStutter = "101"; }, F::LeftStutter},
        {"right stutter text", [](St_MSIAnalysisSettingsForm &f) { f.RightStutter = "abc"; }, F::RightStutter},
        {"intensity before percent", [](St_MSIAnalysisSettingsForm &f) {
             // Both texts are bad here, and the intensity is expected because it is checked first.
             f.MinIntensity = "a";
             f.MinPercent = "b";
         }, F::MinIntensity},
        {"stutter texts ignored while the filter is off", [](St_MSIAnalysisSettingsForm &f) {
             // The same text "abc" is refused in the right stutter case above; with the filter off
             // neither stutter text may stop the form from being accepted.
             f.FilterStutter = false;
             f.LeftStutter = f.RightStutter = "abc";
         }, F::None},
    };
    for (const Case &c : cases) {
        St_MSIAnalysisSettingsForm f = ValidForm();
        c.edit(f);
        EXPECT_EQ(f.FirstInvalidField(), c.failed) << c.what;
    }
}

// Load turns options into texts and Store turns them back. The form does not cover every option,
// so Store has to write into the existing record and leave the rest of it as it was.
TEST_F(MSIFormsTest, AnalysisSettingsRoundTripAndStutterRatiosStayWhileTheFilterIsOff)
{
    // The group file name and ShowLoss are set here so that the end of the test can tell whether
    // Store left them alone.
    St_MSIOptions o;
    o.GroupFileName = "/data/groups.txt";
    o.LowerRatio = -0.75f;
    o.UpperRatio = 0.6f;
    o.QuantifyByMethod = 1;
    o.MinIntensity = 250;
    // The options hold fractions and the form shows percents with two decimals: 0.2 is loaded as
    // "20.00", and "25" is stored as 0.25. The ratio bounds are not multiplied: -0.75 stays
    // "-0.75".
    o.MinLocalPercent = 0.2f;
    o.DoFilterStutter = true;
    o.LeftStutterPercent = 0.7f;
    o.RightStutterPercent = 0.3f;
    o.ShowLoss = false;
    St_MSIAnalysisSettingsForm f;
    f.Load(o);
    EXPECT_EQ(f.MinRatio, "-0.75");
    EXPECT_EQ(f.MaxRatio, "0.60");
    EXPECT_EQ(f.MinIntensity, "250");
    EXPECT_EQ(f.MinPercent, "20.00");
    EXPECT_EQ(f.LeftStutter, "70.00");
    EXPECT_EQ(f.RightStutter, "30.00");
    EXPECT_EQ(f.QuantifyBy, 1);

    // These texts can't be converted. If Store read them while the filter is off, the earlier
    // ratios 0.7 and 0.3 would be lost, and switching the filter on again would not bring them
    // back.
    f.FilterStutter = false;
    f.LeftStutter = f.RightStutter = "not a number";
    f.MinPercent = "25";
    ASSERT_EQ(f.FirstInvalidField(), En_MSISettingsField::None);
    f.Store(o);
    EXPECT_FALSE(o.DoFilterStutter);
    EXPECT_FLOAT_EQ(o.LeftStutterPercent, 0.7f);
    EXPECT_FLOAT_EQ(o.RightStutterPercent, 0.3f);
    EXPECT_FLOAT_EQ(o.MinLocalPercent, 0.25f);
    EXPECT_EQ(o.GroupFileName, "/data/groups.txt");
    EXPECT_FALSE(o.ShowLoss);
}

TEST_F(MSIFormsTest, DisplayShiftIsAcceptedFromZeroToFive)
{
    struct Case {
        const char *text;
        std::string message;
    };
    // Both ends of the range are allowed. The lower end has a small tolerance, so -0.0000005 still
    // counts as zero while -0.01 does not. An empty message means that the text is accepted.
    const Case cases[] = {
        {"0", ""},
        {"5", ""},
        {"5.01", MSIShiftRangeMessage},
        {"-0.0000005", ""},
        {"-0.01", MSIShiftRangeMessage},
        {"abc", "abcis not a valid real number!"},
        {"", "is not a valid real number!"},
    };
    for (const Case &c : cases) {
        St_MSIDisplayForm f;
        f.Shift = c.text;
        EXPECT_EQ(f.Check(), c.message) << c.text;
    }
    // The form shows the shift with one decimal. 1.25 is exact in a float, so this is a true tie,
    // and the expected "1.3" shows that it goes up.
    MSIConfig().ReferenceSizeShift = 1.25f;
    MSIConfig().AdjustReference = false;
    St_MSIDisplayForm f;
    f.Load();
    EXPECT_EQ(f.Shift, "1.3");
    EXPECT_FALSE(f.AdjustReference);
    f.Shift = "2.5";
    f.AdjustReference = true;
    f.Store();
    EXPECT_FLOAT_EQ(MSIConfig().ReferenceSizeShift, 2.5f);
    EXPECT_TRUE(MSIConfig().AdjustReference);
}

// The form works on its own copy of the choices. Store is the one step that writes them back, and
// its second argument, the chosen output, decides whether it does so.
TEST_F(MSIFormsTest, PrintOptionsChangeOnlyWhenTheDialogIsAccepted)
{
    MSIConfig().IsShowCurrentSizeRange = false;
    St_MSIPrintOption o;
    // A set value that must still be there after the refused Store.
    o.Output = 7;
    o.GroupSelection = {{"Group 1", true, 0}, {"Group 2", false, 1}};
    o.MarkerSelection = {{"D8S1179", true, 0}};
    St_MSIPrintForm f;
    f.Load(o);
    EXPECT_EQ(f.GroupNames, (std::vector<std::string>{"Group 1", "Group 2"}));
    f.Groups = 1;
    f.PrintReference = true;
    f.ShowHistogram = false;
    f.UseCurrentSizeRange = true;
    // The flags go by position: the second entry belongs to "Group 2", so this swaps the two
    // groups' selection from what was loaded.
    f.GroupFlags = {false, true};
    f.MarkerFlags = {false};

    // OutputNone is refused with false and nothing is written, neither to the print options nor to
    // the size range switch in MSIConfig(), which lies outside them.
    EXPECT_FALSE(f.Store(o, St_MSIPrintOption::OutputNone));
    EXPECT_EQ(o.Output, 7);
    EXPECT_EQ(o.Groups, 0);
    EXPECT_FALSE(o.PrintReference);
    EXPECT_TRUE(o.GroupSelection[0].Selected);
    EXPECT_FALSE(MSIConfig().IsShowCurrentSizeRange);

    // With a real output the same form is written in full: the output, the choices, the Selected
    // flags by position, and the size range switch in the shared settings.
    ASSERT_TRUE(f.Store(o, St_MSIPrintOption::OutputPreview));
    EXPECT_EQ(o.Output, St_MSIPrintOption::OutputPreview);
    EXPECT_EQ(o.Groups, 1);
    EXPECT_TRUE(o.PrintReference);
    EXPECT_FALSE(o.ShowHistogram);
    EXPECT_FALSE(o.GroupSelection[0].Selected);
    EXPECT_TRUE(o.GroupSelection[1].Selected);
    EXPECT_FALSE(o.MarkerSelection[0].Selected);
    EXPECT_TRUE(MSIConfig().IsShowCurrentSizeRange);
}

// A reference with a flat trace of 100 on dyes 0 to 2 and 300 on dye 2, and a
// sample compared with it.
struct OverlayGroup {
    OverlayGroup()
    {
        // The panel gets its marker and bin, and both samples get the panel, before the unit is
        // created, so that the comparison finds them in place.
        ClLocus *locus = AddTestLocus(panel, "M", 0);
        AddTestBin(*locus, "10", 100.0f);
        reference = MakeTestSample(1200);
        sample = MakeTestSample(1200);
        for (ClSample *s : {reference.get(), sample.get()})
            s->Panel = &panel;
        // Dye 2 is three times as high as the others, so the height of an overlay tells whether it
        // was taken from dye 2.
        for (int d = 0; d < 5; ++d)
            for (int x = 0; x < 1200; ++x)
                reference->AlleleData.Traces.GetRow(d)[x] = d == 2 ? 300.0f : 100.0f;
        group = set.GetOrCreateGroup(reference.get());
        unit = static_cast<ClMSIUnit *>(group->CreateUnit(sample.get()));
    }
    // Members are destroyed in reverse order: the set with its units first, then the samples they
    // were made from, then the panel the samples point to. Keep this order when adding members.
    // The group and unit pointers are not deleted here.
    ClPanel panel;
    std::unique_ptr<ClSample> reference, sample;
    ClMSISet set;
    ClMSIGroup *group = nullptr;
    ClMSIUnit *unit = nullptr;
};

TEST_F(MSIFormsTest, OverlayColourIsTheMixOfPaleCyanAndRed)
{
    const TColorValue c = MSIOverlayColour();
    EXPECT_EQ(RedOf(c), 247);
    EXPECT_EQ(GreenOf(c), 101);
    EXPECT_EQ(BlueOf(c), 101);
}

TEST_F(MSIFormsTest, OverlayTakesTheFirstShownDyeShiftedAndScaledBeyondFivePercent)
{
    OverlayGroup g;
    struct Case {
        const char *what;
        std::vector<bool> shown;
        float ratio, shift;
        bool normalise;
        int dye;
        double firstY, firstX;
    };
    // The scale is applied when the ratio is more than 5 percent away from 1: 1.04 leaves 100 as
    // it is, 1.06 gives 106 and 0.9 gives 90. Dye -1 stands for no overlay.
    const Case cases[] = {
        {"ratio 1.04 unscaled", {true, true, true, true, true}, 1.04f, 0.0f, true, 0, 100.0, 0.0},
        {"ratio 1.06 scaled", {true, true, true, true, true}, 1.06f, 0.0f, true, 0, 106.0, 0.0},
        {"ratio 0.9 scaled", {true, false, false, false, false}, 0.9f, 0.0f, true, 0, 90.0, 0.0},
        {"normalisation off", {true, true, true, true, true}, 2.0f, 0.0f, false, 0, 100.0, 0.0},
        {"dyes 0 and 1 hidden", {false, false, true, false, false}, 1.0f, 0.0f, true, 2, 300.0, 0.0},
        {"shift 0.5 bp: 5 points left", {true, true, true, true, true}, 1.0f, 0.5f, true, 0, 100.0, -0.5},
        {"no dye shown", {false, false, false, false, false}, 1.0f, 0.0f, true, -1, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A vector of bool packs its values and can't be passed as a bool array, so the flags are
        // copied into a plain one.
        bool shown[5];
        for (int d = 0; d < 5; ++d)
            shown[d] = c.shown[size_t(d)];
        // The cases share one unit, so the ratios of all its dyes are set anew for each case.
        std::fill(std::begin(g.unit->DyeRatios), std::end(g.unit->DyeRatios), c.ratio);
        const St_MSIOverlay o = BuildMSIOverlay(*g.unit, shown, 5, c.shift, c.normalise);
        EXPECT_EQ(o.Dye, c.dye);
        if (c.dye < 0) {
            EXPECT_TRUE(o.X.empty());
            continue;
        }
        ASSERT_EQ(o.X.size(), 1200u);
        EXPECT_NEAR(o.X[0], c.firstX, 1e-9);
        // Neighbouring points are 0.1 bp apart, so point 5 lies at 0.5 without a shift. A shift of
        // 0.5 is subtracted and moves it to 0.
        EXPECT_NEAR(o.X[5] + c.shift, 0.5, 1e-9);
        EXPECT_NEAR(o.Y[0], c.firstY, 1e-3);
    }
    // Without a reference there is nothing to lay over.
    ClMSIUnit alone(&g.set.Options, g.sample.get(), nullptr);
    bool all[5] = {true, true, true, true, true};
    EXPECT_EQ(BuildMSIOverlay(alone, all, 5, 0.0f, true).Dye, -1);
}

TEST_F(MSIFormsTest, YFitCoversTheOverlayInTheWindowAndTheBase)
{
    OverlayGroup g;
    St_MSIOverlay o;
    o.Dye = 0;
    // The height is 10 + j except for two peaks, 900 at 50 and 2000 at 80. The second lies outside
    // the windows that must not see it.
    for (int j = 0; j < 100; ++j) {
        o.X.push_back(j * 0.1 * 10); // one point per base pair, 0 to 99
        o.Y.push_back(j == 50 ? 900.0 : j == 80 ? 2000.0 : 10.0 + j);
    }
    struct Case {
        const char *what;
        double from, to;
        int baseBottom, baseTop, points;
        int bottom, top;
    };
    // The top is the larger of the base and the overlay in the window. For 0 to 30 it is 41, the
    // height at 31, so the point just past the right end counts too. With 45 points the last one
    // used is j = 44, which gives 54 and leaves out the 900 at 50.
    const Case cases[] = {
        {"window with the high point", 40, 60, 0, 200, 1000, 0, 900},
        {"window without it", 0, 30, 0, 5, 1000, 0, 41},
        {"the base reaches higher", 40, 60, -5, 5000, 1000, -5, 5000},
        {"points beyond the sample's count ignored", 40, 60, 0, 10, 45, 0, 54},
        {"window past the overlay's end", 90, 200, 0, 10, 1000, 0, 109},
    };
    for (const Case &c : cases) {
        St_MSIYRangeInput in;
        in.AxisMin = c.from;
        in.AxisMax = c.to;
        in.SamplePoints = c.points;
        in.BaseBottom = c.baseBottom;
        in.BaseTop = c.baseTop;
        int bottom = 0, top = 0;
        CalcMSIYRange(*g.unit, o, in, bottom, top);
        EXPECT_EQ(bottom, c.bottom) << c.what;
        EXPECT_EQ(top, c.top) << c.what;
    }
}

TEST_F(MSIFormsTest, ReportStatusTextFollowsTheClassAndTheShownStates)
{
    St_AllelePeak alive, deleted;
    deleted.Deleted = 1;
    St_ComparePeak alivePeak, deletedPeak;
    alivePeak.Peak = &alive;
    deletedPeak.Peak = &deleted;
    struct Case {
        uint8_t cls;
        St_ComparePeak *peak;
        bool equivalent;
        std::string text;
    };
    // A loss is written with or without a peak, a gain needs a peak that is not deleted, and an
    // equivalent result is left blank unless the settings ask for it.
    const Case cases[] = {
        {ccLoss, nullptr, false, "-1"},      {ccLoss, &alivePeak, false, "-1"}, {ccGain, &alivePeak, false, "1"},
        {ccEquivalent, &alivePeak, false, ""}, {ccEquivalent, &alivePeak, true, "0"},
        {ccUnknown, nullptr, true, ""},      {ccGain, &deletedPeak, true, ""},
    };
    for (const Case &c : cases) {
        St_CompareData record;
        record.Class = c.cls;
        record.ComparePeak = c.peak;
        St_MSIReportSettings s;
        s.ShowEquivalent = c.equivalent;
        EXPECT_EQ(MSIStatusText(record, s), c.text) << int(c.cls) << " " << c.equivalent;
    }
    St_CompareData gain;
    gain.Class = ccGain;
    St_MSIReportSettings hidden;
    hidden.ShowGain = false;
    EXPECT_EQ(MSIStatusText(gain, hidden), "");
    // A loss without a peak gives "-1" in the table above, so the empty text here comes from the
    // switch.
    hidden.ShowLoss = false;
    gain.Class = ccLoss;
    EXPECT_EQ(MSIStatusText(gain, hidden), "");
}

TEST_F(MSIFormsTest, ReportFileNameReplacesOnlyTheFileExtension)
{
    // The extension starts at the last dot, and a dot in a folder name does not count:
    // "/work/a.b/run" keeps its folder and just gets the suffix.
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\data\\run1.bfp", "C:\\data\\run1_MSI_Report.txt"},
        {"/work/a.b/run", "/work/a.b/run_MSI_Report.txt"},
        {"/work/run.v2.bfp", "/work/run.v2_MSI_Report.txt"},
        {"", "_MSI_Report.txt"},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(GetMSIReportFileName(path), name) << path;
}

TEST_F(MSIFormsTest, TreeTextsAndImages)
{
    auto sample = MakeTestSample(100);
    sample->SampleName = "T01";
    EXPECT_EQ(MSIGroupNodeText(3), "Group 3");
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix.
    EXPECT_EQ(MSIReferenceNodeText(*sample).rfind("REF: ", 0), 0u);
    // Images 1 and 2 are the reference closed and open, 3 and 4 a compared sample closed and open.
    // Image 5 is for a disabled or absent sample and wins over the other two flags.
    EXPECT_EQ(MSIUnitImage(sample.get(), true, false), 1);
    EXPECT_EQ(MSIUnitImage(sample.get(), true, true), 2);
    EXPECT_EQ(MSIUnitImage(sample.get(), false, false), 3);
    EXPECT_EQ(MSIUnitImage(sample.get(), false, true), 4);
    sample->Status.Disabled = true;
    EXPECT_EQ(MSIUnitImage(sample.get(), false, true), 5);
    EXPECT_EQ(MSIUnitImage(nullptr, true, false), 5);
}

} // namespace
