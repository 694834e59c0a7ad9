// The calibration review without its window: score list, statistics over the
// disabled fragments, the chart grid, marking samples failed.
#include "CalibrationPlate.h"
#include "analysis/text/TextConvert.h"
#include "editors/calibration/CalibrationReview.h"
#include "model/sample/ProjectHooks.h"
#include "panels/model/SizeStandard.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks the calibration review by filling a sample array by hand, building the review over it and
// comparing its texts, order and colours with literal values. The fixture gives each test the same
// four samples and a size standard with three disabled sizes, so the expected numbers can be
// worked out from the table in its set-up. A review shows nothing until Build has run; later
// clicks, marks and refreshes work on the rows it made. The tests without the fixture call the row
// comparison, the grid layout and the plot planning directly. The last one builds the review over
// a plate that has really been run and checks ranges instead of exact values.
struct St_SampleSpec {
    const char *name;
    int score;
    bool disabled;
    std::vector<float> links; // per disabled size; below 0 none
};

// Samples against a standard of 100 to 300 bp with 150, 250 and 300 disabled.
class ScoreListTest : public ::testing::Test {
protected:
    // Builds the standard before the samples, because each sample gets a pointer to it and lists
    // its links in the order of the disabled sizes.
    void SetUp() override
    {
        standard.Name = "Test";
        standard.Sizes = {100, 150, 200, 250, 300};
        // A 0 marks a disabled size, so 150, 250 and 300 are the disabled ones. UpdateDisabledList
        // must follow, since the list of disabled sizes is derived from these flags.
        standard.SIZESTDFLAG = {1, 0, 1, 0, 0};
        standard.UpdateDisabledList();
        const St_SampleSpec specs[] = {
            {"a.fsa", 80, false, {149.8f, 250.2f, -1}},
            {"b.fsa", 60, false, {150.4f, 249.6f, -1}},
            {"c.fsa", 70, true, {160.0f, 260.0f, -1}},
            {"d.fsa", 95, false, {-1, -1, -1}},
        };
        // The order of the table is the index in the sample array: a is 0, b is 1, c is 2 and d is
        // 3. The tests rely on these indices.
        for (const St_SampleSpec &spec : specs) {
            ClSample *sample = samples.AddNewSample();
            sample->Path = std::string("/runs/") + spec.name;
            sample->SizeStandard = &standard;
            sample->Status.SizeCallScore = int16_t(spec.score);
            if (spec.disabled)
                sample->Disable("by hand", 0);
            // One link is pushed for each disabled size, a null one where no peak was found.
            // Leaving the null out would shift later sizes, so that a peak of 250 bp would stand
            // for 150 bp.
            for (float size : spec.links) {
                St_AllelePeak *peak = nullptr;
                if (size >= 0) {
                    // The peak is created inside the sample's own peak list; StandardLinks only
                    // points to it.
                    peak = sample->AlleleData.AllelePeaks.New();
                    peak->Size = size;
                }
                sample->AlleleData.StandardLinks.push_back(peak);
            }
        }
    }

    // Collects one column from top to bottom in the current row order, so a single comparison
    // checks both the texts and the sorting. The at() call throws when a row has too few cells.
    std::vector<std::string> Column(const ClCalibrationReview &review, int column) const
    {
        std::vector<std::string> cells;
        for (const St_ScoreRow &row : review.Rows())
            cells.push_back(row.Cells.at(size_t(column)));
        return cells;
    }

    ClSizeStandard standard;
    ClSampleArray samples;
};

using Texts = std::vector<std::string>;

// Compares the built list with the fixture's table, first the columns, then the sorted rows, then
// the statistics grid. The grid must be worked out from samples a, b and d alone.
TEST_F(ScoreListTest, ColumnsRowsAndStatisticsOverTheDisabledSizes)
{
    ClCalibrationReview review(&samples);
    review.Build();
    std::vector<std::string> captions;
    // ListWidth is 5 more than the sum of the column widths. With three disabled sizes that is 5 +
    // 30 + 130 + 40 + 174 = 379.
    int width = 5;
    for (const St_ScoreColumn &column : review.Columns()) {
        captions.push_back(column.Caption);
        width += column.Width;
    }
    EXPECT_EQ(captions, (Texts{"No.", "Sample Name", "Score", "150.0 bps", "250.0 bps", "300.0 bps"}));
    EXPECT_EQ(review.ListWidth(), width);
    EXPECT_EQ(width, 5 + 30 + 130 + 40 + 3 * 58);
    // Highest score first, renumbered in that order.
    EXPECT_EQ(Column(review, 1), (Texts{"d.fsa", "a.fsa", "c.fsa", "b.fsa"}));
    EXPECT_EQ(Column(review, 0), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(review, 2), (Texts{"95", "80", "70", "60"}));
    // The cells follow the sorted order d, a, c, b. Sample d has no peak and shows an empty text,
    // while the disabled c still shows its 160.0 in the list.
    EXPECT_EQ(Column(review, 3), (Texts{"", "149.8", "160.0", "150.4"}));
    // SampleIndex keeps the position in the sample array, not in the list: d stands in the first
    // row but was added fourth.
    EXPECT_EQ(review.Rows()[0].SampleIndex, 3);
    // The disabled sample c stays out of the statistics; nobody has a peak at 300.
    const auto &grid = review.StatisticsGrid();
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0], (Texts{"DISABLED SIZE", "150.0 bps", "250.0 bps", "300.0 bps"}));
    // For 150 bp the samples a and b give (149.8 + 150.4) / 2 = 150.1. With c's 160.0 the mean
    // would be 153.4. A size without a peak yields zeros instead of a division by no values.
    EXPECT_EQ(grid[1], (Texts{"STD AVG", "150.1", "249.9", "0.0"}));
    // The squared deviations are divided by n - 1. Both values lie 0.3 from the mean, so (0.09 +
    // 0.09) / 1 = 0.18; a division by n would give 0.09.
    EXPECT_EQ(grid[2], (Texts{"VARIANCE", "1.8e-01", "1.8e-01", "0.0e+00"}));
    // The spread is the largest minus the smallest value, 150.4 - 149.8 = 0.6 for the first size.
    EXPECT_EQ(grid[3], (Texts{"STD MAX-MIN", "0.6", "0.6", "0.0"}));
    EXPECT_NEAR(review.Statistics().Variance[0], 0.18f, 1e-4f);
}

// Covers the two empty inputs, a standard without disabled sizes and an array without samples.
// Both must give empty grids and refusals, not an index out of range.
TEST_F(ScoreListTest, WithoutDisabledSizesOrSamplesNothingIsShownOfThem)
{
    // With each flag at 1 the disabled list becomes empty. The samples still hold the three links
    // from the set-up, yet the rows must shrink to the three fixed cells.
    standard.SIZESTDFLAG.assign(5, 1);
    standard.UpdateDisabledList();
    ClCalibrationReview review(&samples);
    review.Build();
    EXPECT_EQ(review.Columns().size(), 3u);
    EXPECT_TRUE(review.StatisticsGrid().empty());
    EXPECT_EQ(review.Rows().at(0).Cells.size(), 3u);

    ClSampleArray none;
    ClCalibrationReview empty(&none);
    empty.Build();
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_TRUE(empty.StatisticsGrid().empty());
    // Row 0 does not exist here, so the lookup answers null and marking it as failed answers
    // false.
    EXPECT_EQ(empty.SampleOfRow(0), nullptr);
    EXPECT_FALSE(empty.MarkFailed(0));
}

// Follows the sort state through a series of clicks. Each step depends on the column and direction
// left by the one before, so the order of the clicks matters.
TEST_F(ScoreListTest, ColumnClicksTurnTheDirectionOnlyOnTheSameColumn)
{
    ClCalibrationReview review(&samples);
    review.Build();
    EXPECT_EQ(review.SortColumn(), ClCalibrationReview::ScoreColumn);
    EXPECT_FALSE(review.Ascending());
    // The score is already the sort column after Build, so the first click on it turns descending
    // into ascending.
    EXPECT_TRUE(review.ClickColumn(2));
    EXPECT_TRUE(review.Ascending());
    EXPECT_EQ(Column(review, 2), (Texts{"60", "70", "80", "95"}));
    EXPECT_TRUE(review.ClickColumn(1)); // another column keeps the direction
    EXPECT_TRUE(review.Ascending());
    EXPECT_EQ(Column(review, 1), (Texts{"a.fsa", "b.fsa", "c.fsa", "d.fsa"}));
    // The numbers are handed out again after each sort, so "No." counts from the top whatever the
    // order is.
    EXPECT_EQ(Column(review, 0), (Texts{"1", "2", "3", "4"}));
    // A refused click answers false and leaves the column, the direction and the rows as they
    // were, which the next lines check.
    EXPECT_FALSE(review.ClickColumn(0)); // "No." does not sort
    EXPECT_FALSE(review.ClickColumn(9));
    EXPECT_EQ(review.SortColumn(), 1);
    EXPECT_EQ(Column(review, 1), (Texts{"a.fsa", "b.fsa", "c.fsa", "d.fsa"}));
    EXPECT_TRUE(review.ClickColumn(1));
    EXPECT_EQ(Column(review, 1), (Texts{"d.fsa", "c.fsa", "b.fsa", "a.fsa"}));
}

// Puts two texts into one column of otherwise matching rows and checks the sign of the comparison.
TEST(ScoreRowCompare, ScoresAsNumbersOtherColumnsAsText)
{
    struct Case {
        const char *a;
        const char *b;
        int column;
        bool ascending;
        // Only the sign is expected, since the comparison may return a value of any size.
        int sign;
    };
    // As text "99.8" sorts after "100.2", because '9' comes after '1', and an empty cell sorts
    // before any size. As scores 9 comes before 10, although the text "10" would sort first.
    const Case cases[] = {
        {"9", "10", 2, true, -1},       // scores as numbers
        {"abc", "-999", 2, true, -1},   // a text that is no number counts as -1000
        {"abc", "-1000", 2, true, 0},
        {"10", "9", 2, false, -1},      // descending negates
        {"99.8", "100.2", 3, true, 1},  // sizes sort as text
        {"", "100.2", 3, true, -1},
        {"a.fsa", "b.fsa", 1, true, -1},
        {"a.fsa", "b.fsa", 1, false, 1},
        {"2", "1", 0, true, 0},         // "No." and columns past the last compare equal
        {"2", "1", 4, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " column " + std::to_string(c.column));
        // The rows differ only in their "No." cell, so a difference found in another column comes
        // from the texts of the case.
        St_ScoreRow a{0, {"1", "x", "0", "1"}}, b{1, {"2", "x", "0", "1"}};
        // A row has four cells. For column 4 the texts go into the last cell, which keeps the
        // write in range, while the comparison is still asked for column 4 and must find the rows
        // equal.
        a.Cells[size_t(std::min(c.column, 3))] = c.a;
        b.Cells[size_t(std::min(c.column, 3))] = c.b;
        const int order = CompareScoreRows(a, b, c.column, c.ascending);
        // Turns the result into -1, 0 or 1 to match the expected sign.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
    }
}

// Rows and titles rank the two states differently. In the list grey for a disabled sample wins
// over red for the current one; in the chart titles red for the current sample wins over grey.
TEST_F(ScoreListTest, ColoursOfRowsAndTitles)
{
    ClCalibrationReview review(&samples);
    review.Build();
    ClSample *a = samples.GetItem(0), *c = samples.GetItem(2), *d = samples.GetItem(3);
    review.SetCurrent(d);
    // RowOfSample is needed because the list is sorted by score, so the row differs from the
    // sample's index.
    EXPECT_EQ(review.RowColor(review.RowOfSample(d)), En_ReviewColor::Red);
    EXPECT_EQ(review.RowColor(review.RowOfSample(a)), En_ReviewColor::Black);
    EXPECT_EQ(review.RowColor(review.RowOfSample(c)), En_ReviewColor::Grey);
    EXPECT_EQ(review.TitleColor(d), En_ReviewColor::Red);
    EXPECT_EQ(review.TitleColor(a), En_ReviewColor::Blue);
    EXPECT_EQ(review.TitleColor(c), En_ReviewColor::Grey);
    review.SetCurrent(c); // a disabled current sample: grey row, red title
    EXPECT_EQ(review.RowColor(review.RowOfSample(c)), En_ReviewColor::Grey);
    EXPECT_EQ(review.TitleColor(c), En_ReviewColor::Red);
}

// Tries the same mark first without and then with the right to edit. The refused attempt must
// leave the score, the disabled state, the list of changed samples and the project untouched.
TEST_F(ScoreListTest, MarkAsFailedAsksTheRightAndMarksTheSampleChanged)
{
    // Collects the messages in its shown list, so the refusal can be checked without a window.
    ClRecordingMessageSink messages;
    int modified = 0;
    // The previous handler is kept and put back at the end. The lambda refers to a local counter,
    // which must not be called once the test has returned.
    const TProjectModifiedHandler previous = SetProjectModifiedHandler([&] { ++modified; });
    ClCalibrationReview review(&samples);
    review.Build();
    const int row = review.RowOfSample(samples.GetItem(0));
    ClSample &sample = *samples.GetItem(0);

    FragConfig.DoSecurityProtect = true; // no user database: refused
    EXPECT_FALSE(review.MarkFailed(row));
    EXPECT_FALSE(ClCalibrationReview::MayEditCalibration());
    // The setting is global, so it is reset before the next ASSERT, which could leave the test
    // early.
    FragConfig.DoSecurityProtect = false;
    // MarkFailed and MayEditCalibration each report the refusal once, which makes two messages.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("\"Edit Calibration\" is refused."), std::string::npos);
    EXPECT_EQ(sample.Status.SizeCallScore, 80);
    EXPECT_FALSE(sample.Status.Disabled);
    EXPECT_TRUE(review.Changed().Empty());
    EXPECT_EQ(modified, 0);

    EXPECT_TRUE(review.MarkFailed(row));
    EXPECT_EQ(sample.Status.SizeCallScore, 0);
    EXPECT_TRUE(sample.IsDisabledByUser());
    EXPECT_EQ(sample.DisableReason, "Size Call Failed");
    // The mark changes the cell in its place without sorting the list again. With score 0 the
    // sample would belong at the end, but the row number taken before the mark still names it.
    EXPECT_EQ(review.Rows()[size_t(row)].Cells[2], "0");
    EXPECT_EQ(review.RowColor(row), En_ReviewColor::Grey);
    EXPECT_TRUE(review.MarkFailed(row));
    // Marking the sample a second time succeeds again, but the list of changed samples holds it
    // only once.
    EXPECT_EQ(review.Changed().Samples(), std::vector<ClSample *>{&sample});
    EXPECT_GE(modified, 2);
    // A failed sample leaves the statistics.
    review.RefreshSample(&sample);
    // Only b is left with a peak near 150 bp, so the mean becomes its own 150.4.
    EXPECT_EQ(review.StatisticsGrid()[1][1], "150.4");
    SetProjectModifiedHandler(previous);
}

// Checks the grid size, the size of one chart and the place of the last chart for several counts
// and areas. The last chart shows most clearly whether rows and columns are filled from left to
// right and then downwards.
TEST(ChartGridLayout, ChartsFollowTheListOrderAndScrollBeyondTheMaximumRows)
{
    struct Case {
        int count, maxColumns, maxRows, width, height;
        // The expected layout: the columns are the smaller of count and maxColumns, and the rows
        // are the count divided by the columns, rounded up.
        int columns, rows, chartWidth, chartHeight;
        bool valid;
        // The expected corner of the last chart, whose index is count - 1.
        int lastLeft, lastTop;
    };
    // The height is shared by at most maxRows rows. Ten charts in three columns need 4 rows, but
    // 300 / 3 = 100 stays the chart height and the fourth row starts at 300, below the visible
    // area. Divisions drop the remainder, so 601 / 2 gives 300.
    const Case cases[] = {
        {7, 3, 3, 600, 300, 3, 3, 200, 100, true, 0, 200},    // the seventh starts row 3 at the left
        {12, 5, 1, 500, 240, 5, 3, 100, 240, true, 100, 480}, // full height each, reached by scrolling
        {2, 3, 3, 601, 300, 2, 1, 300, 300, true, 300, 0},
        {10, 3, 3, 600, 300, 3, 4, 200, 100, true, 0, 300},
        {4, 3, 3, 600, 9, 3, 2, 200, 4, false, 0, 4},         // no room
        {4, 3, 3, 9, 300, 3, 2, 3, 150, false, 0, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " charts in " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        const St_ChartGridLayout layout = LayoutChartGrid(c.count, c.maxColumns, c.maxRows, c.width, c.height);
        EXPECT_EQ(layout.Columns, c.columns);
        EXPECT_EQ(layout.Rows, c.rows);
        EXPECT_EQ(layout.ChartWidth, c.chartWidth);
        EXPECT_EQ(layout.ChartHeight, c.chartHeight);
        EXPECT_EQ(layout.Valid, c.valid);
        // The place is worked out even for the layouts that are not valid, so the last two cases
        // have corners as well.
        const St_ChartPlace last = ChartPlaceAt(layout, c.width, c.count - 1);
        EXPECT_EQ(last.Left, c.lastLeft);
        EXPECT_EQ(last.Top, c.lastTop);
        EXPECT_EQ(ChartRowTop(layout, c.count - 1), c.lastTop);
    }
    // No chart at all counts as a layout that is not valid.
    EXPECT_FALSE(LayoutChartGrid(0, 3, 3, 600, 300).Valid);
}

// The sizes come in tenths of a base pair and are plotted in base pairs, so 1000 becomes 100.
TEST(CalibrationPlot, AxesLeaveRoomAroundThePoints)
{
    const float scans[] = {1000, 2000, 3000};
    const float tenths[] = {1000, 3000, 5000};
    const St_CalibrationPlot plot = PlanCalibrationPlot(scans, tenths, 3);
    EXPECT_EQ(plot.Scans, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(plot.Sizes, (std::vector<double>{100, 300, 500}));
    // The margins are a share of the largest value, not of the range. That gives 1000 - 150 = 850
    // and 3150 for the scans, and 100 - 40 = 60 and 540 for the sizes.
    EXPECT_DOUBLE_EQ(plot.ScanMinimum, 1000 - 0.05 * 3000);
    EXPECT_DOUBLE_EQ(plot.ScanMaximum, 1.05 * 3000);
    EXPECT_DOUBLE_EQ(plot.SizeMinimum, 100 - 0.08 * 500);
    EXPECT_DOUBLE_EQ(plot.SizeMaximum, 1.08 * 500);
    // The count decides how many points are read; with 0 the arrays are ignored.
    EXPECT_TRUE(PlanCalibrationPlot(scans, tenths, 0).Scans.empty());
}

// Uses measured data, so it checks ranges and the agreement between the grid, the rows and the
// samples rather than fixed results.
TEST(CalibrationReviewOfRealRuns, ScoresAndSizesAtTheDisabledFragments)
{
    St_CalibrationPlate &plate = CalibrationPlate();
    ASSERT_TRUE(plate.Ran);
    ClSampleArray &samples = plate.Project->Samples;
    ClCalibrationReview review(&samples);
    review.Build();
    ASSERT_EQ(review.Rows().size(), size_t(samples.GetCount()));
    // The first three columns are fixed, so the disabled sizes of this standard start at index 3.
    EXPECT_EQ(review.Columns().at(3).Caption, "250.0 bps");
    EXPECT_EQ(review.Columns().at(4).Caption, "340.0 bps");
    // Starts high enough for the first row to pass. After that each score must not exceed the one
    // above it, which proves the descending order.
    int previous = 1000;
    for (const St_ScoreRow &row : review.Rows()) {
        const ClSample &sample = *samples.GetItem(row.SampleIndex);
        SCOPED_TRACE(row.Cells[1]);
        EXPECT_EQ(row.Cells[1], sample.GetDisplayName(false));
        const int score = std::stoi(row.Cells[2]);
        // A score of at least 1 means that no run on this plate counts as failed.
        EXPECT_GE(score, 1);
        EXPECT_LE(score, previous);
        previous = score;
        // The runs measure the disabled fragments a few base pairs short of
        // their nominal sizes (246.7 and 338.2 bp).
        EXPECT_NEAR(std::stof(row.Cells[3]), 250.0f, 5.0f);
        EXPECT_NEAR(std::stof(row.Cells[4]), 340.0f, 5.0f);
        // The y of a matched point is the size in tenths, so 2500 and 3400 are the disabled 250
        // and 340 bp. They must not take part in the calibration.
        for (const St_Point &point : sample.MatchedPoints)
            EXPECT_TRUE(point.y != 2500 && point.y != 3400);
    }
    const St_DisabledSizeStatistics &statistics = review.Statistics();
    ASSERT_EQ(statistics.Mean.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        // The grid's first column holds the captions, so the statistic k stands in column k + 1.
        EXPECT_EQ(review.StatisticsGrid()[1][k + 1], FloatToText(statistics.Mean[k], 1));
        EXPECT_NEAR(statistics.Mean[k], k == 0 ? 250.0f : 340.0f, 5.0f);
        EXPECT_GE(statistics.Variance[k], 0.0f);
        EXPECT_LT(statistics.Variance[k], 1.0f);
        EXPECT_LE(statistics.Minimum[k], statistics.Maximum[k]);
    }
    EXPECT_EQ(review.StatisticsGrid().at(2).at(0), "VARIANCE");
}

} // namespace
