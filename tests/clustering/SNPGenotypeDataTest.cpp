// The SNP data of one sample: SNPs from the panel, the peaks in their bins,
// flank slopes, the peak width and the thresholds with their deleted marks.

#include "SNPFixtures.h"

#include "settings/FragConfig.h"
#include "model/sample/ProjectHooks.h"
#include "modules/clustering/snp/SNPlexClusterArray.h"
#include "security/core/AccessRights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Grants every right and counts what is asked.
struct St_RightLog {
    // The answer to each request. It is read when the check is called, so a test can change it
    // after handing out the check.
    bool grant = true;
    std::vector<int> asked;
    ClSNPPeakMarks::TRightCheck Check()
    {
        // The check keeps a pointer to this log, so the log must outlive the model that holds the
        // check.
        return [this](int operation) {
            asked.push_back(operation);
            return grant;
        };
    }
};

// Flattens each SNP to "title:first,second" so that one comparison covers count, order, titles and
// allele names.
std::vector<std::string> SNPTitles(const ClSNPlexClusterArray &model)
{
    std::vector<std::string> titles;
    for (const ClClusterDescription *d : model.Descriptions.GetVector())
        titles.push_back(d->title + ":" + d->firstAllele + "," + d->secondAllele);
    return titles;
}

TEST(SNPGenotypeData, SNPsComeFromTwoBinMarkersOrSingleBinPairs)
{
    St_SNPAnalysisOption option;
    St_RightLog rights;
    // Only markers with exactly two bins become SNPlex SNPs: M1 and M3 stay, while M0 with one bin
    // and M2 with three are left out.
    ClSNPTestProject snplex = ClSNPTestProject::SNPlex({1, 2, 3, 2});
    snplex.AddSample({});
    ClSNPlexClusterArray snplexModel(snplex.Samples(), &option, snplex.analysisType, rights.Check());
    ASSERT_TRUE(snplexModel.Build());
    EXPECT_EQ(SNPTitles(snplexModel), (std::vector<std::string>{"M1:AM1,BM1", "M3:AM3,BM3"}));

    ClSNPTestProject snapshot = ClSNPTestProject::SNaPshot(2);
    snapshot.AddSample({});
    ClSNPlexClusterArray snapshotModel(snapshot.Samples(), &option, snapshot.analysisType, rights.Check());
    ASSERT_TRUE(snapshotModel.Build());
    // In SNaPshot data two neighbouring single-bin markers form one SNP, and its title joins both
    // marker names with a slash.
    EXPECT_EQ(SNPTitles(snapshotModel),
              (std::vector<std::string>{"snp0a/snp0b:Asnp0a,Asnp0b", "snp1a/snp1b:Asnp1a,Asnp1b"}));
    const ClSNPlexCluster &data = *snapshotModel.GetItem(0);
    // A sample without peaks still gets one entry per SNP, with null peaks and zero slopes, so
    // readers must test the peak pointers.
    ASSERT_EQ(data.SNPs.GetCount(), 2);
    EXPECT_EQ(data.SNPs.GetItem(0)->PeakA, nullptr);
    EXPECT_EQ(data.SNPs.GetItem(0)->PeakB, nullptr);
    EXPECT_EQ(data.SNPs.GetItem(0)->SlopeA, 0.0f);
    EXPECT_EQ(data.SNPs.GetItem(0)->SlopeB, 0.0f);
}

TEST(SNPGenotypeData, SampleWithoutPanelHasNoSNPs)
{
    ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
    ClSample &sample = project.AddSample({{100, 500, 5}});
    // Only the sample's own panel pointer is cleared; the allele data still points at the panel.
    // Finding no SNPs shows that the sample's pointer decides.
    sample.Panel = nullptr;
    ClSNPlexCluster data(&sample);
    data.AnalysisType = project.analysisType;
    data.BuildLocusPeaks();
    EXPECT_EQ(data.SNPs.GetCount(), 0);
}

// One peak on allele A with the slope and peak width expected from it. The slope is the mean of
// both flanks, and the width is 3 in the cases with limit 0. With limit 100 the peak of height 60
// is counted, and its flank of 4 points gives 4.
struct St_SlopeCase {
    const char *name;
    int height;
    int flank; // both sides; the right flank is cut to zero width when set
    bool zeroRightFlank;
    int deviationLimit;
    float slope;
    float width;
};

TEST(SNPGenotypeData, SlopesAndPeakWidth)
{
    const St_SlopeCase cases[] = {
        {"triangle", 500, 5, false, 0, 100.0f, 3.0f},
        {"narrow", 60, 2, false, 0, 30.0f, 3.0f},
        {"width counted below the limit", 60, 4, false, 100, 15.0f, 4.0f},
        {"zero-width flank adds 0", 500, 5, true, 0, 50.0f, 3.0f},
    };
    for (const St_SlopeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
        ClSample &sample = project.AddSample({{project.BinSize(0, 0), c.height, c.flank}});
        // Moving the end onto the top leaves the right flank without points while the trace stays
        // as it was. The left slope of 100 and a right slope of 0 still average over two flanks,
        // which gives 50.
        if (c.zeroRightFlank)
            sample.AlleleData.AllelePeaks.GetItem(0)->End = sample.AlleleData.AllelePeaks.GetItem(0)->Position;
        St_SNPAnalysisOption option;
        option.DeviationLimit = c.deviationLimit;
        // This test builds the data of one sample without the cluster array, so the option and the
        // analysis type have to be set by hand before the build.
        ClSNPlexCluster data(&sample);
        data.Option = &option;
        data.AnalysisType = project.analysisType;
        data.BuildLocusPeaks();
        ASSERT_EQ(data.SNPs.GetCount(), 1);
        ASSERT_NE(data.SNPs.GetItem(0)->PeakA, nullptr);
        EXPECT_EQ(data.SNPs.GetItem(0)->PeakB, nullptr);
        EXPECT_FLOAT_EQ(data.SNPs.GetItem(0)->SlopeA, c.slope);
        EXPECT_EQ(data.SNPs.GetItem(0)->SlopeB, 0.0f);
        EXPECT_EQ(data.PeakWidth, c.width);
    }
}

// The flag inside the peak is the state before the build; the one at the end is the state expected
// after it.
struct St_ThresholdCase {
    const char *name;
    St_TrianglePeak peak;
    int minIntensity;
    bool deleted;
};

TEST(SNPGenotypeData, ThresholdsDeleteFailingPeaksAndRestorePassingOnesWithoutComment)
{
    // The slope limit is inclusive: 4000 / 1000 = 4 fails, 25 / 5 = 5 passes. The intensity limit
    // works on its own, as 400 / 2 = 200 is steep enough but 400 is below 500. A comment blocks
    // only the restoring of a deleted peak; it does not protect a failing one from deletion.
    const St_ThresholdCase cases[] = {
        {"default: slope below 5 whatever the height", {100, 4000, 1000}, 0, true},
        {"slope 5 passes", {100, 25, 5}, 0, false},
        {"below the minimum intensity", {100, 400, 2}, 500, true},
        {"deleted without comment, now passing, is restored", {100, 400, 2, "", true}, 0, false},
        {"deleted with comment stays deleted", {100, 400, 2, "<Deleted>", true}, 0, true},
        {"commented failing peak is deleted", {100, 4, 1, "kept", false}, 0, true},
    };
    for (const St_ThresholdCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
        ClSample &sample = project.AddSample({c.peak});
        St_SNPAnalysisOption option;
        option.MinIntensity = c.minIntensity;
        St_RightLog rights;
        ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, rights.Check());
        ASSERT_TRUE(model.Build());
        EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(0)->Deleted, c.deleted ? 1 : 0);
        // The regrouped lists follow the flag.
        ASSERT_EQ(sample.AlleleData.ActiveMarkerPeaks.size(), 1u);
        EXPECT_EQ(sample.AlleleData.ActiveMarkerPeaks[0].size(), c.deleted ? 0u : 1u);
    }
}

// Runs the threshold pass with history recording on and counts the modified marks. Both the
// recording flag and the handler are shared beyond the test, so they are saved before and put back
// afterwards.
class SNPPeakRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        recording = FragConfig.DoDataEditHistoryRecord;
        FragConfig.DoDataEditHistoryRecord = true;
        // The handler captures this fixture, so it must be replaced again before the fixture is
        // destroyed.
        previous = SetProjectModifiedHandler([this] { ++modified; });
    }
    void TearDown() override
    {
        SetProjectModifiedHandler(previous);
        FragConfig.DoDataEditHistoryRecord = recording;
    }

    bool recording = false;
    TProjectModifiedHandler previous;
    int modified = 0;
};

TEST_F(SNPPeakRights, GrantedRightsChangeTheProjectWithHistoryAndModifiedMark)
{
    ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
    // A failing peak of allele A, a deleted passing peak of allele B.
    ClSample &sample = project.AddSample({{project.BinSize(0, 0), 4, 1}, {project.BinSize(0, 1), 500, 5, "", true}});
    St_SNPAnalysisOption option;
    St_RightLog rights;
    ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, rights.Check());
    ASSERT_TRUE(model.Build());
    // Each kind of change asks for its own right, the deletion first. Peak A has slope 4 and fails
    // the limit of 5; peak B has slope 100 and passes.
    EXPECT_EQ(rights.asked, (std::vector<int>{OpDeleteAlleles, OpUndeleteAlleles}));
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(0)->Deleted, 1);
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(1)->Deleted, 0);
    // One mark for the deletion and one for the restoring.
    EXPECT_EQ(modified, 2);
    ASSERT_EQ(sample.AlleleEditHistories.size(), 2u);
    EXPECT_EQ(sample.AlleleEditHistories[0].GetCount(), 1);
    EXPECT_EQ(sample.AlleleEditHistories[1].GetCount(), 1);
    // With the rights granted the changes went into the peaks themselves, so the model has no
    // differing marks to remember.
    EXPECT_EQ(model.Marks.GetPrivateMarkCount(), 0);

    // A second pass changes nothing and asks nothing again.
    model.ApplyPeakThresholds();
    // The counters run on from the first pass, so equal values prove that peaks already in the
    // right state cause neither a change nor a question.
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(rights.asked.size(), 2u);
}

TEST_F(SNPPeakRights, RefusedRightsKeepTheProjectAndActOnPrivateMarks)
{
    ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
    ClSample &sample = project.AddSample({{project.BinSize(0, 0), 4, 1}, {project.BinSize(0, 1), 500, 5, "", true}});
    St_SNPAnalysisOption option;
    St_RightLog rights;
    // Must come before the build, which already applies the thresholds and asks for the rights.
    rights.grant = false;
    ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, rights.Check());
    ASSERT_TRUE(model.Build());
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(0)->Deleted, 0);
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(1)->Deleted, 1);
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(sample.AlleleEditHistories.empty());
    // Both wanted changes are held in the model, one private mark per peak, while the project's
    // flags, history and modified state stay untouched.
    EXPECT_EQ(model.Marks.GetPrivateMarkCount(), 2);
    // The calls read the module's marks: A is gone, B is there.
    const ClClusterUnit &unit = *model.Clusters.GetItem(0)->GetItem(0);
    // x is the height of allele A and y that of allele B. With A privately deleted only B counts,
    // hence genotype 0, homozygous B.
    EXPECT_EQ(unit.x, 0.0f);
    EXPECT_EQ(unit.y, 500.0f);
    EXPECT_EQ(unit.genotype, 0);

    // Thresholds that pass allele A again drop its private mark.
    option.MinDeviation = 0;
    model.ApplyPeakThresholds();
    model.BuildClusters();
    EXPECT_EQ(model.Marks.GetPrivateMarkCount(), 1);
    // The unit is fetched anew, because the clusters were rebuilt since the earlier reference was
    // taken.
    EXPECT_EQ(model.Clusters.GetItem(0)->GetItem(0)->x, 4.0f);
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetItem(0)->Deleted, 0);
}

} // namespace
