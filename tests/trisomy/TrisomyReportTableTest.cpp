// The trisomy report grid in both layouts: contents, headers, numbering,
// "Show Only Trisomy" and the cells' objects.
#include "modules/trisomy/report/TrisomyReportTable.h"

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
        trisomy.GetSettings().IsUseCorrectedRatio = false;
        trisomy.AddSample(samples.Add({{{120, 800}, {124, 800}}, {{200, 900}, {204, 400}}}));
        trisomy.AddSample(samples.Add({{{120, 700}}, {{200, 600}, {204, 500}, {208, 550}}}));
        trisomy.Run();
    }
    ClSamples samples{2};
    ClTrisomy trisomy;
};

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
    all.REP_IsShowPeakRatio = all.REP_IsShowPeakArea = all.REP_IsShowPeakStartEnd = true;
    std::vector<En_TrisomyReportContent> contents;
    EXPECT_EQ(ClTrisomyReportTable::GetContentList(all, contents), 8);
    EXPECT_EQ(contents, (std::vector<En_TrisomyReportContent>{trcAlleleCount, trcTrisomyType, trcAlleleName, trcPeakRatio,
                                                              trcPeakHeight, trcPeakArea, trcPeakStartEnd,
                                                              trcTrisomyScore}));
    // The Classic defaults: number, type, name, height, score.
    EXPECT_EQ(ClTrisomyReportTable::GetContentList(St_TrisomyReportSettings(0), contents), 5);
    EXPECT_EQ(contents, (std::vector<En_TrisomyReportContent>{trcAlleleCount, trcTrisomyType, trcAlleleName,
                                                              trcPeakHeight, trcTrisomyScore}));
}

TEST(TrisomyReportTable, Layouts)
{
    const St_TwoSamples run;
    auto *self = const_cast<ClTrisomy *>(&run.trisomy);
    St_TrisomyReportSettings hideOff = Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType}, true);
    hideOff.REP_IsHideExtraSampleNames = false;
    St_TrisomyReportSettings onlyTrisomy = Only({&St_TrisomyReportSettings::REP_IsShowTrisomyType});
    onlyTrisomy.REP_IsShowOnlyTrisomy = true;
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
    const ClTrisomyUnit *second = run.trisomy.GetItem(1);
    // Sample cells, then marker cells in every column of a block, kept also
    // where "Show Only Trisomy" empties the text.
    EXPECT_EQ(table.At(0, 3).unit, second);
    EXPECT_EQ(table.At(1, 3).markerIndex, -1);
    EXPECT_EQ(table.At(2, 3).markerIndex, 0);
    EXPECT_EQ(table.At(2, 3).text, "");
    EXPECT_EQ(table.At(6, 3).markerIndex, 0);
    EXPECT_EQ(table.At(7, 3).markerIndex, 1);
    EXPECT_EQ(table.At(7, 3).text, "3");
    EXPECT_FALSE(table.At(2, 0).HasObject());
    EXPECT_EQ(table.FindUnitRow(second), 3);
    EXPECT_EQ(table.FindUnitRow(nullptr), -1);
    EXPECT_EQ(table.FindCellColumn(3, second, 1), 7);
    EXPECT_EQ(table.FindCellColumn(3, second, -1), 2);
    EXPECT_EQ(table.FindCellColumn(0, second, 1), -1);

    // A marker whose statistic failed says so; one with a normal cluster not.
    EXPECT_EQ(run.trisomy.GetMarkerStat(0).computed, true);
    EXPECT_EQ(table.At(2, 0).text, "M0");
    run.trisomy.GetMarkerStat(1).computed = false;
    table.Build(&run.trisomy, &run.samples.panel, settings);
    EXPECT_EQ(table.At(7, 0).text, "M1(Statistic Failed)");

    // Without a trisomy: the header sizes and one empty data cell.
    table.Build(nullptr, &run.samples.panel, settings);
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetColCount(), 3);
    EXPECT_EQ(std::string(ClTrisomyReportTable::HeaderLine), "Trisomy Analysis");
    EXPECT_EQ(std::string(ClTrisomyReportTable::DefaultFileName), "Trisomy");
}

} // namespace
