// The AFLP model on the nine real AFLP runs: the profiles over the bins that
// marker creation builds from their pooled peaks, and the measures and the
// clusterings against scipy.spatial.distance and scipy.cluster.hierarchy
// (data/make_aflp9_scipy.py).

#include "AFLPRunFixtures.h"

#include "modules/clustering/aflp/AFLPClusterSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string DataFolder = std::string(PLEXO_SOURCE_DIR) + "/tests/clustering/data/";

// The two lists run in parallel: names[i] and profiles[i] come from the same line of the file.
struct St_Profiles {
    std::vector<std::string> names;
    std::vector<TAFLPProfile> profiles;
};

// Each line is a sample name, a tab and one character per bin. A missing file gives no lines and
// so empty lists, which the size checks in the tests catch.
St_Profiles ReadProfiles()
{
    St_Profiles read;
    std::ifstream in(DataFolder + "aflp9_profiles.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        read.names.push_back(line.substr(0, tab));
        TAFLPProfile profile;
        // Each character is one bin and only '1' counts as present, so a stray character at the
        // line's end would add an absent bin and make the profile unequal.
        for (char c : line.substr(tab + 1))
            profile.push_back(c == '1');
        read.profiles.push_back(profile);
    }
    return read;
}

// One partition that scipy or an order of tied pairs reaches.
struct St_Outcome {
    // labels[i] is the block of sample i, counted from 1.
    std::vector<int> labels;
    std::vector<float> heights; // ascending, as distances
};

struct St_PeerCase {
    int measure, linkage, blocks;
    std::vector<St_Outcome> outcomes; // scipy's first
};

// Cuts a comma-separated list such as "0.25,0.5". An empty text gives an empty list, and a cell
// that is no number makes std::stof throw, which fails the test.
std::vector<float> SplitFloats(const std::string &text)
{
    std::vector<float> values;
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, ','))
        values.push_back(std::stof(cell));
    return values;
}

struct St_Peer {
    // Keyed by measure, row sample and column sample.
    std::map<std::tuple<int, int, int>, float> measures;
    std::vector<St_PeerCase> cases;
};

// Reads two kinds of line and skips others. "M" carries measure, row, column and value. "C"
// carries measure, linkage, block count and number of outcomes, then a pair of lists for each
// outcome. The lists must hold no blanks, because >> ends a cell at white space.
St_Peer ReadPeer()
{
    St_Peer peer;
    std::ifstream in(DataFolder + "aflp9_scipy.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::string kind;
        cells >> kind;
        if (kind == "M") {
            int m = 0, i = 0, j = 0;
            float v = 0;
            cells >> m >> i >> j >> v;
            peer.measures[{m, i, j}] = v;
        } else if (kind == "C") {
            St_PeerCase c{};
            int count = 0;
            cells >> c.measure >> c.linkage >> c.blocks >> count;
            for (int k = 0; k < count; ++k) {
                std::string labels, heights;
                cells >> labels >> heights;
                St_Outcome outcome;
                // The labels pass through the float reader and are cut back to int, which is exact
                // for small whole numbers.
                for (float v : SplitFloats(labels))
                    outcome.labels.push_back(int(v));
                outcome.heights = SplitFloats(heights);
                c.outcomes.push_back(outcome);
            }
            peer.cases.push_back(c);
        }
    }
    return peer;
}

// Labels 1.. of the top-level clusters, numbered in the order of their
// smallest sample, as the peer file numbers them.
std::vector<int> LabelsOf(const ClsAFLPClusterSet &set)
{
    std::vector<std::vector<int>> blocks;
    for (const ClsAFLPClusterUnit *child : set.children) {
        std::vector<int> block;
        for (const ClsAFLPClusterBasicUnit *m : child->members)
            block.push_back(m->index);
        // Sorting inside a block puts its smallest sample first. The sort of the blocks then
        // compares those first samples, which settles the order as no two blocks share one. Blocks
        // {5, 2}, {3, 0}, {1, 4} become {0, 3}, {1, 4}, {2, 5}, and the labels 1, 2, 3, 1, 2, 3.
        std::sort(block.begin(), block.end());
        blocks.push_back(block);
    }
    std::sort(blocks.begin(), blocks.end());
    std::vector<int> labels(set.members.size());
    for (size_t b = 0; b < blocks.size(); ++b)
        for (int i : blocks[b])
            labels[size_t(i)] = int(b) + 1;
    return labels;
}

TEST(AFLPRealRuns, ProfilesOverTheBinsOfThePooledPeaks)
{
    St_AFLPRuns runs;
    ASSERT_EQ(runs.samples.size(), 9u);
    ASSERT_EQ(runs.panel->Loci.GetCount(), 1);
    EXPECT_EQ(runs.panel->Loci.GetItem(0)->DyeIndex, 0);
    St_AFLPClusterOption option;
    option.SetPanel(runs.panel.get());
    EXPECT_EQ(option.markerSelected, std::vector<bool>{true});
    // Setting the panel shows just the dyes that its markers use, here dye 0 alone.
    EXPECT_EQ(std::vector<int>(option.dyeShown, option.dyeShown + 5), (std::vector<int>{1, 0, 0, 0, 0}));
    std::vector<TAFLPProfile> profiles;
    BuildAFLPProfiles(option, runs.Samples(), profiles);
    const St_Profiles expected = ReadProfiles();
    ASSERT_EQ(profiles.size(), expected.profiles.size());
    for (size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(runs.samples[i]->GetSampleName(), expected.names[i]);
        EXPECT_EQ(profiles[i], expected.profiles[i]) << expected.names[i];
    }
    // No selected marker, or its dye hidden: empty profiles.
    option.markerSelected[0] = false;
    BuildAFLPProfiles(option, runs.Samples(), profiles);
    EXPECT_TRUE(profiles[0].empty());
    // The marker is selected again so that the hidden dye alone must empty the profiles.
    option.markerSelected[0] = true;
    option.dyeShown[0] = 0;
    BuildAFLPProfiles(option, runs.Samples(), profiles);
    EXPECT_TRUE(profiles[0].empty());
}

// GoogleTest makes a new fixture object for each test, so both files are read anew and no test
// sees another's changes.
class AFLPScipyPeer : public ::testing::Test {
protected:
    St_Profiles profiles = ReadProfiles();
    St_Peer peer = ReadPeer();
};

TEST_F(AFLPScipyPeer, MeasureMatricesEqualScipyDistances)
{
    ASSERT_EQ(profiles.profiles.size(), 9u);
    // Three measures over full 9 by 9 matrices, both triangles and the diagonal included: 3 x 81 =
    // 243 values.
    ASSERT_EQ(peer.measures.size(), 3u * 81u);
    St_AFLPClusterOption option;
    ClsAFLPClusterSet set;
    // Build alone fills the matrices of the three measures, so this test needs no Cluster call.
    // The sample list may stay empty since the profiles carry the data.
    set.Build(profiles.profiles, {}, &option);
    for (const auto &[key, value] : peer.measures) {
        const auto [m, i, j] = key;
        EXPECT_NEAR(set.measureMatrices[size_t(m)].At(i, j), value, 1e-6) << m << " " << i << " " << j;
    }
}

TEST_F(AFLPScipyPeer, FreshBuildsToTwoToFiveBlocksEqualScipyLinkage)
{
    ASSERT_EQ(peer.cases.size(), 36u);
    int unambiguous = 0, tied = 0, tiedAsScipy = 0;
    for (const St_PeerCase &c : peer.cases) {
        SCOPED_TRACE("measure " + std::to_string(c.measure) + ", linkage " + AFLPLinkageName(c.linkage) +
                     ", k " + std::to_string(c.blocks));
        St_AFLPClusterOption option;
        option.measure = c.measure;
        option.linkage = c.linkage;
        option.blockNumber = c.blocks;
        ClsAFLPClusterSet set;
        set.Build(profiles.profiles, {}, &option);
        set.Cluster();
        ASSERT_EQ(set.topCount, c.blocks);
        std::vector<ClsAFLPClusterUnit *> units;
        set.CollectPostOrder(units);
        std::vector<float> heights;
        // Only units with two children are joins, as single samples have none. The set itself is
        // left out because with k = 2 its two blocks would look like one more join. Nine samples
        // in k blocks leave 9 - k heights, so k = 3 gives six.
        for (const ClsAFLPClusterUnit *unit : units)
            if (unit != &set && unit->children.size() == 2) {
                const float v = unit->values.At(0, 1);
                if (c.measure != AFLPDistanceMeasure) {
                    EXPECT_GT(v, 0.0f);
                }
                // The peer file holds distances, so a similarity is turned round: a join at 0.75
                // has the height 0.25.
                heights.push_back(c.measure == AFLPDistanceMeasure ? v : 1 - v);
            }
        // Post order follows the tree and not the heights, while the outcomes list theirs
        // ascending.
        std::sort(heights.begin(), heights.end());
        const std::vector<int> labels = LabelsOf(set);
        // The outcome is picked by its partition alone, and the heights are then compared with
        // that same outcome. The assertion below must come before match is dereferenced.
        const auto match = std::find_if(c.outcomes.begin(), c.outcomes.end(),
                                        [&](const St_Outcome &o) { return o.labels == labels; });
        ASSERT_NE(match, c.outcomes.end());
        if (c.outcomes.size() == 1)
            ++unambiguous;
        else
            ++tied;
        // Adds 1 when a tied case lands on the first outcome, which is scipy's own.
        tiedAsScipy += c.outcomes.size() > 1 && match == c.outcomes.begin();
        ASSERT_EQ(heights.size(), match->heights.size());
        for (size_t h = 0; h < heights.size(); ++h)
            EXPECT_NEAR(heights[h], match->heights[h], 1e-5) << h;
    }
    // Where closest pairs tie, another order of the ties could reach another
    // partition; the smallest row and column reach scipy's in every case.
    EXPECT_EQ(unambiguous, 21);
    EXPECT_EQ(tied, 15);
    EXPECT_EQ(tiedAsScipy, 15);
}

} // namespace
