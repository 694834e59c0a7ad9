// The shared parts of the analysis printouts: header rows and their split,
// values, the authorisation block and its relabelling, page-name repeats.
#include "model/base/RunDateTime.h"
#include "model/sample/SampleInfo.h"
#include "print/FixedTextMeasure.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "security/history/OperationHistory.h"

#include <gtest/gtest.h>

namespace {

// The reports hold the address of this object. It has no fields, so all fixtures can share it, and
// at namespace scope it outlives them.
const ClFixedTextMeasure g_measure;

struct BandFixture {
    ClPrintReport report;
    ClPrintBand *band;
    BandFixture()
    {
        report.Measure = &g_measure;
        band = report.AddBand(En_BandType::Detail);
    }
};

} // namespace

TEST(AnalysisPrintHeader, TitleRowFullRowsAndSplitRows)
{
    // The provider is global, so it is put back to null below; the next test counts on nobody
    // being logged in. It has to be set before AddTitle: the title still reads "- Lab 7" after the
    // reset, so the name is taken while the header is built.
    SetLoggedInUserNamesProvider([] { return St_LoggedInUserNames{"Lab 7", "analyst1"}; });
    BandFixture f;
    ClAnalysisHeader header(*f.band);
    St_QRCell *title = header.AddTitle("MS-MLPA Analysis Report");
    St_QRCell *software = header.AddCell("Software:", AnalysisSoftwareText());
    St_QRCell *type = header.AddCell("Analysis Type:");
    St_QRCell *slope = header.AddCell("Auto Slope Correction:", "None");
    header.AddRow(title);
    header.AddRow(software, type);
    header.AddRow(slope);
    const float bottom = header.LayOut(10, 20, 200);
    SetLoggedInUserNamesProvider(nullptr);

    // Three rows of 4.2 mm below a top of 20 end at 32.6. The row that holds two cells counts
    // once.
    EXPECT_FLOAT_EQ(bottom, 20 + 3 * 4.2f);
    EXPECT_EQ(header.Cells.GetCount(), 4);
    EXPECT_EQ(title->Labels.GetItem(1)->Caption, "- Lab 7");
    EXPECT_TRUE(title->Labels.GetItem(1)->Font.Bold);
    EXPECT_TRUE(software->Labels.GetItem(0)->Font.Bold);
    EXPECT_FALSE(software->Labels.GetItem(1)->Font.Bold);
    // The prefix has 12 characters and the whole text 16, which leaves four for the version. The
    // number itself can change without breaking the test as long as its length stays the same.
    EXPECT_EQ(ClAnalysisHeader::Value(software).rfind("Plexotrace V", 0), 0u);
    EXPECT_EQ(ClAnalysisHeader::Value(software).size(), 16u);
    EXPECT_FLOAT_EQ(title->Shape->Width, 200);
    // The split row runs from 10 to 210. Its first cell is 95 wide and ends at 105, where the
    // second starts with a width of 105, so the cells meet without a gap but are not equal halves
    // of 100.
    EXPECT_FLOAT_EQ(software->Shape->Width, 95);
    EXPECT_FLOAT_EQ(type->Shape->Left, 105);
    EXPECT_FLOAT_EQ(type->Shape->Width, 105);
    EXPECT_FLOAT_EQ(slope->Shape->Top, 20 + 2 * 4.2f);

    header.SetValue(type, "Promoter Methylation");
    EXPECT_EQ(ClAnalysisHeader::Value(type), "Promoter Methylation");
    // A null cell has to be accepted and ignored, so callers may pass a cell that their header
    // does not have.
    header.SetValue(nullptr, "ignored");
    // Clear drops the cells as well as the rows, so the cell pointers taken above are not used
    // after it.
    header.Clear();
    EXPECT_EQ(header.Cells.GetCount(), 0);
    EXPECT_EQ(header.RowCount(), 0);
}

TEST(AnalysisPrintHeader, WithoutALoginTheOrganisationAndTechnicianAreEmpty)
{
    EXPECT_EQ(AnalysisOrganizationText(), "- ");
    EXPECT_EQ(AnalysisTechnicianText(), "");
    // Margins are in hundredths of a millimetre: 12 mm at the sides, 13 mm at the top and bottom.
    const St_PageMargins margins = AnalysisPrintMargins();
    EXPECT_EQ(margins.Left, 1200);
    EXPECT_EQ(margins.Top, 1300);
    EXPECT_EQ(margins.Right, 1200);
    EXPECT_EQ(margins.Bottom, 1300);
}

TEST(AnalysisPrintHeader, SampleAndControlHeaderRowsAndPageValues)
{
    SetLoggedInUserNamesProvider([] { return St_LoggedInUserNames{"Lab 7", "analyst1"}; });
    BandFixture f;
    ClAnalysisHeader header(*f.band);
    const St_ControlHeaderCells cells = AddControlHeader(header, "LOH Analysis Report", "LOH");
    // Rows 0, 1, 2 and 7 hold one cell each and rows 3 to 6 hold two, which makes 4 + 8 = 12 cells
    // in 8 rows.
    EXPECT_EQ(header.RowCount(), 8);
    EXPECT_EQ(header.Cells.GetCount(), 12);
    EXPECT_FLOAT_EQ(header.LayOut(0, 0, 200), 8 * 4.2f);
    // Caption and row of each cell kept; the software and type cells share row 3.
    const std::pair<St_QRCell *, const char *> kept[] = {
        {cells.Sample, "Sample:"},
        {cells.Control, "Control:"},
        {cells.Project, "Project:"},
        {cells.Panel, "Panel:"},
        {cells.Technologist, "Technologist:"},
        {cells.Classification, "Classification:"},
        {cells.ReportTime, "Report Time:"},
        {cells.ReportType, "Report Type:"},
        {cells.ExpTime, "Exp Time:"},
    };
    // Entry k is the row of kept[k], so both lists must stay in the same order. The header was
    // laid out from 0, so a cell's top is its row times 4.2; the panel cell in row 4 sits at 16.8.
    const float rows[] = {1, 2, 4, 4, 5, 5, 6, 6, 7};
    for (size_t k = 0; k < std::size(kept); ++k) {
        ASSERT_NE(kept[k].first, nullptr) << kept[k].second;
        EXPECT_EQ(kept[k].first->Labels.GetItem(0)->Caption, kept[k].second);
        EXPECT_FLOAT_EQ(kept[k].first->Shape->Top, rows[k] * 4.2f) << kept[k].second;
    }
    // Cells are numbered in the order they were added: title, sample, control, software, then the
    // analysis type at index 4. It shows the last argument of AddControlHeader.
    EXPECT_EQ(ClAnalysisHeader::Value(header.Cells.GetItem(4)), "LOH");

    St_SampleInfo run;
    run.StartDate = {3, 4, 2021};
    run.StartTime = {0, 5, 6, 7};
    run.EndDate = {4, 4, 2021};
    run.EndTime = {0, 8, 9, 10};
    // Built with the same date and time formatters as the code under test, so this fixes the order
    // of the parts and the separators between them, not the date format.
    const std::string runText = FormatRunDate(run.StartDate) + " - " + FormatRunTime(run.StartTime) + " -> " +
                                FormatRunDate(run.EndDate) + " - " + FormatRunTime(run.EndTime);
    EXPECT_EQ(AnalysisRunTimeText(run), runText);
    St_ControlHeaderValues values;
    values.ReportTime = 1600000000;
    values.Classification = "LOH < 0.70";
    values.ReportType = "Peak Height";
    values.Panel = "Panel A";
    values.Sample = "S1";
    values.Control = "C1";
    values.Run = &run;
    FillControlHeader(header, cells, values);
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Title), "- Lab 7");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Technologist), "analyst1");
    // No project has been set in the values yet, so the header falls back to this name; the second
    // fill below replaces it.
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Project), "Untitled");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.ReportTime), FormatTimeStamp(1600000000));
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Classification), "LOH < 0.70");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.ReportType), "Peak Height");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Panel), "Panel A");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Sample), "S1");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Control), "C1");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.ExpTime), runText);
    // A page without a run leaves the run time of the page before.
    values.Project = "run.fpj";
    // The same header is filled again, as for the next page. The project changes, which shows that
    // the fill took place, while the null run must leave its cell alone.
    values.Run = nullptr;
    FillControlHeader(header, cells, values);
    SetLoggedInUserNamesProvider(nullptr);
    EXPECT_EQ(ClAnalysisHeader::Value(cells.Project), "run.fpj");
    EXPECT_EQ(ClAnalysisHeader::Value(cells.ExpTime), runText);
}

TEST(AnalysisPrintAuthorisation, CellsLabelsStyleAndPlacement)
{
    struct Case {
        bool comments;
        uint8_t style;
        const char *first, *second;
        size_t cells, labels;
        float height;
    };
    // Only style 1 gives the spelling with "s"; 0 and 2 give the one with "z". Comments add one
    // cell, one label and 14 mm of height, from 36 to 50.
    const Case cases[] = {
        {false, 0, "Authorization 1", "Authorization 2", 11, 5, 36},
        {false, 1, "Authorisation 1", "Authorisation 2", 11, 5, 36},
        {false, 2, "Authorization 1", "Authorization 2", 11, 5, 36},
        {true, 1, "Authorisation 1", "Authorisation 2", 12, 6, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "comments " << c.comments << " style " << int(c.style));
        BandFixture f;
        ClAuthorisationBlock block(*f.band, c.comments);
        block.Relabel(c.style);
        EXPECT_EQ(block.Cells.size(), c.cells);
        // Stops the test on a wrong count, because the lines below index the labels directly. The
        // first five keep their places with or without the comments label.
        ASSERT_EQ(block.Labels.size(), c.labels);
        EXPECT_EQ(block.Labels[0]->Caption, "Conclusion");
        EXPECT_EQ(block.Labels[1]->Caption, "Date");
        EXPECT_EQ(block.Labels[2]->Caption, "Initial");
        EXPECT_EQ(block.Labels[3]->Caption, c.first);
        EXPECT_EQ(block.Labels[4]->Caption, c.second);
        EXPECT_FLOAT_EQ(block.Height(), c.height);

        // The two offsets differ and are not zero, so a swapped or forgotten one shows up in the
        // checks below.
        block.MoveTo(180, 5);
        float right = 0, bottom = 0;
        // The outermost edges of the cells must equal the block's reported size, so no cell sticks
        // out and the size claims no empty space.
        for (const ClPrintShape *cell : block.Cells) {
            EXPECT_GE(cell->Left, 180);
            EXPECT_GE(cell->Top, 5);
            right = std::max(right, cell->Right());
            bottom = std::max(bottom, cell->Bottom());
        }
        EXPECT_FLOAT_EQ(right, 180 + block.Width());
        EXPECT_FLOAT_EQ(bottom, 5 + block.Height());
        // Each label lies inside the block.
        for (const ClPrintLabel *label : block.Labels) {
            EXPECT_GE(label->Left, 180);
            EXPECT_LE(label->Bottom(), 5 + block.Height());
        }
        block.SetEnabled(false);
        // The block is the only thing in this fixture's band, so going through the band's controls
        // reaches its frames and its labels alike.
        for (const ClPrintControl *control : f.band->Controls())
            EXPECT_FALSE(control->Enabled);
    }
}

TEST(AnalysisPrintPageNames, RepeatsCountPerSampleAndCarryOverBetweenReports)
{
    ClPageNameRepeat repeat;
    // Only an unbroken run of the same name is counted. A reaches "_02", B interrupts it, and A
    // then starts over, with "_01" on its second page.
    const std::vector<std::pair<const char *, const char *>> steps = {
        {"A", ""}, {"A", "_01"}, {"A", "_02"}, {"B", ""}, {"A", ""}, {"A", "_01"},
    };
    for (const auto &[sample, suffix] : steps)
        EXPECT_EQ(repeat.Next(sample), suffix) << sample;
    // The next report starting on the last sample continues its count.
    EXPECT_EQ(repeat.Next("A"), "_02");
    EXPECT_EQ(ClPageNameRepeat().Next(""), "");
}
