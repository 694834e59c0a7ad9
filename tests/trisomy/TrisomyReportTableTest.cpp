// The trisomy report grid in both layouts: contents, headers, numbering,
// "Show Only Trisomy", the cells' objects and the sorting of the units.
#include "modules/trisomy/report/TrisomyReport.h"
#include "modules/trisomy/report/TrisomyReportTable.h"

#include "app/project/Project.h"

#include "TrisomyFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Two samples over two markers: a "1:1" and a "2:1" marker, then "1" and "1:1:1".
struct St_TwoSamples {
    St_TwoSamples()
    {
        // Set before Run, because the types expected in the tests belong to a run with this switch
        // off.
        trisomy.GetSettings().IsUseCorrectedRatio = false;
        // The second number of each pair is the height the report shows. On M1 of this sample 900
        // and 400 appear as "900:400" and give type "2:1".
        trisomy.AddSample(samples.Add({{{120, 800}, {124, 800}}, {{200, 900}, {204, 400}}}));
        trisomy.AddSample(samples.Add({{{120, 700}}, {{200, 600}, {204, 500}, {208, 550}}}));
        trisomy.Run();
    }
    // Declared before the trisomy run, so it is destroyed after it and the samples outlive the run
    // they were added to.
    ClSamples samples{2};
    ClTrisomy trisomy;
};

// Clears all eight content switches, including those on by default, and then sets just the ones
// listed. Other settings, such as REP_IsHideExtraSampleNames, keep their defaults, so callers
// change those on the result.
St_TrisomyReportSettings Only(std::vector<bool St_TrisomyReportSettings::*> switches, bool vertical = false)
{
    St_TrisomyReportSettings s(0);
    for (bool St_TrisomyReportSettings::*flag :
         {&St_TrisomyReportSettings::REP_IsShowPeakNumber, &St_TrisomyReportSettings::REP_IsShowTrisomyType,
          &St_TrisomyReportSettings::REP_IsShowPeakSize, &St_TrisomyReportSettings::REP_IsShowPeakRatio,
          &St_TrisomyReportSettings::REP_IsShowPeakHeight, &St_TrisomyReportSettings::REP_IsShowPeakArea,
          &St_TrisomyReportSettings::REP_IsShowPeakStartEnd, &St_TrisomyReportSettings::REP_IsShowOddScore})
        s.*flag = false;
    for (bool St_TrisomyReportSettings::*flag : switches)
        s.*flag = true;
    s.Vertical = vertical;
    return s;
}

TEST(TrisomyReportTable, ContentListFollowsTheReportOrder)
{
    St_TrisomyReportSettings all(0);
    // These three are off by default; with the five default contents they make the eight expected
    // below.
    all.REP_IsShowPeakRatio = all.REP_IsShowPeakArea = all.REP_IsShowPeakStartEnd = true;
    std::vector<En_TrisomyReportContent> contents;
    EXPECT_EQ(ClTrisomyReportTable::GetContentList(all, contents), 8);
    EXPECT_EQ(contents, (std::vector<En_TrisomyReportContent>{trcAlleleCount, trcTrisomyType, trcAlleleName, trcPeakRatio,
                                                              trcPeakHeight, trcPeakArea, trcPeakStartEnd,
                                                              trcTrisomyScore}));
    // The Classic defaults: number, type, name, height, score.
    EXPECT_EQ(ClTrisomyReportTable::GetContentList(St_TrisomyReportSettings(0), contents), 5);
    // The vector still held the eight entries of the first call, so this also checks that
    // GetContentList replaces the old contents and does not append to them.
    EXPECT_EQ(contents, (std::vector<En_TrisomyReportContent>{trcAlleleCount, trcTrisomyType, trcAlleleName,
                                                              trcPeakHeight, trcTrisomyScore}));
}

TEST(TrisomyReportTable, Layouts)
{
    const St_TwoSamples run;
    // Build takes a non-const pointer, while the run is const and shared by all the cases.
    // Building a table must therefore leave the run unchanged.
    auto *self = const_cast<ClTrisomy *>(&run.trisomy);
    St_TrisomyReportSettings hideOff = Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType}, true);
    hideOff.REP_IsHideExtraSampleNames = false;
    St_TrisomyReportSettings onlyTrisomy = Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType});
    onlyTrisomy.REP_IsShowOnlyTrisomy = true;
    // The rows give the whole grid, headers included. In the horizontal layout a marker's title
    // stands only in the first column of its block, and the rest of that header row stays empty.
    struct Case {
        const char *name;
        St_TrisomyReportSettings settings;
        Rows rows;
    } cases[] = {
        {"horizontal, type and height",
         Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType, &St_TrisomyReportSettings::REP_IsShowPeakHeight}),
         {{"", "", "M0", "", "M1", ""},
          {"", "", "Trisomy Type", "Peak Height", "Trisomy Type", "Peak Height"},
          {"1", "", "1:1", "800:800", "2:1", "900:400"},
          {"2", "", "1", "700", "1:1:1", "600:500:550"}}},
        {"horizontal without contents: one empty column per marker", Only({}),
         {{"", "", "M0", "M1"}, {"", "", "", ""}, {"1", "", "", ""}, {"2", "", "", ""}}},
        {"only trisomy types are shown", onlyTrisomy,
         {{"", "", "M0", "M1"}, {"", "", "Trisomy Type", "Trisomy Type"}, {"1", "", "", "2:1"}, {"2", "", "", "1:1:1"}}},
        {"vertical, extra names hidden", Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType}, true),
         {{"", "Sample", "Marker", "Trisomy Type"},
          {"1", "", "M0", "1:1"},
          {"", "", "M1", "2:1"},
          {"2", "", "M0", "1"},
          {"", "", "M1", "1:1:1"}}},
        {"vertical, every row named and numbered", hideOff,
         {{"", "Sample", "Marker", "Trisomy Type"},
          {"1", "", "M0", "1:1"},
          {"2", "", "M1", "2:1"},
          {"3", "", "M0", "1"},
          {"4", "", "M1", "1:1:1"}}},
        {"vertical without contents: one empty content column", Only({}, true),
         {{"", "Sample", "Marker", ""}, {"1", "", "M0", ""}, {"", "", "M1", ""}, {"2", "", "M0", ""}, {"", "", "M1", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClTrisomyReportTable table;
        table.Build(self, &run.samples.panel, c.settings);
        // Hand-made samples have no file name.
        EXPECT_EQ(table.GetTexts(), c.rows);
        // Horizontal has a title row and a content row, with number and sample columns at the
        // left. Vertical needs one header row, but a third leading column for the marker.
        EXPECT_EQ(table.GetHeaderRows(), c.settings.Vertical ? 1 : 2);
        EXPECT_EQ(table.GetHeaderCols(), c.settings.Vertical ? 3 : 2);
    }
}

TEST(TrisomyReportTable, CellObjectsStatisticsAndLookups)
{
    St_TwoSamples run;
    ClTrisomyReportTable table;
    St_TrisomyReportSettings settings(0);
    settings.REP_IsShowOnlyTrisomy = true;
    table.Build(&run.trisomy, &run.samples.panel, settings);
    // With two header rows, unit 1 stands in row 3. The five default contents put M0 in columns 2
    // to 6 and M1 in columns 7 to 11, which gives the positions used below.
    const ClTrisomyUnit *second = run.trisomy.GetItem(1);
    // Sample cells, then marker cells in every column of a block, kept also
    // where "Show Only Trisomy" empties the text.
    EXPECT_EQ(table.At(0, 3).unit, second);
    // An index of -1 marks a cell that belongs to the sample as a whole and to no marker.
    EXPECT_EQ(table.At(1, 3).markerIndex, -1);
    EXPECT_EQ(table.At(2, 3).markerIndex, 0);
    // This unit has a single allele on M0, which is no trisomy, so its text is emptied while unit
    // and index stay.
    EXPECT_EQ(table.At(2, 3).text, "");
    EXPECT_EQ(table.At(6, 3).markerIndex, 0);
    EXPECT_EQ(table.At(7, 3).markerIndex, 1);
    EXPECT_EQ(table.At(7, 3).text, "3");
    EXPECT_FALSE(table.At(2, 0).HasObject());
    EXPECT_EQ(table.FindUnitRow(second), 3);
    EXPECT_EQ(table.FindUnitRow(nullptr), -1);
    // The search returns the first column of the marker's block, 2 + 5 * 1 = 7. Index -1 gives the
    // first column after the header columns, and a header row, which holds no unit, gives -1.
    EXPECT_EQ(table.FindCellColumn(3, second, 1), 7);
    EXPECT_EQ(table.FindCellColumn(3, second, -1), 2);
    EXPECT_EQ(table.FindCellColumn(0, second, 1), -1);

    // A marker whose statistic failed says so; one with a normal cluster not.
    EXPECT_EQ(run.trisomy.GetMarkerStat(0).computed, true);
    EXPECT_EQ(table.At(2, 0).text, "M0");
    // Forces the failure by hand after the run. The title is made while building, so the table has
    // to be built again to show it.
    run.trisomy.GetMarkerStat(1).computed = false;
    table.Build(&run.trisomy, &run.samples.panel, settings);
    EXPECT_EQ(table.At(7, 0).text, "M1(Statistic Failed)");

    // Without a trisomy: the header sizes and one empty data cell.
    table.Build(nullptr, &run.samples.panel, settings);
    // Two header rows and two header columns, plus one each for the empty data cell.
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetColCount(), 3);
    EXPECT_EQ(std::string(ClTrisomyReportTable::HeaderLine), "Trisomy Analysis");
    EXPECT_EQ(std::string(ClTrisomyReportTable::DefaultFileName), "Trisomy");
}

} // namespace

namespace {

// Three named samples over two markers, reported over a project of the same markers.
struct St_SortedReport {
    St_SortedReport()
    {
        trisomy.GetSettings().IsUseCorrectedRatio = false;
        const std::vector<std::vector<MadeMarker>> made = {
            {{{120, 800}, {124, 800}}, {{200, 900}, {204, 400}}},
            {{{120, 700}}, {{200, 600}, {204, 500}, {208, 550}}},
            {{{120, 500}, {124, 1000}}, {{200, 600}, {204, 600}}},
        };
        // Deliberately not in alphabetical order, so the order of adding (b, c, a) differs from a
        // sort by name in either direction.
        const char *names[] = {"b.fsa", "c.fsa", "a.fsa"};
        for (size_t k = 0; k < made.size(); ++k)
            trisomy.AddSample(samples.Add(made[k]))->GetSample()->Path = names[k];
        trisomy.Run();
        // The report takes its markers from the project's panel, so the titles and their order
        // must match the markers of the made samples.
        for (int m = 0; m < 2; ++m)
            project.Panel.Loci.Add(new ClLocus(("M" + std::to_string(m)).c_str(), 0, true));
        // The report settings are global and the test overwrites them. The destructor puts this
        // copy back, so later tests see the settings they expect.
        saved = GetTrisomySettings().Report;
        report.SetTrisomy(&trisomy);
        report.AttachProject(&project);
    }
    ~St_SortedReport() { GetTrisomySettings().Report = saved; }

    // Sorts as the grid's popup does, on the cell given.
    void Sort(int col, int row, bool ascending)
    {
        // The sort takes its column from the current cell, and in the vertical layout its marker
        // from the row, so the cell must be set before UpdateReport.
        report.SetCurrentCell(col, row);
        report.SortAscending = ascending;
        report.SortMode = 0;
        report.UpdateReport(true, false);
    }
    // Column 1 of the data rows, and the unit of each.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int row = report.Grid.FixedRows; row < report.Grid.GetRowCount(); ++row)
            names.push_back(report.Grid.GetText(1, row));
        return names;
    }

    // The report is declared after the objects it points to, so it is destroyed before them.
    ClSamples samples{2};
    ClTrisomy trisomy;
    ClProject project;
    ClTrisomyReport report;
    St_TrisomyReportSettings saved{0};
};

TEST(TrisomyReport, SortsTheUnitsByAColumnAndKeepsTheirLinesTogether)
{
    St_SortedReport run;
    GetTrisomySettings().Report = St_TrisomyReportSettings(0); // horizontal: #Allele, Type, Name, Height, Score
    run.report.RefreshReport();
    ClTrisomyReport &report = run.report;
    ASSERT_EQ(run.Names(), (std::vector<std::string>{"b.fsa", "c.fsa", "a.fsa"}));
    const En_TrisomyType m1Types[] = {run.trisomy.GetItem(0)->GetType(1), run.trisomy.GetItem(1)->GetType(1),
                                      run.trisomy.GetItem(2)->GetType(1)};
    // The expected sort orders below depend on these types, so the test stops here if the made
    // heights (900:400, 600:500:550 and 600:600) no longer give them.
    ASSERT_EQ(m1Types[0], ttShorterDouble);
    ASSERT_EQ(m1Types[1], ttTriallelic);
    ASSERT_EQ(m1Types[2], ttNormal);

    // Height sorts by the first allele only: 500, 700 and 800 give a, c, b, whereas the sums 1500,
    // 700 and 1600 would give c, a, b. The count column sorts by type: descending, "2:1" comes
    // before "1:1:1", although c.fsa has the most alleles.
    struct Case {
        const char *what;
        int col;
        bool ascending;
        std::vector<std::string> names;
    } cases[] = {
        {"name", 1, true, {"a.fsa", "b.fsa", "c.fsa"}},
        {"name down", 1, false, {"c.fsa", "b.fsa", "a.fsa"}},
        {"M0 height, its first value", 5, true, {"a.fsa", "c.fsa", "b.fsa"}},
        {"M0 height down", 5, false, {"b.fsa", "c.fsa", "a.fsa"}},
        {"M1 type (1:1, 1:1:1, 2:1)", 2 + 5 + 1, true, {"a.fsa", "c.fsa", "b.fsa"}},
        {"M1 allele count down, by type", 2 + 5, false, {"b.fsa", "c.fsa", "a.fsa"}},
    };
    for (const Case &c : cases) {
        run.Sort(c.col, report.Grid.FixedRows, c.ascending);
        EXPECT_EQ(run.Names(), c.names) << c.what;
        EXPECT_EQ(report.SortColumn, c.col) << c.what;
        // Numbered by position; each row's cells belong to the row's unit.
        for (int row = 2; row < report.Grid.GetRowCount(); ++row) {
            // Numbers follow the position after sorting, so row 2 always shows 1 whichever unit
            // has moved there.
            EXPECT_EQ(report.Grid.GetText(0, row), std::to_string(row - 1)) << c.what;
            const ClTrisomyUnit *unit = report.TrisomyCell(0, row)->Unit;
            EXPECT_EQ(unit->GetSample()->GetDisplayName(true), report.Grid.GetText(1, row)) << c.what;
            // Every cell of the row is checked, because a sort that moved only the texts would
            // leave cells pointing at another sample.
            for (int col = 2; col < report.Grid.GetColCount(); ++col)
                EXPECT_EQ(report.TrisomyCell(col, row)->Unit, unit) << c.what;
        }
    }
    // The number column leaves the order; so does a rebuild without a resort.
    const std::vector<std::string> before = run.Names();
    run.Sort(0, 2, true);
    EXPECT_EQ(run.Names(), before);
    report.UpdateReport(false, true);
    EXPECT_EQ(run.Names(), before);
    // A unit is found by identity after the sort has moved it, and the grid's current row shows
    // where it went.
    EXPECT_TRUE(report.LocateUnit(run.trisomy.GetItem(1)));
    EXPECT_EQ(report.Grid.GetText(1, report.Grid.Row), "c.fsa");

    // Vertical: a unit's two lines move together, ordered by the value at the
    // marker of the current row (M1 of the first unit: the trisomy type).
    St_TrisomyReportSettings vertical(0);
    vertical.Vertical = true;
    GetTrisomySettings().Report = vertical;
    report.RefreshReport();
    ASSERT_EQ(report.Grid.GetRowCount(), 1 + 3 * 2);
    // Column 4 is the trisomy type, the second content after three header columns, and row 2 is
    // the M1 line of the first unit. The M1 types descend as "2:1", "1:1:1", "1:1", which gives b,
    // c, a.
    run.Sort(3 + 1, 2, false);
    std::vector<std::string> units;
    // Steps by two because each unit takes one line per marker: rows 1, 3 and 5 are the M0 lines,
    // each followed by its M1 line.
    for (int row = 1; row < report.Grid.GetRowCount(); row += 2) {
        const ClTrisomyUnit *unit = report.TrisomyCell(2, row)->Unit;
        EXPECT_EQ(report.TrisomyCell(2, row + 1)->Unit, unit);
        EXPECT_EQ(report.Grid.GetText(2, row), "M0");
        EXPECT_EQ(report.Grid.GetText(2, row + 1), "M1");
        units.push_back(unit->GetSample()->GetDisplayName(true));
    }
    EXPECT_EQ(units, (std::vector<std::string>{"b.fsa", "c.fsa", "a.fsa"}));
    EXPECT_EQ(report.Grid.GetText(3 + 1, 2), "2:1");
}

} // namespace
