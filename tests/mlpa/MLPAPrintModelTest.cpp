// What the MLPA printout prints of the copy-number comparison: the page
// sequence and names, the selections, the header texts, the probe rows with
// their shading and the summary table's room.

#include "PrtCnvMLPAProject.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa/MLPAPrintModel.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintOptions.h"
#include "tests/msmlpa/PrtCnvRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the print model on a project that is loaded, analysed and compared against K6 once for
// the whole suite. The paging tests build an option with Options, pass it to Prepare, which
// returns false when nothing is left to print, and then read the pages, rows or ratio texts from
// the model. Since the compare set is shared, a test that alters a unit has to put it back. The
// page-name counters outlive a model as well, so SetUp resets them before each test.
class MLPAPrintModel : public ::testing::Test {
protected:
    // The modules are registered before the project is made and analysed. The outcome is kept in a
    // flag, which SetUp asserts, so a failed load fails each test instead of letting it use an
    // empty set.
    static void SetUpTestSuite()
    {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
        RegisterModule(RegisterMLPAModule);
        project = new ClProject;
        loaded = LoadPrtCnvMLPAProject(*project);
        MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = ctMLPARatio;
            return true;
        };
        loaded = loaded && project->RunMLPA() == 1;
        // The hook is global, so it is removed as soon as the analysis has run and cannot affect
        // other suites.
        MLPADialogs().AnalysisSettings = nullptr;
        if (loaded) {
            // RunMLPA has already chosen a reference; replacing it requires another Compare, or
            // the ratios would still belong to the former one.
            Set().SetReference(project->Samples.GetItem(PrtCnvK6));
            Set().Compare(nullptr);
        }
    }
    static void TearDownTestSuite()
    {
        // The project goes before the modules its compare set comes from, and the modules leave in
        // reverse order of registration.
        delete project;
        project = nullptr;
        UnregisterModule("MLPA");
        UnregisterModule("Trace Compare");
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ResetMLPAPageNames();
    }

    static ClMLPACompareSet &Set() { return GetMLPACompareSet(project->Samples); }
    static std::string Stem(int k)
    {
        const std::string file = PrtCnvRunFiles[k];
        // Drops a dot and a three-letter extension; a name shorter than four characters would make
        // the length wrap around.
        return file.substr(0, file.size() - 4);
    }

    // Options over the set with the given samples and dyes selected.
    static St_MLPAPrintOption Options(const std::vector<int> &samples, const std::vector<int> &dyes)
    {
        St_MLPAPrintOption option;
        const bool shown[5] = {true, false, false, false, false};
        FillMLPAPrintOptions(option, Set(), nullptr, project->CurrentPanel, shown);
        // In mode 1 the Selected flags set below decide which samples print.
        option.SampleMode = 1;
        for (int i = 0; i < option.Samples.Count(); ++i)
            option.Samples[i].Selected = std::find(samples.begin(), samples.end(), i) != samples.end();
        // The dyes filled in from the panel are replaced, so a test can ask for dyes the panel has
        // no markers for.
        option.Dyes.Clear();
        const char *names[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};
        for (const int d : dyes)
            option.Dyes.Append({names[d], true, d});
        return option;
    }

    static inline ClProject *project = nullptr;
    static inline bool loaded = false;
    // Not static, so each test starts with an empty record of messages.
    ClRecordingMessageSink messages;
};

TEST_F(MLPAPrintModel, PagesRunUnitByUnitAndDyeByDye)
{
    ClMLPAPrintModel model(Set(), nullptr);
    ASSERT_TRUE(model.Prepare(Options({0, 1}, {0, 1, 3})));
    const std::vector<St_MLPAPrintPage> pages = model.Pages(false, 8);
    // The first page of a sample has no counter, and its later pages get _01 and _02. The Pg
    // number runs on across samples.
    const std::vector<std::string> names = {
        "MLPA_Pg1_" + Stem(0) + "_Dye_Blue",     "MLPA_Pg2_" + Stem(0) + "_Dye_Green_01",
        "MLPA_Pg3_" + Stem(0) + "_Dye_Red_02",   "MLPA_Pg4_" + Stem(1) + "_Dye_Blue",
        "MLPA_Pg5_" + Stem(1) + "_Dye_Green_01", "MLPA_Pg6_" + Stem(1) + "_Dye_Red_02",
    };
    ASSERT_EQ(pages.size(), names.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].Name, names[i]);
        // Three dyes per sample: page index 4 is unit 4 / 3 = 1 with dye entry 4 % 3 = 1, which is
        // Green.
        EXPECT_EQ(pages[i].Unit, Set().GetUnit(int(i / 3)));
        EXPECT_EQ(pages[i].Dye, std::vector<int>({0, 1, 3})[i % 3]);
    }
    // A second printout starting with the last sample continues its counter.
    ClMLPAPrintModel again(Set(), nullptr);
    ASSERT_TRUE(again.Prepare(Options({1}, {0})));
    // Sample 1 has used its plain name, _01 and _02, so _03 follows, while Pg starts again at 1.
    // With one dye selected the dye part is left out.
    EXPECT_EQ(again.Pages(false, 8).front().Name, "MLPA_Pg1_" + Stem(1) + "_03");
}

TEST_F(MLPAPrintModel, OneDyeAndTheSummaryPages)
{
    ClMLPAPrintModel model(Set(), nullptr);
    ASSERT_TRUE(model.Prepare(Options({0, 1, 2, 3, 4, 5, 6}, {0})));
    const std::vector<St_MLPAPrintPage> pages = model.Pages(true, 3);
    ASSERT_EQ(pages.size(), 7u + 3u);
    EXPECT_EQ(pages[0].Name, "MLPA_Pg1_" + Stem(0));
    EXPECT_EQ(pages[1].Name, "MLPA_Pg2_" + Stem(1)) << "no dye part, no counter";
    // Seven samples at three columns a page give columns 0 to 2, 3 to 5 and 6 alone, so the last
    // page has a single column.
    for (int k = 0; k < 3; ++k) {
        const St_MLPAPrintPage &summary = pages[size_t(7 + k)];
        EXPECT_TRUE(summary.Summary);
        EXPECT_EQ(summary.Name, "MLPA_Pg" + std::to_string(8 + k) + "_Stat");
        EXPECT_EQ(summary.FirstColumn, 3 * k);
        EXPECT_EQ(summary.Columns, k < 2 ? 3 : 1);
    }
    EXPECT_EQ(model.Pages(false, 3).size(), 7u) << "no summary without the switch";
}

TEST_F(MLPAPrintModel, SelectionsThatLeaveNothingToPrint)
{
    ClMLPAPrintModel model(Set(), nullptr);
    EXPECT_FALSE(model.Prepare(Options({0}, {}))) << "no dye";
    EXPECT_FALSE(model.Prepare(Options({}, {0}))) << "no sample";
    // A hidden sample prints only with the low-quality switch.
    Set().GetUnit(2)->IsValidSample = false;
    St_MLPAPrintOption option = Options({2}, {0});
    EXPECT_FALSE(model.Prepare(option));
    option.PrintLowQuality = true;
    EXPECT_TRUE(model.Prepare(option));
    // Starts as true so that the false below must come from RatioText, which prints a hidden
    // sample as a blank, unshaded cell.
    bool shaded = true;
    EXPECT_EQ(model.RatioText(*Set().GetUnit(2), 0, shaded), " ");
    EXPECT_FALSE(shaded);
    // Restored because the unit is shared with the other tests.
    Set().GetUnit(2)->IsValidSample = true;
    // "Selected Samples" with the default selection: the current unit alone.
    St_MLPAPrintOption current;
    const bool shown[5] = {true, false, false, false, false};
    // Unit 4 is passed as the current one, and no Selected flag is touched afterwards, so the
    // default selection itself is tested.
    FillMLPAPrintOptions(current, Set(), Set().GetUnit(4), project->CurrentPanel, shown);
    current.SampleMode = 1;
    ASSERT_EQ(current.Dyes.Count(), 1) << "the panel's markers are all blue";
    EXPECT_TRUE(current.Dyes[0].Selected);
    ASSERT_TRUE(model.Prepare(current));
    EXPECT_EQ(model.PrintUnits(), std::vector<ClTraceCompareUnit *>{Set().GetUnit(4)});
}

TEST_F(MLPAPrintModel, ProbeRowsInOrderWithShadedCalls)
{
    ClMLPAPrintModel model(Set(), nullptr);
    St_MLPAPrintOption option = Options({0}, {0});
    // Order 0 sorts the rows by size and order 1 by name.
    option.ProbeOrder = 0;
    ASSERT_TRUE(model.Prepare(option));
    const std::vector<St_MLPAProbeRow> bySize = model.ProbeRows(0);
    ASSERT_EQ(bySize.size(), 11u);
    EXPECT_EQ(bySize.front().Name, "prt1_1");
    EXPECT_EQ(bySize.front().Size, "140.8");
    EXPECT_FALSE(bySize.front().Control);
    EXPECT_TRUE(bySize[1].Control) << "the fixed-copy peak prints bold";
    // K1's copy-variable prt2 peak is a gain, its fixed-copy one equivalent.
    bool shaded = false;
    EXPECT_FALSE(model.RatioText(*Set().GetUnit(0), PrtCnvPrt2Variable, shaded).empty());
    EXPECT_TRUE(shaded);
    // The flag is still true from the gain above, so this call has to clear it.
    model.RatioText(*Set().GetUnit(0), PrtCnvPrt4Variable - 1, shaded);
    EXPECT_FALSE(shaded);
    option.ProbeOrder = 1;
    ASSERT_TRUE(model.Prepare(option));
    const std::vector<St_MLPAProbeRow> byName = model.ProbeRows(0);
    // Strictly less, so a repeated name would fail as well.
    for (size_t i = 1; i < byName.size(); ++i)
        EXPECT_LT(byName[i - 1].Name, byName[i].Name);
}

TEST_F(MLPAPrintModel, HeaderTexts)
{
    St_TraceCompareOption o;
    o.MinRatio = 0.75f;
    o.MaxRatio = 1.3f;
    o.CompareType = ctMLPARatio;
    EXPECT_EQ(MLPAClassificationText(o), "Loss < 0.75 <= Equivalent <= 1.30 < Gain");
    o.CompareType = ctMLPARegression;
    // The limit prints as the remaining percentage: 1 - 0.01 gives 99.00.
    o.ConfidenceLimit = 0.01f;
    o.NormalizeBy = 1;
    EXPECT_EQ(MLPAClassificationText(o), "Confidence Limit: 99.00 (Population)");
    o.NormalizeBy = 0;
    EXPECT_EQ(MLPAClassificationText(o), "Confidence Limit: 99.00 (Control)");
    o.CompareType = ctPoissonDifference;
    // The limits 0.75 and 1.3 are still set in the option, but the Poisson text shows its own
    // fixed pair.
    EXPECT_EQ(MLPAClassificationText(o), "Loss < 0.80 <= Equivalent <= 1.2 < Gain");
    EXPECT_EQ(MLPACompareTypeText(2), "MLPA Regression T-Dist");
    // NormalizeBy is still 0 here, which selects the control wording; the true argument adds the
    // suffix.
    EXPECT_EQ(MLPANormalizationText(o, true), "Internal Control Probe Normalization (Adjusted)");
}

TEST_F(MLPAPrintModel, SummaryRoom)
{
    const St_MLPASummaryGeometry g = MLPASummaryGeometry(259.4f, 195.9f, 0.0f, 4.76f);
    // With eight columns, the seven samples of this project fit on one summary page.
    EXPECT_EQ(g.Columns, 8);
    EXPECT_EQ(g.Rows, 49) << "a header row and 48 probe rows";
}

} // namespace
