// The MLPA analysis of a project (ClProject::RunMLPA) on the copy-number
// runs: the settings step, the reference choice, the failures, and the calls
// of the copy-variable probes against K6.

#include "PrtCnvMLPAProject.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "panels/model/Panel.h"
#include "tests/common/AbifTestTraces.h"
#include "platform/messages/Messages.h"
#include "tests/common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Published copy numbers of the copy-variable locus 2 (assays 2 and 4) of K1 to K7.
const int Locus2Copies[7] = {6, 5, 5, 3, 2, 2, 2};

class MLPAAnalysis : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
        project = new ClProject;
        loaded = LoadPrtCnvMLPAProject(*project);
    }
    static void TearDownTestSuite()
    {
        delete project;
        project = nullptr;
        UnregisterModule("Trace Compare");
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        RegisterModule(RegisterMLPAModule);
        saved = MLPADialogs();
        MLPADialogs() = St_MLPADialogs();
    }
    void TearDown() override
    {
        MLPADialogs() = saved;
        UnregisterModule("MLPA");
    }

    static ClMLPACompareSet &Set() { return GetMLPACompareSet(project->Samples); }

    static inline ClProject *project = nullptr;
    static inline bool loaded = false;
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    St_MLPADialogs saved;
};

TEST_F(MLPAAnalysis, FillsTheSetWithEverySizedSampleAndAReference)
{
    int asked = 0;
    MLPADialogs().AnalysisSettings = [&](St_TraceCompareOption &options, QWidget *) {
        ++asked;
        options.CompareType = ctMLPARatio;
        return true;
    };
    ASSERT_EQ(project->RunMLPA(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Set().GetUnitCount(), 7);
    EXPECT_NE(Set().GetReferenceSample(), nullptr);
    EXPECT_EQ(Set().Option.CompareType, ctMLPARatio) << "the settings' choice is kept";
    EXPECT_EQ(Set().Option.NormalizeBy, 0) << "the project's normalisation method";
    EXPECT_EQ(Set().GetPanel(), project->CurrentPanel);
    EXPECT_EQ(Set().Reference.Sites.GetCount(), 11);
    // The synthetic control is built with the project's standard and options.
    const St_SynSampleProject &taken = Set().SyntheticSample.Project;
    EXPECT_EQ(taken.StandardDye, project->Samples.StandardDye);
    EXPECT_EQ(taken.SizeStandard, &project->SizeStandard);
    EXPECT_EQ(taken.Options, &project->Options);
}

TEST_F(MLPAAnalysis, FailuresReturnZeroWithTheirMessage)
{
    struct St_Case {
        const char *name;
        std::function<bool(St_TraceCompareOption &, QWidget *)> settings;
        bool disableAll;
        const char *message; // "" none
    };
    const St_Case cases[] = {
        {"cancelled", [](St_TraceCompareOption &, QWidget *) { return false; }, false, ""},
        {"exception", [](St_TraceCompareOption &, QWidget *) -> bool { throw std::runtime_error("x"); }, false,
         MLPAFailedMessage},
        {"no enabled sample", nullptr, true, MLPANoReferenceMessage},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        MLPADialogs().AnalysisSettings = c.settings;
        if (c.disableAll)
            for (ClSample *sample : project->Samples.GetVector())
                sample->Status.Disabled = 1;
        EXPECT_EQ(project->RunMLPA(), 0);
        for (ClSample *sample : project->Samples.GetVector())
            sample->Status.Disabled = 0;
        if (*c.message) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(messages.shown[0].caption, "Error");
            EXPECT_EQ(Set().GetUnitCount(), 0) << "no half-built comparison";
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST_F(MLPAAnalysis, NeedsAPanelAndTheModule)
{
    ClProject empty;
    EXPECT_EQ(empty.RunMLPA(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, MLPANoPanelMessage);

    UnregisterModule("MLPA");
    messages.shown.clear();
    EXPECT_EQ(project->RunMLPA(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "MLPA Analysis is not available.");
}

TEST_F(MLPAAnalysis, RunMLPAAnalysisReportsAFailedWindow)
{
    EXPECT_FALSE(RunMLPAAnalysis(*project)) << "no window installed";
    MLPADialogs().Window = [](ClProject &, QWidget *) -> bool { throw std::runtime_error("x"); };
    EXPECT_FALSE(RunMLPAAnalysis(*project));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, MLPAUnexpectedMessage);
    MLPADialogs().Window = [](ClProject &, QWidget *) { return true; };
    EXPECT_TRUE(RunMLPAAnalysis(*project));
}

// K6 (two copies of locus 2) as the control sample. The reference locus of
// each assay is given by the panel's control bins: the fixed-copy peak of
// prt2 is the shorter one (194.9 bp), those of prt4 the four peaks before the
// 280.7 bp copy-variable one; they are the peaks whose ratio stays near 1
// across the seven runs while the other follows the published copy number.
// The dye's ratios are normalised on all its control probes together, so an
// assay that amplifies more in one run than in K6 reads high as a whole: K5's
// prt2 pair (194.9 and 198.0 bp) both read 1.5, the copy-variable peak is
// called Gain, and only its quotient over its own reference peak (0.99)
// follows the copy number. Both compare types make the same calls.
TEST_F(MLPAAnalysis, Locus2ProbesOfK1ToK4GainAgainstK6)
{
    struct St_Run {
        float prt2, prt2Reference, prt4; // ratios against K6
        uint8_t prt2Class, prt4Class;
    };
    const St_Run table[7] = {
        {4.344f, 1.659f, 2.567f, ccGain, ccGain},       {3.575f, 1.667f, 2.233f, ccGain, ccGain},
        {2.893f, 1.287f, 2.283f, ccGain, ccGain},       {2.199f, 1.497f, 1.573f, ccGain, ccGain},
        {1.481f, 1.501f, 1.060f, ccGain, ccEquivalent}, {1.0f, 1.0f, 1.0f, ccEquivalent, ccEquivalent},
        {1.045f, 1.085f, 1.067f, ccEquivalent, ccEquivalent},
    };
    constexpr int Prt2Reference = PrtCnvPrt2Variable - 1;
    for (const int type : {ctMLPARatio, ctMLPARegression}) {
        SCOPED_TRACE(GetCompareTypeName(type));
        MLPADialogs().AnalysisSettings = [&](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = type;
            return true;
        };
        ASSERT_EQ(project->RunMLPA(), 1);
        ClMLPACompareSet &set = Set();
        set.SetReference(project->Samples.GetItem(PrtCnvK6));
        set.Compare(nullptr);
        for (int k = 0; k < 7; ++k) {
            if (k == PrtCnvK6)
                continue;
            SCOPED_TRACE("K" + std::to_string(k + 1));
            const ClTraceCompareUnit *unit = set.FindUnit(project->Samples.GetItem(k));
            ASSERT_NE(unit, nullptr);
            const auto &data = unit->GetCompareDataList();
            const St_Run &run = table[k];
            const float quotient = Locus2Copies[k] / float(Locus2Copies[PrtCnvK6]);
            EXPECT_NEAR(data.GetItem(PrtCnvPrt2Variable)->Ratio, run.prt2, 0.005f);
            EXPECT_NEAR(data.GetItem(Prt2Reference)->Ratio, run.prt2Reference, 0.005f);
            EXPECT_NEAR(data.GetItem(PrtCnvPrt4Variable)->Ratio, run.prt4, 0.005f);
            EXPECT_EQ(data.GetItem(PrtCnvPrt2Variable)->Class, run.prt2Class);
            EXPECT_EQ(data.GetItem(PrtCnvPrt4Variable)->Class, run.prt4Class);
            // Over its own reference peak prt2 follows the quotient; prt4 alone does.
            EXPECT_NEAR(run.prt2 / run.prt2Reference / quotient, 1.0f, 0.25f) << quotient;
            EXPECT_NEAR(run.prt4 / quotient, 1.0f, 0.15f) << quotient;
        }
    }
}

// K2 with its trace as read, as a failed normalisation leaves it, among the
// normalised runs: against K6 its probes are on another scale and get no
// ratio and no call, in both compare types, while the other runs' locus-2
// probe still follows the published copy numbers. With K2 the reference, no
// other run is called; with the synthetic control, all but K2 are.
TEST_F(MLPAAnalysis, ARunLeftUnnormalisedIsNotCalled)
{
    constexpr int K2 = 1;
    ClProject asRead, mixed;
    ASSERT_TRUE(LoadPrtCnvMLPAProject(asRead, 7, 0));
    ASSERT_TRUE(LoadPrtCnvMLPAProject(mixed));
    ClSample *k2 = mixed.Samples.GetItem(K2);
    ASSERT_EQ(k2->Status.DyeFlags[0], 1);
    k2->AlleleData.Traces = asRead.Samples.GetItem(K2)->AlleleData.Traces;
    ASSERT_TRUE(k2->CallAlleles(mixed.Options, mixed.AnalysisType, nullptr, nullptr));
    k2->Status.DyeFlags[0] = 0;
    for (const int type : {ctMLPARatio, ctMLPARegression}) {
        SCOPED_TRACE(GetCompareTypeName(type));
        MLPADialogs().AnalysisSettings = [&](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = type;
            return true;
        };
        ASSERT_EQ(mixed.RunMLPA(), 1);
        ClMLPACompareSet &set = GetMLPACompareSet(mixed.Samples);
        set.SetReference(mixed.Samples.GetItem(PrtCnvK6));
        set.Compare(nullptr);
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE("K" + std::to_string(k + 1));
            const auto &data = set.FindUnit(mixed.Samples.GetItem(k))->GetCompareDataList();
            ASSERT_EQ(data.GetCount(), 11);
            if (k == K2) {
                for (const St_CompareData *datum : data.GetVector()) {
                    EXPECT_TRUE(IsNoRatioValue(datum->Ratio)) << datum->Ratio;
                    EXPECT_EQ(datum->Class, ccUnknown);
                }
                continue;
            }
            const float quotient = Locus2Copies[k] / float(Locus2Copies[PrtCnvK6]);
            EXPECT_NEAR(data.GetItem(PrtCnvPrt4Variable)->Ratio / quotient, 1.0f, 0.15f) << quotient;
            EXPECT_EQ(data.GetItem(PrtCnvPrt4Variable)->Class, quotient > 1.2f ? ccGain : ccEquivalent);
        }
        set.SetReference(k2);
        set.Compare(nullptr);
        for (int k = 0; k < 7; ++k) {
            if (k == K2)
                continue;
            const ClTraceCompareUnit *unit = set.FindUnit(mixed.Samples.GetItem(k));
            for (const St_CompareData *datum : unit->GetCompareDataList().GetVector())
                EXPECT_EQ(datum->Class, ccUnknown) << "K" << k + 1;
        }
        // The synthetic control merges the normalised runs' traces: K2, with
        // no ratio to score, is no longer a member.
        set.SetReference(&set.SyntheticSample);
        set.Compare(nullptr);
        const std::vector<ClSample *> &members = set.SyntheticSample.Members;
        EXPECT_EQ(members.size(), 6u);
        EXPECT_EQ(std::count(members.begin(), members.end(), k2), 0);
        for (int k = 0; k < 7; ++k) {
            const ClTraceCompareUnit *unit = set.FindUnit(mixed.Samples.GetItem(k));
            for (const St_CompareData *datum : unit->GetCompareDataList().GetVector())
                EXPECT_EQ(IsNoRatioValue(datum->Ratio), k == K2) << "K" << k + 1;
        }
    }
}

// The 96-well export imported: one synthetic sample per well with a peak per
// probe at 50.8 + 4.6 i bp, a panel named after the instrument's SN, the
// window opened on the comparison; the loop ends when the dialog is cancelled
// or when the window fails.
TEST_F(MLPAAnalysis, TheLuminexImportBuildsSamplesAndOpensTheWindow)
{
    struct St_Case {
        const char *name;
        bool windowResult;
        int dialogs; // shown before the loop ends
    };
    for (const St_Case c : {St_Case{"window closed", true, 3}, St_Case{"window failed", false, 1}}) {
        SCOPED_TRACE(c.name);
        ClProject imported;
        int shown = 0, windows = 0;
        MLPADialogs().LuminexData = [&](ClLuminex &luminex, QWidget *) {
            ++shown;
            if (shown == 1) {
                EXPECT_TRUE(luminex.LoadFile(TestDataPath("luminex/luminex_xPONENT_example01.csv")));
            }
            return shown < 3;
        };
        MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = ctMLPARatio;
            return true;
        };
        MLPADialogs().Window = [&](ClProject &p, QWidget *) {
            ++windows;
            EXPECT_EQ(&p, &imported);
            EXPECT_TRUE(GetMLPACompareSet(p.Samples).Option.IsLuminex);
            EXPECT_EQ(GetMLPACompareSet(p.Samples).GetUnitCount(), 96);
            return c.windowResult;
        };
        RunLuminexMLPAAnalysis(imported);
        EXPECT_EQ(shown, c.dialogs);
        EXPECT_EQ(windows, c.windowResult ? 2 : 1);
        ASSERT_EQ(imported.Samples.GetCount(), 96);
        ASSERT_NE(imported.CurrentPanel, nullptr);
        EXPECT_EQ(imported.CurrentPanel->GetPanelName(), "FM3DD12341234");
        ASSERT_EQ(imported.CurrentPanel->Loci.GetCount(), 1);
        EXPECT_EQ(imported.AnalysisType, 3);
        EXPECT_EQ(imported.StdColor, 3);
        EXPECT_EQ(imported.Samples.DyeCount, 4);
        const ClSample *first = imported.Samples.GetItem(0);
        EXPECT_EQ(first->Path, "1(1,A1)_Unknown1");
        EXPECT_EQ(first->AlleleData.Traces.GetRowCount(), 4);
        EXPECT_EQ(first->AlleleData.Traces.GetColCount(), 46 * 21 + 1000);
        const auto &peaks = first->AlleleData.AllelePeaks.GetVector();
        ASSERT_FALSE(peaks.empty());
        for (const St_AllelePeak *peak : peaks)
            EXPECT_EQ((peak->Position - 508) % 46, 0) << peak->Position;
        EXPECT_EQ(first->Panel, imported.CurrentPanel);
    }
}

TEST_F(MLPAAnalysis, TheLuminexImportShowsTheDialogAgainAfterACancelledSettings)
{
    ClProject imported;
    int shown = 0, windows = 0;
    MLPADialogs().LuminexData = [&](ClLuminex &luminex, QWidget *) {
        if (++shown == 1) {
            EXPECT_TRUE(luminex.LoadFile(TestDataPath("luminex/luminex_xPONENT_missing_optional_fields.csv")));
        }
        return shown < 2;
    };
    MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &, QWidget *) { return false; };
    MLPADialogs().Window = [&](ClProject &, QWidget *) { return ++windows > 0; };
    RunLuminexMLPAAnalysis(imported);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(imported.Samples.GetCount(), 12) << "all twelve wells";
}

// On the 96-well export the mean normalisation leaves the weak wells (mean
// below 1/100 of the strongest) in raw fluorescence, 20 to 190 times the
// normalised wells' values. The synthetic control, built with the project's
// standard dye, size standard and options, has a peak for every probe, and
// scoring the wells against it makes a normalised well the reference. The 66
// wells whose normalisation failed are on another scale than the reference:
// none of their probes gets a ratio or a call (raw against normalised, each
// would read Gain). With no well flagged as normalised, all are on one scale
// and every well is compared.
TEST_F(MLPAAnalysis, TheLuminexReferenceIsANormalisedWell)
{
    struct St_Case {
        const char *name;
        bool noneNormalised;
    };
    for (const St_Case c : {St_Case{"the export as read", false}, St_Case{"no well flagged", true}}) {
        SCOPED_TRACE(c.name);
        ClProject imported;
        int shown = 0;
        MLPADialogs().LuminexData = [&](ClLuminex &luminex, QWidget *) {
            if (++shown == 1) {
                EXPECT_TRUE(luminex.LoadFile(TestDataPath("luminex/luminex_xPONENT_example01.csv")));
            }
            return shown == 1;
        };
        MLPADialogs().AnalysisSettings = [&](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = ctMLPARatio;
            if (c.noneNormalised)
                for (ClSample *sample : imported.Samples.GetVector())
                    sample->Status.DyeFlags[0] = 0;
            return true;
        };
        std::string reference;
        int normalised = 0, failed = 0, referenceFlag = -1, syntheticPeaks = -1, failedUnknown = 0;
        bool syntheticBuilt = false;
        std::vector<float> ratios;
        MLPADialogs().Window = [&](ClProject &p, QWidget *) {
            ClMLPACompareSet &set = GetMLPACompareSet(p.Samples);
            syntheticBuilt = !set.SyntheticSample.NeedsRebuild;
            syntheticPeaks = set.SyntheticSample.AlleleData.AllelePeaks.GetCount();
            const ClSample *chosen = set.GetReferenceSample();
            reference = chosen ? chosen->Path : "";
            referenceFlag = chosen ? chosen->Status.DyeFlags[0] : -1;
            for (const ClTraceCompareUnit *unit : set.GetVector()) {
                if (unit->GetSample() == chosen)
                    continue;
                const bool flagged = unit->GetSample()->Status.DyeFlags[0] != 0;
                (flagged || c.noneNormalised ? normalised : failed) += 1;
                for (const St_CompareData *datum : unit->GetCompareDataList().GetVector()) {
                    if (flagged || c.noneNormalised)
                        ratios.push_back(datum->Ratio);
                    else if (IsNoRatioValue(datum->Ratio) && datum->Class == ccUnknown)
                        ++failedUnknown;
                }
            }
            return true;
        };
        RunLuminexMLPAAnalysis(imported);
        EXPECT_TRUE(syntheticBuilt);
        EXPECT_EQ(syntheticPeaks, 21) << "one per probe";
        EXPECT_NE(reference, "27(1,C4)_Unknown27");
        EXPECT_EQ(referenceFlag, c.noneNormalised ? 0 : 1) << reference;
        EXPECT_EQ(normalised, c.noneNormalised ? 95 : 29) << "30 wells normalised, the reference among them";
        EXPECT_EQ(failed, c.noneNormalised ? 0 : 66);
        EXPECT_EQ(failedUnknown, failed * 21);
        ASSERT_EQ(ratios.size(), size_t(normalised * 21));
        EXPECT_EQ(std::count_if(ratios.begin(), ratios.end(), [](float r) { return IsNoRatioValue(r); }), 0);
        if (c.noneNormalised)
            continue;
        std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
        const float median = ratios[ratios.size() / 2];
        EXPECT_GT(median, 0.67f) << "the normalised wells' ratios lie around 1";
        EXPECT_LT(median, 1.5f);
    }
}

} // namespace
