// The allele report on the real Identifiler project: the five styles as
// saved text, the calls of the controls, sorting, copying, navigation, the
// default file name, and the peak and bin-column commands.
#include "reports/ReportFixtures.h"
#include "reports/allele/AlleleReport.h"

#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "security/history/OperationHistory.h"

#include <gtest/gtest.h>

#include "analysis/text/TextConvert.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <type_traits>
#include <fstream>
#include <sstream>

namespace {

// Checks the report core without a window: the grid it builds for each style, and the text, order
// and selection it derives from that grid. SetUp attaches the project and refreshes, which
// collects the samples and settles the style; the tests then set options and call Build, which
// only lays out the grid again. Options therefore have to be set before Build, and changes to
// which samples are listed need a refresh or a new collection. Grid positions are given as column,
// then row. Tests that change the project or FragConfig put the values back at their end.
class AlleleReportTest : public IdentifilerProjectSuite {
protected:
    void SetUp() override
    {
        ASSERT_NE(project, nullptr);
        report.AttachProject(project);
        report.RefreshReport();
    }
    // Calls BuildReport and not RefreshReport, which would turn the allele list into the marker
    // table for this project. Leaving out the second argument sets the layout back to horizontal,
    // whatever the build before used.
    void Build(int style, bool vertical = false)
    {
        report.ReportSettings.Style = style;
        report.ReportSettings.Vertical = vertical;
        report.BuildReport();
    }
    // The texts of the row (or column) whose header cell belongs to the sample.
    std::vector<std::string> LineOf(const ClSample *sample, bool column = false) const
    {
        const ClReportGrid &g = report.Grid;
        std::vector<std::string> texts;
        const int n = column ? g.GetColCount() : g.GetRowCount();
        for (int k = 0; k < n; ++k) {
            // The header cell carries the sample: column 0 of each row, or row 0 of each column in
            // the vertical layout.
            const St_AlleleCellData *head = column ? g.GetObject(k, 0) : g.GetObject(0, k);
            // Header cells without an object, or of another sample, are passed over.
            if (!head || head->Sample != sample)
                continue;
            const int m = column ? g.GetRowCount() : g.GetColCount();
            // Starts behind the header cells, so index 0 of the result is the first data cell.
            for (int j = column ? report.HeaderRows : report.HeaderCols; j < m; ++j)
                texts.push_back(column ? g.GetText(k, j) : g.GetText(j, k));
            // Only the first line of the sample is taken. A sample that is not in the grid gives
            // an empty vector, which callers check before they index it.
            break;
        }
        return texts;
    }

    ClRecordingMessageSink messages;
    ClAlleleReport report;
};

// One saved layout: the fixture's name serves for the saved file, for the expected text and for
// the trace of a failure.
struct St_StyleCase {
    const char *fixture;
    int style;
    bool vertical;
    bool grouped;
};

constexpr St_StyleCase StyleCases[] = {
    {"allele_list", arsAlleleList, false, false},
    {"marker_table", arsMarkerTable, false, false},
    {"marker_table_vertical", arsMarkerTable, true, false},
    {"bin_table", arsBinTable, false, false},
    {"bin_table_vertical", arsBinTable, true, false},
    {"peak_table", arsPeakTable, false, false},
    {"peak_table_grouped", arsPeakTable, false, true},
    {"allele_count", arsAlleleCount, false, false},
    {"allele_count_vertical", arsAlleleCount, true, false},
};

TEST_F(AlleleReportTest, SavesEveryStyleAsItsFixtureText)
{
    for (const St_StyleCase &c : StyleCases) {
        SCOPED_TRACE(c.fixture);
        // Build sets only the style and the layout, so the grouping is set here for each case and
        // does not carry over from the last.
        report.ReportSettings.PTGroupByMarker = c.grouped;
        Build(c.style, c.vertical);
        const std::string path = folder->File(std::string(c.fixture) + ".txt");
        std::string error;
        ASSERT_TRUE(report.SaveReport(path, error)) << error;
        // The time stamp differs from run to run and would spoil the comparison.
        const std::string saved = WithoutTimeStamp(folder->ReadText(std::string(c.fixture) + ".txt"));
        EXPECT_EQ(saved, FixtureText(c.fixture, saved));
        EXPECT_NE(saved.find("Report Style: " + report.ReportSettings.GetStyleName() + "\n"), std::string::npos);
        // The table part is what copying the whole table gives.
        report.Grid.Selection = {report.HeaderCols, report.HeaderRows, report.Grid.GetColCount() - 1,
                                 report.Grid.GetRowCount() - 1};
        const std::string copied = report.CopySelection();
        // The subtraction below is unsigned: if the copy were longer than the file, it would wrap
        // round and substr would throw.
        ASSERT_GE(saved.size(), copied.size());
        // The table ends the file, so the tail is compared: with 500 characters saved and 400
        // copied, the text from position 100 on.
        EXPECT_EQ(saved.substr(saved.size() - copied.size()), copied);
    }
}

TEST_F(AlleleReportTest, ChoosesTheMarkerTableForAnHidProjectWithAPanel)
{
    // The refresh in SetUp has already made this choice.
    EXPECT_EQ(report.ReportSettings.Style, arsMarkerTable);
    report.ReportSettings.Style = arsAlleleList;
    report.RefreshReport();
    EXPECT_EQ(report.ReportSettings.Style, arsMarkerTable);
    // A refresh replaces the allele list only; a bin table chosen by the user stays.
    report.ReportSettings.Style = arsBinTable;
    report.RefreshReport();
    EXPECT_EQ(report.ReportSettings.Style, arsBinTable);
}

TEST_F(AlleleReportTest, AlleleListOfThePositiveControlListsItsCallsMarkerByMarker)
{
    Build(arsAlleleList);
    const std::vector<std::string> expected = {"13", "30", "10", "11", "10", "12", "14", "15", "8",  "9.3", "11", "11", "12",
                                               "19", "23", "14", "15", "17", "18", "8",  "15", "19", "1",   "11", "23", "24"};
    std::vector<std::string> calls = LineOf(FindSample(*project, "Positive Control.fsa"));
    // The 26 expected calls and one cell more. That 27th cell must be empty, which shows that the
    // sample has no further calls; cutting at 26 would hide them.
    calls.resize(expected.size() + 1);
    EXPECT_EQ(calls.back(), "");
    calls.pop_back();
    EXPECT_EQ(calls, expected);
    // One column per call of the sample with the most: the ladder's 205.
    EXPECT_EQ(report.Grid.GetColCount(), report.HeaderCols + 205);
    EXPECT_EQ(report.Grid.GetText(report.HeaderCols, 0), "AL #1");
}

TEST_F(AlleleReportTest, AlleleCountCountsTheMixturesAllelesPerMarker)
{
    ClSample *mixture = FindSample(*project, "MIX05case2_victim.fsa");
    // Without extension a marker with a single allele counts as 1.
    report.ReportSettings.AutoExtendDiploid = false;
    Build(arsAlleleCount);
    // Sixteen markers with two alleles each, less one at AMEL: 15 times 2 plus 1 gives the total
    // of 31 in the last cell.
    std::vector<std::string> expected(16, "2");
    expected[13] = "1"; // AMEL: X only
    expected.push_back("31");
    EXPECT_EQ(LineOf(mixture), expected);
    EXPECT_EQ(report.Grid.GetText(2 + 13, 0), "AMEL");

    // With extension the single X counts twice, so AMEL has 2 and the total rises to 32.
    report.ReportSettings.AutoExtendDiploid = true;
    Build(arsAlleleCount, true);
    const std::vector<std::string> column = LineOf(mixture, true);
    // Sixteen markers and the total; the size is checked before the cells are read by number.
    ASSERT_EQ(column.size(), 17u);
    EXPECT_EQ(column[13], "2");
    EXPECT_EQ(column[16], "32");
    EXPECT_EQ(report.Grid.GetText(1, 17), "Total Number");
    // Column 0 numbers the markers from 1, so the sixteenth stands in row 16; the row of the total
    // has no number.
    EXPECT_EQ(report.Grid.GetText(0, 16), "16");
    EXPECT_EQ(report.Grid.GetText(0, 17), "");
}

TEST_F(AlleleReportTest, MarkerTableShowsTheLadderAndExtendsHomozygotes)
{
    Build(arsMarkerTable);
    const ClReportGrid &g = report.Grid;
    // The ladder has no genotype to show, so its first data cell holds a message, marked as such
    // for code that looks for calls.
    EXPECT_EQ(g.GetText(2, 1), "Ladder");
    EXPECT_TRUE(g.GetObject(2, 1)->IsMessage);
    const std::vector<std::string> positive = LineOf(FindSample(*project, "Positive Control.fsa"));
    ASSERT_GE(positive.size(), 2u);
    EXPECT_EQ(positive[0], "13"); // D8S1179 13,13
    EXPECT_EQ(positive[1], "13");
    // Every marker has two columns; only the first carries the name.
    EXPECT_EQ(g.GetText(2, 0), "D8S1179");
    EXPECT_EQ(g.GetText(3, 0), "");
    // The second column has no text but still knows its marker, so a cell in either column leads
    // to the same one.
    EXPECT_EQ(g.GetObject(3, 0)->Marker, g.GetObject(2, 0)->Marker);
}

TEST_F(AlleleReportTest, VerticalMarkerTableCellTexts)
{
    struct Case {
        bool name, size, height, area;
        const char *text;
        int width;
    };
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    const St_AllelePeak *first = nullptr;
    // The first passing peak of the marker supplies the expected numbers.
    for (const St_AllelePeak *p : positive->AlleleData.PassingPeaks)
        if (std::string(p->MarkerName) == "D8S1179" && !first)
            first = p;
    ASSERT_NE(first, nullptr);
    // Derived from the peak and not written out: the size with one decimal, the height and the
    // area as whole numbers.
    const std::string size = FloatToText(first->Size, 1), height = std::to_string(first->Height),
                      area = std::to_string(first->Area);
    // Four digits switch the name, size, height and area on or off. The name stands in front and
    // the other values share one pair of brackets; without a name the blank before the bracket
    // remains.
    const std::string cases[][2] = {{"1000", "13"},
                                    {"1110", "13 (" + size + ", " + height + ")"},
                                    {"0001", " (" + area + ")"},
                                    {"0000", ""}};
    for (const auto &c : cases) {
        St_AlleleReportSettings &s = report.ReportSettings;
        // The flags are read while the grid is built, so they are set before Build.
        s.ShowAlleleName = c[0][0] == '1';
        s.ShowAlleleSize = c[0][1] == '1';
        s.ShowAlleleHeight = c[0][2] == '1';
        s.ShowAlleleArea = c[0][3] == '1';
        Build(arsMarkerTable, true);
        const std::vector<std::string> line = LineOf(positive);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line[0], c[1]) << c[0];
        const int attributes = int(std::count(c[0].begin(), c[0].end(), '1'));
        // The width grows by 50 for each value shown: 150 for 1110, and 0 when nothing is shown.
        EXPECT_EQ(report.Grid.GetColWidth(3), 50 * attributes);
    }
}

TEST_F(AlleleReportTest, MarkerTableKeepsTheCustomBinColumns)
{
    Build(arsBinTable);
    const int sites = report.BinSites.GetCount();
    ASSERT_GT(sites, 0);
    // The selection is left, top, right, bottom: the second and third site columns. One row is
    // enough, as whole columns are deleted.
    report.Grid.Selection = {report.HeaderCols + 1, report.HeaderRows, report.HeaderCols + 2, report.HeaderRows};
    EXPECT_TRUE(report.DeleteBinSites());
    // Deleting marks the sites as custom, which keeps later builds from making them anew out of
    // the panel.
    EXPECT_TRUE(report.ReportSettings.CustomBinSites);
    EXPECT_EQ(report.BinSites.GetCount(), sites - 2);
    // The marker table has no site columns, yet building it must leave the edited list alone, or
    // the return to the bin table would bring the two sites back.
    Build(arsMarkerTable);
    EXPECT_EQ(report.BinSites.GetCount(), sites - 2);
    Build(arsBinTable);
    EXPECT_EQ(report.Grid.GetColCount(), report.HeaderCols + sites - 2);
}

TEST_F(AlleleReportTest, BinTableMarksPositiveAndNegativeCells)
{
    // With the peak values off, the cells hold only 1 or 0.
    report.ReportSettings.ShowPeakArea = false;
    Build(arsBinTable);
    const ClReportGrid &g = report.Grid;
    // The marker's name stands in the first header row and the bin's name in the second.
    EXPECT_EQ(report.HeaderRows, 2);
    EXPECT_EQ(g.GetText(2, 0), "D8S1179");
    EXPECT_EQ(g.GetText(2, 1), "8");
    const std::vector<std::string> negative = LineOf(FindSample(*project, "Negative Control.fsa"));
    // The number of zeros equals the length of the line, so no cell holds anything else.
    EXPECT_EQ(std::count(negative.begin(), negative.end(), "0"), std::ptrdiff_t(negative.size()));
    const std::vector<std::string> positive = LineOf(FindSample(*project, "Positive Control.fsa"));
    EXPECT_EQ(std::count(positive.begin(), positive.end(), "1"), 26); // one bin per called peak
}

TEST_F(AlleleReportTest, SortsANumericColumnWithEmptyAndTextKeysFirst)
{
    Build(arsAlleleList);
    ClReportGrid &g = report.Grid;
    const char *keys[] = {"12.5", "", "abc", "3"};
    // The keys are written straight into rows 1 to 4 of the built grid; the sort reads the texts
    // from there.
    for (int k = 0; k < 4; ++k)
        g.SetText(2, 1 + k, keys[k]);
    // The keys count as 12.5, 0, 0 and 3, so data rows 1 and 2 come first, then 3, then 0. The two
    // zeros are compared as a set, since their order among themselves is not fixed here.
    report.SortByColumn(2, true);
    // The empty and the non-numeric keys sort as 0.
    EXPECT_EQ(std::set<int>(report.RowOrder.begin(), report.RowOrder.begin() + 2), (std::set<int>{1, 2}));
    EXPECT_EQ(report.RowOrder[2], 3);
    EXPECT_EQ(report.RowOrder[3], 0);
    // Back to the collected order, so the next sort starts from rows that match the samples.
    report.RowOrder = {0, 1, 2, 3};
    Build(arsAlleleList);
    report.SortByColumn(1, false);
    // The build lays the rows out by RowOrder, so the sorted order survives it. Descending by name
    // puts Positive first and Identifiler last.
    report.BuildReport();
    EXPECT_EQ(g.GetText(1, 1), "Positive Control.fsa");
    EXPECT_EQ(g.GetText(1, 4), "Identifiler LADDER.fsa");
}

TEST_F(AlleleReportTest, SortByMarkerPutsLowScoresFirstAndLaddersLast)
{
    Build(arsMarkerTable);
    // The marker to sort by is set separately and has to be in place before the call.
    report.SortMarker = project->Panel.Loci.GetItem(0);
    std::vector<int> order;
    ASSERT_TRUE(report.SortByMarker(true, order));
    // The order holds indexes into Samples, one for each of the four; the size is checked before
    // the last two are read.
    ASSERT_EQ(order.size(), 4u);
    // Without doubtful peaks the lowest score decides; no call scores 10000.
    EXPECT_EQ(report.Samples[size_t(order[2])]->GetDisplayName(false), "Negative Control.fsa");
    EXPECT_EQ(report.Samples[size_t(order[3])]->GetDisplayName(false), "Identifiler LADDER.fsa");
}

TEST_F(AlleleReportTest, CopiesTheSelectionWithTheHeaderLine)
{
    Build(arsMarkerTable);
    // Columns 2 to 3 of row 2, the two calls of one marker.
    report.Grid.Selection = {2, 2, 3, 2};
    // Each cell ends with a tab. The lines start with the sample name's column although it is not
    // selected, so the header line opens with an empty cell.
    EXPECT_EQ(report.CopySelection(), "\tD8S1179\t\t\nPositive Control.fsa\t13\t13\t\n");
}

TEST_F(AlleleReportTest, DefaultFileNameStripsOnlyTheFileNamesExtension)
{
    // A dot counts as the start of an extension only behind the last separator, of either kind,
    // and not as the first character of the name. Of several dots in a name, the last one counts.
    const std::pair<const char *, const char *> cases[] = {
        {"/runs/plate7.bxf", "/runs/plate7_AlleleReport"},
        {"/my.runs/plate7", "/my.runs/plate7_AlleleReport"},
        {"/my.runs/plate7.v2.bxf", "/my.runs/plate7.v2_AlleleReport"},
        {"plate7", "plate7_AlleleReport"},
        {"C:\\my.runs\\plate7", "C:\\my.runs\\plate7_AlleleReport"},
        {"C:\\runs\\plate7.bxf", "C:\\runs\\plate7_AlleleReport"},
        {"/runs/.hidden", "/runs/.hidden_AlleleReport"},
    };
    // The name belongs to the project and not to the report, so it is kept and put back after the
    // cases.
    const std::string kept = project->FileName;
    for (const auto &[file, expected] : cases) {
        project->FileName = file;
        EXPECT_EQ(report.GetDefaultFileName(), expected) << file;
    }
    project->FileName = kept;
}

TEST_F(AlleleReportTest, SaveReportsAFailureAndLeavesNoFile)
{
    std::string error;
    // The folder in this path does not exist, so the file cannot be opened.
    EXPECT_FALSE(report.SaveReport(folder->File("missing/report.txt"), error));
    EXPECT_FALSE(error.empty());
    // The failed save must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(folder->File("missing")));
}

TEST_F(AlleleReportTest, LocatesThePeakTheViewerSelectedAndOpensCellsInTheViewer)
{
    Build(arsMarkerTable);
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    St_AllelePeak *peak = report.Grid.GetObject(4, 2)->AllelePeak;
    report.LocateCell(positive, peak);
    EXPECT_EQ(report.Grid.Col, 4);
    EXPECT_EQ(report.Grid.Row, 2);
    std::vector<St_ReportCursor> opened;
    // Stands in for the viewer and answers at once with a position that has no peak. If it were
    // taken, the whole row would be selected and the cursor lost.
    report.OnOpenCell = [&](const St_ReportCursor &c) {
        opened.push_back(c);
        report.LocateCell(c.Sample, nullptr); // ignored while the report selects
    };
    // The argument 2 moves one column to the right, from 4 to 5.
    report.MoveCurrentCell(2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Sample, positive);
    EXPECT_EQ(opened[0].Peak, report.Grid.GetObject(5, 2)->AllelePeak);
    // The cursor takes its dye from the peak of the cell it has reached.
    EXPECT_EQ(opened[0].Dye, opened[0].Peak->Dye);
    EXPECT_EQ(report.Grid.Col, 5);
    // A sample without a peak selects its whole row.
    report.LocateCell(FindSample(*project, "MIX05case2_victim.fsa"), nullptr);
    // The mixture is the fourth sample, below one header row.
    EXPECT_EQ(report.Grid.Selection.Top, 4);
    EXPECT_EQ(report.Grid.Selection.Left, report.HeaderCols);
    EXPECT_EQ(report.Grid.Selection.Right, report.Grid.GetColCount() - 1);
}

TEST_F(AlleleReportTest, ListsDisabledSamplesWithTheirReasonByThePreferences)
{
    // Needed wherever a derived cell is deleted through a pointer to this base; the language
    // leaves that undefined otherwise.
    static_assert(std::has_virtual_destructor_v<St_CellData>);
    ClSample *negative = FindSample(*project, "Negative Control.fsa");
    ClSample *ladder = FindSample(*project, "Identifiler LADDER.fsa");
    negative->Status.Disabled = 1;
    negative->DisableReason = "no signal";
    ladder->Status.Disabled = 1;
    ladder->DisableReason = "kept aside";
    // Both preferences are global, so they are kept here and put back at the end.
    const bool disabled = FragConfig.ShowDiabledSamples, ladders = FragConfig.isShowLadderSamples;
    struct Case {
        bool showDisabled, showLadders;
        int samples;
    };
    // Of the four samples, the negative control and the ladder are disabled. Hiding disabled ones
    // leaves 2, showing both kinds gives 4, and leaving out the ladder gives 3.
    for (const Case c : {Case{false, true, 2}, Case{true, true, 4}, Case{true, false, 3}}) {
        FragConfig.ShowDiabledSamples = c.showDisabled;
        FragConfig.isShowLadderSamples = c.showLadders;
        // The preferences take effect when samples are collected, so a build alone would keep the
        // old list.
        report.RefreshReport();
        EXPECT_EQ(report.Samples.size(), size_t(c.samples));
    }
    // The last case still applies here: disabled samples are listed, so the negative control has a
    // line in each style. The peak table gives the bare reason, the others put a word in front.
    const std::pair<int, const char *> styles[] = {
        {arsAlleleList, "Disabled: no signal"}, {arsMarkerTable, "Disabled: no signal"},
        {arsPeakTable, "no signal"}, {arsAlleleCount, "Disabled: no signal"}, {arsBinTable, "Disabled: no signal"}};
    for (const auto &[style, text] : styles) {
        Build(style);
        const std::vector<std::string> line = LineOf(negative);
        ASSERT_FALSE(line.empty()) << style;
        EXPECT_EQ(line[0], text) << style;
    }
    negative->Status.Disabled = ladder->Status.Disabled = 0;
    FragConfig.ShowDiabledSamples = disabled;
    FragConfig.isShowLadderSamples = ladders;
}

TEST_F(AlleleReportTest, SamplesCollectedAgainWithoutARefreshStartTheOrderOver)
{
    FragConfig.isShowLadderSamples = false;
    // Collects again without touching the row order, which still has the four entries from SetUp.
    EXPECT_EQ(report.CollectSamples(), 3);
    report.BuildReport();
    // An old entry of 3 would point past the three samples left, so the build replaces an order of
    // the wrong length with a plain one.
    EXPECT_EQ(report.RowOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(report.Grid.GetText(1, report.HeaderRows + 2), "MIX05case2_victim.fsa");
    FragConfig.isShowLadderSamples = true;
}

TEST_F(AlleleReportTest, LocatesTheBinSiteCellOfACalledAllele)
{
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    for (bool vertical : {false, true}) {
        Build(arsBinTable, vertical);
        // Looked up after each build and not kept from one layout to the next.
        St_PeakSite *site = report.BinSites.GetItem(7);
        report.LocateSiteCell(positive, site);
        // The cell is identified by its site and sample, not by a fixed position, so the same
        // checks serve both layouts.
        const St_AlleleCellData *cell = report.Grid.GetObject(report.Grid.Col, report.Grid.Row);
        ASSERT_NE(cell, nullptr) << vertical;
        EXPECT_EQ(cell->Site, site);
        EXPECT_EQ(cell->Sample, positive);
        // Just one cell is selected, unlike the whole row for a sample without a peak.
        EXPECT_EQ(report.Grid.Selection.Left, report.Grid.Selection.Right);
        EXPECT_EQ(report.Grid.Selection.Top, report.Grid.Selection.Bottom);
    }
}

// A located cell's column lies whole in the window right of the fixed
// columns: the left column moves no further than that needs, and a column
// wider than the room starts at the fixed columns' edge.
TEST_F(AlleleReportTest, TheLocatedColumnLiesWholeRightOfTheFixedColumns)
{
    Build(arsMarkerTable);
    ClReportGrid &grid = report.Grid;
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    const int last = grid.GetColCount() - 1;
    // Leaves enough columns between the tested ones for the left column to have room to move.
    ASSERT_GT(last, grid.FixedCols + 3);
    // Makes the last column but one wider than the room some of the windows below have.
    grid.SetColWidth(last - 1, 300);
    int fixed = 0;
    for (int c = 0; c < grid.FixedCols; ++c)
        fixed += grid.GetColWidth(c);
    // The pixels needed to show the columns from one to another beside the fixed ones: with 200
    // fixed and three columns of 50, 350.
    const auto span = [&](int from, int to) {
        int width = fixed;
        for (int c = from; c <= to; ++c)
            width += grid.GetColWidth(c);
        return width;
    };
    // In order: room for just the last column; one pixel too little for the last two together, 300
    // being needed and 299 given; less than the wide column; plenty; and less than an ordinary
    // column.
    for (const int window : {fixed + grid.GetColWidth(last), fixed + grid.GetColWidth(last) + 299, fixed + 120,
                             fixed + 2000, fixed + 10}) {
        for (const int col : {last, last - 1, grid.FixedCols + 1}) {
            SCOPED_TRACE(std::to_string(window) + " " + std::to_string(col));
            St_AllelePeak *peak = nullptr;
            int row = -1;
            // Looks for the positive control's row by the objects in the cells, and takes it only
            // if this column holds a peak.
            for (int r = grid.FixedRows; r < grid.GetRowCount() && !peak; ++r)
                if (const St_AlleleCellData *cell = grid.GetObject(col, r);
                    cell && cell->Sample == positive && cell->AllelePeak) {
                    peak = cell->AllelePeak;
                    row = r;
                }
            if (!peak)
                continue;
            // Starts each case scrolled fully left, so the left column found afterwards comes from
            // this call alone.
            grid.LeftCol = grid.FixedCols;
            report.SetVisibleExtent(30, window);
            report.LocateCell(positive, peak);
            // A homozygous call's peak stands in two cells; the first is located.
            const int at = grid.Col;
            ASSERT_EQ(grid.GetObject(at, grid.Row)->AllelePeak, peak);
            ASSERT_EQ(grid.Row, row);
            ASSERT_LE(grid.LeftCol, at);
            ASSERT_GE(grid.LeftCol, grid.FixedCols);
            // When the left column is the located one, it starts at the fixed columns' edge and
            // may be wider than the room, so its fit is checked only otherwise.
            if (grid.LeftCol < at) {
                EXPECT_LE(span(grid.LeftCol, at), window) << "whole in the window";
            }
            if (grid.LeftCol > grid.FixedCols) {
                // One column less of scrolling would not have fitted. For the last column in the
                // second window, the last two need one pixel more than there is.
                EXPECT_GT(span(grid.LeftCol - 1, at), window) << "no further than needed";
            }
        }
    }
}

TEST_F(AlleleReportTest, ScrollingIsGuardedAgainstAnEmptyWindow)
{
    Build(arsMarkerTable);
    // A window not yet laid out may have no rows and no width.
    report.SetVisibleExtent(0, 0);
    report.LocateCell(FindSample(*project, "MIX05case2_victim.fsa"), nullptr);
    // With no room to fit anything, the located row itself becomes the top row.
    EXPECT_EQ(report.Grid.TopRow, 4);
}

} // namespace
