/*
 * Renders charts into pictures and reads the pixels back. The tests build a model, call
 * RenderChartImage and then ask the same model's axes and plot rectangle where something should
 * be. Since the model returns to its own bounds after rendering, those positions fit the picture
 * when both have the same size, and the tests that look up pixels keep them equal. Small made-up
 * charts cover hooks, spikes, repaints, series kinds and titles; the RealRunRender fixture does
 * the same with the traces of a real run.
 */
#include "RunChartFixture.h"
#include "common/TempFolder.h"
#include "platform/pictures/Pictures.h"
#include "views/chart/ChartPicture.h"
#include "views/chart/ChartRenderer.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes nothing unless the environment variable is set. The folder has to exist already, and a
// failed save does not fail the test.
void SavePicture(const QImage &image, const char *name)
{
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        image.save(QString(dir) + "/" + name + ".png");
}

// Ignores alpha but wants the exact colour, so a pixel blended with its surroundings does not
// count.
bool SameColor(QRgb pixel, const QColor &color)
{
    return qRed(pixel) == color.red() && qGreen(pixel) == color.green() && qBlue(pixel) == color.blue();
}

TEST(ChartRender, HooksComeInPaintOrderWithTheGeometryOfThePicture)
{
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 300, 200));
    auto *line = model.AddSeries<ClFastLineSeries>();
    line->AddXY(0, 0);
    line->AddXY(10, 10);
    std::vector<std::string> order;
    std::vector<int> widths;
    model.OnBeforeDrawAxes = [&](QPainter &) {
        order.push_back("axes");
        // Taken during painting, when the model has the picture's size: 1024 here, against 300
        // before and after.
        widths.push_back(model.GetBounds().width());
    };
    model.OnBeforeDrawSeries = [&](QPainter &) { order.push_back("series"); };
    model.OnAfterDraw = [&](QPainter &) { order.push_back("after"); };
    const QImage image = RenderChartImage(model, QSize(1024, 768));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1024, 768));
    EXPECT_EQ(order, (std::vector<std::string>{"axes", "series", "after"}));
    EXPECT_EQ(widths, std::vector<int>{1024});
    EXPECT_EQ(model.GetBounds(), QRect(0, 0, 300, 200)); // its own size again
    EXPECT_EQ(model.GetPlotRect().Right, model.GetPlotRect().Left + model.GetPlotRect().Width());
    // The plot rectangle is laid out again for the small bounds, not left over from the large
    // picture.
    EXPECT_LT(model.GetPlotRect().Right, 300);
}

TEST(ChartRender, SeriesLieBetweenTheBeforeSeriesAndTheAfterDrawHooks)
{
    ClChartModel model;
    model.BottomAxis().SetMinMax(0, 100);
    model.LeftAxis().SetMinMax(0, 100);
    auto *line = model.AddSeries<ClFastLineSeries>();
    line->SetColor(Qt::red);
    line->SetPenWidth(3);
    line->AddXY(0, 50);
    line->AddXY(100, 50);
    // The hooks read the plot rectangle while painting, so the fill fits the layout of the picture
    // being made.
    model.OnBeforeDrawSeries = [&](QPainter &p) { p.fillRect(model.GetPlotRect().ToQRect(), Qt::yellow); };
    model.OnAfterDraw = [&](QPainter &p) {
        const St_PlotRect plot = model.GetPlotRect();
        p.fillRect(QRect(plot.Left, plot.Top, plot.Width() / 4, plot.Height()), Qt::blue);
    };
    const QImage image = RenderChartImage(model, QSize(400, 300));
    const St_PlotRect plot = model.GetPlotRect(); // of the model's own bounds, the same 400 × 300
    const int row = model.LeftAxis().CalcPosValue(50);
    // Red over yellow shows that the line comes after the first hook. Blue at the left edge, on
    // the same row, shows that the second hook comes after the line.
    EXPECT_TRUE(SameColor(image.pixel((plot.Left + plot.Right) / 2, row), Qt::red));
    EXPECT_TRUE(SameColor(image.pixel((plot.Left + plot.Right) / 2, row + 20), Qt::yellow));
    EXPECT_TRUE(SameColor(image.pixel(plot.Left + 5, row), Qt::blue));
}

TEST(ChartRender, ALoneSpikeAmongThousandsOfPointsReachesItsTop)
{
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 1600, 400));
    std::vector<double> y(13450, 100.0);
    // Spikes at scans 13, 1124, 2235 and so on, one scan wide. With over eight scans to a pixel
    // column, thinning that took every nth point would lose some of them.
    for (std::size_t i = 13; i < y.size(); i += 1111)
        y[i] = 4000;
    auto *line = model.AddSeries<ClFastLineSeries>();
    line->SetColor(QColor(0, 0, 255));
    line->SetPointsEvenlySpaced(0.0, 1.0, y.data(), y.size());
    model.LeftAxis().SetMinMax(0, 5000);
    const QImage image = RenderChartImage(model, QSize(1600, 400));
    for (std::size_t i = 13; i < y.size(); i += 1111) {
        const int x = static_cast<int>(std::floor(model.BottomAxis().ValueToPixel(static_cast<double>(i))));
        const int top = model.LeftAxis().CalcPosValue(4000);
        bool reached = false;
        // One pixel of play in both directions, since the column and the row are each rounded to
        // whole pixels.
        for (int dx = -1; dx <= 1 && !reached; ++dx)
            for (int dy = -1; dy <= 1 && !reached; ++dy)
                reached = SameColor(image.pixel(x + dx, top + dy), QColor(0, 0, 255));
        EXPECT_TRUE(reached) << "spike at scan " << i;
    }
}

// Reduced lines are kept between paints: a change of points or range shows.
TEST(ChartRender, ARepaintShowsChangedPointsAndRanges)
{
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 800, 300));
    std::vector<double> y(5000, 10.0);
    auto *line = model.AddSeries<ClFastLineSeries>();
    line->SetColor(QColor(255, 0, 0));
    line->SetPointsEvenlySpaced(0.0, 1.0, y.data(), y.size());
    model.LeftAxis().SetMinMax(0, 100);
    model.BottomAxis().SetMinMax(0, 4999);
    // Renders anew on each call and looks at the height of 90, between the base line at 10 and the
    // spike at 95, so red there means that the line rises past it. The column is taken from the
    // axis after rendering and follows the current range.
    auto spikeShows = [&](int scan) {
        const QImage image = RenderChartImage(model, QSize(800, 300));
        const int x = static_cast<int>(std::floor(model.BottomAxis().ValueToPixel(scan)));
        const int top = model.LeftAxis().CalcPosValue(90);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = 0; dy <= 1; ++dy)
                if (SameColor(image.pixel(x + dx, top + dy), QColor(255, 0, 0)))
                    return true;
        return false;
    };
    // This first paint fills the kept lines; without it the next check could not show that a
    // changed point discards them.
    EXPECT_FALSE(spikeShows(2500));
    line->SetY(2500, 95);
    EXPECT_TRUE(spikeShows(2500));
    // Now the range changes while the points stay the same. Lines kept for 0..4999 would put the
    // spike in the wrong column.
    model.BottomAxis().SetMinMax(2000, 3000);
    EXPECT_TRUE(spikeShows(2500));
    line->SetY(2500, 10);
    EXPECT_FALSE(spikeShows(2500));
}

TEST(ChartRender, NoPictureForAnEmptySize)
{
    ClChartModel model;
    EXPECT_TRUE(RenderChartImage(model, QSize(0, 100)).isNull());
    // Either side being zero or negative is enough to get a null image.
    EXPECT_TRUE(RenderChartImage(model, QSize(100, -1)).isNull());
}

TEST(ChartRender, EverySeriesKindAndThe3DViewDraw)
{
    ClChartModel model;
    model.SetBounds(QRect(0, 0, 500, 350));
    model.SetTitle("Kinds");
    model.SetTitleVisible(true);
    model.LeftAxis().SetTitle("Height");
    model.BottomAxis().SetTitle("Size");
    model.BottomAxis().SetMinMax(0, 100);
    model.LeftAxis().SetMinMax(0, 100);
    auto *bars = model.AddSeries<ClBarSeries>();
    bars->SetColor(Qt::red);
    bars->SetBarWidthPercent(1);
    bars->AddXY(20, 60);
    auto *gantt = model.AddSeries<ClGanttSeries>();
    gantt->SetColor(Qt::darkGreen);
    gantt->Pointer().VertSize = 3;
    gantt->AddGantt(40, 70, 30);
    for (En_PointerStyle style : {En_PointerStyle::Rectangle, En_PointerStyle::Circle, En_PointerStyle::Triangle, En_PointerStyle::DownTriangle,
                                  En_PointerStyle::Cross, En_PointerStyle::DiagonalCross, En_PointerStyle::Star, En_PointerStyle::Diamond,
                                  En_PointerStyle::SmallDot}) {
        auto *points = model.AddSeries<ClPointSeries>();
        points->SetColor(QColor(0, 0, 255));
        points->Pointer().Style = style;
        // The style's number sets the place, so each shape stands 9 units from the next and none
        // covers another.
        points->AddXY(10 + 9 * static_cast<int>(style), 85);
    }
    auto *marked = model.AddSeries<ClFastLineSeries>();
    // Without a pen the single point shows nothing but its mark.
    marked->SetPenStyle(Qt::NoPen);
    marked->SetMarksVisible(true);
    marked->AddXY(80, 50, "12.1");
    QImage flat = RenderChartImage(model, QSize(500, 350));
    SavePicture(flat, "chart_kinds");
    // Half way up the bar of height 60. The bar is narrow, so the pixel is taken at its centre
    // value.
    const QPoint bar(model.BottomAxis().CalcPosValue(20), model.LeftAxis().CalcPosValue(30));
    EXPECT_TRUE(SameColor(flat.pixel(bar), Qt::red));
    // Inside the gantt bar from 40 to 70 at height 30.
    const QPoint gap(model.BottomAxis().CalcPosValue(55), model.LeftAxis().CalcPosValue(30));
    EXPECT_TRUE(SameColor(flat.pixel(gap), Qt::darkGreen));

    model.SetView3D(true);
    model.Set3DPercent(30);
    QImage deep = RenderChartImage(model, QSize(500, 350));
    SavePicture(deep, "chart_kinds_3d");
    EXPECT_NE(flat, deep);
    // The depth takes room from the plot, which has to end up narrower than 440 of the 500 pixels.
    EXPECT_LT(model.GetPlotRect().Width(), 500 - 60);
}

// A title wider than its chart is cut in the middle and drawn within the
// chart, keeping the file's name at both ends; one that fits is drawn whole.
TEST(ChartRender, ATitleIsDrawnWithinTheChartsWidth)
{
    const QString fileTitle = "Sample File: AFLP_A01_001_TS_SW_174CRAN5TH_1_AFLP_ONAB-6-5_Frag89.fsa";
    struct St_Case {
        QString Title;
        int Width;
        bool Whole;
    };
    const St_Case cases[] = {
        {fileTitle, 300, false},
        {fileTitle, 460, false},
        {fileTitle, 1600, true},
        {"Mutation Chart", 300, true},
    };
    for (const St_Case &each : cases) {
        // Names the title and width in any failure message of this round of the loop.
        SCOPED_TRACE((each.Title + " at " + QString::number(each.Width)).toStdString());
        ClChartModel model;
        model.SetBounds(QRect(0, 0, each.Width, 200));
        model.SetTitle(each.Title);
        model.SetTitleVisible(true);
        model.BottomAxis().SetMinMax(0, 100);
        model.LeftAxis().SetMinMax(0, 100);
        const QImage image = RenderChartImage(model, QSize(each.Width, 200));
        // Measured on the picture itself, so the font metrics belong to the device that the title
        // was drawn on.
        const St_ChartTitleLayout title = ChartTitleLayout(model, QFont(), &image);
        const int advance = QFontMetrics(title.Font, &image).horizontalAdvance(title.Text);
        EXPECT_TRUE(QRect(0, 0, each.Width, 200).contains(title.Box));
        EXPECT_LE(advance, title.Box.width());
        if (each.Whole) {
            EXPECT_EQ(title.Text, each.Title);
        } else {
            // The character is the ellipsis that stands for the part cut out of the middle.
            EXPECT_TRUE(title.Text.contains(QChar(0x2026))) << title.Text.toStdString();
            EXPECT_TRUE(title.Text.startsWith("Sample File: AFLP")) << title.Text.toStdString();
            EXPECT_TRUE(title.Text.endsWith("Frag89.fsa")) << title.Text.toStdString();
        }
        // The drawn text's extent: the dark pixels of the title's band.
        int left = each.Width, right = -1;
        for (int y = std::max(0, title.Box.top()); y <= title.Box.bottom(); ++y)
            for (int x = 0; x < each.Width; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << "no title drawn";
        EXPECT_GE(left, title.Box.left());
        EXPECT_LE(right, title.Box.right());
        // Glyphs leave a little space at both ends of their advance and pale edge pixels are not
        // counted, hence the 6 pixels of play.
        EXPECT_GE(right - left + 1, advance - 6) << "the text drawn is narrower than its layout";
    }
}

// Loads the run and builds its chart before each test. A failed assertion in SetUp keeps the test
// body from running, so the tests can rely on five dyes.
class RealRunRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(LoadRunTraces(IdentifilerRun("Positive Control.fsa"), m_traces, error)) << error;
        ASSERT_EQ(m_traces.Dyes.size(), 5u);
        ASSERT_EQ(m_traces.ScanCount, 13450);
        m_model.SetBounds(QRect(0, 0, 1600, 420));
        BuildTraceChart(m_model, m_traces);
    }

    // How many plot pixels show each dye colour.
    std::vector<int> DyePixels(const QImage &image)
    {
        // One count for each dye, in the order of TraceDyeColor. The image must have the size of
        // the model's bounds, because the plot rectangle is taken from the model; the outermost
        // pixels of the plot are left out.
        std::vector<int> counts(5, 0);
        const St_PlotRect plot = m_model.GetPlotRect();
        for (int y = plot.Top + 1; y < plot.Bottom; ++y)
            for (int x = plot.Left + 1; x < plot.Right; ++x)
                for (int dye = 0; dye < 5; ++dye)
                    if (SameColor(image.pixel(x, y), TraceDyeColor(dye)))
                        ++counts[static_cast<std::size_t>(dye)];
        return counts;
    }

    St_RunTraces m_traces;
    ClChartModel m_model;
};

TEST_F(RealRunRender, AllFiveDyesShowUnzoomedAndZoomed)
{
    const QImage whole = RenderChartImage(m_model, QSize(1600, 420));
    SavePicture(whole, "run_positive_control_unzoomed");
    for (int count : DyePixels(whole))
        EXPECT_GT(count, 200);

    // A left-to-right drag over the STR region, then the Y fit of the window.
    const int from = m_model.TopAxis().CalcPosValue(3300), to = m_model.TopAxis().CalcPosValue(5200);
    // The drag is given in whole pixels, so the new ends of the axis can miss 3300 and 5200 by a
    // few scans, which the tolerance of 3 allows for.
    ASSERT_TRUE(m_model.ZoomRect(QRect(from, m_model.GetPlotRect().Top, to - from, m_model.GetPlotRect().Height())));
    // The zoom chooses the scans; this call then fits the heights to what lies in that window,
    // using the limits that the axis really got.
    FitTraceChart(m_model, m_model.TopAxis().GetMinimum(), m_model.TopAxis().GetMaximum());
    EXPECT_NEAR(m_model.TopAxis().GetMinimum(), 3300, 3);
    EXPECT_NEAR(m_model.TopAxis().GetMaximum(), 5200, 3);
    const QImage zoomed = RenderChartImage(m_model, QSize(1600, 420));
    SavePicture(zoomed, "run_positive_control_zoomed");
    for (int count : DyePixels(zoomed))
        EXPECT_GT(count, 200);
}

TEST_F(RealRunRender, SavedPicturesHoldTheChart)
{
    // A size other than the model's bounds, so the chart is laid out for the picture alone.
    const QImage picture = RenderChartImage(m_model, QSize(1024, 768));
    TempFolder temp;
    std::string error;
    // All three formats are read back and compared by size. Pixels are compared for PNG alone, as
    // JPEG does not keep them exactly.
    for (En_PictureFormat format : {En_PictureFormat::Png, En_PictureFormat::Jpeg, En_PictureFormat::Bmp}) {
        const std::string path = temp.File(std::string("chart") + PictureExtension(format));
        ASSERT_TRUE(SavePictureFile(picture, path, format, &error)) << error;
        const QImage back(QString::fromStdString(path));
        ASSERT_EQ(back.size(), QSize(1024, 768)) << path;
    }
    St_Picture png;
    ASSERT_TRUE(ReadPngFile(temp.File("chart.png"), png, &error)) << error;
    // Drops the alpha channel to match the three bytes a pixel of the PNG reader.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Samples eight rows, 0 to 679. Each row is found by its own image's stride and 1024 * 3 bytes
    // are compared, so padding at the row ends does not matter.
    for (int y = 0; y < 768; y += 97)
        ASSERT_EQ(0, std::memcmp(png.Pixels.data() + y * png.Stride(), rgb.constScanLine(y), 1024 * 3)) << "row " << y;
    // A null image is refused before a file appears, which the next line confirms.
    EXPECT_FALSE(SavePictureFile(QImage(), temp.File("empty.png"), En_PictureFormat::Png, &error));
    EXPECT_FALSE(std::filesystem::exists(temp.File("empty.png")));
}

} // namespace
