// Intensity pairs and the three-cluster genotype calls of every SNP: the edge
// cases of the calling, a 96-sample SNaPshot fixture against a k-means peer,
// the peak-edit road and the real Identifiler runs read as a SNPlex project.

#include "SNPFixtures.h"
#include "sample/SampleFixtures.h"

#include "common/TestFiles.h"
#include "modules/clustering/snp/SNPlexClusterArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Answers yes to whichever right the model asks for, so no call in these tests is held back by
// user rights.
ClSNPPeakMarks::TRightCheck GrantAll()
{
    return [](int) { return true; };
}

// One sample's peaks and the unit expected from them: x is the intensity of allele A, y that of
// allele B. Genotype 2 is A alone, 1 both, 0 B alone and -1 no call.
struct St_UnitCase {
    const char *name;
    std::vector<St_TrianglePeak> peaks; // on SNP 0 of a one-SNP SNPlex panel
    int deviationLimit;
    float x, y;
    int status;
    int genotype;
};

TEST(SNPClusterCalling, IntensityPairsAndCallsOfSingleUnits)
{
    // Every case joins 30 well-separated samples of the three genotypes, so
    // that the centres are trained; the case's sample is the last one.
    const float a = 100, b = 110;
    const St_UnitCase cases[] = {
        {"allele A only", {{a, 900, 2}}, 0, 900, 0, 1, 2},
        {"allele B only", {{b, 900, 2}}, 0, 0, 900, 1, 0},
        {"both missing", {}, 0, 0, 0, 0, -1},
        {"both deleted by the thresholds", {{a, 4, 1}, {b, 4, 1}}, 0, 0, 0, 0, -1},
        {"weak but called", {{a, 40, 2}, {b, 40, 2}}, 0, 40, 40, 1, 1},
        {"deviation limit: heights 60, 40 give width x slope", {{a, 60, 4}, {b, 40, 4}}, 100, 4 * 15.0f,
         4 * 10.0f, 1, 1},
        {"deviation limit: height 150 keeps the heights", {{a, 150, 4}, {b, 40, 4}}, 100, 150, 40, 1, 2},
    };
    for (const St_UnitCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
        // The training samples cycle through the genotypes with slightly different heights: q = 0
        // has B at 1800, q = 1 has A at 901 and B at 949, q = 2 has A at 1802. The three groups
        // thus lie near the two axes and the diagonal.
        for (int q = 0; q < 30; ++q) {
            const int g = q % 3;
            std::vector<St_TrianglePeak> peaks;
            if (g >= 1)
                peaks.push_back({a, g == 2 ? 1800 + q : 900 + q, 2});
            if (g <= 1)
                peaks.push_back({b, g == 0 ? 1800 + q : 950 - q, 2});
            project.AddSample(peaks);
        }
        project.AddSample(c.peaks);
        // The model is given the option's address, so the option is declared before the model and
        // outlives it.
        St_SNPAnalysisOption option;
        option.DeviationLimit = c.deviationLimit;
        ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, GrantAll());
        ASSERT_TRUE(model.Build());
        ASSERT_EQ(model.GetSNPCount(), 1);
        const ClCluster &cluster = *model.Clusters.GetItem(0);
        ASSERT_EQ(cluster.GetCount(), 31);
        for (int q = 0; q < 30; ++q)
            EXPECT_EQ(cluster.GetItem(q)->genotype, q % 3) << q;
        // Units keep the order in which samples were added, so index 30 is the case's sample after
        // the 30 training ones.
        const ClClusterUnit &unit = *cluster.GetItem(30);
        EXPECT_FLOAT_EQ(unit.x, c.x);
        EXPECT_FLOAT_EQ(unit.y, c.y);
        EXPECT_EQ(unit.status, c.status);
        EXPECT_EQ(unit.genotype, c.genotype);
        // A unit without a call must carry no leftover probability.
        if (c.genotype < 0) {
            EXPECT_EQ(unit.probability, 0.0f);
        }
    }
}

// Build() refuses an empty sample list and leaves the model empty. The later calls must then find
// nothing to do instead of reaching for clusters that don't exist.
TEST(SNPClusterCalling, ProjectWithoutEnabledSampleIsRefused)
{
    St_SNPAnalysisOption option;
    ClSNPlexClusterArray model({}, &option, SNPlexAnalysisType, GrantAll());
    EXPECT_FALSE(model.Build());
    EXPECT_EQ(model.GetCount(), 0);
    EXPECT_EQ(model.GetSNPCount(), 0);
    model.BuildClusters();
    model.UpdateSNPValues(0);
    EXPECT_TRUE(model.ReclusterEditedPeaks(nullptr, {}).empty());
}

// 96 samples of three SNaPshot SNPs (three genotype groups, noise, every 16th
// sample under 100 total intensity), with the generating genotypes and the
// partition of scipy.cluster.vq.kmeans2 seeded at 0, pi/4, pi/2
// (data/make_snapshot96.py).
struct St_PeerRow {
    // The fields stand in the order of the file's columns, as ReadPeerRows() reads them.
    int snp, sample, heightA, heightB, genotype, kmeans;
};

std::vector<St_PeerRow> ReadPeerRows()
{
    std::ifstream in(std::string(PLEXO_SOURCE_DIR) + "/tests/clustering/data/snapshot96.tsv");
    std::string line;
    // Skips the header line, which would otherwise stop the numeric reading at once.
    std::getline(in, line);
    std::vector<St_PeerRow> rows;
    St_PeerRow r{};
    // Reading ends at the first line that doesn't parse, and a file that can't be opened gives no
    // rows. Both show up in SetUp() as a wrong row count.
    while (in >> r.snp >> r.sample >> r.heightA >> r.heightB >> r.genotype >> r.kmeans)
        rows.push_back(r);
    return rows;
}

class SNaPshotPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows = ReadPeerRows();
        // Three SNPs times 96 samples make 288 rows. A failure here also keeps the test body from
        // running on partial data.
        ASSERT_EQ(rows.size(), 3u * 96u);
        std::vector<std::vector<St_TrianglePeak>> peaks(96);
        for (const St_PeerRow &r : rows) {
            // A height of 0 means the allele has no peak, so none is added. Rows are first
            // gathered by sample because AddSample() takes all peaks of a sample at once.
            if (r.heightA > 0)
                peaks[size_t(r.sample)].push_back({project.BinSize(2 * r.snp, 0), r.heightA, 1});
            if (r.heightB > 0)
                peaks[size_t(r.sample)].push_back({project.BinSize(2 * r.snp + 1, 0), r.heightB, 1});
        }
        for (const auto &p : peaks)
            project.AddSample(p);
    }

    ClSNPTestProject project = ClSNPTestProject::SNaPshot(3);
    std::vector<St_PeerRow> rows;
    St_SNPAnalysisOption option;
};

TEST_F(SNaPshotPeer, CallsEqualTheGeneratingGenotypesAndTheKMeansPartition)
{
    ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, GrantAll());
    ASSERT_TRUE(model.Build());
    ASSERT_EQ(model.GetSNPCount(), 3);
    EXPECT_EQ(model.Descriptions.GetItem(1)->title, "snp1a/snp1b");
    int weak = 0;
    for (const St_PeerRow &r : rows) {
        // Clusters are indexed by SNP and then by sample, in the order SetUp() added the samples.
        const ClClusterUnit &unit = *model.Clusters.GetItem(r.snp)->GetItem(r.sample);
        EXPECT_EQ(unit.genotype, r.genotype) << r.snp << " " << r.sample;
        EXPECT_EQ(unit.genotype, r.kmeans) << r.snp << " " << r.sample;
        EXPECT_EQ(unit.status, 1);
        // Every 16th of 96 samples is weak, which makes 6 for each SNP and 18 in all. They pass
        // the same genotype checks above, so low intensity alone must not cost a call.
        if (std::hypot(unit.x, unit.y) <= 100)
            ++weak;
    }
    EXPECT_EQ(weak, 3 * 6);
}

TEST_F(SNaPshotPeer, PeakEditReclustersOnlyTheSNPWhoseMarkerRangeHoldsIt)
{
    ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, GrantAll());
    ASSERT_TRUE(model.Build());
    ClSample &sample = *project.samples[2];
    // Sample 2 is heterozygous in SNP 1; its allele B peak goes.
    St_AllelePeak *peakB = model.GetItem(2)->SNPs.GetItem(1)->PeakB;
    ASSERT_NE(peakB, nullptr);
    ASSERT_EQ(model.Clusters.GetItem(1)->GetItem(2)->genotype, 1);
    // The same sample's point in SNP 0 is kept to show at the end that a SNP away from the edit
    // doesn't move.
    const std::vector<float> before0 = {model.Clusters.GetItem(0)->GetItem(2)->x,
                                        model.Clusters.GetItem(0)->GetItem(2)->y};
    // The peak is only flagged as deleted and stays in memory, so peakB can still be read below.
    // Regrouping must follow the flag and precede the re-cluster, which works from the peaks
    // grouped by locus.
    peakB->Deleted = 1;
    sample.AlleleData.GroupPeaksByLocus();

    struct St_EditCase {
        const char *name;
        int position;
        std::vector<int> clustered;
    };
    // Peak positions are in tenths of the panel's size unit, hence the factor 10. The second case
    // shows that the upper end of a marker's range no longer belongs to it.
    const St_EditCase cases[] = {
        {"outside every marker", 2000, {}},
        {"on a marker's range end", int(model.Descriptions.GetItem(1)->secondLocus->UpperBoundary * 10), {}},
        {"inside SNP 1's marker B", peakB->Position, {1}},
    };
    for (const St_EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the position is filled in, since that is what decides which SNPs are clustered
        // again. The return value lists their indexes.
        St_AllelePeak edited;
        edited.Position = c.position;
        EXPECT_EQ(model.ReclusterEditedPeaks(&sample, {&edited}), c.clustered);
    }
    const ClClusterUnit &unit = *model.Clusters.GetItem(1)->GetItem(2);
    // With allele B gone the point falls onto the A axis, and the call changes from 1 to 2.
    EXPECT_EQ(unit.y, 0.0f);
    EXPECT_EQ(unit.genotype, 2);
    EXPECT_EQ(model.Clusters.GetItem(0)->GetItem(2)->x, before0[0]);
    EXPECT_EQ(model.Clusters.GetItem(0)->GetItem(2)->y, before0[1]);
    // Without a sample nothing is clustered again, even for a peak that lies inside a marker.
    EXPECT_TRUE(model.ReclusterEditedPeaks(nullptr, {peakB}).empty());
}

// The Identifiler runs read as a SNPlex project: AMEL, the only two-bin marker,
// is the only SNP; each call follows the AMEL allele call of the STR analysis.
class IdentifilerAsSNPlex : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        panel = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        const St_DataProcOption options = IdentifilerOptions();
        ClSample *ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, panel, standard).release();
        // The ladder is matched before the first run is analysed and can be freed at once, as
        // nothing below reads it.
        MatchReferenceLadder(*ladder, options);
        delete ladder;
        // Each run is loaded twice, because an analysis writes its result into the sample: once as
        // STR for the reference alleles, once as SNPlex for the model. samples and strCalls grow
        // together, so one index serves both.
        for (const char *run : {"Positive Control.fsa", "Negative Control.fsa", "MIX05case2_victim.fsa"}) {
            ClSample *str = LoadRun(run, SampleType_Normal, panel, standard).release();
            AnalyseSample(*str, options, IdentifilerAnalysisType);
            std::set<std::string> amel;
            // Only determined AMEL peaks count, and the set ignores order and repeats, so a run
            // with both alleles gives {"1", "2"}.
            for (const St_AllelePeak *p : str->AlleleData.AllelePeaks.GetVector())
                if (std::string(p->MarkerName) == "AMEL" && p->QualityClass != qcUndetermined)
                    amel.insert(p->AlleleName);
            strCalls.push_back(amel);
            delete str;
            ClSample *snp = LoadRun(run, SampleType_Normal, panel, standard).release();
            AnalyseSample(*snp, options, SNPlexAnalysisType);
            samples.push_back(snp);
        }
    }
    static void TearDownTestSuite()
    {
        // The samples were loaded with the panel and the size standard, so they are freed before
        // these two.
        for (ClSample *s : samples)
            delete s;
        samples.clear();
        strCalls.clear();
        delete standard;
        delete panel;
    }

    static inline ClPanel *panel = nullptr;
    static inline ClSizeStandard *standard = nullptr;
    static inline std::vector<ClSample *> samples;
    static inline std::vector<std::set<std::string>> strCalls;
};

TEST_F(IdentifilerAsSNPlex, AmelogeninIsTheOnlySNPAndItsCallsFollowTheAlleleCalls)
{
    int twoBin = 0;
    // Each comparison adds 0 or 1, so the sum is the number of markers with exactly two bins.
    for (const ClLocus *locus : panel->Loci.GetVector())
        twoBin += locus->GetCount() == 2;
    EXPECT_EQ(twoBin, 1);
    St_SNPAnalysisOption option;
    ClSNPlexClusterArray model(samples, &option, SNPlexAnalysisType, GrantAll());
    ASSERT_TRUE(model.Build());
    ASSERT_EQ(model.GetSNPCount(), 1);
    const ClClusterDescription &snp = *model.Descriptions.GetItem(0);
    EXPECT_EQ(snp.title, "AMEL");
    EXPECT_EQ(snp.firstAllele, "1");
    EXPECT_EQ(snp.secondAllele, "2");
    const ClCluster &cluster = *model.Clusters.GetItem(0);
    ASSERT_EQ(cluster.GetCount(), 3);
    // The positive control and the victim's run must have alleles; otherwise empty sets would
    // match missing calls and prove nothing.
    EXPECT_FALSE(strCalls[0].empty());
    EXPECT_FALSE(strCalls[2].empty());
    // Allele "1" is the SNP's first allele, so it alone means genotype 2, and "2" alone means 0.
    // The empty set means no call.
    const std::map<std::set<std::string>, int> genotypeOf = {
        {{"1", "2"}, 1}, {{"1"}, 2}, {{"2"}, 0}, {{}, -1}};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(samples[size_t(q)]->GetSampleName());
        const ClClusterUnit &unit = *cluster.GetItem(q);
        // A set that isn't in the table stops the test here, before at() would throw.
        ASSERT_EQ(genotypeOf.count(strCalls[size_t(q)]), 1u) << strCalls[size_t(q)].size();
        EXPECT_EQ(unit.genotype, genotypeOf.at(strCalls[size_t(q)]));
        // Index 1 is the negative control, which must come out empty in both analyses.
        if (q == 1) {
            EXPECT_TRUE(strCalls[1].empty());
            EXPECT_EQ(unit.status, 0);
            EXPECT_EQ(unit.genotype, -1);
        }
    }
}

} // namespace
