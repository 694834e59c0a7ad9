// The headless rules of the views: chart limits and layout, the X scroll bar,
// the gel image's lanes and colours, the toolbar's choices, the axis checks
// and the export names.

#include "ViewFixtures.h"
#include "model/sample/ProjectHooks.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/common/TempFolder.h"
#include "views/core/ChartController.h"
#include "views/core/ChartLayout.h"
#include "views/core/QcPlotFrame.h"
#include "views/core/RawDataCommands.h"
#include "views/core/TraceExport.h"

#include <gtest/gtest.h>

#include <fstream>

// The scoped values restore the three settings even when a check fails. 0 and -3 are raised to 1,
// 4 is within all ranges, and 200 is cut to the separate upper limits of 8, 96 and 10.
TEST(ChartLimits, SettingsOutsideTheirRangesAreClamped)
{
    ScopedValue page(FragConfig.MaxChartInPage);
    ScopedValue open(FragConfig.MaxOpenChart);
    ScopedValue layers(FragConfig.MaxAlleleLabelLayer);
    struct Case {
        int value;
        int page, open, layers;
    };
    for (const Case c : {Case{0, 1, 1, 1}, Case{-3, 1, 1, 1}, Case{4, 4, 4, 4}, Case{200, 8, 96, 10}}) {
        FragConfig.MaxChartInPage = FragConfig.MaxOpenChart = FragConfig.MaxAlleleLabelLayer = c.value;
        EXPECT_EQ(ChartsInPageLimit(), c.page) << c.value;
        EXPECT_EQ(OpenChartLimit(), c.open) << c.value;
        EXPECT_EQ(AlleleLabelLayerLimit(), c.layers) << c.value;
    }
}

// The charts share the client height less 2 pixels, divided by the smaller of chart count and
// charts per page: six charts at four per page give 400 / 4 = 100. No charts give 0, and a page
// setting of 0 or below acts as 1.
TEST(ChartLayout, PagingTable)
{
    struct Case {
        int client, count, inPage, height;
    };
    for (const Case c : {Case{402, 2, 4, 200}, Case{402, 6, 4, 100}, Case{402, 1, 4, 400}, Case{402, 0, 4, 0},
                         Case{402, 3, 0, 400}, Case{402, 3, -2, 400}})
        EXPECT_EQ(ChartHeightInPage(c.client, c.count, c.inPage), c.height) << c.count << " in " << c.inPage;
    // Gel image shown, four per page, three charts: a quarter of what the
    // splitter and the scroll bar leave.
    EXPECT_EQ(GelHeightInView(818, 2, 16, 3, 4), 200);
    // Nine charts at four per page: the gel image counts as a fifth part of the 800 pixels, giving
    // 160. With 0 per page one chart and the gel image share them, giving 400.
    EXPECT_EQ(GelHeightInView(818, 2, 16, 9, 4), 160);
    EXPECT_EQ(GelHeightInView(818, 2, 16, 9, 0), 400);
    EXPECT_EQ(ScrollPositionOf(1000, 0.25f), 250);
}

// The last argument is the user's limit of 8. Grouping lifts that limit, and so does switching it
// off, but 384 open charts is the end in every mode.
TEST(ChartLayout, OpenChartLimits)
{
    struct Case {
        int open;
        bool limited, grouping;
        bool may;
    };
    for (const Case c : {Case{7, true, false, true}, Case{8, true, false, false}, Case{8, true, true, true},
                         Case{383, false, false, true}, Case{384, false, false, false}, Case{384, true, true, false}})
        EXPECT_EQ(MayOpenAnotherChart(c.open, c.limited, c.grouping, 8), c.may) << c.open;
}

// Positions are percent of the data range plus 10, which leaves room to scroll before the data
// start: X from 500 in 0 to 1000 gives 50 + 10 = 60. Positions are held within 0 to 99. The page
// size is the visible width in percent, held within 5 to 99, so the 1 percent window from 990 to
// 1000 gets 5.
TEST(ChartLayout, XScrollBarTable)
{
    struct Case {
        float xMin, xMax;
        bool valid;
        int position, page;
    };
    const Case cases[] = {
        {0, 1000, true, 10, 99},   {500, 600, true, 60, 10},  {-50, 100, true, 5, 15},
        {-200, 100, true, 0, 30},  {990, 1000, true, 99, 5},  {2000, 2010, true, 99, 5},
    };
    for (const Case &c : cases) {
        const St_XScrollBarState s = XScrollBarFor(c.xMin, c.xMax, 0, 1000);
        EXPECT_EQ(s.Valid, c.valid);
        EXPECT_EQ(s.Position, c.position) << c.xMin;
        EXPECT_EQ(s.PageSize, c.page) << c.xMin;
    }
    // A data range of only 0.0005 is too narrow to divide by, so the state is marked invalid.
    EXPECT_FALSE(XScrollBarFor(0, 10, 5, 5.0005f).Valid);
    // The way back from position to X: (60 - 10) percent of 1000 is 500, and position 0 gives
    // -100, left of the data.
    EXPECT_FLOAT_EQ(XMinOfScrollPosition(60, 0, 1000), 500);
    EXPECT_FLOAT_EQ(XMinOfScrollPosition(0, 0, 1000), -100);
    EXPECT_EQ(LimitScrollPosition(110, 20), 101);
    EXPECT_EQ(LimitScrollPosition(50, 20), 50);
}

// The start must stay at least 10 scans before the end: 9000 of 9005 is pulled back to 8995.
// Negative starts become 0.
TEST(ChartLayout, ManualDataStart)
{
    EXPECT_EQ(ManualDataStart(9000, 9005), 8995);
    EXPECT_EQ(ManualDataStart(-5, 9005), 0);
    EXPECT_EQ(ManualDataStart(500, 9005), 500);
}

namespace {

// A gel image on a memory surface, with its controller and lane data. The surface is declared
// before the frame that is constructed on it. The frame is given the addresses of the matrices, so
// lanes must not be resized after construction.
struct Gel {
    ClMemoryChartSurface surface;
    TQcPlotFrame gel{surface};
    ClChartController controller;
    std::vector<DynMatrix> lanes;

    explicit Gel(std::vector<DynMatrix> data) : lanes(std::move(data))
    {
        // This plot gives a picture of 40 x 40 pixels, one row less than the 41 set here.
        surface.Plot = {0, 0, 40, 41};
        // Show reaches the gel image only through the controller, so the frame must be added to
        // it.
        controller.AddChart(&gel);
        for (DynMatrix &m : lanes)
            gel.AddLane(nullptr, &m, 0, m.GetColCount(), "lane");
        gel.UpdateImageExtent();
    }
    void Show(std::vector<char> flags) { controller.SetChannelVisibility(flags.data(), int(flags.size())); }
};

} // namespace

TEST(GelImage, MinimumAndMaximumFollowTheValuesIndependently)
{
    ClMemoryChartSurface surface;
    TQcPlotFrame gel(surface);
    // Every value sets a new minimum below the start value of 100.
    const DynMatrix falling = MakeTraces({{90, 80, 70, 60}});
    gel.AddLane(nullptr, &falling, 0, 4, "falling");
    // The first value, 90, is both below the start minimum of 100 and above the start maximum of
    // 0. It must set both, as no later value in the falling row could raise the maximum.
    EXPECT_EQ(gel.IntensityMin(), 60);
    EXPECT_EQ(gel.IntensityMax(), 90);
    const DynMatrix negative = MakeTraces({{-5, 400}});
    gel.AddLane(nullptr, &negative, 0, 10, "negative");
    // The negative value counts as 0, so the minimum does not become -5.
    EXPECT_EQ(gel.IntensityMin(), 0);
    EXPECT_EQ(gel.IntensityMax(), 400);
    EXPECT_EQ(gel.EndScan, 2); // limited to the scan count
    gel.ClearData();
    EXPECT_EQ(gel.IntensityMin(), 100);
    EXPECT_EQ(gel.IntensityMax(), 0);
}

TEST(GelImage, LaneAndColourMapping)
{
    // Both lanes have the first dye's peak at scan 2, with a height of their own, and the second
    // dye at 100 in scan 1.
    const auto peak = [](float top) { return MakeTraces({{0, 0, top, 0}, {0, 100, 0, 0}}); };
    Gel g({peak(1000), peak(500)});
    // Lanes run top to bottom: lane 1 centred on Y 1, lane 2 on Y 2.
    EXPECT_EQ(g.gel.LaneAtY(1.2), 0);
    EXPECT_EQ(g.gel.LaneAtY(2.4), 1);
    EXPECT_EQ(g.gel.LaneAtY(2.6), -1);
    EXPECT_EQ(g.gel.LaneAtY(0.4), -1);
    EXPECT_EQ(g.gel.LaneHint(1), "  2. -  lane   ");

    ScopedValue grey(FragConfig.IsShowSingelColorInGray);
    ScopedValue white(FragConfig.IsGrayBackWhite);
    // Start marks would draw over the lanes and disturb the pixel checks.
    g.gel.SetStartMarks(false);
    // Four scans over 40 pixels make 10 pixels a scan, so column 20 shows scan 2 and column 10
    // scan 1. Rows 5 and 30 lie in the first and second lane.
    g.surface.SetAxisRange(En_ChartAxis::Bottom, 0, 4);
    // One dye: its gel colour scaled by the level; the grey scale at 100 puts
    // full brightness at the maximum only.
    g.Show({1, 0});
    St_GelPicture p = g.gel.RenderPicture(100);
    ASSERT_EQ(p.Width, 40);
    ASSERT_EQ(p.Height, 40);
    EXPECT_EQ(p.At(20, 5), 0xFF0000FFu);   // lane 1, scan 2: 1000 of 1000
    // Half of the intensity range is 127.5 of 255, rounded up to 0x80.
    EXPECT_EQ(p.At(20, 30), 0xFF000080u);  // lane 2, scan 2: 500 of 1000
    EXPECT_EQ(p.At(5, 5), 0xFF000000u);
    // At 10 percent anything above a tenth of the range is full brightness.
    p = g.gel.RenderPicture(10);
    EXPECT_EQ(p.At(20, 30), 0xFF0000FFu);
    // Grey on white: the strongest signal is black.
    FragConfig.IsShowSingelColorInGray = true;
    FragConfig.IsGrayBackWhite = true;
    p = g.gel.RenderPicture(100);
    EXPECT_EQ(p.At(20, 5), 0xFF000000u);
    EXPECT_EQ(p.At(5, 5), 0xFFFFFFFFu);
    // On a black background the same peak turns white.
    FragConfig.IsGrayBackWhite = false;
    p = g.gel.RenderPicture(100);
    EXPECT_EQ(p.At(20, 5), 0xFFFFFFFFu);
    // Two dyes mix; the green dye of scan 1 shows in both lanes.
    FragConfig.IsShowSingelColorInGray = false;
    g.Show({1, 1});
    p = g.gel.RenderPicture(10);
    EXPECT_NE(p.At(10, 5), 0xFF000000u);
    EXPECT_EQ(p.At(10, 5), p.At(10, 30));
    // Out-of-range track positions are limited; a range of a thousandth
    // still maps to full brightness without overflow.
    EXPECT_EQ(g.gel.RenderPicture(0).At(20, 5), g.gel.RenderPicture(1).At(20, 5));
    // No dye shown: black only.
    g.Show({0, 0});
    p = g.gel.RenderPicture(10);
    // ASSERT stops at the first wrong pixel instead of reporting up to 1600 of them.
    for (uint32_t pixel : p.Pixels)
        ASSERT_EQ(pixel, 0xFF000000u);
}

TEST(GelImage, ATinyIntensityRangeSaturatesWithoutOverflow)
{
    Gel g({MakeTraces({{0, 0.001f, 0, 0}}), MakeTraces({{0, 0, 0, 0}})});
    g.gel.SetStartMarks(false);
    g.surface.SetAxisRange(En_ChartAxis::Bottom, 0, 4);
    g.Show({1});
    EXPECT_FLOAT_EQ(g.gel.IntensityMax() - g.gel.IntensityMin(), 0.001f);
    // Track position 1 puts full brightness at one percent of the range, 0.00001. The peak of
    // 0.001 is a hundred times that, so its level must be cut off before it becomes a colour byte.
    const St_GelPicture p = g.gel.RenderPicture(1);
    EXPECT_EQ(p.At(10, 5), 0xFF0000FFu);
}

TEST(GelImage, NarrowPeakShowsWhenZoomedOutAndThinLanesDrawOnce)
{
    std::vector<float> row(4000, 0);
    row[1234] = 1000;
    std::vector<DynMatrix> lanes(40, MakeTraces({row}));
    Gel g(lanes);
    // The picture has 30 rows for 40 lanes, so a lane is thinner than a pixel row and several
    // lanes share one.
    g.surface.Plot = {0, 0, 100, 31};
    g.gel.SetStartMarks(false);
    g.Show({1});
    g.surface.SetAxisRange(En_ChartAxis::Bottom, 0, 4000);
    const St_GelPicture p = g.gel.RenderPicture(100);
    // 40 scans per pixel: the peak's column is lit in every drawn row.
    EXPECT_EQ(p.At((1234 + 20) / 40, 0), 0xFF0000FFu);
    EXPECT_EQ(p.At((1234 + 20) / 40, 29), 0xFF0000FFu);
    EXPECT_EQ(p.At(10, 15), 0xFF000000u);
}

TEST(GelImage, LaneHintPlacement)
{
    struct Case {
        int x, y;
        int left, top;
    };
    // A 50 x 20 hint on a 300 x 200 chart.
    for (const Case c : {Case{10, 10, 11, 28}, Case{10, 170, 19, 178}, Case{280, 10, 247, 28}, Case{-30, -40, 0, 0}})
        EXPECT_EQ(PlaceLaneHint(c.x, c.y, 50, 20, 300, 200).X, c.left) << c.x << "," << c.y;
    // The loop compares X only, so Y is checked here. Normally the hint starts 18 below the
    // pointer, but 170 + 18 + 20 = 208 would pass the chart's height of 200, so it is moved up to
    // 178.
    EXPECT_EQ(PlaceLaneHint(10, 170, 50, 20, 300, 200).Y, 178);
    EXPECT_EQ(PlaceLaneHint(10, 10, 50, 20, 300, 200).Y, 28);
}

TEST(RawDataToolbar, SecondDerivativeTrace)
{
    std::vector<float> shortRow{1, 2, 3, 4, 5, 6, 7, 8};
    // Eight values have no index with neighbours four away on both sides, so the row must stay
    // unchanged.
    SecondDerivativeTrace(shortRow.data(), 8);
    EXPECT_EQ(shortRow, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<float> v{0, 0, 0, 0, 10, 0, 0, 0, 0, 5, 0};
    // Index 4 gives 2 * 10 - 0 - 0 = 20, and index 5 gives 0 - 0 - 5, which becomes 0. The 5 at
    // index 9 stays because the outer four values on each side are not touched.
    SecondDerivativeTrace(v.data(), int(v.size()));
    // i = 4..6: 2 c[i] - c[i-4] - c[i+4], negatives to 0.
    EXPECT_EQ(v, (std::vector<float>{0, 0, 0, 0, 20, 0, 0, 0, 0, 5, 0}));
}

// A single shown dye steps to the next one and wraps from 3 to 0. With several shown the lowest of
// them is kept, and with none it starts at dye 0.
TEST(RawDataToolbar, ShowColorSteps)
{
    struct Case {
        std::vector<int> shown;
        int next;
    };
    for (const Case &c : {Case{{0, 1, 2, 3}, 0}, Case{{}, 0}, Case{{0}, 1}, Case{{3}, 0}, Case{{1, 3}, 1}})
        EXPECT_EQ(NextSingleDye(c.shown, 4), c.next);
}

// The result is 0 for accepted, 1 for a bad X range and 2 for a bad Y range. A range must rise, so
// 100 to 100 is refused. Y is checked only when its flag is set, and X is reported first when both
// are wrong.
TEST(SetAxis, Checks)
{
    struct Case {
        St_AxisRanges r;
        int refused;
    };
    for (const Case &c : {Case{{100, 100, 0, 10, false}, 1}, Case{{0, 100, 500, 0, false}, 0},
                          Case{{0, 100, 500, 0, true}, 2}, Case{{0, 100, 0, 500, true}, 0},
                          Case{{200, 100, 500, 0, true}, 1}})
        EXPECT_EQ(CheckAxisRanges(c.r), c.refused);
    // Only the gel image open: Y 0 to 1000 is proposed.
    ClChartController controller;
    const St_AxisRanges proposed = ProposeAxisRanges(controller, true);
    EXPECT_EQ(proposed.YFrom, 0);
    EXPECT_EQ(proposed.YTo, 1000);
    EXPECT_FALSE(proposed.SetY);
}

TEST(TraceExport, Names)
{
    EXPECT_EQ(TraceImageFileName("/out", "P_", "a.fsa", 0, "_x", ".png"), "/out/P_a.fsa_Blue_x.png");
    // A trailing slash on the folder must not be doubled.
    EXPECT_EQ(TraceImageFileName("/out/", "", "b.fsa", 3, "", ".jpg"), "/out/b.fsa_Red.jpg");
    struct Case {
        const char *text;
        int value;
    };
    // Parsing starts at the very first character: a leading space or letter gives 0, and text
    // after the digits is ignored.
    for (const Case c : {Case{"800px", 800}, Case{"px800", 0}, Case{"", 0}, Case{"1024", 1024}, Case{" 5", 0}})
        EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
    // Both kinds of slash are refused, and two dots in a row anywhere, even inside "x..y". Single
    // dots and an empty part are allowed.
    for (const char *bad : {"../", "a/b", "a\\b", "..", "x..y"})
        EXPECT_FALSE(IsSafeNamePart(bad)) << bad;
    for (const char *good : {"", "P_", "run 1.", "-final"})
        EXPECT_TRUE(IsSafeNamePart(good)) << good;
}

TEST(TraceExport, ChecksFailuresAndReplacedFiles)
{
    TempFolder folder;
    ClSample a;
    a.Path = "/runs/a.fsa";
    ClSample b;
    b.Path = "/runs/b.fsa";
    ClRecordingMessageSink sink;
    std::vector<std::string> written;
    // Stands in for the drawing code: it records each path it is asked for, fails for the Red
    // image of b and writes a small file for the others.
    const TTraceImageWriter writer = [&](ClSample &, int, const std::string &path) {
        written.push_back(path);
        if (path.find("b.fsa_Red") != std::string::npos)
            return false;
        std::ofstream(path) << "image";
        return true;
    };
    St_TraceExportJob job{folder.Path().string(), "P_", "_x", 1, {&a, &b}, {0, 3}};
    // The temporary stream closes at the end of the statement, so the old file is on disk before
    // the export looks for it.
    std::ofstream(folder.File("P_a.fsa_Red_x.png")) << "old";

    // Two samples by two dyes make four calls. One failure must not stop the rest, so three are
    // written, and the replaced file is reported even though the export failed as a whole.
    St_TraceExportResult r = ExportTraceImages(job, writer);
    EXPECT_FALSE(r.Success); // one image failed, the others are written
    EXPECT_EQ(r.Written, 3);
    EXPECT_EQ(written.size(), 4u);
    ASSERT_EQ(r.Replaced.size(), 1u);
    EXPECT_EQ(r.Replaced[0], folder.File("P_a.fsa_Red_x.png"));
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back().caption, "Electropherogram Export");
    EXPECT_EQ(sink.shown.back().text.rfind("Export failed!", 0), 0u);
    EXPECT_NE(sink.shown.back().text.find("P_a.fsa_Red_x.png"), std::string::npos);

    // Emptied here so that the check after the bad prefixes and suffix proves the writer was not
    // called for any of them.
    written.clear();
    for (const char *prefix : {"../", "sub/"}) {
        job.Prefix = prefix;
        EXPECT_FALSE(ExportTraceImages(job, writer).Success);
    }
    job.Prefix = "";
    job.Suffix = "/..";
    EXPECT_FALSE(ExportTraceImages(job, writer).Success);
    EXPECT_TRUE(written.empty());

    // From here each step repairs the previous fault and adds one new one, so that each message
    // has a single cause.
    job.Suffix = "";
    job.Dyes.clear();
    EXPECT_FALSE(ExportTraceImages(job, writer).Success);
    EXPECT_EQ(sink.shown.back().text, "No dye selected!");
    job.Dyes = {0};
    job.Samples.clear();
    EXPECT_FALSE(ExportTraceImages(job, writer).Success);
    EXPECT_EQ(sink.shown.back().text, "No sample selected!");
    job.Samples = {&a};
    job.Format = 0;
    r = ExportTraceImages(job, writer);
    EXPECT_TRUE(r.Success);
    EXPECT_EQ(sink.shown.back().text, "JPEG Image files have been successfully exported");
    // The parent folder is missing too, and the export must report this instead of creating both
    // levels.
    job.Folder = folder.File("missing/deeper");
    EXPECT_FALSE(ExportTraceImages(job, writer).Success);
    EXPECT_EQ(sink.shown.back().text, "Cannot create folder!");
}

TEST(DyeTables, ASixthChannelStaysInsideTheFiveEntryTables)
{
    // Saves the whole coefficient array, as the test changes it directly and again through
    // StorePullUpMatrix.
    ScopedValue table(FragConfig.PullupCoeficient);
    FragConfig.PullupCoeficient[4][4] = 0.5f;
    ClMatrix<float> m = PullUpMatrixFromSettings(6);
    EXPECT_FLOAT_EQ(m.At(4, 4), 0.5f);
    // The sixth channel has no stored coefficients and gets an identity row: 1 on the diagonal and
    // 0 elsewhere.
    EXPECT_FLOAT_EQ(m.At(5, 5), 1.0f);
    EXPECT_FLOAT_EQ(m.At(5, 0), 0.0f);
    m.At(5, 5) = 9;
    m.At(3, 3) = 2;
    StorePullUpMatrix(m); // only the 5 x 5 part is kept
    EXPECT_FLOAT_EQ(FragConfig.PullupCoeficient[3][3], 2.0f);
    // Index 5 is past the gel colours, so the chart colour of that dye is used.
    EXPECT_EQ(GelDyeColor(5), DyeChartColor(5));
    EXPECT_EQ(GelDyeColor(2), MakeColor(255, 255, 0));
    // A gel lane of six channels with the sixth shown alone.
    std::vector<std::vector<float>> rows(6, std::vector<float>{0, 0, 0, 0});
    rows[5][2] = 1000;
    Gel g({MakeTraces(rows)});
    g.gel.SetStartMarks(false);
    g.surface.SetAxisRange(En_ChartAxis::Bottom, 0, 4);
    g.Show({0, 0, 0, 0, 0, 1});
    const St_GelPicture p = g.gel.RenderPicture(100);
    // The signal is the maximum of the range, so this mid grey is the sixth dye's colour at full
    // level, not a dimmed white.
    EXPECT_EQ(p.At(20, 5), 0xFF808080u);
}
