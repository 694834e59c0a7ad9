// The AFLP clustering model on small hand-made profiles: the three measures,
// the linkage rules, joins and splits of the block-number and similarity cuts,
// ties and levels.

#include "modules/clustering/aflp/AFLPClusterSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pair of profiles with its result for each measure; the position in expected is the measure
// code.
struct St_MeasureCase {
    const char *name;
    TAFLPProfile a, b;
    float expected[AFLPMeasureCount];
};

TEST(AFLPMeasures, TableOfProfilePairs)
{
    // For {1, 1, 0, 0} and {1, 0, 0, 0}, three of four bins agree, giving 0.75; the correlation is
    // 0.5 / sqrt(1 * 0.75) = 0.577; the distance is the root of the mean squared difference,
    // sqrt(1 / 4) = 0.5. Constant profiles have no variance, yet identical ones must still
    // correlate with 1. The -1 of the last two rows means that there is no value, though opposite
    // profiles reach -1 as a true correlation too.
    const St_MeasureCase cases[] = {
        {"opposite", {1, 0, 1, 0}, {0, 1, 0, 1}, {0, -1, 1}},
        {"identical", {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 0}},
        {"identical constant zeros (pseudo-pairs)", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0}},
        {"identical constant ones (pseudo-pairs)", {1, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {"one of four differs", {1, 1, 0, 0}, {1, 0, 0, 0}, {0.75f, 0.57735026f, 0.5f}},
        {"lengths differ", {1, 0}, {1, 0, 1}, {-1, -1, -1}},
        {"empty", {}, {}, {-1, -1, -1}},
    };
    for (const St_MeasureCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int m = 0; m < AFLPMeasureCount; ++m)
            EXPECT_NEAR(ComputeProfileMeasure(c.a, c.b, {}, m), c.expected[m], 1e-6) << "measure " << m;
        // A code past the last measure yields the same -1, whatever the profiles are.
        EXPECT_EQ(ComputeProfileMeasure(c.a, c.b, {}, 3), -1.0f);
    }
    // Weights of the profiles' length count; others are replaced by ones.
    EXPECT_NEAR(ComputeProfileMeasure({1, 0}, {0, 0}, {3, 1}, 2), std::sqrt(9.0f / 4.0f), 1e-6);
    // With weights {3, 1} the check above expects 3 squared over the weight sum 3 + 1. A single
    // weight does not fit two bins, so ones take over and the result is sqrt(1 / 2).
    EXPECT_NEAR(ComputeProfileMeasure({1, 0}, {0, 0}, {3}, 2), std::sqrt(0.5f), 1e-6);
}

TEST(AFLPMeasures, NamesOfTheCodes)
{
    EXPECT_STREQ(AFLPMeasureName(0), "Percentage of Same Genotypes");
    EXPECT_STREQ(AFLPMeasureName(1), "Correlation Coefficient");
    EXPECT_STREQ(AFLPMeasureName(2), "Euclidean Distance");
    EXPECT_STREQ(AFLPLinkageName(0), "Single");
    EXPECT_STREQ(AFLPLinkageName(1), "Complete");
    EXPECT_STREQ(AFLPLinkageName(2), "Average");
    // An unknown code gives an empty string and not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(AFLPLinkageName(3), "");
}

// The top-level clusters as lists of sample indexes.
std::vector<std::vector<int>> Blocks(const ClsAFLPClusterSet &set)
{
    std::vector<std::vector<int>> blocks;
    // The order of children and members is kept, so comparing with an expected list also checks
    // the order of the blocks and of the samples in them.
    for (const ClsAFLPClusterUnit *child : set.children) {
        std::vector<int> block;
        for (const ClsAFLPClusterBasicUnit *m : child->members)
            block.push_back(m->index);
        blocks.push_back(block);
    }
    return blocks;
}

using Blocks_t = std::vector<std::vector<int>>;

// Five profiles over 8 bins: {0, 1} and {2, 3} are tight pairs, 4 stands apart.
const std::vector<TAFLPProfile> Five = {
    {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 1}, {0, 0, 1, 1, 1, 1, 0, 0},
    {0, 0, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 1},
};

// One cut of a fresh hierarchy: measure and linkage are the numeric codes, blocks is the count
// asked for and expected is what must come out.
struct St_CutCase {
    const char *name;
    int measure;
    int linkage;
    int blocks;
    Blocks_t expected;
};

TEST(AFLPClustering, FreshBuildCutToABlockCount)
{
    const St_CutCase cases[] = {
        {"percentage, single: 4 blocks", 0, 0, 4, {{0, 1}, {2}, {3}, {4}}},
        {"percentage, single: 3 blocks", 0, 0, 3, {{0, 1}, {2, 3}, {4}}},
        {"distance, single: 2 blocks", 2, 0, 2, {{0, 1, 2, 3}, {4}}},
        {"distance, complete: 3 blocks", 2, 1, 3, {{0, 1}, {2, 3}, {4}}},
        {"correlation, average: 3 blocks", 1, 2, 3, {{0, 1}, {2, 3}, {4}}},
        {"block count 1 is never reached", 2, 2, 1, {{0, 1, 2, 3}, {4}}},
        {"block count above the samples keeps every leaf", 2, 2, 7, {{0}, {1}, {2}, {3}, {4}}},
    };
    for (const St_CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        St_AFLPClusterOption option;
        option.measure = c.measure;
        option.linkage = c.linkage;
        option.blockNumber = c.blocks;
        ClsAFLPClusterSet set;
        // In Five the pairs (0, 1) and (2, 3) each agree in 7 of 8 bins, the others in at most 4.
        // With 4 blocks only one of the two tied pairs can join, and it is the first. A count of 1
        // ends at two blocks, and 7 cannot split five samples further.
        set.Build(Five, {}, &option);
        EXPECT_TRUE(set.Cluster());
        EXPECT_EQ(Blocks(set), c.expected);
        EXPECT_EQ(set.topCount, int(c.expected.size()));
    }
}

TEST(AFLPClustering, LinkageZeroKeepsTheFarthestPairAndOneTheNearest)
{
    // After joining 0 and 1, the similarity to 2 is the smaller (code 0) or
    // the larger (code 1) of sim(0, 2) and sim(1, 2).
    const std::vector<TAFLPProfile> three = {{1, 1, 1, 1}, {1, 1, 1, 0}, {1, 0, 0, 0}};
    const float s02 = ComputeProfileMeasure(three[0], three[2], {}, 0);
    const float s12 = ComputeProfileMeasure(three[1], three[2], {}, 0);
    // The similarities are 1/4 and 2/4, so the three linkages expect 0.25, 0.5 and 0.375. Were
    // they equal, the linkages could not be told apart.
    ASSERT_NE(s02, s12);
    const float expected[] = {std::min(s02, s12), std::max(s02, s12), (s02 + s12) / 2};
    for (int linkage = 0; linkage < 3; ++linkage) {
        SCOPED_TRACE(AFLPLinkageName(linkage));
        St_AFLPClusterOption option;
        option.measure = 0;
        option.linkage = linkage;
        // Two blocks out of three samples mean exactly one join, that of 0 and 1 with the highest
        // similarity of 3/4.
        option.blockNumber = 2;
        ClsAFLPClusterSet set;
        set.Build(three, {}, &option);
        set.Cluster();
        ASSERT_EQ(Blocks(set), (Blocks_t{{0, 1}, {2}}));
        // The set's matrix is indexed by the position of its children, so (0, 1) is the link
        // between the joined block and sample 2. The joined block in turn keeps the value between
        // its own two children.
        EXPECT_FLOAT_EQ(set.values.At(0, 1), expected[linkage]);
        EXPECT_FLOAT_EQ(set.children[0]->values.At(0, 1), ComputeProfileMeasure(three[0], three[1], {}, 0));
    }
}

TEST(AFLPClustering, ReCutSplitsTheTightestClustersFirst)
{
    St_AFLPClusterOption option;
    option.measure = 2;
    option.linkage = 2;
    option.blockNumber = 2;
    ClsAFLPClusterSet set;
    set.Build(Five, {}, &option);
    set.Cluster();
    ASSERT_EQ(Blocks(set), (Blocks_t{{0, 1, 2, 3}, {4}}));
    // Only the option changes and Build is not called again: the set reads it through the pointer
    // given to Build, so the option must outlive the set's use.
    option.blockNumber = 4;
    set.Cluster();
    // {0,1,2,3} splits into {0,1} and {2,3}; then the tighter of the two pairs.
    const float d01 = ComputeProfileMeasure(Five[0], Five[1], {}, 2);
    const float d23 = ComputeProfileMeasure(Five[2], Five[3], {}, 2);
    // Both pairs differ in one of eight bins, a distance of sqrt(1 / 8), about 0.354. With this
    // tie the first pair is the one split, and {2, 3} stays whole.
    ASSERT_EQ(d01, d23);
    EXPECT_EQ(Blocks(set), (Blocks_t{{0}, {1}, {2, 3}, {4}}));
    // The working matrix equals a fresh computation over the new blocks.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(set.values.At(i, j), i == j ? 0 : set.LinkValue(set.children[size_t(i)],
                                                                              set.children[size_t(j)], 2))
                << i << "," << j;
    // Going back up joins the closest blocks again, here 0 and 1, which shows that splits and
    // joins can alternate on one set.
    option.blockNumber = 3;
    set.Cluster();
    EXPECT_EQ(Blocks(set), (Blocks_t{{0, 1}, {2, 3}, {4}}));
}

TEST(AFLPClustering, SimilarityCut)
{
    struct St_Case {
        const char *name;
        int measure;
        float threshold;
        Blocks_t expected;
    } cases[] = {
        {"percentage 0.8 joins the tight pairs only", 0, 0.8f, {{0, 1}, {2, 3}, {4}}},
        {"percentage 0.9 joins nothing", 0, 0.9f, {{0}, {1}, {2}, {3}, {4}}},
        {"distance 0.36 joins the tight pairs only", 2, 0.36f, {{0, 1}, {2, 3}, {4}}},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.name);
        St_AFLPClusterOption option;
        // Zero switches from the block count to the threshold in minSimilarity.
        option.byBlockNumber = 0;
        option.measure = c.measure;
        option.linkage = 0;
        // For the similarity measure this is a lower bound: the tight pairs have 0.875, which
        // passes 0.8 but not 0.9. For the distance it is an upper bound: 0.354 lies within 0.36,
        // and the next distance, sqrt(4 / 8), is about 0.707.
        option.minSimilarity = c.threshold;
        ClsAFLPClusterSet set;
        set.Build(Five, {}, &option);
        set.Cluster();
        EXPECT_EQ(Blocks(set), c.expected);
    }
    // A lower threshold on the same hierarchy joins further; a higher one splits.
    St_AFLPClusterOption option;
    option.byBlockNumber = 0;
    option.measure = 0;
    option.minSimilarity = 0.8f;
    ClsAFLPClusterSet set;
    set.Build(Five, {}, &option);
    set.Cluster();
    option.minSimilarity = 0.2f;
    set.Cluster();
    // The lowest similarity between two samples is 2/8 = 0.25, so the threshold of 0.2 would admit
    // further joins; the clustering still stops at two blocks.
    EXPECT_EQ(Blocks(set), (Blocks_t{{0, 1, 2, 3}, {4}}));
    option.minSimilarity = 0.8f;
    set.Cluster();
    EXPECT_EQ(Blocks(set), (Blocks_t{{0, 1}, {2, 3}, {4}}));
}

TEST(AFLPClustering, TiesJoinTheSmallestRowThenColumn)
{
    // All four profiles are equally far apart in pairs (0,1), (0,2), (1,2) ...
    const std::vector<TAFLPProfile> tied = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    St_AFLPClusterOption option;
    option.measure = 0;
    // Asking for three blocks out of four allows one join. Samples 0, 1 and 2 are identical, so
    // three pairs tie at similarity 1, and the pair with the smallest indexes has to win.
    option.blockNumber = 3;
    ClsAFLPClusterSet set;
    set.Build(tied, {}, &option);
    set.Cluster();
    EXPECT_EQ(Blocks(set), (Blocks_t{{0, 1}, {2}, {3}}));
}

TEST(AFLPClustering, SmallSetsAndLevels)
{
    St_AFLPClusterOption option;
    option.blockNumber = 1;
    {
        SCOPED_TRACE("one sample");
        ClsAFLPClusterSet set;
        set.Build({{1, 0, 1}}, {}, &option);
        set.Cluster();
        ASSERT_EQ(set.children.size(), 1u);
        // A leaf has level 1 and the set lies one above its highest child.
        EXPECT_EQ(set.children[0]->level, 1);
        EXPECT_EQ(set.level, 2);
    }
    {
        SCOPED_TRACE("two samples, block count 1: no join");
        ClsAFLPClusterSet set;
        set.Build({{1, 0, 1}, {1, 1, 1}}, {}, &option);
        set.Cluster();
        EXPECT_EQ(set.children.size(), 2u);
    }
    {
        SCOPED_TRACE("levels and post order of five");
        option.blockNumber = 2;
        option.measure = 2;
        option.linkage = 2;
        ClsAFLPClusterSet set;
        set.Build(Five, {}, &option);
        set.Cluster();
        // Leaves are at 1, the pairs at 2, {0, 1, 2, 3} at 3 and the set at 4.
        EXPECT_EQ(set.level, 4);
        std::vector<ClsAFLPClusterUnit *> order;
        set.CollectPostOrder(order);
        // The set itself, five leaves and the three joined blocks {0, 1}, {2, 3} and {0, 1, 2, 3}.
        ASSERT_EQ(order.size(), 1u + 5u + 3u);
        EXPECT_EQ(order.back(), &set);
        // Children must come before their parent, so that a walk over the list finds the children
        // of a unit already handled.
        for (size_t k = 0; k < order.size(); ++k)
            for (const ClsAFLPClusterUnit *child : order[k]->children)
                EXPECT_LT(std::find(order.begin(), order.end(), child) - order.begin(), std::ptrdiff_t(k));
    }
    {
        SCOPED_TRACE("no option: only the levels");
        ClsAFLPClusterSet set;
        // Without an option nothing is joined, and the set sits directly above its five leaves.
        set.Build(Five, {}, nullptr);
        set.Cluster();
        EXPECT_EQ(set.children.size(), 5u);
        EXPECT_EQ(set.level, 2);
    }
    {
        SCOPED_TRACE("empty profiles under a similarity: nothing joins");
        St_AFLPClusterOption similarity;
        similarity.measure = 0;
        ClsAFLPClusterSet set;
        set.Build({{}, {}, {}}, {}, &similarity);
        set.Cluster();
        EXPECT_EQ(set.children.size(), 3u);
        // Two empty profiles have no bins to compare, so the pair carries the -1 of a missing
        // value, which must not lead to a join.
        EXPECT_EQ(set.PairValue(set.members[0], set.members[1], 0), -1.0f);
    }
}

TEST(AFLPClustering, RebuildAndDeleteAll)
{
    St_AFLPClusterOption option;
    ClsAFLPClusterSet set;
    set.Build(Five, {}, &option);
    set.Cluster();
    set.DeleteAll();
    EXPECT_TRUE(set.members.empty());
    EXPECT_TRUE(set.children.empty());
    // The same set is filled again after DeleteAll; counts and matrices must fit the three new
    // samples and not the former five.
    set.Build({{1, 0}, {0, 1}, {1, 1}}, {}, &option);
    EXPECT_EQ(set.members.size(), 3u);
    // Cluster has not run yet: Build alone puts each sample on the top level.
    EXPECT_EQ(set.topCount, 3);
    EXPECT_EQ(set.measureMatrices[0].GetRowCount(), 3);
    // Measure 2 for {1, 0} and {0, 1}: both bins differ, so sqrt(2 / 2) = 1.
    EXPECT_FLOAT_EQ(set.measureMatrices[2].At(0, 1), 1.0f);
    // A null unit is answered with -1, as for a pair without a value.
    EXPECT_EQ(set.PairValue(nullptr, set.members[0], 0), -1.0f);
}

} // namespace
