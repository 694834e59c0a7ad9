// The sample report of the real Identifiler project: its pages, their names and
// header texts, the dye lines and peak rows, and the report as a PDF file.
#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "print/FixedTextMeasure.h"
#include "reports/sampleprint/ReportPrintForm.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/ReportSetupDialog.h"
#include "reports/print_qt/SampleReportPrint.h"
#include "reports/sampleprint/TraceChartPainter.h"
#include "project/RealPlate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("sample_report_tests"));

namespace {

// Draws a framed box per chart and remembers nothing else.
class ClBoxChartPainter : public IReportChartPainter {
public:
    PrintPaintFn Snapshot(const St_ReportChartRequest &) const override
    {
        return [](QPainter &painter, const QRectF &rect) { painter.drawRect(rect.adjusted(1, 1, -1, -1)); };
    }
};

std::vector<std::string> LinesOf(const St_PrintedPage &page)
{
    std::vector<std::string> lines;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Text)
            for (const std::string &line : item.Lines)
                lines.push_back(line);
    return lines;
}

bool HasLineStartingWith(const St_PrintedPage &page, const std::string &prefix)
{
    const auto lines = LinesOf(page);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
}

std::string RunCommand(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class SampleReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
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
    EXPECT_EQ(pages[0].Name, "Identifiler LADDER");
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Identifiler plate")); // comments on the first page only
    EXPECT_FALSE(HasLineStartingWith(pages[1], "Identifiler plate"));
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Sample 1: "));
    EXPECT_TRUE(HasLineStartingWith(pages[0], "Dye: Blue - "));
    // A ladder spans pages: its continuation pages are counted.
    EXPECT_EQ(pages[1].Name, "Identifiler LADDER_01");

    const auto lines = LinesOf(pages[0]);
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("No  ", 0) == 0; });
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(header->find("Dye"), std::string::npos); // one dye per chart: no dye column
}

TEST_F(SampleReportTest, TheSelectedPositiveControlsRowsCarryItsCalls)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    option.PrintRange = 1;
    option.AbideByPanel = true;
    const std::vector<ClSample *> selected = {project->Samples.GetItem(1)};
    TReportPrintForm form(option, charts);
    form.SetData(project, &selected);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    EXPECT_EQ(form.Report().Pages()[0].Name, "Positive Control");
    std::vector<std::string> th01;
    for (const St_PrintedPage &page : form.Report().Pages())
        for (const std::string &line : LinesOf(page))
            if (line.find(" TH01 ") != std::string::npos)
                th01.push_back(line);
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
        TReportPrintForm form(option, charts);
        form.SetData(project, nullptr);
        form.LayoutReport();
        ASSERT_TRUE(form.Report().Generate());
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
    for (bool &dye : option.ShowDye)
        dye = false;
    option.ShowDye[0] = option.ShowDye[3] = true;
    TReportPrintForm form(option, charts);
    form.SetData(project, nullptr);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    const auto &requests = form.ChartRequests();
    ASSERT_EQ(requests.size(), 8u); // first the four Blue charts, then the four Red ones
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].Dyes, std::vector<int>{0});
        EXPECT_EQ(requests[i + 4].Dyes, std::vector<int>{3});
    }
    EXPECT_EQ(requests[0].Sample, requests[4].Sample);
}

TEST_F(SampleReportTest, DisabledSamplesPrintTheirLineWithoutCharts)
{
    option.DyeCount = static_cast<int16_t>(project->Samples.DyeCount);
    ClSample *negative = project->Samples.GetItem(2);
    negative->Disable("no DNA", 0);
    FragConfig.ShowDiabledSamples = true;
    TReportPrintForm form(option, charts);
    form.SetData(project, nullptr);
    form.LayoutReport();
    ASSERT_TRUE(form.Report().Generate());
    negative->Enable();
    FragConfig.ShowDiabledSamples = false;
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
    form.Report().Page = St_PageSetup{215.9f, 279.4f, 14.4f, 14.4f, 15, 15};
    ASSERT_TRUE(form.Report().Generate());
    const size_t pageCount = form.Report().Pages().size();
    const std::string path = folder->File("report.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(path, form.Report().Pages(), form.Report().Page, &error)) << error;
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::string(dir) + "/sample_report.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string info = RunCommand("pdfinfo '" + path + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::stoul(info.substr(at + 6)), pageCount) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info; // Letter
    const std::string text = RunCommand("pdftotext -layout '" + path + "' -");
    EXPECT_NE(text.find("Allele Report"), std::string::npos);
    EXPECT_NE(text.find("Sample 2: Positive Control.fsa"), std::string::npos);
    EXPECT_NE(text.find("TH01"), std::string::npos);
}

TEST_F(SampleReportTest, PrintReportShowsTheSetupDialogThenThePreview)
{
    TFrmPrintPreview preview;
    FragConfig.Print = {};
    size_t pages = 0;
    bool sawDialog = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = dynamic_cast<TReportSetupDialog *>(widget); dialog && dialog->isVisible()) {
                sawDialog = true;
                dialog->PreviewButton()->click();
                return;
            }
        }
        if (preview.isVisible() && preview.State.Status == En_PagingStatus::Done) {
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
    FragConfig.Print.ChartHeight = 77;
    EXPECT_FALSE(PrintChartOverlayReport(project, selected, nullptr));
    EXPECT_EQ(FragConfig.Print.ChartHeight, 77);
    EXPECT_EQ(FragConfig.Print.PrintType, 0);
    FragConfig.Print = {};
}
