// The AFLP pairwise and subcluster reports: their tables, saved texts
// byte for byte, group cuts, cell colours and failed saves.

#include "modules/clustering/aflp/AFLPReports.h"

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Samples run_a, run_b, run_c with profiles 1010, 0101, 1011 over the four bins of one
// marker; Euclidean distance, average linkage, two blocks: {a, c} and {b}.
class AFLPReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four bins b1 to b4 at the sizes 100, 110, 120 and 130, in the order of the profile
        // columns.
        auto *locus = new ClLocus("Blue1", 0, true);
        for (int b = 0; b < 4; ++b) {
            auto *bin = new St_Allele;
            bin->Size = 100.0f + 10.0f * float(b);
            bin->SetLabel("b" + std::to_string(b + 1));
            locus->Add(bin);
        }
        panel.Loci.Add(locus);
        for (const char *name : {"run_a", "run_b", "run_c"}) {
            auto sample = std::make_unique<ClSample>();
            // The pairwise report saves the file name with its extension, the subcluster report
            // without it, so the path needs both a folder and an extension.
            sample->Path = std::string("/runs/") + name + ".fsa";
            samples.push_back(sample.get());
            owned.push_back(std::move(sample));
        }
        option.SetPanel(&panel);
        option.measure = 2;
        option.linkage = 2;
        // The set is given the address of option, so a test that later changes
        // option.minSimilarity changes the groups without a new Build. The leaf order is taken
        // last because it depends on the finished tree.
        set.Build(profiles, samples, &option);
        set.Cluster();
        leafOrder = AFLPLeafOrder(set);
    }

    ClPanel panel;
    std::vector<std::unique_ptr<ClSample>> owned;
    std::vector<ClSample *> samples;
    // Distances: run_a and run_c differ in one bin of four, sqrt(1/4) = 0.5; run_b and run_c in
    // three, sqrt(3/4) = 0.866; run_a and run_b in all four, 1.
    const std::vector<TAFLPProfile> profiles = {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 1}};
    St_AFLPClusterOption option;
    ClsAFLPClusterSet set;
    std::vector<int> leafOrder;
};

TEST_F(AFLPReportTest, PairwiseReportInLeafOrderForEachMeasure)
{
    // run_a and run_c are joined and must stand side by side, which moves run_b to the end.
    ASSERT_EQ(leafOrder, (std::vector<int>{0, 2, 1}));
    // Worked for run_a and run_c: three bins of four agree, 0.750; the correlation is 0.5 / sqrt(1
    // x 0.75) = 0.577. In the saved text each row, the header too, ends with a tab before the line
    // break.
    struct St_Case {
        int measure;
        const char *caption;
        const char *saved;
    } cases[] = {
        {0, "Clustering Report - Percentage of Same Genotype",
         " \trun_a.fsa\trun_c.fsa\trun_b.fsa\t\r\n"
         "run_a.fsa\t1.000\t0.750\t0.000\t\r\n"
         "run_c.fsa\t0.750\t1.000\t0.250\t\r\n"
         "run_b.fsa\t0.000\t0.250\t1.000\t\r\n"},
        {1, "Clustering Report - Correlation Coefficient",
         " \trun_a.fsa\trun_c.fsa\trun_b.fsa\t\r\n"
         "run_a.fsa\t1.000\t0.577\t-1.000\t\r\n"
         "run_c.fsa\t0.577\t1.000\t-0.577\t\r\n"
         "run_b.fsa\t-1.000\t-0.577\t1.000\t\r\n"},
        {2, "Clustering Report - Euclidian Distance",
         " \trun_a.fsa\trun_c.fsa\trun_b.fsa\t\r\n"
         "run_a.fsa\t0.000\t0.500\t1.000\t\r\n"
         "run_c.fsa\t0.500\t0.000\t0.866\t\r\n"
         "run_b.fsa\t1.000\t0.866\t0.000\t\r\n"},
    };
    ClAFLPPairwiseReport report(&set, leafOrder, samples);
    TempFolder folder;
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Refills the table of the same report and stores the choice in the shared option.
        report.SelectMeasure(c.measure);
        EXPECT_EQ(option.reportMeasure, c.measure);
        EXPECT_EQ(report.GetCaption(), c.caption);
        // On screen the headers are numbers.
        EXPECT_EQ(report.table[0], (std::vector<std::string>{" ", "1", "2", "3"}));
        EXPECT_EQ(report.table[2][0], "2");
        // Every case writes to the same path, so a match also shows that the former content was
        // replaced.
        const std::string path = folder.File("pairwise.txt");
        ASSERT_TRUE(SaveAFLPTable(path, report.GetSaveTable()));
        EXPECT_EQ(ReadFileText(path), c.saved);
    }
    // An unknown measure keeps the current one.
    report.SelectMeasure(7);
    EXPECT_EQ(option.reportMeasure, 2);
}

TEST_F(AFLPReportTest, PairwiseReportLeavesNegativeEntriesEmptyAndNeedsASet)
{
    // The entry -1 stands for no sample: its row and column keep their number but their cells stay
    // empty.
    ClAFLPPairwiseReport report(&set, {0, -1}, samples);
    report.SelectMeasure(0);
    EXPECT_EQ(report.table[1], (std::vector<std::string>{"1", "1.000", ""}));
    EXPECT_EQ(report.table[2], (std::vector<std::string>{"2", "", ""}));
    // Without a set, selecting a measure leaves the table empty.
    ClAFLPPairwiseReport none(nullptr, leafOrder, samples);
    none.SelectMeasure(0);
    EXPECT_TRUE(none.table.empty());
}

TEST_F(AFLPReportTest, SubclusterReportAtAPickedLevel)
{
    const std::vector<St_AFLPBin> bins = CollectAFLPBins(option);
    ASSERT_EQ(bins.size(), 4u);
    // run_a and run_c join at 0.5, and run_b is on average (1 + 0.866) / 2 = 0.933 away from them.
    // So 0.6 parts run_b only, 0.5 parts everything as the comparison is strict, and 1.0 takes in
    // all three although the set was cut to two blocks. A summary cell is 1 only if every member
    // has the bin: 1010 and 1011 give 1010.
    struct St_Case {
        const char *name;
        float level;
        std::vector<int> groups;
        const char *saved;
    } cases[] = {
        {"distance 0.6: {a, c} joined below it, b alone", 0.6f, {2, 1},
         "\t\tBlue1\tBlue1\tBlue1\tBlue1\t\r\n"
         "\t\tb1\tb2\tb3\tb4\t\r\n"
         "1\tSummary\t1\t0\t1\t0\t\r\n"
         "\trun_a\t1\t0\t1\t0\t\r\n"
         "\trun_c\t1\t0\t1\t1\t\r\n"
         "2\tSummary\t0\t1\t0\t1\t\r\n"
         "\trun_b\t0\t1\t0\t1\t\r\n"},
        {"distance 0.5 is not below the join: every sample alone", 0.5f, {1, 1, 1},
         "\t\tBlue1\tBlue1\tBlue1\tBlue1\t\r\n"
         "\t\tb1\tb2\tb3\tb4\t\r\n"
         "1\tSummary\t1\t0\t1\t0\t\r\n"
         "\trun_a\t1\t0\t1\t0\t\r\n"
         "2\tSummary\t1\t0\t1\t1\t\r\n"
         "\trun_c\t1\t0\t1\t1\t\r\n"
         "3\tSummary\t0\t1\t0\t1\t\r\n"
         "\trun_b\t0\t1\t0\t1\t\r\n"},
        {"distance 1: one group", 1.0f, {3},
         "\t\tBlue1\tBlue1\tBlue1\tBlue1\t\r\n"
         "\t\tb1\tb2\tb3\tb4\t\r\n"
         "1\tSummary\t0\t0\t0\t0\t\r\n"
         "\trun_a\t1\t0\t1\t0\t\r\n"
         "\trun_c\t1\t0\t1\t1\t\r\n"
         "\trun_b\t0\t1\t0\t1\t\r\n"},
    };
    TempFolder folder;
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.name);
        option.minSimilarity = c.level;
        // The groups are sizes along the leaf order: {2, 1} means the first two leaves, then the
        // third.
        EXPECT_EQ(CollectAFLPGroups(set), c.groups);
        ClAFLPGroupReport report(set, profiles, bins, leafOrder, samples);
        const std::string path = folder.File("groups.txt");
        ASSERT_TRUE(SaveAFLPTable(path, report.table));
        EXPECT_EQ(ReadFileText(path), c.saved);
    }
}

TEST_F(AFLPReportTest, GroupColoursFollowTheSummaryRow)
{
    option.minSimilarity = 0.6f;
    ClAFLPGroupReport report(set, profiles, CollectAFLPBins(option), leafOrder, samples);
    // Each table row names the row of its group's summary. The two header rows have none, rows 3
    // and 4 belong to the summary in row 2, and row 6 to that in row 5.
    ASSERT_EQ(report.summaryRows, (std::vector<int32_t>{-1, -1, 2, 2, 2, 5, 5}));
    // Bins start at column 2, so {5, 4} is b4 of run_c. That cell holds 1, yet it gets teal
    // because run_a lacks b4 and the summary is 0. A colour of -1 means none.
    struct St_Case {
        int column, row;
        int32_t colour;
    } cases[] = {
        {2, 3, 0xC0DCC0}, // odd group, bin in every member: money green
        {5, 4, 0x008080}, // odd group, bin not in every member: teal
        {3, 6, 0xA6CAF0}, // even group, present: sky blue
        {2, 6, 0x808000}, // even group, absent: olive
        {2, 2, 0xC0DCC0}, // the summary row itself
        {1, 3, -1},       // name column
        {2, 1, -1},       // header row
    };
    for (const St_Case &c : cases)
        EXPECT_EQ(report.CellColour(c.column, c.row), c.colour) << c.column << "," << c.row;
}

TEST_F(AFLPReportTest, UnwritablePathSaysFailedToSaveFile)
{
    // Must exist before the saves, as it collects the messages they show.
    ClRecordingMessageSink messages;
    EXPECT_FALSE(SaveAFLPTable("/nonexistent-folder/report.txt", {{"x"}}));
    EXPECT_FALSE(SaveAFLPTable("", {{"x"}}));
    // An empty path fails like an unwritable one, with one message for each save.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Failed to save file!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
}

} // namespace
