// LOH on the shared Identifiler runs with the positive control as the control:
// a copy of it, a copy whose first allele is scaled to 30 % at two markers and
// called again, and the mixture run.

#include "LOHScaledRun.h"
#include "tracecompare/IdentifilerRuns.h"

#include "analysis/text/TextConvert.h"
#include "modules/instability/loh/LOHCompare.h"
#include "panels/model/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The runs are loaded, scaled and called once for the suite and shared through static members.
// Each test builds its own compare group over them, so no reference choice or result passes from
// one test to the next.
class LOHIdentifiler : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        project = new St_IdentifilerProject();
        copy = project->AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control copy.fsa",
                               IdentifilerAnalysisType);
        scaled = project->AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control scaled.fsa",
                                 IdentifilerAnalysisType);
        ScaleAndCallAgain();
        failed = project->AddRun("../prt-cnv/no_peaks.fsa", SampleType_Normal, "no_peaks.fsa",
                                 IdentifilerAnalysisType);
        // Its flat standard channel still matches the Identifiler standard with a
        // low score here; the analysis sees it as the project keeps it, size call failed.
        failed->Status.SizeCallScore = 0;
    }
    static void TearDownTestSuite()
    {
        // The run pointers came from this project's AddRun, so they are not deleted one by one and
        // must not be used after this line.
        delete project;
        project = nullptr;
    }

    // Needs the scaled run and the project's panel in place. Scaling multiplies only the trace, so
    // the called peaks keep their old values until CallAlleles reads the trace again.
    static void ScaleAndCallAgain()
    {
        scaledMarkers = ::ScaleFirstAlleles(scaled, *project->Panel);
        // Two is also where ScaleFirstAlleles stops; fewer means the run lacked heterozygous
        // markers with alleles far enough apart.
        ASSERT_EQ(scaledMarkers.size(), 2u);
        ASSERT_TRUE(scaled->CallAlleles(project->Options, IdentifilerAnalysisType, nullptr, nullptr));
    }

    static St_IdentifilerProject *project;
    static ClSample *copy, *scaled, *failed;
    static std::set<const ClLocus *> scaledMarkers;
};

St_IdentifilerProject *LOHIdentifiler::project = nullptr;
ClSample *LOHIdentifiler::copy = nullptr;
ClSample *LOHIdentifiler::scaled = nullptr;
ClSample *LOHIdentifiler::failed = nullptr;
std::set<const ClLocus *> LOHIdentifiler::scaledMarkers;

TEST_F(LOHIdentifiler, CopyRetainsScaledAllelesAreLostMixtureAllelesAreNotCalled)
{
    ClSample *control = project->PositiveControl();
    ClSample *mixture = project->Samples[3].get();
    ClLOHCompareGroup group;
    group.Option = St_LOHOption();
    // The flags run parallel to the samples: only the control is marked, and AutoSelectReferences
    // is expected to pick it.
    ClLOHCompareSet *set =
        group.FindOrCreateCompareSet({control, copy, scaled, mixture}, {true, false, false, false});
    group.SetPanel(project->Panel.get());
    group.AutoSelectReferences();
    // Every ratio below is relative to this reference, so a different choice ends the test here.
    ASSERT_EQ(set->GetReferenceSample(), control);
    group.ApplyQuantification();
    group.CompareAll();
    group.ComputePeakNormalization();

    // Each unit must hold one entry per panel marker, so that index m means the same marker in all
    // four units.
    const int markers = project->Panel->Loci.GetCount();
    const ClLOHCompareUnit *self = group.FindUnit(control);
    const ClLOHCompareUnit *copyUnit = group.FindUnit(copy);
    const ClLOHCompareUnit *scaledUnit = group.FindUnit(scaled);
    const ClLOHCompareUnit *mixtureUnit = group.FindUnit(mixture);
    for (const ClLOHCompareUnit *u : {self, copyUnit, scaledUnit, mixtureUnit})
        ASSERT_EQ(u->GetLocusDataCount(), markers);
    int heterozygous = 0, homozygous = 0, mixtureExtra = 0;
    for (int m = 0; m < markers; ++m) {
        const St_LOHLocusData *c = copyUnit->GetLocusData(m);
        SCOPED_TRACE(c->Locus->GetMarkerTitle());
        // The expected state comes from the control's own called peaks: two make the marker
        // heterozygous and comparable, any other number means no call.
        const size_t alleles = MarkerPeaks(control, c->Locus).size();
        const bool het = alleles == 2;
        heterozygous += het ? 1 : 0;
        homozygous += alleles == 1 ? 1 : 0;
        // In these checks state 2 is a compared marker without loss, 1 a loss and 0 no call.
        EXPECT_EQ(self->GetLocusData(m)->LOHState, het ? 2 : 0);
        EXPECT_EQ(c->LOHState, het ? 2 : 0);
        EXPECT_EQ(GetLOHLocusText(c, lrcLOHRatio), het ? "1.00" : "");
        const St_LOHLocusData *s = scaledUnit->GetLocusData(m);
        if (scaledMarkers.count(s->Locus)) {
            EXPECT_EQ(s->LOHState, 1);
            // With the first allele at 0.3 of its height, the control's allele ratio divided by
            // this run's is 1 / 0.3, about 3.33; 3.03 to 3.63 passes.
            EXPECT_NEAR(s->LOHRatio, 1.0f / 0.3f, 0.3f);
        } else {
            EXPECT_EQ(s->LOHState, het ? 2 : 0);
        }
        const St_LOHLocusData *x = mixtureUnit->GetLocusData(m);
        // True if the mixture has a peak at a site where the control has none.
        const bool extra = std::any_of(x->Data.begin(), x->Data.end(), [](const St_CompareData *d) {
            return d->ComparePeak && !d->Site->ReferencePeak;
        });
        if (extra) {
            ++mixtureExtra;
            EXPECT_EQ(x->LOHState, 0);
        }
        if (!het) {
            EXPECT_EQ(x->LOHState, 0);
        }
    }
    // These counts prove that the branches above really ran; without them a panel with no such
    // markers would pass unnoticed.
    EXPECT_GT(heterozygous, 4);
    EXPECT_GT(homozygous, 0);
    EXPECT_GT(mixtureExtra, 0);
    // The copy's peaks are the control's: every factor is 1.
    for (int d = 0; d < 4; ++d)
        EXPECT_FLOAT_EQ(copyUnit->PeakNormalization[d], 1.0f) << d;
}

TEST_F(LOHIdentifiler, LaneScoresWaitForTheReferenceChoiceAndEqualTheEnginesOwn)
{
    ClSample *control = project->PositiveControl();
    const std::vector<ClSample *> samples = {control, copy, scaled, project->Samples[3].get()};
    ClLOHCompareGroup group;
    group.Option = St_LOHOption();
    ClLOHCompareSet *set = group.FindOrCreateCompareSet(samples, {true, false, false, false});
    group.SetPanel(project->Panel.get());
    group.AutoSelectReferences();
    group.CompareAll();
    // CompareAll leaves the lane scores open; they are settled by the time GetCandidates returns,
    // as the checks below show.
    for (const ClTraceCompareUnit *unit : set->GetVector())
        EXPECT_TRUE(unit->HasPendingLaneScores());
    std::vector<ClTraceCompareUnit *> candidates;
    set->GetCandidates(candidates, 50);

    // The engine's unit of the same ratio compare scores them with its data.
    ClTraceCompareSet plain;
    // The plain set must use the same compare type, panel and reference, or its scores could not
    // serve as the yardstick.
    plain.SetCompareType(ctMLPARatio);
    for (ClSample *s : samples)
        plain.CreateUnit(s);
    plain.SetPanel(project->Panel.get());
    plain.SetReference(control);
    plain.Compare(nullptr);
    for (ClSample *s : samples) {
        SCOPED_TRACE(s->GetDisplayName(false));
        // Units are paired by sample, so the order within either set does not matter.
        const ClTraceCompareUnit *deferred = set->FindUnit(s), *eager = plain.FindUnit(s);
        EXPECT_FALSE(deferred->HasPendingLaneScores());
        EXPECT_FALSE(eager->HasPendingLaneScores());
        EXPECT_EQ(deferred->IsValidSample, eager->IsValidSample);
        // Compared exactly, without tolerance: deferring the scores must not change them.
        for (int dye = 0; dye < CompareDyeCount; ++dye)
            EXPECT_EQ(deferred->LaneScores[dye], eager->LaneScores[dye]) << dye;
        // Rules out a match of two scores that were both left at zero.
        EXPECT_GT(eager->LaneScores[0], 0.0f);
    }
}

TEST_F(LOHIdentifiler, ARunWhoseSizeCallFailedGetsNoCall)
{
    ClSample *control = project->PositiveControl();
    ClLOHCompareGroup group;
    group.Option = St_LOHOption();
    group.FindOrCreateCompareSet({control, failed}, {true, false});
    group.SetPanel(project->Panel.get());
    group.AutoSelectReferences();
    group.CompareAll();
    const ClLOHCompareUnit *unit = group.FindUnit(failed);
    // A failed run still gets an entry for every marker, so the loop below has something to check.
    ASSERT_EQ(unit->GetLocusDataCount(), project->Panel->Loci.GetCount());
    for (const St_LOHLocusData *d : unit->LocusData.GetVector()) {
        EXPECT_EQ(d->LOHState, 0) << d->Locus->GetMarkerTitle();
        // Without a call the ratio text is empty, not a number such as 0.00.
        EXPECT_EQ(GetLOHLocusText(d, lrcLOHRatio), "");
    }
}

} // namespace
