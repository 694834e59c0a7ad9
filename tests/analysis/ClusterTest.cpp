/*
 * Checks the grouping of one-dimensional values into clusters and the genotype calls built on it.
 * Plain k-means starts from seeds and ends by recomputing each cluster's statistics; genotype
 * clustering works on angles from 0 to pi/2 with three clusters, and also reports flags,
 * probabilities and the limits between groups. A unit set turns x/y signal pairs into such calls
 * and needs a panel and settings attached first. Flags are input and output: 1 takes part, 0 is
 * left out, and -1 comes back for an uncertain point.
 */
#include "analysis/core/Cluster.h"

#include "analysis/PanelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kHalfPi = 3.1415925f / 2;

} // namespace

// From seeds 0 and 10 the values split into {1, 2} and {9, 11}, with means 1.5 and 10.
TEST(KMeans, TwoClustersWorkedExample)
{
    const float seeds[] = {0, 10};
    const int fixed[] = {0, 0};
    ClClusterPanel panel(seeds, fixed, 2);
    const float values[] = {1, 2, 9, 11};
    std::vector<int> assignment;
    ASSERT_TRUE(panel.KMeans(values, 4, assignment));
    EXPECT_EQ(assignment, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(panel.GetCluster(0)->centre, 1.5f);
    EXPECT_FLOAT_EQ(panel.GetCluster(1)->centre, 10.0f);
    // With an even count the median is the upper of the two middle values, not their average: 2
    // for {1, 2}.
    EXPECT_FLOAT_EQ(panel.GetCluster(0)->median, 2.0f);
    EXPECT_FLOAT_EQ(panel.GetCluster(1)->median, 11.0f);
    EXPECT_EQ(panel.GetCluster(0)->count, 2);
    // The deviation divides by n - 1: (1 + 1) / 1 = 2, whose root is expected.
    EXPECT_NEAR(panel.GetCluster(1)->sd, std::sqrt(2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(panel.GetCluster(0)->seed, 0.0f) << "seeds stay";
}

TEST(KMeans, FixedAndEmptyClusters)
{
    // The fixed centre at 4 keeps 3 and 5 from the free centre at 0 during
    // the passes; the statistics then report their mean.
    const float seeds[] = {0, 4, 100};
    const int fixed[] = {0, 1, 0};
    ClClusterPanel panel(seeds, fixed, 3);
    const float values[] = {-1, 1, 3, 6};
    std::vector<int> assignment;
    ASSERT_TRUE(panel.KMeans(values, 4, assignment));
    // 3 lies 1 from the fixed centre and 3 from the seed at 0, so it joins cluster 1, whose
    // reported mean is (3 + 6) / 2 = 4.5.
    EXPECT_EQ(assignment, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(panel.GetCluster(1)->centre, 4.5f);
    EXPECT_EQ(panel.GetCluster(2)->count, 0);
    EXPECT_FLOAT_EQ(panel.GetCluster(2)->centre, 100.0f) << "an empty cluster returns to its seed";

    ClClusterPanel none(0);
    EXPECT_FALSE(none.KMeans(values, 4, assignment));
    EXPECT_FALSE(panel.KMeans(values, 0, assignment));
    // The earlier run had left four entries here; after the refusals the vector is empty.
    EXPECT_TRUE(assignment.empty());
}

TEST(UpdateClusterStats, IgnoresInconsistentInput)
{
    const float seeds[] = {0, 10};
    const int fixed[] = {0, 0};
    ClClusterPanel panel(seeds, fixed, 2);
    const float values[] = {1, 2, 3};
    // Two assignments for three values, then a cluster index of 5 where two clusters exist. Each
    // call must be dropped as a whole: counting the valid entries of the second would leave
    // cluster 0 with one member.
    panel.UpdateClusterStats(values, 3, {0, 0});
    panel.UpdateClusterStats(values, 3, {0, 5, 1});
    EXPECT_EQ(panel.GetCluster(0)->count, 0);
    panel.UpdateClusterStats(values, 3, {0, 0, 1});
    EXPECT_EQ(panel.GetCluster(0)->count, 2);
    EXPECT_FLOAT_EQ(panel.GetCluster(1)->median, 3.0f);
}

TEST(ClusterGenotypes, OuterClustersOnly)
{
    ClClusterPanel panel(3);
    std::vector<float> values;
    // Even indices get angles rising from 0, odd ones angles falling from pi/2, which gives
    // genotypes 0 and 2 below.
    for (int i = 0; i < 10; ++i) {
        values.push_back(0.005f * float(i));
        values.push_back(kHalfPi - 0.005f * float(i));
    }
    std::vector<int> flags(values.size(), 1), assignment;
    std::vector<float> probability;
    ASSERT_TRUE(panel.ClusterGenotypes(values.data(), flags.data(), int(values.size()), assignment, probability));
    EXPECT_EQ(panel.GetCluster(1)->count, 0);
    // An empty cluster reports this small positive deviation rather than zero.
    EXPECT_FLOAT_EQ(panel.GetCluster(1)->sd, 0.00001f);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(flags[i], 1) << i;
        EXPECT_EQ(assignment[i], i % 2 == 0 ? 0 : 2) << i;
    }
    EXPECT_FLOAT_EQ(panel.sdFactor, 3.0f);
}

TEST(ClusterGenotypes, ThreeGenotypesAndUncertainPoints)
{
    ClClusterPanel panel(3);
    std::vector<float> values;
    // Each round adds one angle per genotype in the order 0, 1, 2, so i % 3 is the expected call.
    // The middle ones run from 0.745 to 0.805 with mean 0.775.
    for (int i = 0; i < 8; ++i) {
        values.push_back(0.02f * float(i % 4));
        values.push_back(0.785f + 0.02f * float(i % 4 - 2));
        values.push_back(kHalfPi - 0.02f * float(i % 4));
    }
    values.push_back(0.4f); // between homozygote and heterozygote
    std::vector<int> flags(values.size(), 1), assignment;
    flags[0] = 0; // not clustered
    std::vector<float> probability;
    ASSERT_TRUE(panel.ClusterGenotypes(values.data(), flags.data(), int(values.size()), assignment, probability));
    // A point excluded on input gets no genotype and keeps its flag of 0.
    EXPECT_EQ(assignment[0], -1);
    EXPECT_EQ(flags[0], 0);
    // Skips the excluded first value and the uncertain last one.
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        EXPECT_EQ(assignment[i], int(i % 3)) << i;
        EXPECT_EQ(flags[i], 1) << i;
        EXPECT_GT(probability[i], 0.0f) << i;
    }
    EXPECT_EQ(flags.back(), -1);
    EXPECT_NEAR(panel.GetCluster(1)->centre, 0.775f, 0.02f);
    // boundary[1] separates the lowest group from the middle one, while the uncertain zone between
    // the same two groups has index 0.
    EXPECT_GT(panel.boundary[1], 0.06f);
    EXPECT_LT(panel.boundary[1], 0.755f);
    EXPECT_LT(panel.zoneLow[0], 0.4f);
    EXPECT_GT(panel.zoneHigh[0], 0.4f);
}

TEST(ClusterGenotypes, TrimmingOfFiveValues)
{
    // Five values in the middle cluster: the one farthest from their mean is
    // left out of its centre; four values keep all.
    for (int n : {4, 5}) {
        ClClusterPanel panel(3);
        std::vector<float> values{0.0f, 0.01f, kHalfPi, kHalfPi - 0.01f};
        // All five average 0.81, so 0.95 is farthest away; without it the mean is 3.1 / 4 = 0.775,
        // the same as for the first four alone.
        const float middle[] = {0.76f, 0.77f, 0.78f, 0.79f, 0.95f};
        values.insert(values.end(), middle, middle + n);
        std::vector<int> flags(values.size(), 1), assignment;
        std::vector<float> probability;
        ASSERT_TRUE(panel.ClusterGenotypes(values.data(), flags.data(), int(values.size()), assignment, probability));
        EXPECT_NEAR(panel.GetCluster(1)->centre, 0.775f, 1e-5f) << n;
    }
}

TEST(ClusterGenotypes, Failures)
{
    ClClusterPanel panel(3);
    std::vector<int> assignment;
    std::vector<float> probability;
    // With a count of 0 the null arrays are refused.
    EXPECT_FALSE(panel.ClusterGenotypes(nullptr, nullptr, 0, assignment, probability));
    ClClusterPanel none(0);
    float v = 0.5f;
    int f = 1;
    EXPECT_FALSE(none.ClusterGenotypes(&v, &f, 1, assignment, probability));
}

TEST(ClClusterUnit, RatioTable)
{
    struct Case {
        float x, y, ratio;
    };
    // The ratio is x / y, with 99.99 standing in when y alone is zero and -1 when both are. A new
    // unit has no genotype yet, marked by -1.
    for (const Case &c : {Case{2, 4, 0.5f}, Case{3, 0, 99.99f}, Case{0, 0, -1.0f}, Case{0, 5, 0.0f}}) {
        ClClusterUnit unit(c.x, c.y);
        EXPECT_FLOAT_EQ(unit.ratio, c.ratio);
        EXPECT_EQ(unit.genotype, -1);
        EXPECT_FLOAT_EQ(unit.probability, 0.0f);
    }
}

TEST(ClCluster, ClusterUnits)
{
    std::vector<float> xs, ys;
    for (int i = 0; i < 6; ++i) {
        xs.push_back(5000.0f + 100 * i); // x >> y: near pi / 2
        ys.push_back(100.0f);
        xs.push_back(3000.0f + 50 * i); // x = y: near pi / 4
        ys.push_back(3000.0f);
        xs.push_back(100.0f); // near 0
        ys.push_back(4000.0f + 100 * i);
    }
    // Units 18 and 19 follow the 18 regular ones: one with no signal, one weak but balanced.
    xs.push_back(0);
    ys.push_back(0);
    xs.push_back(60);
    ys.push_back(60);
    ClClusterDescription description(1, nullptr, nullptr);
    ClCluster cluster(&description, xs.data(), ys.data(), int(xs.size()));
    EXPECT_FALSE(cluster.ClusterUnits()) << "no panel";
    ClClusterPanel panel(3);
    St_SNPAnalysisOption options;
    // Both pointers must be set before ClusterUnits can succeed.
    cluster.panel = &panel;
    cluster.settings = &options;
    ASSERT_TRUE(cluster.ClusterUnits());
    for (int i = 0; i < 18; ++i) {
        const ClClusterUnit &u = *cluster.GetItem(i);
        // The loop above adds the x-dominated unit first, hence 2, 1, 0 within each round.
        EXPECT_EQ(u.genotype, i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0) << i;
        EXPECT_EQ(u.status, 1) << i;
        EXPECT_EQ(u.description, &description);
    }
    const ClClusterUnit &zero = *cluster.GetItem(18);
    EXPECT_FLOAT_EQ(zero.ratio, -1.0f);
    EXPECT_EQ(zero.genotype, -1);
    EXPECT_EQ(zero.status, 0);
    const ClClusterUnit &faint = *cluster.GetItem(19);
    // Equal signals give an angle of pi/4, so the weak unit is called heterozygous whatever its
    // strength.
    EXPECT_EQ(faint.genotype, 1) << "classified";
    EXPECT_NE(faint.status, 0);
}

// Type 1 joins two loci and takes one allele from each; type 5 reads both alleles from the bins of
// a single locus; type 0 fills in nothing. With one locus missing, type 1 has no title but still
// sets the allele it can read.
TEST(ClClusterDescription, Titles)
{
    ClPanel panel;
    ClLocus *a = AddLocus(panel, "rs12A", 0, {Bin("A", 30.0f)});
    ClLocus *c = AddLocus(panel, "rs12C", 1, {Bin("C", 31.0f)});
    ClLocus *plex = AddLocus(panel, "rs5", 0, {Bin("G", 40.0f), Bin("T", 41.0f)});
    const ClClusterDescription pair(1, a, c);
    EXPECT_EQ(pair.title, "rs12A/rs12C");
    EXPECT_EQ(pair.firstAllele, "A");
    EXPECT_EQ(pair.secondAllele, "C");
    const ClClusterDescription half(1, a, nullptr);
    EXPECT_EQ(half.title, "");
    EXPECT_EQ(half.firstAllele, "A");
    const ClClusterDescription snplex(5, plex, nullptr);
    EXPECT_EQ(snplex.title, "rs5");
    EXPECT_EQ(snplex.firstAllele, "G");
    EXPECT_EQ(snplex.secondAllele, "T");
    const ClClusterDescription other(0, a, c);
    EXPECT_EQ(other.title, "");
    EXPECT_EQ(other.firstAllele, "");
}
