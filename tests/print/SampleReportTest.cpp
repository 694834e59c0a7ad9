// The sample report of the real Identifiler project: its pages, their names and
// header texts, the dye lines and peak rows, and the report as a PDF file.
#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"
#include "platform/messages/Messages.h"
#include "print/FixedTextMeasure.h"
#include "reports/sampleprint/ReportPrintForm.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/ReportSetupDialog.h"
#include "reports/print_qt/SampleReportPrint.h"
#include "reports/sampleprint/TraceChartPainter.h"
#include "project/RealPlate.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "views/chart/ChartModel.h"
#include "views/core/DyeTables.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPicture>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

// Lays out a real project as sample reports and checks the recorded pages, the chart requests and
// the PDF. The fixture loads and runs the project once for all tests, so a test that alters a
// sample or a global setting has to put it back. Each report takes the same path: the option and a
// chart painter go into the form, then SetData, LayoutReport and Generate follow in that order,
// and the pages and requests can be read. Tests of the text draw plain boxes for charts; tests of
// the charts use the real painter and read its charts back from the pages.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("sample_report_tests"));

namespace {

// Draws a framed box per chart and remembers nothing else.
class ClBoxChartPainter : public IReportChartPainter {
public:
    // The returned function captures nothing, so it can be run at any later time. The rectangle is
    // drawn one unit inside the given one on each side, which keeps the frame within the chart's
    // place.
    PrintPaintFn Snapshot(const St_ReportChartRequest &) const override
    {
        return [](QPainter &painter, const QRectF &rect) { painter.drawRect(rect.adjusted(1, 1, -1, -1)); };
    }
};

// Flattens the page's text items in their order. A wrapped item gives one entry for each of its
// lines, so a line found here may be the continuation of a cell.
std::vector<std::string> LinesOf(const St_PrintedPage &page)
{
    std::vector<std::string> lines;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Text)
            for (const std::string &line : item.Lines)
                lines.push_back(line);
    return lines;
}

// rfind with position 0 looks at the start of the line only, so "Page " does not match a line that
// has the word further on.
bool HasLineStartingWith(const St_PrintedPage &page, const std::string &prefix)
{
    const auto lines = LinesOf(page);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
}

// The allele charts of the pages as they were recorded, in page order.
std::vector<const St_PrintedAlleleChart *> PrintedCharts(const ClPrintReport &report)
{
    // target gives a pointer only if the stored function is exactly of the asked type, so the
    // boxes of ClBoxChartPainter are passed over. The results point to what the report's pages
    // hold: use them only while the report is there and is not generated again.
    std::vector<const St_PrintedAlleleChart *> charts;
    for (const St_PrintedPage &page : report.Pages())
        for (const St_PageItem &item : page.Items)
            if (item.Kind == St_PageItem::En_Kind::Image && item.Paint)
                if (const auto *paint = item.Paint.target<ClPrintedAlleleChartPaint>())
                    charts.push_back(&paint->Chart());
    return charts;
}

// The marker box of a locus in a display list: the framed rectangle whose caption follows it.
const St_OverlayItem *MarkerBoxOf(const TOverlayList &items, const std::string &name)
{
    // Written as i + 1 < size because size - 1 would wrap round for an empty list. A box at Y1 =
    // 20 belongs to the name if the very next item is that text at Y1 = 21; the offset keeps other
    // framed boxes out. Null means that the marker has no box.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].Kind == St_OverlayItem::Rect && items[i].Framed && items[i + 1].Kind == St_OverlayItem::Text &&
            items[i + 1].Caption == name && items[i + 1].Y1 == items[i].Y1 + 1)
            return &items[i];
    return nullptr;
}


// Holds what is costly to make, the project with its analysis, as statics for the whole suite, and
// gives each test an option of its own with default values.
class SampleReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The program folder and the message sink come before the project and are deleted after
        // it, so both are there for as long as the project is.
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
        // The result is kept, not checked here, so that tests can assert it before they use the
        // samples.
        ran = LoadAndRunIdentifiler(*project, IdentifilerPlatePaths(1));
        project->Comments = "Identifiler plate";
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete messages;
        delete folder;
    }
    void SetUp() override { option = St_SamplePrintOption(); }

    static inline TempProgramFolder *folder = nullptr;
    static inline ClRecordingMessageSink *messages = nullptr;
    static inline ClProject *project = nullptr;
    static inline bool ran = false;
    St_SamplePrintOption option;
    ClBoxChartPainter charts;
};

} // namespace

TEST_F(SampleReportTest, OneChartPerDyeWithItsPeakTableAndNamedPages)
{
    ASSERT_TRUE(ran);
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    TReportPrintForm form(option, charts);
    // Without a project SetData refuses and returns false; the same form can still be given one
    // afterwards.
    ASSERT_FALSE(form.SetData(nullptr, nullptr));
    ASSERT_TRUE(form.SetData(project, nullptr));
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    const auto &pages = form.Report().Pages();
    ASSERT_GE(pages.size(), 4u);
    // Five dyes of four samples, each chart with its dye line.
    EXPECT_EQ(form.ChartRequests().size(), 20u);
    for (const St_PrintedPage &page : pages) {
        EXPECT_TRUE(HasLineStartingWith(page, "Allele Report")) << page.Name;
        EXPECT_TRUE(HasLineStartingWith(page, "Page ")) << page.Name;
        EXPECT_TRUE(HasLineStartingWith(page, "Plexotrace V")) << page.Name;
    }
    // Pages are named after the sample. The first page of a sample has the bare name and the next
    // ones add a number, from _01 on.
    EXPECT_EQ(pages[0].Name, "Identifiler LADDER");
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Identifiler plate")); // comments on the first page only
    EXPECT_FALSE(HasLineStartingWith(pages[1], "Identifiler plate"));
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Sample 1: "));
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Dye: Blue - "));
    // A ladder spans pages: its continuation pages are counted.
    EXPECT_EQ(pages[1].Name, "Identifiler LADDER_01");

    const auto lines = LinesOf(pages[0]);
    // The header of the peak table is known by its first column, "No" with padding. Not finding it
    // has to stop the test, since the next check reads through the iterator.
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("No  ", 0) == 0; });
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(header->find("Dye"), std::string::npos); // one dye per chart: no dye column
}

TEST_F(SampleReportTest, TheSelectedPositiveControlsRowsCarryItsCalls)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    // Range 1 limits the report to the samples in the list given to SetData, so the very first
    // page is already the positive control's.
    option.PrintRange = 1;
    option.AbideByPanel = true;
    const std::vector<ClSample *> selected = {project->Samples.GetItem(1)};
    TReportPrintForm form(option, charts);
    form.SetData(project, &selected);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    EXPECT_EQ(form.Report().Pages()[0].Name, "Positive Control");
    // The blanks on both sides make the search match a whole cell: " 8 " is not found in a size
    // such as 18.2, and " TH01 " is not found in a longer name.
    std::vector<std::string> th01;
    for (const St_PrintedPage &page : form.Report().Pages())
        for (const std::string &line : LinesOf(page))
            if (line.find(" TH01 ") != std::string::npos)
                th01.push_back(line);
    // TH01 has two alleles here, so two rows in the order of their size: 8 first, then 9.3.
    ASSERT_EQ(th01.size(), 2u);
    EXPECT_NE(th01[0].find(" 8 "), std::string::npos) << th01[0];
    EXPECT_NE(th01[1].find(" 9.3 "), std::string::npos) << th01[1];
}

TEST_F(SampleReportTest, MixedDyesGroupedDyesAndPrintingWithoutAlleles)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    option.MixDyes = true;
    option.PrintAlleles = false;
    {
        // The block ends this form before the option is changed for the second one.
        TReportPrintForm form(option, charts);
        form.SetData(project, nullptr);
        form.LayoutReport();
        ASSERT_TRUE(form.Report().Generate());
        // Mixed dyes share a chart, so four samples give 4 requests and not 4 times 5.
        EXPECT_EQ(form.ChartRequests().size(), 4u);
        EXPECT_TRUE(HasLineStartingWith(form.Report().Pages()[0], "Dye: All - "));
        EXPECT_FALSE(form.ChartRequests()[0].AlleleLabels);
        // Header line, no rows.
        for (const St_PrintedPage &page : form.Report().Pages())
            for (const std::string &line : LinesOf(page))
                EXPECT_NE(line.rfind("1   ", 0), 0u) << line;
    }
    option.MixDyes = false;
    option.PrintAlleles = true;
    option.GroupedByDye = true;
    option.NewPageForSample = true;
    // All dyes are switched off first, whatever the default is, so just 0 and 3 are left: two dyes
    // of four samples make 8 charts.
    for (bool &dye : option.ShowDye)
        dye = false;
    option.ShowDye[0] = option.ShowDye[3] = true;
    TReportPrintForm form(option, charts);
    form.SetData(project, nullptr);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    const auto &requests = form.ChartRequests();
    ASSERT_EQ(requests.size(), 8u); // first the four Blue charts, then the four Red ones
    // Grouping by dye puts the dye in the outer loop: charts 0 to 3 are dye 0 and charts 4 to 7
    // dye 3.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].Dyes, std::vector<int>{0});
        EXPECT_EQ(requests[i + 4].Dyes, std::vector<int>{3});
    }
    // Both groups go through the samples in the same order, so chart i and chart i + 4 show the
    // same sample.
    EXPECT_EQ(requests[0].Sample, requests[4].Sample);
}

TEST_F(SampleReportTest, DisabledSamplesPrintTheirLineWithoutCharts)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    ClSample *negative = project->Samples.GetItem(2);
    negative->Disable("no DNA", 0);
    // Without this setting the disabled sample's line is not what the report is asked for; it is
    // global, as is the sample's state within the suite.
    FragConfig.ShowDiabledSamples = true;
    TReportPrintForm form(option, charts);
    form.SetData(project, nullptr);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    // The pages are recorded by now, so the shared sample and the setting can go back before the
    // pages are looked at.
    negative->Enable();
    FragConfig.ShowDiabledSamples = false;
    // Three enabled samples with five dyes each; the disabled one asks for no chart.
    EXPECT_EQ(form.ChartRequests().size(), 15u);
    bool note = false;
    for (const St_PrintedPage &page : form.Report().Pages())
        note = note || HasLineStartingWith(page, "Disabled - no DNA");
    EXPECT_TRUE(note);
}

TEST_F(SampleReportTest, TheReportAsPdfHasItsPagesAndTexts)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    option.MixDyes = true;
    const ClTraceChartPainter traces;
    TReportPrintForm form(option, traces);
    form.SetData(project, nullptr);
    form.LayoutReport();
    // Set before Generate, because the pages are broken to fit this size. In millimetres, 215.9 /
    // 25.4 * 72 = 612 points and 279.4 / 25.4 * 72 = 792, the size looked for in the PDF.
    form.Report().Page = St_PageSetup{215.9f, 279.4f, 14.4f, 14.4f, 15, 15};
    ASSERT_TRUE(form.Report().Generate());
    const size_t pageCount = form.Report().Pages().size();
    const std::string path = folder->File("report.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(path, form.Report().Pages(), form.Report().Page, &error)) << error;
    // Copies the file for a look by eye only if the variable is set; overwriting lets the test be
    // run again with the same folder.
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::string(dir) + "/sample_report.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string info = CommandOutput("pdfinfo '" + path + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Six is the length of "Pages:". stoul skips the blanks that follow and stops at the end of
    // the number.
    EXPECT_EQ(std::stoul(info.substr(at + 6)), pageCount) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info; // Letter
    // Finding these words shows that the text is in the PDF as text and not just as drawn shapes.
    const std::string text = CommandOutput("pdftotext -layout '" + path + "' -");
    EXPECT_NE(text.find("Allele Report"), std::string::npos);
    EXPECT_NE(text.find("Sample 2: Positive Control.fsa"), std::string::npos);
    EXPECT_NE(text.find("TH01"), std::string::npos);
}

TEST_F(SampleReportTest, PrintReportShowsTheSetupDialogThenThePreview)
{
    TFrmPrintPreview preview;
    // The dialog starts from the stored print settings, so they are set to their defaults to keep
    // earlier use out of this test.
    FragConfig.Print = {};
    size_t pages = 0;
    bool sawDialog = false;
    QTimer driver;
    // PrintSampleReport blocks first in the dialog and then in the preview, so a repeating timer
    // plays the user: it looks for whichever window is open and acts on it.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = dynamic_cast<TReportSetupDialog *>(widget); dialog && dialog->isVisible()) {
                sawDialog = true;
                dialog->PreviewButton()->click();
                // The preview comes up only after the dialog is done, so there is nothing more to
                // do in this tick.
                return;
            }
        }
        if (preview.isVisible() && preview.State.Status == En_PagingStatus::Done) {
            // Read before the close, because the preview lets go of its report when it is closed.
            pages = preview.Report()->Pages().size();
            SaveScreenshot(preview, "sample_report_preview");
            preview.close();
        }
    });
    driver.start(20);
    const std::vector<ClSample *> selected;
    EXPECT_TRUE(PrintSampleReport(project, selected, nullptr));
    EXPECT_TRUE(sawDialog);
    EXPECT_GT(pages, 4u);
    EXPECT_FALSE(preview.isVisible());

    // Cancelled: nothing printed, the stored settings untouched.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = dynamic_cast<TReportSetupDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
    // A height of 77 serves as a mark. The overlay report would also store print type 1, so 77 and
    // type 0 together show that cancelling stored nothing.
    FragConfig.Print.ChartHeight = 77;
    EXPECT_FALSE(PrintChartOverlayReport(project, selected, nullptr));
    EXPECT_EQ(FragConfig.Print.ChartHeight, 77);
    EXPECT_EQ(FragConfig.Print.PrintType, 0);
    FragConfig.Print = {};
}

TEST_F(SampleReportTest, ThePrintedChartsAreTheAlleleChartsWithMarkersBinsAndLabelRowsOnTheirAxis)
{
    ASSERT_TRUE(ran);
    ClSample *positive = project->Samples.GetItem(1);
    ASSERT_EQ(positive->GetDisplayName(false), "Positive Control.fsa");
    ASSERT_NE(positive->Panel, nullptr);
    ClPanel &panel = *positive->Panel;
    const std::vector<ClSample *> selected = {positive};
    // One way to print the positive control. The option is carried from case to case and nothing
    // sets the print type back, so the chart overlay case has to stay the last.
    struct St_Case {
        const char *Name;
        bool AutoScaleMarkers;
        float XMin, XMax; // the chart controller's range; -1: the chart's own
        bool ChartOverlay;
    };
    const St_Case cases[] = {
        {"whole range", false, -1, -1, false},
        {"whole range, markers magnified", true, -1, -1, false},
        {"zoomed by the viewer", false, 120, 260, false},
        {"zoomed, markers magnified", true, 150, 330, false},
        {"chart overlay: base pairs on the first chart of a page only", false, -1, -1, true},
    };
    const ClTraceChartPainter traces;
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.Name);
        option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
        option.PrintRange = 1;
        option.AutoScaleMarkers = c.AutoScaleMarkers;
        option.XMin = c.XMin;
        option.XMax = c.XMax;
        if (c.ChartOverlay) {
            option.PrintType = 1;
            option.ShowPeakTable = false;
        }
        TReportPrintForm form(option, traces);
        form.SetData(project, &selected);
        form.LayoutReport();
        ASSERT_TRUE(form.Report().Generate());
        // The distance of c from the start of the array is the number of the case, which gives
        // each PDF a name of its own.
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            WritePdf(std::string(dir) + "/positive_control_" + std::to_string(&c - cases) + ".pdf", form.Report().Pages(),
                     form.Report().Page);
        const std::vector<const St_PrintedAlleleChart *> charts = PrintedCharts(form.Report());
        const auto &requests = form.ChartRequests();
        // One sample with five dyes gives five charts. Both lists are in page order, so charts[k]
        // is the drawing of requests[k].
        ASSERT_EQ(charts.size(), 5u);
        ASSERT_EQ(requests.size(), 5u);
        // Counted over all five charts of a case; the lower bounds after the loop make sure that
        // the checks inside did not pass just because nothing was found.
        int boxes = 0, magnified = 0, labels = 0;
        for (size_t k = 0; k < charts.size(); ++k) {
            const St_PrintedAlleleChart &chart = *charts[k];
            ASSERT_EQ(requests[k].Dyes.size(), 1u);
            const int dye = requests[k].Dyes[0];
            SCOPED_TRACE("dye " + std::to_string(dye));
            ClChartModel &model = *chart.Model;
            const ClChartAxis &axis = model.TopAxis();
            const St_PlotRect plot = model.GetPlotRect();
            const double lo = axis.GetMinimum(), hi = axis.GetMaximum();
            // A range set by the viewer must be taken over exactly. Otherwise the axis chooses its
            // own, which has to reach at least from 80 to above 450.
            if (c.XMax > 0) {
                EXPECT_DOUBLE_EQ(lo, c.XMin);
                EXPECT_DOUBLE_EQ(hi, c.XMax);
            } else {
                EXPECT_LE(lo, 80);
                EXPECT_GT(hi, 450);
            }
            // Each marker box spans its marker's range on the axis (clipped to the plot).
            int binBars = 0;
            for (int i = 0; i < panel.Loci.GetCount(); ++i) {
                ClLocus &locus = *panel.Loci.GetItem(i);
                // A marker of another dye is on another chart, and one without bins has no range
                // to draw.
                if (locus.DyeIndex != dye || locus.GetCount() == 0)
                    continue;
                float low = 0, high = 0;
                locus.GetRange(low, high);
                for (int b = 0; b < locus.GetCount(); ++b) {
                    const St_Allele &bin = *locus.GetItem(b);
                    // Counts a bin if any part of it is in view: with a view from 120, a bin at
                    // 119.8 with 0.5 to its right reaches 120.3 and counts. The comparison adds 0
                    // or 1.
                    binBars += bin.Size + bin.Right_Binning >= lo && bin.Size - bin.Left_Binning <= hi;
                }
                const St_OverlayItem *box = MarkerBoxOf(chart.Overlay, locus.GetMarkerTitle());
                const bool inside = low >= lo && high <= hi;
                // A box is demanded only for a marker that is wholly in view and wider than 80
                // pixels. A narrower or cut one may have none, and is checked only if it has.
                if (inside && axis.ValueToPixel(high) - axis.ValueToPixel(low) > 80) {
                    EXPECT_NE(box, nullptr) << locus.GetMarkerTitle();
                }
                if (!box)
                    continue;
                ++boxes;
                // The ends are clipped to the plot: a marker that begins left of the view has its
                // box begin at the plot's left edge.
                const double left = std::max<double>(axis.ValueToPixel(low), plot.Left);
                const double right = std::min<double>(axis.ValueToPixel(high), plot.Right);
                // One pixel of tolerance, because the box has whole pixels and the marker's ends
                // need not fall on them.
                EXPECT_NEAR(box->X1, left, 1.0) << locus.GetMarkerTitle();
                EXPECT_NEAR(box->X2, right, 1.0) << locus.GetMarkerTitle();
                // Base pair labels above the plot take room: with the plot's top at 60 the boxes
                // end at 42 with labels and at 58 without.
                EXPECT_EQ(box->Y2, plot.Top - (requests[k].ShowXLabels ? 18 : 2)) << locus.GetMarkerTitle();
                EXPECT_GE(box->Y1, 0) << locus.GetMarkerTitle();
                // A magnified marker names its factor over its box.
                const int multiplier = chart.Multipliers[static_cast<size_t>(i)];
                const std::string mark = std::to_string(multiplier) + "X";
                const bool marked = std::any_of(chart.Overlay.begin(), chart.Overlay.end(), [&](const St_OverlayItem &t) {
                    return t.Kind == St_OverlayItem::Text && t.Caption == mark && t.Pen == OverlayColors::Blue &&
                           t.X1 >= box->X1 && t.X1 < box->X2;
                });
                // Checked both ways: a factor of 3 needs a blue "3X" that starts within the box,
                // and a factor of 1 must not have its "1X" written.
                EXPECT_EQ(marked, multiplier > 1) << locus.GetMarkerTitle();
                magnified += multiplier > 1;
            }
            // One bar at the plot's top per bin in view, in the dye's colour.
            const int topBars = static_cast<int>(std::count_if(chart.Overlay.begin(), chart.Overlay.end(), [&](const St_OverlayItem &r) {
                return r.Kind == St_OverlayItem::Rect && !r.Framed && r.Y1 == plot.Top + 1 && r.Y2 == plot.Top + 4 &&
                       r.Fill == DyeChartColor(dye);
            }));
            EXPECT_EQ(topBars, binBars);
            // Allele label boxes under the plot, coloured by quality class; none
            // overlaps another of its row, and all lie inside the chart.
            std::map<int, std::vector<const St_OverlayItem *>> rows;
            // Groups the label boxes by their top edge, so that each key is one row. Green frames
            // higher up are left out by asking for a place at least two pixels under the plot.
            for (const St_OverlayItem &r : chart.Overlay)
                if (r.Kind == St_OverlayItem::Rect && r.Framed && r.Pen == OverlayColors::Green && r.Y1 >= plot.Bottom + 2) {
                    rows[r.Y1].push_back(&r);
                    EXPECT_TRUE(r.Fill == OverlayColors::LightGrey || r.Fill == OverlayColors::Yellow ||
                                r.Fill == OverlayColors::Red);
                    EXPECT_LE(r.Y2, chart.Size.height());
                }
            // Labels that would collide move to a further row, but the rows may not exceed the
            // configured number of layers.
            EXPECT_LE(rows.size(), static_cast<size_t>(FragConfig.MaxAlleleLabelLayer));
            for (auto &[top, row] : rows) {
                // The display list need not run from left to right. Once sorted by left edge,
                // comparing each box with the one before it is enough; boxes may touch.
                std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->X1 < b->X1; });
                for (size_t j = 1; j < row.size(); ++j)
                    EXPECT_LE(row[j - 1]->X2, row[j]->X1) << "row at " << top;
                labels += static_cast<int>(row.size());
            }
            // The dye of the size standard carries no alleles, so it has no label boxes.
            if (dye == positive->Status.StandardDye) {
                EXPECT_TRUE(rows.empty());
            }
            // The left axis has room for its widest label.
            const ClChartAxis &left = model.LeftAxis();
            QFont font = QGuiApplication::font();
            font.setPointSize(left.GetLabelFontPointSize());
            // Measured for the chart's own picture, since text widths depend on the device they
            // are drawn on and the screen's could differ.
            const QFontMetrics metrics(font, chart.Picture.get());
            for (double value : left.GetLabelValues())
                EXPECT_GE(left.GetLabelSize(), metrics.horizontalAdvance(left.FormatLabel(value)));
        }
        // A zoomed range shows fewer markers, hence 6 boxes instead of 15, and below likewise more
        // than 8 labels instead of 25.
        EXPECT_GE(boxes, c.XMax > 0 ? 6 : 15);
        // In the overlay at least one chart must go without base pair labels; in the other cases
        // none may.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](auto &r) { return !r.ShowXLabels; }) > 0,
                  c.ChartOverlay);
        EXPECT_GT(labels, c.XMax > 0 ? 8 : 25);
        if (c.AutoScaleMarkers) {
            EXPECT_GT(magnified, 0);
        } else {
            EXPECT_EQ(magnified, 0);
        }
    }
}

TEST_F(SampleReportTest, ThePeakTableFitsBetweenTheMarginsWithLongCellsWrappedUnderTheirColumn)
{
    ClSample *positive = project->Samples.GetItem(1);
    const std::vector<ClSample *> selected = {positive};
    // The first peak of dye 0 is taken, as its row is the first of the table and the one read back
    // below. The loop runs on, but the test for null keeps the first.
    St_AllelePeak *peak = nullptr;
    for (St_AllelePeak *p : positive->AlleleData.AllelePeaks.GetVector())
        if (!peak && p->Dye == 0)
            peak = p;
    ASSERT_NE(peak, nullptr);
    // Copies of what the cases change: the peak belongs to the shared project and the visible
    // columns are global, so both have to be restored for other tests.
    const std::vector<uint16_t> reasons = peak->QualityReasons;
    const std::string comment = peak->Comment;
    const std::array<bool, PeakTableColumnCount> columns = PeakTableColumnVisible;
    struct St_Case {
        const char *Name;
        bool AllColumns, MixDyes, EveryReason, LongComment;
    };
    const St_Case cases[] = {
        {"the designed columns", false, false, false, false},
        {"every reason of a peak", false, false, true, false},
        {"every reason after a long comment", false, false, true, true},
        {"all columns, mixed dyes", true, true, false, false},
        {"all columns, mixed dyes, every reason", true, true, true, false},
        {"all columns, mixed dyes, every reason after a long comment", true, true, true, true},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.AllColumns)
            PeakTableColumnVisible.fill(true);
        // Each case starts without reasons, so only the cases that ask for them have any to print.
        peak->QualityReasons.clear();
        if (c.EveryReason)
            for (uint16_t r = 0; r < QualityReasonCount; ++r)
                peak->QualityReasons.push_back(r);
        // The comment is a fixed array: snprintf cuts a longer text to its size and ends it with a
        // zero. The "%s" keeps a percent sign in a comment from being read as a format.
        std::snprintf(peak->Comment, sizeof peak->Comment, "%s",
                      c.LongComment ? "called by hand after a second look at the ladder's bins" : comment.c_str());
        option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
        option.PrintRange = 1;
        option.MixDyes = c.MixDyes;
        TReportPrintForm form(option, charts);
        form.SetData(project, &selected);
        form.LayoutReport();
        // The result is kept and asserted only after the peak and the columns are restored,
        // because a failing ASSERT leaves the test at once.
        const bool generated = form.Report().Generate();
        PeakTableColumnVisible = columns;
        peak->QualityReasons = reasons;
        std::snprintf(peak->Comment, sizeof peak->Comment, "%s", comment.c_str());
        ASSERT_TRUE(generated);
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            WritePdf(std::string(dir) + "/peak_table_" + std::to_string(&c - cases) + ".pdf", form.Report().Pages(),
                     form.Report().Page);
        const St_PageSetup &page = form.Report().Page;
        // The right edge of the printable area, measured from the left edge of the page as the
        // items are.
        const float right = page.Width - page.RightMargin;
        std::string header, row;
        for (const St_PrintedPage &printed : form.Report().Pages())
            for (const St_PageItem &item : printed.Items) {
                // The fixed-pitch font marks the lines of the peak table. Its equal widths are
                // also what lets the columns be found by character position below.
                if (item.Kind != St_PageItem::En_Kind::Text || item.Font.Family != "Courier New")
                    continue;
                // The small allowance takes up rounding in the float sums.
                EXPECT_LE(item.Rect.right(), right + 0.01f) << item.Lines.front();
                if (header.empty() && item.Lines.front().rfind("No  ", 0) == 0)
                    header = item.Lines.front();
                // Only the first row is kept, with all lines of its item, so a wrapped row has
                // several line ends in it.
                if (row.empty() && item.Lines.front().rfind("1   ", 0) == 0)
                    for (const std::string &line : item.Lines)
                        row += line + "\n";
            }
        ASSERT_FALSE(header.empty());
        ASSERT_FALSE(row.empty());
        const size_t comments = header.find("Comments");
        const size_t column = header.find("Quality Reasons");
        ASSERT_NE(column, std::string::npos) << header;
        // If "Comments" is missing, find gives npos, the largest value, and this fails as well.
        ASSERT_LT(comments, column) << header;
        // The wrapped cells go on under their own columns and lose no word.
        std::string codes, commentText;
        std::istringstream lines(row);
        std::string line;
        for (bool first = true; std::getline(lines, line); first = false) {
            if (!first) {
                // A continuation line may hold text only from the Comments column on; anything
                // further left would be a cell wrapped under the wrong column.
                EXPECT_GE(line.find_first_not_of(' '), comments) << line;
            }
            // Pads a short line with blanks, since substr throws when its start lies behind the
            // end. With the reasons column at 90, a line of 70 characters grows to 90 and one of
            // 110 stays as it is.
            line.resize(std::max(line.size(), column), ' ');
            commentText += line.substr(comments, column - comments) + " ";
            codes += line.substr(column) + " ";
        }
        // The loop does not run at all unless the case has reasons. The lines were joined with
        // blanks, so a code broken in two would not be found.
        for (uint16_t r = 0; r < (c.EveryReason ? QualityReasonCount : 0); ++r)
            EXPECT_NE(codes.find(QualityReasonCodes[r]), std::string::npos) << QualityReasonCodes[r] << " in " << row;
        // Reading word by word drops the padding and the line breaks: "called by   " and "hand  "
        // become "called by hand", which can be compared with what was typed.
        std::istringstream words(commentText);
        std::string word, joined;
        while (words >> word)
            joined += (joined.empty() ? "" : " ") + word;
        const std::string typed = c.LongComment ? "called by hand after a second look at the ladder's bins" : comment;
        EXPECT_EQ(joined, typed) << row;
        // A long comment wraps; short cells keep one line a row.
        const auto rowLines = std::count(row.begin(), row.end(), '\n');
        // Many reasons with a short comment may take one line or several, so that case is left out
        // of the count.
        if (c.LongComment) {
            EXPECT_GT(rowLines, 1) << row;
        } else if (!c.EveryReason) {
            EXPECT_EQ(rowLines, 1) << row;
        }
    }
}
