// The MS-MLPA report rows: value texts, site lists, both layouts, the
// settings record and the default file name.

#include "MSMLPASettingsStore.h"
#include "tests/tracecompare/EngineTestSamples.h"

#include "settings/FragConfig.h"
#include "modules/instability/msmlpa/MSMLPAReport.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class MSMLPAReportStore : public MSMLPASettingsStore {};

TEST_F(MSMLPAReportStore, ValueTexts)
{
    // deleted flags the sample's peak as removed and reference gives the site a reference peak;
    // their defaults describe the ordinary compared site, so only two rows set them.
    struct Case {
        uint8_t type;
        float ratio;
        bool status, ratioShown, percent, normal;
        const char *text;
        bool deleted = false, reference = true;
    };
    // Status and ratio are joined by a dollar sign, which goes when either is switched off. A
    // promoter ratio of 0.63 is above 0.3 and reads +; an imprinting ratio of 0.575 lies between
    // 0.3 and 0.7 and reads 1, and as a percentage becomes 57.5%. With normal values hidden, the -
    // of promoter methylation and the 1 of imprinting vanish, while + and 0 stay.
    const Case cases[] = {
        {matPromoterMethylation, 0.63f, true, true, false, true, "+$0.63"},
        {matGenomicImprinting, 0.575f, true, true, true, true, "1$57.5%"},
        {matPromoterMethylation, 0.855f, false, true, true, true, "85.5%"},
        {matPromoterMethylation, 1.2f, false, true, false, true, "1.20"},
        {matPromoterMethylation, 0.85f, false, true, false, true, "0.85"},
        {matPromoterMethylation, 0.2f, true, false, false, true, "-"},
        {matGenomicImprinting, 0.8f, true, false, false, true, "2"},
        {matPromoterMethylation, 0.63f, false, false, false, true, ""},
        {matGenomicImprinting, 0.5f, true, true, false, false, ""},       // normal, hidden
        {matPromoterMethylation, 0.2f, true, true, false, false, ""},     // normal, hidden
        {matPromoterMethylation, 0.63f, true, true, false, false, "+$0.63"},
        {matGenomicImprinting, 0.2f, true, true, false, false, "0$0.20"},
        {matPromoterMethylation, 0.63f, true, true, false, true, "", true}, // deleted peak
        {matGenomicImprinting, 0.0f, true, true, false, true, "0$0.00"},     // the sample lost the peak
        {matGenomicImprinting, -1.0f, true, false, false, false, "?", false, false}, // no reference peak
    };
    for (const Case &c : cases) {
        St_MSMLPA_Options options;
        options.AnalysisType = c.type;
        ClMSMLPA_Unit unit(&options, nullptr, nullptr);
        St_AllelePeak samplePeak, referencePeak;
        samplePeak.Deleted = c.deleted ? 1 : 0;
        St_ComparePeak sample, reference;
        sample.Peak = &samplePeak;
        reference.Peak = &referencePeak;
        St_CompareSite site;
        // Without a reference peak there is nothing to compare with, and the row expects ? even
        // though its ratio is switched off and normal values are hidden.
        site.ReferencePeak = c.reference ? &reference : nullptr;
        St_CompareData *datum = unit.GetCompareDataList().New();
        datum->Site = &site;
        // A ratio of 0 or below means the sample has no peak at the site. That is a different
        // state from a deleted peak, which is still attached but flagged: a lost peak at ratio 0
        // reads 0$0.00, a deleted one gives an empty text.
        datum->ComparePeak = c.ratio > 0.0f ? &sample : nullptr;
        datum->Ratio = c.ratio;
        unit.Classify();
        St_MSMLPA_ReportSettings settings;
        settings.ShowStatus = c.status;
        settings.ShowRatio = c.ratioShown;
        settings.ShowRatioInPercentage = c.percent;
        settings.ShowNormal = c.normal;
        EXPECT_EQ(MSMLPAValueText(unit, 0, settings), c.text) << c.ratio;
        // The unit holds one datum at index 0, so index 1 is past the end and must give an empty
        // text, not a failure.
        EXPECT_EQ(MSMLPAValueText(unit, 1, settings), "") << "no datum";
    }
}

TEST(MSMLPAReportFile, DefaultNameAndTitle)
{
    // Only a dot in the last path part starts an extension, and only the last such dot: run.x.bfp
    // keeps run.x, while the dot in the folder v1.2 is left alone and run1 just gets the suffix.
    // An empty path gives the bare suffix.
    const std::pair<const char *, const char *> cases[] = {
        {"/data/runs/run1.bfp", "/data/runs/run1_MS-MLPA__Report.txt"},
        {"/data/runs/run1", "/data/runs/run1_MS-MLPA__Report.txt"},
        {"/data/v1.2/run1", "/data/v1.2/run1_MS-MLPA__Report.txt"},
        {"C:\\v1.2\\run.x.bfp", "C:\\v1.2\\run.x_MS-MLPA__Report.txt"},
        {"", "_MS-MLPA__Report.txt"},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(GetMSMLPAReportFileName(path), name) << path;
    EXPECT_STREQ(MSMLPAReportTitle, "MS-MLPA_ Analysis Report");
}

TEST_F(MSMLPAReportStore, SettingsFollowTheStoredDisplayValues)
{
    St_MSMLPA_DisplaySettings display;
    const St_MSMLPA_ReportSettings start = MakeMSMLPAReportSettings(display);
    EXPECT_TRUE(start.Vertical);
    EXPECT_FALSE(start.ShowRatioInPercentage);
    EXPECT_TRUE(start.ShowNormal);
    EXPECT_FALSE(start.ShowStatus);
    EXPECT_TRUE(start.ShowRatio);
    EXPECT_EQ(start.GetStyleName(), "Base Report");
    display.IsReportVertical = false;
    display.ShowPeakRatioInPercentage = true;
    const St_MSMLPA_ReportSettings changed = MakeMSMLPAReportSettings(display);
    EXPECT_FALSE(changed.Vertical);
    EXPECT_TRUE(changed.ShowRatioInPercentage);
}

// Two groups over a panel of four bins (dye 0, dye 0 without label, dye 1, dye 2):
// A with members A1 and the disabled A2, B alone.
struct St_TwoGroups {
    ClPanel panel;
    std::vector<std::unique_ptr<ClSample>> samples;
    // Declared last and so destroyed first, before the panel and the samples it was built over.
    ClMSMLPA_Set set;

    St_TwoGroups()
    {
        ClLocus *first = AddTestLocus(panel, "M1", 0);
        AddTestBin(*first, "p1", 120.0f);
        // A bin without a label is named in the report by its size, here 140.0.
        AddTestBin(*first, "", 140.0f);
        first->LowerBoundary = 110.0f;
        first->UpperBoundary = 150.0f;
        AddTestBin(*AddTestLocus(panel, "M2", 1), "p3", 160.0f);
        AddTestBin(*AddTestLocus(panel, "M3", 2), "p4", 200.0f);
        // Names and heights run in parallel. Only the peaks of dye 0 use the heights, so A1
        // against A gives 500 / 1000 = 0.50 there and 1000 / 1000 = 1.00 in dye 1.
        const char *const names[] = {"A.fsa", "A1.fsa", "A2.fsa", "B.fsa"};
        const float heights[] = {1000, 500, 1000, 2000};
        for (int k = 0; k < 4; ++k) {
            samples.push_back(MakeTestSample());
            ClSample &s = *samples.back();
            s.Path = std::string("/runs/") + names[k];
            s.Panel = &panel;
            AddTestPeak(s, 0, 120.0f, int(heights[k]));
            AddTestPeak(s, 0, 140.0f, int(heights[k]));
            AddTestPeak(s, 1, 160.0f, 1000);
            // A1 lacks the peak at 200, which makes its ratio there 0 while the reference still
            // has the site.
            if (k != 1)
                AddTestPeak(s, 2, 200.0f, 1000);
        }
        samples[2]->Status.Disabled = 1;
        // With slope correction off the ratios stay plain height quotients that can be checked by
        // hand; it has to be set before Recompute.
        set.Options.DoSlopeCorrection = false;
        set.BuildGroups({{samples[0].get(), {samples[1].get()}}, {samples[3].get(), {}}});
        // The disabled member joins after the build, as a project keeps it in its group.
        set.GetGroup(0)->CreateUnit(samples[2].get());
        // Runs last so that the added unit is computed too.
        set.Recompute(nullptr);
    }
};

std::vector<std::string> RowTexts(const St_MSMLPA_ReportTable &table, int row)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table.GetColCount(); ++c)
        texts.push_back(table.At(row, c).Text);
    return texts;
}

// One row per unit and one column per site: the control row carries the site names, the member
// rows their values under them. The first column counts group and member, with C for the control.
TEST_F(MSMLPAReportStore, HorizontalLayout)
{
    St_TwoGroups groups;
    St_MSMLPA_ReportSettings settings;
    settings.Vertical = false;
    settings.ShowStatus = true;
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char *what;
        St_MSMLPA_ReportScope scope;
        Rows rows;
    };
    St_MSMLPA_ReportScope all, disabled, noDye1, filtered;
    disabled.ShowDisabledSamples = true;
    noDye1.DyeVisible[1] = false;
    // The filter is the panel's own locus object; M1 leaves the sites at 120 and 140.
    filtered.MarkerFilter = groups.panel.Loci.GetItem(0);
    const Case cases[] = {
        {"all dyes",
         all,
         {{"1.C", "A.fsa", "p1", "140.0", "p3", "p4"},
          {"1.1", "A1.fsa", "+$0.50", "+$0.50", "+$1.00", "-$0.00"},
          {"2.C", "B.fsa", "p1", "140.0", "p3", "p4"}}},
        {"disabled samples shown",
         disabled,
         {{"1.C", "A.fsa", "p1", "140.0", "p3", "p4"},
          {"1.1", "A1.fsa", "+$0.50", "+$0.50", "+$1.00", "-$0.00"},
          // A disabled sample brings no peaks: the reference alone has them.
          {"1.2", "A2.fsa", "-$0.00", "-$0.00", "-$0.00", "-$0.00"},
          {"2.C", "B.fsa", "p1", "140.0", "p3", "p4"}}},
        {"dye 1 hidden",
         noDye1,
         {{"1.C", "A.fsa", "p1", "140.0", "p4"},
          {"1.1", "A1.fsa", "+$0.50", "+$0.50", "-$0.00"},
          {"2.C", "B.fsa", "p1", "140.0", "p4"}}},
        {"marker filter",
         filtered,
         {{"1.C", "A.fsa", "p1", "140.0"}, {"1.1", "A1.fsa", "+$0.50", "+$0.50"}, {"2.C", "B.fsa", "p1", "140.0"}}},
    };
    // One decimal turns the unlabelled bin into 140.0; the ratios keep two decimals regardless.
    FragConfig.DecimalPrecision = 1;
    for (const Case &c : cases) {
        const St_MSMLPA_ReportTable table = BuildMSMLPAReportTable(groups.set, settings, c.scope);
        EXPECT_EQ(table.HeaderRows, 0);
        EXPECT_EQ(table.HeaderCols, 2);
        // Stops the test on a wrong row count, since the loop below indexes the expected rows by
        // the table's own count.
        ASSERT_EQ(table.GetRowCount(), int(c.rows.size())) << c.what;
        for (int r = 0; r < table.GetRowCount(); ++r)
            EXPECT_EQ(RowTexts(table, r), c.rows[size_t(r)]) << c.what << " row " << r;
    }
    const St_MSMLPA_ReportTable table = BuildMSMLPAReportTable(groups.set, settings, all);
    // Cells also carry the objects behind their text. The control has no comparison data, because
    // the reference is not compared with itself.
    const St_MSMLPA_ReportCell &control = table.At(0, 0);
    EXPECT_TRUE(control.IsReference);
    EXPECT_EQ(control.Unit, groups.set.GetGroup(0)->GetReferenceUnit());
    EXPECT_EQ(control.Data, nullptr);
    const St_MSMLPA_ReportCell &site = table.At(0, 2);
    EXPECT_NE(site.Peak, nullptr) << "the reference's peak at the site";
    // Point is the position in tenths of a base pair: 120.0 becomes 1200, and 200 below becomes
    // 2000.
    EXPECT_EQ(site.Point, 1200);
    // Two header columns put the fourth site in column 5. A1 lost this peak, so the cell has data
    // and a site but no peak.
    const St_MSMLPA_ReportCell &value = table.At(1, 5);
    EXPECT_EQ(value.Unit, groups.set.FindUnit(groups.samples[1].get()));
    ASSERT_NE(value.Data, nullptr);
    EXPECT_EQ(value.Site, value.Data->Site);
    EXPECT_EQ(value.Peak, nullptr) << "A1 has no peak at 200 bp";
    EXPECT_EQ(value.Dye, 2);
    EXPECT_EQ(value.Point, 2000);
}

// The table turned round: a row per site and a column per unit, under one header row of sample
// names. Status is off by default, so 0.50 stands without its sign.
TEST_F(MSMLPAReportStore, VerticalLayout)
{
    St_TwoGroups groups;
    St_MSMLPA_ReportSettings settings;
    settings.Vertical = true;
    FragConfig.DecimalPrecision = 1;
    const St_MSMLPA_ReportTable table = BuildMSMLPAReportTable(groups.set, settings, St_MSMLPA_ReportScope());
    EXPECT_EQ(table.HeaderRows, 1);
    EXPECT_EQ(table.HeaderCols, 1);
    const std::vector<std::vector<std::string>> rows = {
        {"", "A.fsa", "A1.fsa", "B.fsa"},
        {"1", "p1", "0.50", "p1"},
        {"2", "140.0", "0.50", "140.0"},
        {"3", "p3", "1.00", "p3"},
        {"4", "p4", "0.00", "p4"},
    };
    ASSERT_EQ(table.GetRowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(RowTexts(table, r), rows[size_t(r)]) << "row " << r;
    EXPECT_TRUE(table.At(0, 3).IsReference);
    EXPECT_FALSE(table.At(3, 2).IsReference);
    EXPECT_EQ(table.At(1, 0).Unit, nullptr) << "site numbers carry no cell object";

    // A group whose only unit is its reference: one control column; no groups: empty.
    ClMSMLPA_Set alone;
    // B has no members, so the vertical table is the number column plus the control column, and
    // the horizontal one is the control row alone.
    alone.BuildGroups({{groups.samples[3].get(), {}}});
    alone.Recompute(nullptr);
    EXPECT_EQ(BuildMSMLPAReportTable(alone, settings, St_MSMLPA_ReportScope()).GetColCount(), 2);
    settings.Vertical = false;
    EXPECT_EQ(BuildMSMLPAReportTable(alone, settings, St_MSMLPA_ReportScope()).GetRowCount(), 1);
    ClMSMLPA_Set empty;
    // With no groups, one blank row and one blank column remain beyond the headers in both
    // layouts, so the table still has cells to read.
    for (const bool vertical : {false, true}) {
        settings.Vertical = vertical;
        const St_MSMLPA_ReportTable none = BuildMSMLPAReportTable(empty, settings, St_MSMLPA_ReportScope());
        EXPECT_EQ(none.GetRowCount(), none.HeaderRows + 1);
        EXPECT_EQ(none.GetColCount(), none.HeaderCols + 1);
        for (int r = 0; r < none.GetRowCount(); ++r)
            for (int c = 0; c < none.GetColCount(); ++c)
                EXPECT_EQ(none.At(r, c).Text, "");
    }
}

} // namespace
