// A recalibration in an MLPA project of the copy-number runs: the sample's
// unit in the MLPA comparison (K6 the reference) is normalised, called and
// compared again as a fresh run of the project with the same calibration
// would; a comparison left by a processing run, whose peaks are gone, takes
// the samples' peaks anew before it is read.

#include "PrtCnvMLPAProject.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "editors/calibtrace/CalibrationTrace.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int K3 = 2;
constexpr int Prt2Reference = PrtCnvPrt2Variable - 1;

// Per sample, the ratio of every site against the set's reference.
using TRatios = std::vector<std::vector<float>>;

class MLPARecalibration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
        RegisterModule(RegisterMLPAModule);
        saved = MLPADialogs();
        MLPADialogs() = St_MLPADialogs();
        MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = ctMLPARatio;
            return true;
        };
    }
    void TearDown() override
    {
        MLPADialogs() = saved;
        SetUseOldCalibrationAsker(nullptr);
        FragConfig.KeepOldCalibration = false;
        FragConfig.OldCalibrationAnswered = false;
        UnregisterModule("MLPA");
        UnregisterModule("Trace Compare");
    }

    // The MLPA analysis of the project with K6 as the reference.
    static void CompareAgainstK6(ClProject &project)
    {
        ASSERT_EQ(project.RunMLPA(), 1);
        ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
        set.SetReference(project.Samples.GetItem(PrtCnvK6));
        set.Compare(nullptr);
    }
    static TRatios Ratios(ClProject &project)
    {
        TRatios ratios;
        const ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
        for (int k = 0; k < project.Samples.GetCount(); ++k) {
            ratios.emplace_back();
            for (const St_CompareData *datum : set.FindUnit(project.Samples.GetItem(k))->GetCompareDataList().GetVector())
                ratios.back().push_back(datum->Ratio);
        }
        return ratios;
    }
    // The sample's matched point at the size moved by the scans.
    static void MovePoint(ClSample &sample, int tenths, int scans)
    {
        for (St_Point &p : sample.MatchedPoints)
            if (p.y == tenths) {
                p.x += scans;
                return;
            }
        ADD_FAILURE() << "no matched point at " << tenths;
    }
    // The project processed again, every sample keeping its calibration.
    static void RunAgainKeepingCalibrations(ClProject &project)
    {
        SetUseOldCalibrationAsker([](uint8_t &keep) {
            keep = 1;
            return uint8_t(1);
        });
        ASSERT_EQ(project.RunStages(0, 1), 1);
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    St_MLPADialogs saved;
};

// The 200 bp point moved by 3 scans, on K3, on K6, the MLPA window's
// reference, and on K5, the processing run's, in both orders: the window run
// before the recalibration (K6 is then the comparison's reference, and every
// sample is compared again), and the usual one, a processing run (whose
// comparison holds freed peaks, K5 its reference) followed by the
// recalibration and then the window.
TEST_F(MLPARecalibration, TheSampleIsComparedAsInAFreshRunWithItsCalibration)
{
    // A recalibration calls the alleles on the sized trace as it is; a
    // processing run first takes the baseline off the allele layer once more.
    // On K3 and K6 that pass moves a site's peak by at most 1.5 units; on K5
    // it takes 3.7 to 5.9 units off the peaks of sites 4 to 10, up to 0.2 %
    // of a peak (5.9 of 2937 at site 6), and K5's normalised heights follow
    // within 3 units (2955 against 2958 at site 10, over K6's 2791: 0.10 %).
    // The other samples' traces are those of the fresh run.
    struct St_Moved {
        int Sample;
        float Tolerance; // of its own ratios, times the ratio above 1
    };
    constexpr int K5 = 4;
    const St_Moved rows[] = {{K3, 0.001f}, {PrtCnvK6, 0.001f}, {K5, 0.002f}};

    TRatios before;
    {
        ClProject unmoved;
        ASSERT_TRUE(LoadPrtCnvMLPAProject(unmoved));
        CompareAgainstK6(unmoved);
        before = Ratios(unmoved);
    }
    EXPECT_NEAR(before[K3][PrtCnvPrt2Variable], 2.893f, 0.005f);
    EXPECT_NEAR(before[K3][Prt2Reference], 1.287f, 0.005f);
    for (const bool windowFirst : {true, false})
        for (const St_Moved &row : rows) {
            const int moved = row.Sample;
            SCOPED_TRACE(std::string(windowFirst ? "window first, " : "usual order, ") + "K" +
                         std::to_string(moved + 1));
            ClProject project, fresh;
            ASSERT_TRUE(LoadPrtCnvMLPAProject(project));
            if (windowFirst)
                CompareAgainstK6(project);

            ClSample &sample = *project.Samples.GetItem(moved);
            MovePoint(sample, 2000, 3);
            ApplySampleCalibration(sample, project.Options, project.AnalysisType, nullptr, &project.Samples);
            if (!windowFirst)
                CompareAgainstK6(project);
            const TRatios after = Ratios(project);

            ASSERT_TRUE(LoadPrtCnvMLPAProject(fresh));
            fresh.Samples.GetItem(moved)->MatchedPoints = sample.MatchedPoints;
            RunAgainKeepingCalibrations(fresh);
            CompareAgainstK6(fresh);
            const TRatios expected = Ratios(fresh);

            ASSERT_EQ(after.size(), expected.size());
            for (size_t k = 0; k < after.size(); ++k) {
                ASSERT_EQ(after[k].size(), 11u);
                ASSERT_EQ(after[k].size(), expected[k].size());
                for (size_t i = 0; i < after[k].size(); ++i) {
                    // K3's within 0.001; the others within 0.1 % above 1, as the
                    // recalibrated trace differs from a processed one by a few
                    // units; the recalibrated sample's within its row's.
                    const float scale = k == size_t(K3) ? 1.0f : std::max(1.0f, expected[k][i]);
                    const float tolerance = (k == size_t(moved) ? row.Tolerance : 0.001f) * scale;
                    EXPECT_NEAR(after[k][i], expected[k][i], tolerance) << "K" << k + 1 << " site " << i;
                }
            }
            if (moved == K3) {
                EXPECT_GT(std::fabs(after[K3][PrtCnvPrt2Variable] - before[K3][PrtCnvPrt2Variable]), 0.01f);
                EXPECT_GT(std::fabs(after[K3][Prt2Reference] - before[K3][Prt2Reference]), 0.01f);
            }
        }
}

// The processing run's comparison points at allele peaks that its last
// allele call freed. A recalibration of K3 or of the comparison's reference
// (whose sites are rebuilt from every unit) renews those peaks from the
// samples before it reads any: the sample's trace is normalised, and every
// unit is left current, its data on the sites and peaks as they now are.
TEST_F(MLPARecalibration, AComparisonWhosePeaksAreGoneIsNotRead)
{
    for (const bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "the reference" : "K3");
        ClProject project;
        ASSERT_TRUE(LoadPrtCnvMLPAProject(project));
        ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
        ASSERT_NE(set.Reference.ReferenceUnit, nullptr);
        EXPECT_FALSE(set.Reference.ReferenceUnit->HasCurrentPeaks());
        ClSample &sample = reference ? *set.GetReferenceSample() : *project.Samples.GetItem(K3);
        ASSERT_NE(project.Samples.IndexOf(&sample), -1) << "a sample of the list";
        ASSERT_NE(reference, &sample == project.Samples.GetItem(K3));
        ASSERT_NE(set.FindUnit(&sample), nullptr);

        MovePoint(sample, 2000, 3);
        ClSample *const chosen = set.GetReferenceSample();
        ApplySampleCalibration(sample, project.Options, project.AnalysisType, nullptr, &project.Samples);
        EXPECT_EQ(set.GetReferenceSample(), chosen);
        for (const ClTraceCompareUnit *unit : set.GetVector()) {
            EXPECT_TRUE(unit->HasCurrentPeaks());
            // Read through, so that a datum left on a freed site or peak shows.
            for (const St_CompareData *datum : unit->GetCompareDataList().GetVector()) {
                ASSERT_NE(datum->Site, nullptr);
                EXPECT_GT(datum->Site->GetSize(), 0.0f);
                if (datum->ComparePeak) {
                    EXPECT_EQ(datum->ComparePeak->GetDye(), datum->Site->Dye);
                }
            }
        }
        const DynMatrix traces = sample.AlleleData.Traces;
        // The recalibration alone leaves the trace as processed, not normalised.
        ApplySampleCalibration(sample, project.Options, project.AnalysisType);
        EXPECT_FALSE(std::equal(traces.GetRow(0), traces.GetRow(0) + traces.GetColCount(),
                                sample.AlleleData.Traces.GetRow(0)));

        // Compared afresh, the set is current again.
        CompareAgainstK6(project);
        for (const ClTraceCompareUnit *unit : set.GetVector())
            EXPECT_TRUE(unit->HasCurrentPeaks());
    }
}

} // namespace
