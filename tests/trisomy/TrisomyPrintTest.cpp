// The trisomy printouts: the marker symbols and the ratio plot's ranges and
// symbols, the print option dialog, and both print forms over the four real
// Identifiler runs written as PDF.
#include "modules/trisomy/print/TrisomyPrintForm.h"
#include "modules/trisomy/ui/TrisomyPrint.h"
#include "views/chart/ChartModel.h"
#include "TrisomyRuns.h"

#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/PdfWords.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "desktop/DesktopScript.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "printchecks/PrintedPageChecks.h"
#include "reports/print_qt/PrintPreview.h"
#include "sample/SampleFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A statistic of one marker on a dye with the ratios as points of unit i.
struct StatFixture {
    // The statistic points at the settings and the locus of the same fixture. A copied or moved
    // fixture would still point into the old object, so it has to stay where it was built.
    St_TrisomyAnalysisSettings settings{0};
    ClLocus locus{"M", 0, true};
    St_TrisomyMarkerStat stat;
    explicit StatFixture(std::vector<float> ratios, int dye = 0)
    {
        locus.DyeIndex = dye;
        settings.IsShowInitData = false;
        for (size_t i = 0; i < ratios.size(); ++i) {
            // Sizes run in steps of 100: the ratios {0.8, 1.2} become the points (100, 0.8) of
            // unit 0 and (200, 1.2) of unit 1.
            stat.x.push_back(100.0f * float(i + 1));
            stat.y.push_back(ratios[i]);
            stat.labels.push_back(1);
            stat.unitIndex.push_back(int(i));
        }
        stat.computed = true;
        stat.locus = &locus;
        stat.settings = &settings;
    }
};

// Returns what the command writes to its standard output. A command that can't be started gives an
// empty string, and the exit status is dropped, so callers have to judge by the text.
std::string RunCommand(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // A read of zero bytes, at the end of the output or on an error, ends the loop.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Asks pdfinfo for the page count and gives -1 when its output has no "Pages:" line, as for a file
// that doesn't exist yet. That lets a caller poll for a file still to be written.
int PdfPages(const std::string &path)
{
    const std::string info = RunCommand("pdfinfo '" + path + "'");
    const size_t at = info.find("Pages:");
    // The 6 is the length of "Pages:"; atoi skips the blanks in front of the number.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

} // namespace

TEST(TrisomyPrintSymbols, ShapesOutlinesAndFill)
{
    // The corners go clockwise from the top: with size 6 the half is 3, so the box at (10, 20) has
    // its top at (13, 20) and its right corner at (16, 23).
    EXPECT_EQ(SymbolPolygon(ssDiamond, 10, 20, 6), (std::vector<QPoint>{{13, 20}, {16, 23}, {13, 26}, {10, 23}}));
    EXPECT_EQ(SymbolPolygon(ssTriangleDown, 0, 0, 6), (std::vector<QPoint>{{0, 0}, {6, 0}, {3, 6}}));
    EXPECT_EQ(SymbolPolygon(ssStar, 0, 0, 6).size(), 8u);
    EXPECT_EQ(SymbolPolygon(ssBarUp, 0, 0, 8), (std::vector<QPoint>{{0, 6}, {6, 0}, {8, 2}, {2, 8}}));
    // A square has no polygon, yet DrawSymbol below does paint it. An empty polygon therefore
    // doesn't mean that nothing is drawn; only the unknown shape 8 leaves the image blank.
    EXPECT_TRUE(SymbolPolygon(ssSquare, 0, 0, 6).empty());
    EXPECT_TRUE(SymbolPolygon(8, 0, 0, 6).empty());

    struct Case {
        int shape;
        bool filled;
        // The centre tells an outline from a filled symbol, and ink anywhere tells a drawn symbol
        // from none. An unfilled square has to give the second without the first.
        bool centreInk, anyInk;
    } cases[] = {{ssSquare, false, false, true}, {ssSquare, true, true, true}, {ssCircle, true, true, true},
                 {8, true, false, false}};
    for (const Case &c : cases) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        // The brush is black even for the unfilled case, so DrawSymbol itself must keep the inside
        // of an outline empty.
        p.setBrush(Qt::black);
        DrawSymbol(&p, c.shape, 2, 2, 12, c.filled);
        p.end();
        bool any = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                any = any || image.pixel(x, y) != QColor(Qt::white).rgb();
        // The symbol starts at 2 and is 12 wide, so its centre is at 2 + 12 / 2 = 8 in both
        // directions.
        EXPECT_EQ(image.pixel(8, 8) != QColor(Qt::white).rgb(), c.centreInk) << c.shape;
        EXPECT_EQ(any, c.anyInk) << c.shape;
    }
    DrawSymbol(nullptr, ssSquare, 0, 0, 6, true); // no painter: nothing
}

TEST(TrisomyPrintSymbols, MarkersOfADyeTakeTheShapesInTurn)
{
    // Held by pointer because the statistics point into their fixtures: a vector of plain fixtures
    // would move them as it grows and leave those pointers dangling.
    std::vector<std::unique_ptr<StatFixture>> fixtures;
    std::vector<St_TrisomyMarkerStat *> stats;
    for (int i = 0; i < 10; ++i) {
        // Marker 4 is alone on dye 3; the other nine share dye 1.
        fixtures.push_back(std::make_unique<StatFixture>(std::vector<float>{1.0f}, i == 4 ? 3 : 1));
        stats.push_back(&fixtures.back()->stat);
    }
    std::vector<En_SymbolShape> shapes;
    std::vector<std::vector<int>> groups;
    ASSERT_TRUE(AssignMarkerSymbols(stats, shapes, groups));
    // The groups are indexed by dye and hold marker indices, so dyes without markers have empty
    // entries here. The size is asserted first because the next lines index into the vector.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[3], std::vector<int>{4});
    EXPECT_EQ(groups[1].size(), 9u);
    EXPECT_EQ(shapes[0], ssCircle);
    EXPECT_EQ(shapes[1], ssSquare);
    EXPECT_EQ(shapes[4], ssCircle) << "the first marker of its dye";
    // Dye 1 holds the markers 0 to 3 and 5 to 9, which makes marker 9 its ninth. Marker 4 doesn't
    // advance that dye's turn.
    EXPECT_EQ(shapes[9], ssCircle) << "the ninth marker of a dye repeats the circle";
}

TEST(TrisomyRatioPlot, RangesAndSymbols)
{
    struct Case {
        std::vector<float> ratios;
        float yMin, yMax;
    } cases[] = {{{0.8f, 1.2f}, 0, 2.5f}, {{1.0f, 3.0f}, 0, 3.4f}, {{-1.0f, 1.0f}, -1.4f, 2.5f}};
    // The ratio axis covers at least 0 to 2.5 and widens to 0.4 beyond a ratio that needs more:
    // 3.0 gives a top of 3.4, and -1.0 a bottom of -1.4. The size axis ends 20 percent after the
    // largest size, 200 * 1.2 = 240.
    for (const Case &c : cases) {
        StatFixture f(c.ratios);
        ClTrisomyRatioPlot plot;
        // The last argument is the current unit; -1 means that none of the points is drawn as the
        // current sample's.
        plot.SetData({0, 1}, {&f.stat}, {ssCircle}, -1);
        EXPECT_NEAR(plot.YMin(), c.yMin, 1e-5);
        EXPECT_NEAR(plot.YMax(), c.yMax, 1e-5);
        EXPECT_NEAR(plot.XMax(), 1.2f * 200, 1e-4);
    }
    // Without any points the ratio axis keeps its default range and the size axis has no length.
    StatFixture none({});
    ClTrisomyRatioPlot empty;
    empty.SetData({}, {&none.stat}, {ssCircle}, -1);
    EXPECT_FLOAT_EQ(empty.YMin(), 0);
    EXPECT_FLOAT_EQ(empty.YMax(), 2.5f);
    EXPECT_FLOAT_EQ(empty.XMax(), 0);

    // Pixels equal to the values: a population corner 1 pixel outside the plot
    // is left out, the current sample's is drawn.
    StatFixture f({1.0f, 1.0f});
    // The label 2 marks the second point as a 2:1 pair. With unit 1 as the current one, it gets
    // the thick red outline and the filling checked below.
    f.stat.labels = {1, 2};
    ClTrisomyRatioPlot plot;
    plot.SetData({0, 1}, {&f.stat}, {ssDiamond}, 1);
    const auto identity = [](double v) { return int(v); };
    // A QRect made of two corner points includes both. Starting at x = 8 therefore shuts out a
    // corner at x = 7, and starting at 7 lets the same symbol in.
    const auto symbols = plot.Symbols(QRect(QPoint(8, -2), QPoint(30, 30)), identity, identity);
    ASSERT_EQ(symbols.size(), 1u) << "the corner (7, -2) of the first point lies outside";
    EXPECT_TRUE(symbols[0].Filled);
    EXPECT_EQ(symbols[0].Size, 8);
    EXPECT_EQ(symbols[0].Pen, QColor(Qt::red));
    EXPECT_EQ(symbols[0].PenWidth, 2) << "a 2:1 pair of the current sample";
    const auto inside = plot.Symbols(QRect(QPoint(7, -2), QPoint(30, 30)), identity, identity);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_FALSE(inside[0].Filled);
    EXPECT_EQ(inside[0].Pen, PrintDyeColor(0));
    // The plot holds a pointer to the statistic and reads it when the symbols are asked for, so a
    // change after SetData still shows: a statistic that isn't computed turns its population
    // symbol gray.
    f.stat.computed = false;
    EXPECT_EQ(plot.Symbols(QRect(QPoint(7, -2), QPoint(30, 30)), identity, identity)[0].Pen, QColor(Qt::gray));
}

TEST(TrisomyPrintOptions, SizeTextsDialogAndCancel)
{
    struct Case {
        const char *start, *end;
        int failing;
    } cases[] = {{"30 ", "500", -1}, {"30.5", "500", 0}, {"", "500", 0}, {"30", "5x", 1}, {"-5", "2", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(CheckTrisomyPrintSizes(c.start, c.end), c.failing) << c.start << " " << c.end;

    St_TrisomyPrintSettings content(0);
    content.PR_IsShowRatioPlot = false;
    // The value 2 is the custom range, which is what enables the two size edits in the dialog.
    content.PR_ShowSizeRange = 2;
    // The option only points to the content, so what GetOptions stores below arrives in this local
    // object, which has to outlive the option.
    St_TrisomyPrintOption option(&content);
    option.m_Samples = {{"a", true, 0}, {"b", false, 0}};
    {
        // Passing false hides the ratio plot box. The setting starts as false as well, so the true
        // value found after GetOptions must come from the dialog.
        TDlgTrisomyPrintOption dlg(nullptr, false);
        dlg.SetOptions(option);
        EXPECT_FALSE(dlg.chkRatioPlot->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.edStartSize->isEnabled()) << "a custom range enables the edits";
        int asked = 0;
        // Takes the place of the name selection window. Returning false answers as a user who
        // cancels, and the counter shows that the button asks exactly once.
        dlg.SelectNames = [&](const std::vector<std::string> &names, std::vector<bool> &) {
            ++asked;
            EXPECT_EQ(names.size(), 2u);
            return false;
        };
        dlg.btnSelectSamplesClick();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(dlg.rbSelectedSamples->isChecked()) << "even when the selection is cancelled";
        dlg.RadioButton1->setChecked(true);
        EXPECT_FALSE(dlg.edStartSize->isEnabled());
        // Back to the custom range, so that the bad text is checked on Preview and the stored
        // range is 2 again.
        dlg.RadioButton3->setChecked(true);
        dlg.show();
        // Qt reports a focus widget only for an active window, and the test asks below where the
        // focus went after the refused text.
        QApplication::setActiveWindow(&dlg);
        dlg.edStartSize->setText("30.5");
        // Catches the message so that it can be read here. The count is asserted before the first
        // entry is used.
        ClRecordingMessageSink sink;
        dlg.btnPreview->click();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Invalid value!");
        EXPECT_EQ(QApplication::focusWidget(), dlg.edStartSize);
        // A refused size keeps the dialog open with the focus on the edit at fault; only the
        // corrected text below lets the same button close it.
        EXPECT_TRUE(dlg.isVisible());
        dlg.edStartSize->setText("30 ");
        dlg.btnPreview->click();
        EXPECT_FALSE(dlg.isVisible());
        dlg.GetOptions(option);
        EXPECT_EQ(option.m_Action, 0);
        EXPECT_EQ(option.m_SampleMode, 1);
        EXPECT_TRUE(content.PR_IsShowRatioPlot) << "the hidden box is checked";
        // The trailing blank of "30 " is accepted and dropped, leaving the number 30.
        EXPECT_EQ(content.PR_CustomStartSize, 30);
        EXPECT_EQ(content.PR_ShowSizeRange, 2);
    }
    // Cancel changes nothing.
    const St_TrisomyPrintSettings before = content;
    const uint8_t mode = option.m_SampleMode;
    // The handler has to be in place before the dialog opens, because ShowTrisomyPrintOptions
    // comes back only after the dialog is closed. It changes a radio button and a box first, so
    // that Cancel has something to discard.
    WhenShown([](QWidget &shown) {
        auto &dlg = static_cast<TDlgTrisomyPrintOption &>(shown);
        dlg.rbAllSamples->setChecked(true);
        dlg.chkShowScore->setChecked(!dlg.chkShowScore->isChecked());
        dlg.btnCancel->click();
    });
    EXPECT_FALSE(ShowTrisomyPrintOptions(option, true));
    EXPECT_EQ(content, before);
    EXPECT_EQ(option.m_SampleMode, mode);
}

namespace {

// Runs the analysis once for the whole suite and shares it between the tests, which read it
// through a static pointer. The settings in TrisomyConfig are saved before each test and put back
// after it, so a test may change them without touching the next.
class TrisomyPrintFormTest : public ClIdentifilerProjectTest {
protected:
    static void SetUpTestSuite()
    {
        // The base class has to make the project first, since the analysis is run on it. The
        // teardown goes the other way round: the analysis is deleted while the project still
        // exists.
        ClIdentifilerProjectTest::SetUpTestSuite();
        ClRecordingMessageSink quiet;
        // Ownership passes to the raw static pointer, which TearDownTestSuite deletes.
        trisomy = RunTrisomy(*project).release();
    }
    static void TearDownTestSuite()
    {
        delete trisomy;
        ClIdentifilerProjectTest::TearDownTestSuite();
    }
    void SetUp() override { saved = TrisomyConfig; }
    void TearDown() override { TrisomyConfig = saved; }

    static inline ClTrisomy *trisomy = nullptr;
    St_TrisomyConfig saved;
};

} // namespace

TEST_F(TrisomyPrintFormTest, ClassicPagesSplitTheTableAndNameEveryPage)
{
    ASSERT_EQ(trisomy->GetCount(), 4);
    ClTrisomyPrintForm form;
    // Unit 1 is the current sample, and that is why FillOptionLists selects the second entry of
    // the sample list and leaves the first one out.
    ASSERT_TRUE(form.SetData(project, trisomy, trisomy->GetItem(1), &trisomy->GetMarkerStat(0)));
    form.FillOptionLists(100, 300, false);
    St_TrisomyPrintOption &option = TrisomyPrintOption();
    // Mode 0 takes every sample and every marker, whatever the list has selected. It is set before
    // PrepareReport, which gathers the units and statistics by these modes.
    option.m_SampleMode = option.m_MarkerMode = option.m_RatioPlotMode = 0;
    ASSERT_EQ(option.m_Samples.size(), 4u);
    EXPECT_TRUE(option.m_Samples[1].Selected);
    EXPECT_FALSE(option.m_Samples[0].Selected);
    form.PrepareReport();
    const int markers = trisomy->GetMarkerStatCount();
    ASSERT_EQ(int(form.Stats().size()), markers);
    // The statistics come sorted by marker title; equal titles may stand next to each other.
    for (size_t k = 1; k < form.Stats().size(); ++k)
        EXPECT_LE(form.Stats()[k - 1]->locus->GetMarkerTitle(), form.Stats()[k]->locus->GetMarkerTitle());
    ASSERT_TRUE(form.Generate());
    ASSERT_GT(form.MarkersPerPart(), 0);
    // Rounds up, so that a last part with fewer markers still counts. For example, 16 markers at
    // 12 to a part give (16 + 11) / 12 = 2 parts.
    const int parts = (markers + form.MarkersPerPart() - 1) / form.MarkersPerPart();
    EXPECT_EQ(form.MarkersPerPart(), 12) << "Letter landscape within 12 mm margins";
    // The ladder's first part, tall with its many alleles, takes a page of
    // its own after the ladder's pictures.
    ASSERT_EQ(int(form.Report.Pages().size()), 4 * parts + 1);
    ASSERT_EQ(form.Report.PageNames.size(), form.Report.Pages().size());
    // A sample's first page has the plain name and the following ones count up from _01. The
    // ladder's three pages fill the indices 0 to 2, so the next sample starts at 3.
    EXPECT_EQ(form.Report.PageNames[0], "Trisomy_Identifiler LADDER");
    EXPECT_EQ(form.Report.PageNames[1], "Trisomy_Identifiler LADDER_01");
    EXPECT_EQ(form.Report.PageNames[2], "Trisomy_Identifiler LADDER_02");
    EXPECT_EQ(form.Report.PageNames[3], "Trisomy_Positive Control");

    TempFolder out;
    const std::string pdf = out.File("classic.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(pdf, form.Report.Pages(), form.Report.Page, &error)) << error;
    EXPECT_EQ(PdfPages(pdf), 4 * parts + 1);
    const std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
    for (const char *expected : {"Trisomy Analysis Report", "Sample:", "Analysis Type:", "Trisomy", "Plot Legend:",
                                 "Yellow = Current Sample, Red = Trisomy", "# Allele", "Marker", "Conclusion",
                                 "Authorization 1", "Positive Control.fsa", "D8S1179"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Pictures of the pages are written only when this variable names a folder; the checks don't
    // depend on them.
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        RunCommand("pdftoppm -r 80 -png '" + pdf + "' '" + std::string(dir) + "/trisomy_classic'");

    // Selected markers without a current marker: no table and no strips.
    ClTrisomyPrintForm none;
    none.SetData(project, trisomy, trisomy->GetItem(1), nullptr);
    none.FillOptionLists(100, 300, false);
    // Marker mode 1 prints only selected markers. With no current marker passed to SetData, none
    // is selected, and each sample still gets its one page.
    option.m_MarkerMode = 1;
    none.PrepareReport();
    EXPECT_TRUE(none.Stats().empty());
    ASSERT_TRUE(none.Generate());
    EXPECT_EQ(none.Report.Pages().size(), 4u);
    option.m_MarkerMode = 0;
}

TEST_F(TrisomyPrintFormTest, QSTRWithTheRatioPlotAlternatesItsPages)
{
    ClQSTRTrisomyPrintForm form;
    ASSERT_TRUE(form.SetData(project, trisomy, trisomy->GetItem(1), &trisomy->GetMarkerStat(0)));
    form.FillOptionLists(100, 300, false);
    St_TrisomyPrintOption &option = QSTRTrisomyPrintOption();
    // The ladder left out.
    option.m_SampleMode = 1;
    for (size_t i = 0; i < option.m_Samples.size(); ++i)
        option.m_Samples[i].Selected = i > 0;
    option.m_Content->PR_IsShowRatioPlot = true;
    form.PrepareReport();
    ASSERT_EQ(form.Units().size(), 3u);
    ASSERT_TRUE(form.Generate());
    // Three samples with two pages each: the table page under the plain name, then the ratio plot
    // page under the name with _01.
    ASSERT_EQ(form.Report.Pages().size(), 6u);
    EXPECT_EQ(form.Report.PageNames[0], "Trisomy_Positive Control");
    EXPECT_EQ(form.Report.PageNames[1], "Trisomy_Positive Control_01");
    EXPECT_EQ(form.Report.PageNames[2], "Trisomy_Negative Control");

    TempFolder out;
    const std::string pdf = out.File("qstr.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(pdf, form.Report.Pages(), form.Report.Page, &error)) << error;
    EXPECT_EQ(PdfPages(pdf), 6);
    // Each page is read on its own, because the test is about which page a text stands on: the
    // conclusion belongs to the first and the legend to the second.
    const std::string first = RunCommand("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    const std::string second = RunCommand("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    for (const char *text : {"Check", "Conclusion", "Comments:", "Operator:"})
        EXPECT_NE(first.find(text), std::string::npos) << text;
    EXPECT_EQ(first.find("Plot Legend:"), std::string::npos);
    for (const char *text : {"Symbol", "Plot Legend:"})
        EXPECT_NE(second.find(text), std::string::npos) << text;
    EXPECT_EQ(second.find("Conclusion"), std::string::npos);
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        RunCommand("pdftoppm -r 80 -png '" + pdf + "' '" + std::string(dir) + "/trisomy_qstr'");

    // The same form can be used again without a new SetData: PrepareReport reads the changed
    // option and Generate replaces the pages, so three remain instead of adding to the six.
    option.m_Content->PR_IsShowRatioPlot = false;
    form.PrepareReport();
    ASSERT_TRUE(form.Generate());
    EXPECT_EQ(form.Report.Pages().size(), 3u) << "without the ratio plot a page per sample";
}

// Both print entries from the trisomy window's Print: "&Preview" shows every
// sample's pages in the preview, whose Options ask the dialog again and make
// the pages of the chosen samples, and whose Print prints them; "&Ok      "
// prints every page on the chosen printer without the preview.
TEST_F(TrisomyPrintFormTest, ThePrintEntriesPreviewWithOptionsPrintAndOk)
{
    struct Case {
        const char *what;
        bool qstr;
    } cases[] = {{"Classic", false}, {"QST*R", true}};
    // PrinterDialog gives access to a shared hook. It is kept here and put back at the end,
    // because the function set below captures variables that live for one case only.
    const auto savedPrinter = PrinterDialog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder out;
        // The print entries aren't given this preview, yet they show their pages in it, so it has
        // to exist before they are called.
        TFrmPrintPreview preview;
        ClRecordingMessageSink sink;
        int printed = 0;
        // Answers the printer dialog at once and sends the output to a numbered PDF. The number
        // goes up with each call, so print1.pdf comes from the preview's Print and print2.pdf from
        // Ok.
        PrinterDialog() = [&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(out.File("print" + std::to_string(++printed) + ".pdf")));
            return true;
        };
        St_TrisomyPrintOption &option = c.qstr ? QSTRTrisomyPrintOption() : TrisomyPrintOption();
        option.m_MarkerMode = 0;
        if (c.qstr)
            option.m_Content->PR_IsShowRatioPlot = false;
        ClTrisomyUnit *current = trisomy->GetItem(1);
        const std::string currentName = current->GetSample()->GetDisplayName(false);
        const auto print = [&] {
            if (c.qstr)
                PrintQSTRTrisomyReport(project, trisomy, current, &trisomy->GetMarkerStat(0), nullptr);
            else
                PrintTrisomyReport(project, trisomy, current, &trisomy->GetMarkerStat(0), nullptr);
        };
        // Null while no modal window is open or while it is of another type, so the steps can use
        // it as their condition.
        const auto dialog = [] { return dynamic_cast<TDlgTrisomyPrintOption *>(QApplication::activeModalWidget()); };

        int allPages = 0;
        ClDesktopScript script;
        // A step has a name, a condition that says when it is due and an action. Steps are needed
        // because the dialog runs its own modal loop, in which the print call is still waiting.
        script.Add("the print dialog", [&] { return dialog() != nullptr; }, [&] {
            dialog()->rbAllSamples->setChecked(true);
            dialog()->btnPreview->click();
        });
        // Pages are made bit by bit, so the count is final only when the status is Done.
        script.Add("the preview with every sample's pages", [&] {
            return preview.isVisible() && preview.State.Status == En_PagingStatus::Done && preview.State.PageCount > 0;
        }, [&] {
            allPages = preview.State.PageCount;
            // Later: the dialog's modal loop is to run outside the step.
            QTimer::singleShot(0, &preview, [&] { preview.OptionsClicked(); });
        });
        // The dialog again, over the preview: only the current sample.
        script.Add("the dialog from the preview's Options", [&] { return dialog() && dialog()->parent() == &preview; },
                   [&] {
                       dialog()->rbSelectedSamples->setChecked(true);
                       dialog()->btnPreview->click();
                   });
        int currentPages = 0;
        script.Add("the pages of the current sample", [&] {
            // The old pages also have the status Done and a count above zero. Only a count below
            // the earlier one shows that the pages of the chosen sample have taken their place.
            return preview.State.Status == En_PagingStatus::Done && preview.State.PageCount > 0 &&
                   preview.State.PageCount < allPages;
        }, [&] {
            currentPages = preview.State.PageCount;
            const std::vector<std::string> &names = preview.Report()->PageNames;
            // A failed assertion inside an action leaves only that action, not the whole test.
            ASSERT_FALSE(names.empty());
            for (const std::string &name : names) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // test for a prefix. The extension is cut at the last dot: "Positive Control.fsa"
                // must give page names that begin with "Trisomy_Positive Control".
                EXPECT_EQ(name.rfind("Trisomy_" + currentName.substr(0, currentName.rfind('.')), 0), 0u) << name;
                EXPECT_EQ(name.find(".fsa"), std::string::npos) << name;
            }
            preview.PrintClicked();
        });
        script.Add("the preview's Print prints its pages",
                   [&] { return PdfPages(out.File("print1.pdf")) == preview.State.PageCount; }, [&] {
                       // The header cells wrap the name over lines.
                       const std::string text =
                           QString::fromStdString(RunCommand("pdftotext -f 1 -l 1 '" + out.File("print1.pdf") + "' -"))
                               .simplified()
                               .toStdString();
                       EXPECT_NE(text.find(currentName), std::string::npos) << text;
                       preview.close();
                   });
        script.Run(print);
        EXPECT_FALSE(preview.isVisible());
        EXPECT_GE(allPages, 4 * currentPages) << "the ladder's table takes the most pages";
        EXPECT_GT(currentPages, 0);

        // "&Ok      ": every sample's pages, printed at once.
        ClDesktopScript ok;
        ok.Add("the print dialog for Ok", [&] { return dialog() != nullptr; }, [&] {
            dialog()->rbAllSamples->setChecked(true);
            dialog()->btnOk->click();
        });
        ok.Run(print);
        // One print from the preview and one from Ok. A higher count would mean that a step had
        // printed twice.
        EXPECT_EQ(printed, 2);
        EXPECT_EQ(PdfPages(out.File("print2.pdf")), allPages);
        EXPECT_FALSE(preview.isVisible());
        // The message text is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            RunCommand("pdftoppm -r 60 -f 1 -l 2 -png '" + out.File("print2.pdf") + "' '" + std::string(dir) +
                       "/trisomy_entry_" + (c.qstr ? "qstr" : "classic") + "'");
    }
    PrinterDialog() = savedPrinter;
}

TEST(TrisomyRatioPlot, AxesLabelGroupedNumbersWithOneDecimal)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "0"},           {2.5, "2.5"},        {3.0, "3"},    {0.04, "0"},   {-1.4, "-1.4"},
                 {1234.56, "1,234.6"}, {999.96, "1,000"}, {12345678, "12,345,678"}, {100, "100"}};
    for (const auto &c : cases)
        EXPECT_EQ(RatioPlotAxisText(c.value).toStdString(), c.text) << c.value;

    StatFixture f({0.8f, 1.2f});
    ClTrisomyRatioPlot plot;
    plot.SetData({0, 1}, {&f.stat}, {ssCircle}, -1);
    ClChartModel model;
    // The chart's two axes have to use the same texts as the function above, so the labels are
    // asked for through the model.
    plot.SetUpChart(model);
    EXPECT_EQ(model.LeftAxis().FormatLabel(2.0).toStdString(), "2");
    EXPECT_EQ(model.LeftAxis().FormatLabel(0.5).toStdString(), "0.5");
    EXPECT_EQ(model.BottomAxis().FormatLabel(1500).toStdString(), "1,500");
}

namespace {

// The rows of ink (dark pixels) below a strip's distance axis, as runs of
// consecutive rows: the ticks, the labels and, on the last strip, the title.
int InkRunsBelowAxis(const QImage &image, const QRect &strip)
{
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The axis: the lowest row of the strip drawn across most of its width.
    int axis = -1;
    // Going downwards and overwriting the result leaves the lowest matching row. In a strip 100
    // pixels wide, a row needs at least 51 dark pixels to count.
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        int count = 0;
        for (int x = strip.left(); x <= strip.right(); ++x)
            count += dark(x, y);
        if (count > strip.width() / 2)
            axis = y;
    }
    // No row was dark enough to be the axis; -1 keeps this apart from an axis with nothing under
    // it.
    if (axis < 0)
        return -1;
    // Under the axis only: the ratio axis's labels and title stand left of it.
    int left = strip.left(), right = strip.right();
    // Narrows the search to the columns between the two ends of the axis line.
    while (left < right && !dark(left, axis))
        ++left;
    while (right > left && !dark(right, axis))
        --right;
    int runs = 0;
    bool inRun = false;
    // Goes on to the bottom of the image, not of the strip, so ink that runs out of the strip is
    // counted too.
    for (int y = axis + 1; y < image.height(); ++y) {
        bool ink = false;
        for (int x = left + 1; x <= right && !ink; ++x)
            ink = dark(x, y);
        // Counts only the change from a blank row to one with ink: ink in rows 3 to 5 and 8 to 12
        // makes two runs, whatever their heights.
        if (ink && !inRun)
            ++runs;
        inRun = ink;
    }
    return runs;
}

// The Classic form on the second unit and the ratio-plot strips of its first
// page: the images at the right margin.
std::vector<const St_PageItem *> RatioPlotStrips(ClTrisomyPrintForm &form, ClProject *project, ClTrisomy *trisomy)
{
    // The pointers lead into the pages of the caller's form, which must stay alive and mustn't
    // generate again while they are used. A failure gives an empty list, which the callers catch
    // by asserting four strips.
    std::vector<const St_PageItem *> strips;
    if (!form.SetData(project, trisomy, trisomy->GetItem(1), &trisomy->GetMarkerStat(0)))
        return strips;
    form.FillOptionLists(100, 300, false);
    St_TrisomyPrintOption &option = TrisomyPrintOption();
    option.m_SampleMode = option.m_MarkerMode = option.m_RatioPlotMode = 0;
    form.PrepareReport();
    if (!form.Generate())
        return strips;
    const St_PageSetup &setup = form.Report.Page;
    // Sizes are in millimetres. An image counts as a strip when it is painted by a callback, is
    // taller than 10 and ends within 1 of the right margin: on a page 279.4 wide with a margin of
    // 12, its right edge has to lie beyond 266.4.
    for (const St_PageItem &item : form.Report.Pages().front().Items)
        if (item.Kind == St_PageItem::En_Kind::Image && item.Paint && item.Rect.height() > 10 &&
            item.Rect.right() > setup.Width - setup.RightMargin - 1)
            strips.push_back(&item);
    return strips;
}

} // namespace

// On paper the ratio-plot strips keep their labels and titles inside their own
// place: nothing reaches the strip below, and the distance title stands under
// the tick labels, apart from them.
TEST_F(TrisomyPrintFormTest, RatioPlotStripsKeepTheirLabelsInTheirPlace)
{
    ClTrisomyPrintForm form;
    const std::vector<const St_PageItem *> strips = RatioPlotStrips(form, project, trisomy);
    ASSERT_EQ(strips.size(), 4u) << "a strip per dye with markers";

    // Checked at a screen's resolution and at a printer's, because text and lines round
    // differently to pixels.
    for (const double dpi : {96.0, 600.0}) {
        SCOPED_TRACE(dpi);
        // Pixels per millimetre: 600 / 25.4 is about 23.6.
        const double scale = dpi / 25.4;
        std::vector<int> runs;
        for (const St_PageItem *strip : strips) {
            const QSize size(int(strip->Rect.width() * scale), int(strip->Rect.height() * scale));
            // Half a strip's height is left free above and below. Without it the image's edge
            // would cut off ink that leaves the strip, and the test couldn't see it.
            const int margin = size.height() / 2;
            QImage image(size + QSize(0, 2 * margin), QImage::Format_RGB32);
            // Qt sizes fonts given in points by the image's resolution, so it has to match the
            // scale used for the strip.
            image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
            image.fill(Qt::white);
            const QRect place(QPoint(0, margin), size);
            {
                // The painter lives in a block of its own, so it has finished before the pixels
                // are read.
                QPainter painter(&image);
                strip->Paint(painter, QRectF(place));
            }
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (!place.adjusted(-1, -1, 1, 1).contains(x, y) && qGray(image.pixel(x, y)) < 200)
                        ++outside;
            EXPECT_EQ(outside, 0) << "ink outside the strip's place";
            runs.push_back(InkRunsBelowAxis(image, place));
            if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
                image.save(QString("%1/ratio_strip_%2dpi_%3.png").arg(dir).arg(int(dpi)).arg(runs.size()));
        }
        for (size_t j = 0; j + 1 < runs.size(); ++j)
            EXPECT_EQ(runs[j], runs.front()) << "the upper strips alike";
        // Also rules out the -1 for a strip without an axis.
        EXPECT_GT(runs.front(), 0);
        // The distance title adds exactly one run to the bottom strip: 3 where the others have 2.
        // A title touching the labels would merge with them and leave the counts equal.
        EXPECT_EQ(runs.back(), runs.front() + 1) << "the title apart from the labels";
    }
}

// Each ratio strip's left title stands whole inside its strip, the bottom
// strip's too, whose plot the distance axis makes lower than the title is
// long: its ink, left of the ratio labels, stops short of the strip's edges
// and is as long as the title.
TEST_F(TrisomyPrintFormTest, EveryRatioStripsTitleStandsWholeInsideItsStrip)
{
    ClTrisomyPrintForm form;
    const std::vector<const St_PageItem *> strips = RatioPlotStrips(form, project, trisomy);
    ASSERT_EQ(strips.size(), 4u);
    const double dpi = 600, scale = dpi / 25.4;
    // The title's length at this resolution: bold, at the ratio labels' size.
    ClChartModel model;
    // A plot without data is enough here, since only the font size of the axis labels is wanted.
    ClTrisomyRatioPlot().SetUpChart(model);
    QFont bold;
    bold.setPointSize(model.LeftAxis().GetLabelFontPointSize());
    bold.setBold(true);
    // The width is measured for 96 pixels to the inch and scaled up to the image: 600 / 96 = 6.25
    // times.
    const double length = QFontMetricsF(bold).horizontalAdvance("Corrected Ratio") * dpi / 96;
    for (size_t j = 0; j < strips.size(); ++j) {
        SCOPED_TRACE(j);
        const QSize size(int(strips[j]->Rect.width() * scale), int(strips[j]->Rect.height() * scale));
        // The image is exactly as large as the strip, so a title that is cut off leaves ink in the
        // first or last row.
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            strips[j]->Paint(painter, QRectF(QPoint(0, 0), size));
        }
        // The title is the leftmost ink: the columns up to the first blank one.
        int left = -1, top = image.height(), bottom = -1;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    ink = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            if (ink && left < 0)
                left = x;
            // A blank column after the title ends the search, so the ratio labels further right
            // don't stretch the measured rows.
            if (!ink && left >= 0)
                break;
        }
        ASSERT_GE(left, 0);
        EXPECT_GT(top, 0) << "cut at the strip's top";
        EXPECT_LT(bottom, image.height() - 1) << "cut at the strip's bottom";
        // The title runs upwards, so its length is counted in rows. Five percent is allowed
        // because the ink is a little shorter than the advance width, which includes the space
        // beside the outer letters.
        EXPECT_GE(bottom - top + 1, 0.95 * length);
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            image.save(QString("%1/ratio_strip_title_%2.png").arg(dir).arg(j + 1));
    }
}

// On paper each ratio strip's left title is printed as text, whole and inside
// its strip, the bottom strip's too.
TEST_F(TrisomyPrintFormTest, EveryRatioStripsTitleReadsWholeInsideItsStrip)
{
    ClTrisomyPrintForm form;
    std::vector<QRectF> strips;
    // Only the rectangles are needed here, so they are copied out of the page items.
    for (const St_PageItem *item : RatioPlotStrips(form, project, trisomy))
        strips.push_back(item->Rect);
    ASSERT_EQ(strips.size(), 4u);
    const St_PageSetup &setup = form.Report.Page;

    TempFolder out;
    const std::string pdf = out.File("ratio_plot.pdf");
    std::string error;
    // Only the first page is written, the one the strips were taken from, so every word found
    // belongs to it.
    ASSERT_TRUE(WritePdf(pdf, {form.Report.Pages().front()}, setup, &error)) << error;
    const std::string text = RunCommand("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        RunCommand("pdftoppm -r 100 -png '" + pdf + "' '" + std::string(dir) + "/trisomy_ratio_plot'");
    // Each strip holds one "Corrected" above its "Ratio" (the title reads
    // upwards), both inside the strip.
    const double points = 72 / 25.4;
    const std::vector<St_PdfWord> words = PdfWords(pdf);
    for (size_t j = 0; j < strips.size(); ++j) {
        SCOPED_TRACE(j);
        const QRectF strip(strips[j].left() * points, strips[j].top() * points, strips[j].width() * points,
                           strips[j].height() * points);
        const auto inside = [&](const St_PdfWord &w) {
            // Half a point of tolerance on each side allows for rounding in the word boxes.
            return w.XMin >= strip.left() - 0.5 && w.XMax <= strip.right() + 0.5 && w.YMin >= strip.top() - 0.5 &&
                   w.YMax <= strip.bottom() + 0.5;
        };
        const St_PdfWord *corrected = nullptr, *ratio = nullptr;
        // A word that is cut, split or partly outside the strip doesn't match, which leaves its
        // pointer null for the assertions below.
        for (const St_PdfWord &w : words)
            if (inside(w) && w.Text == "Corrected")
                corrected = &w;
            else if (inside(w) && w.Text == "Ratio")
                ratio = &w;
        ASSERT_NE(corrected, nullptr) << text;
        ASSERT_NE(ratio, nullptr) << text;
        // The vertical position grows downwards, so the word higher on the page has the smaller
        // values. The boxes may overlap by up to one point.
        EXPECT_LT(ratio->YMax, corrected->YMin + 1) << "read upwards, Ratio above Corrected";
    }
}

namespace {

// Removes only the blank character, so that texts can be compared without regard to where a cell
// wrapped them; tabs and line breaks would stay.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

} // namespace

// Both printouts of every sample, the ladder's many alleles too: every text of
// the tables and headers stands inside its cell and the page's printable
// area, and each marker's allele names and peak heights print whole in one
// cell of the sample's pages.
TEST_F(TrisomyPrintFormTest, EveryTableTextStandsWholeInsideItsCell)
{
    // Shared by both forms through their base class. An assertion that fails inside leaves only
    // this call, so the second form is still checked.
    const auto run = [&](ClTrisomyPrintFormBase &form, St_TrisomyPrintOption &option, const char *name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(form.SetData(project, trisomy, trisomy->GetItem(0), &trisomy->GetMarkerStat(0)));
        form.FillOptionLists(100, 300, false);
        option.m_SampleMode = option.m_MarkerMode = option.m_RatioPlotMode = 0;
        St_TrisomyPrintSettings &c = *option.m_Content;
        // With all the optional rows switched on, the tables are at their fullest, which puts the
        // most strain on the cells.
        c.PR_IsShowAlleleSize = c.PR_IsShowAlleleHeightArea = c.PR_IsShowAlleleRatio = c.PR_IsShowOddScore = true;
        c.PR_IsShowRatioPlot = true;
        form.PrepareReport();
        ASSERT_EQ(form.Units().size(), 4u);
        ASSERT_TRUE(form.Generate());
        TempFolder out;
        const std::string pdf = out.File(std::string(name) + ".pdf");
        std::string error;
        ASSERT_TRUE(WritePdf(pdf, form.Report.Pages(), form.Report.Page, &error)) << error;
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            RunCommand("pdftoppm -r 100 -png '" + pdf + "' '" + std::string(dir) + "/trisomy_cells_" + name + "'");
        std::vector<std::string> texts;
        for (size_t p = 0; p < form.Report.Pages().size(); ++p) {
            const std::vector<std::string> page =
                CheckCellWords(pdf, int(p) + 1, form.Report.Pages()[p], form.Report.Page);
            texts.insert(texts.end(), page.begin(), page.end());
        }
        ASSERT_EQ(trisomy->GetSettings().QuantifyByMethod, 0);
        size_t longest = 0;
        for (ClTrisomyUnit *unit : form.Units())
            for (int m = 0; m < trisomy->GetMarkerStatCount(); ++m)
                for (En_TrisomyReportContent kind : {trcAlleleName, trcPeakHeight}) {
                    const std::string text = WithoutBlanks(unit->GetCellText(kind, m));
                    longest = std::max(longest, text.size());
                    // A marker without a text for this sample has nothing to look for.
                    if (!text.empty()) {
                        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
                            << unit->GetSample()->GetDisplayName(false) << " " << text;
                    }
                }
        // Guards the test itself: with short texts only, every cell would hold its text on one
        // line and the wrapping would go untested.
        EXPECT_GT(longest, 40u) << "the ladder's texts are longer than a cell";
    };
    ClTrisomyPrintForm classic;
    run(classic, TrisomyPrintOption(), "classic");
    ClQSTRTrisomyPrintForm qstr;
    run(qstr, QSTRTrisomyPrintOption(), "qstr");
}
