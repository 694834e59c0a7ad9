// The MSI printout over copies of the Identifiler runs: a page per compared
// sample (the reference's only when asked), the page names, the header's
// classification, the marker table with its shaded "POS" rows, markers in
// name order with one electropherogram strip per dye, the print run's
// preview and direct print; the pages written as PDF for a look.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "modules/instability/msi/MSIPrint.h"
#include "modules/instability/msi_qt/MSIPrintForm.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/PrintPreview.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>


namespace {

St_PageSetup Landscape()
{
    St_PageSetup page;
    page.Width = 279.4f;
    page.Length = 215.9f;
    page.LeftMargin = page.RightMargin = 12;
    page.TopMargin = page.BottomMargin = 13;
    return page;
}

// Three copies of the four runs in three groups: each the positive control
// of its copy as reference, with that copy's ladder, negative and mixture.
class MSIPrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        runs = new St_IdentifilerProject(3);
        project = new ClProject;
        for (std::unique_ptr<ClSample> &s : runs->Samples)
            project->Samples.Add(s.release());
        project->CurrentPanel = runs->Panel.get();
        project->FileName = "/data/msi print.bfp";
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete runs;
    }
    void SetUp() override
    {
        for (int g = 0; g < 3; ++g) {
            ClMSIGroup *group = set.GetOrCreateGroup(project->Samples.GetItem(4 * g + 1));
            for (int k : {0, 2, 3})
                group->CreateUnit(project->Samples.GetItem(4 * g + k));
            group->SetPanel(project->CurrentPanel);
            group->BuildCompareSites();
        }
        set.Recompute(nullptr);
        ASSERT_TRUE(form.SetData(project, &set, set.GetGroup(1)->GetMSIUnit(1)));
        form.Report.Page = Landscape();
        form.ReportTime = 1700000000;
        form.PaintTraces = PaintMSITraces;
        form.FillOptionLists(option);
        option.PrintReference = false;
        option.Groups = option.Markers = 0;
    }
    void TearDown() override
    {
        DateTimeStyle = savedStyle;
        MSIPrintHooks() = savedHooks;
    }
    void Generate()
    {
        form.PrepareReport(option);
        ASSERT_TRUE(form.Report.Generate());
    }
    // The page's texts in order.
    static std::vector<std::string> Texts(const St_PrintedPage &page)
    {
        std::vector<std::string> texts;
        for (const St_PageItem &item : page.Items)
            for (const std::string &line : item.Lines)
                texts.push_back(line);
        return texts;
    }

    ClMSISet set;
    ClMSIPrintForm form;
    St_MSIPrintOption option;
    uint8_t savedStyle = DateTimeStyle;
    St_MSIPrintHooks savedHooks = MSIPrintHooks();
    ClRecordingMessageSink messages;

    static St_IdentifilerProject *runs;
    static ClProject *project;
};

St_IdentifilerProject *MSIPrintTest::runs = nullptr;
ClProject *MSIPrintTest::project = nullptr;

} // namespace

TEST_F(MSIPrintTest, APagePerComparedSampleAndTheReferencesOnlyWhenAsked)
{
    // The current unit's group is marked, every marker too.
    ASSERT_EQ(option.GroupSelection.size(), 3u);
    EXPECT_EQ(option.GroupSelection[0].Text, "Group 1");
    EXPECT_FALSE(option.GroupSelection[0].Selected);
    EXPECT_TRUE(option.GroupSelection[1].Selected);
    EXPECT_EQ(option.MarkerSelection.size(), size_t(project->CurrentPanel->Loci.GetCount()));

    Generate();
    EXPECT_EQ(form.Report.Pages().size(), 9u);
    ASSERT_EQ(form.Report.PageNames.size(), 9u);
    EXPECT_EQ(form.Report.PageNames[0].rfind("MSI_Identifiler LADDER", 0), 0u) << form.Report.PageNames[0];

    option.PrintReference = true;
    Generate();
    EXPECT_EQ(form.Report.Pages().size(), 12u);
    // The reference comes first in its group.
    EXPECT_EQ(form.Units()[0]->GetSample(), project->Samples.GetItem(1));

    option.Groups = 1;
    Generate();
    EXPECT_EQ(form.Report.Pages().size(), 4u);
    for (const ClMSIUnit *unit : form.Units())
        EXPECT_EQ(set.FindGroupOfUnit(unit), set.GetGroup(1));

    const TempFolder folder;
    std::string error;
    EXPECT_TRUE(WritePdf(folder.File("msi_print.pdf"), form.Report.Pages(), form.Report.Page, &error)) << error;
}

TEST_F(MSIPrintTest, PageNamesTakeTheRepeatSuffixWhenTheSampleRepeats)
{
    ClSample sample;
    sample.Path = "/runs/T01.fsa";
    ClSample other;
    other.Path = "/runs/T02.fsa";
    EXPECT_EQ(MSIPageName(sample), "MSI_T01");
    EXPECT_EQ(MSIPageName(sample), "MSI_T01_01");
    EXPECT_EQ(MSIPageName(sample), "MSI_T01_02");
    EXPECT_EQ(MSIPageName(other), "MSI_T02");
}

TEST_F(MSIPrintTest, HeaderAndMarkerTableOfAPage)
{
    option.PrintReference = true;
    option.Groups = 1;
    DateTimeStyle = 1;
    Generate();
    ASSERT_EQ(form.Report.Pages().size(), 4u);
    const std::vector<std::string> reference = Texts(form.Report.Pages()[0]);
    const auto has = [](const std::vector<std::string> &texts, const std::string &text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    for (const char *text : {"MSI Analysis Report", "Sample:", "Control:", "Analysis Type:", "MSI", "Project:",
                             "msi print.bfp", "Classification:", "MSI < -0.50 or MSI > 0.50", "Report Type:",
                             "Peak Height Ratio", "Exp Time:", "Marker", "Comments", "Authorisation 1",
                             "Authorisation 2", "Conclusion"})
        EXPECT_TRUE(has(reference, text)) << text;

    // Markers in name order.
    const std::vector<St_MSIPrintMarker> &markers = form.Markers();
    ASSERT_EQ(markers.size(), size_t(project->CurrentPanel->Loci.GetCount()));
    for (size_t k = 1; k < markers.size(); ++k)
        EXPECT_LT(markers[k - 1].Locus->GetMarkerTitle(), markers[k].Locus->GetMarkerTitle());

    // The reference compared with itself: every marker "NEG", no comment, unshaded.
    const auto rows = [&](const St_PrintedPage &page) {
        int pos = 0, neg = 0, shadedShapes = 0;
        for (const St_PageItem &item : page.Items) {
            for (const std::string &line : item.Lines) {
                pos += line == "POS";
                neg += line == "NEG";
            }
            shadedShapes += item.Kind == St_PageItem::En_Kind::Shape && item.Brush == QColor(192, 192, 192);
        }
        return std::tuple{pos, neg, shadedShapes};
    };
    const auto [refPos, refNeg, refShaded] = rows(form.Report.Pages()[0]);
    EXPECT_EQ(refPos, 0);
    EXPECT_EQ(refNeg, int(markers.size()));
    EXPECT_EQ(refShaded, 0);
    // The ladder shows every allele: "POS" at every marker, each row of three cells shaded.
    const auto [ladderPos, ladderNeg, ladderShaded] = rows(form.Report.Pages()[1]);
    EXPECT_EQ(ladderPos, int(markers.size()));
    EXPECT_EQ(ladderNeg, 0);
    EXPECT_EQ(ladderShaded, 3 * int(markers.size()));
    bool gainComment = false;
    for (const std::string &text : Texts(form.Report.Pages()[1]))
        gainComment = gainComment || text.rfind("Gain:", 0) == 0;
    EXPECT_TRUE(gainComment);
}

TEST_F(MSIPrintTest, SelectedMarkersOnTwoDyesGiveTwoStrips)
{
    const ClPanel &panel = *project->CurrentPanel;
    const ClLocus *first = panel.Loci.GetItem(0);
    const ClLocus *otherDye = nullptr;
    for (const ClLocus *locus : panel.Loci.GetVector())
        if (locus->DyeIndex != first->DyeIndex && !otherDye)
            otherDye = locus;
    ASSERT_NE(otherDye, nullptr);
    option.Markers = 1;
    for (St_StringSelection &s : option.MarkerSelection)
        s.Selected = s.Text == first->GetMarkerTitle() || s.Text == otherDye->GetMarkerTitle();
    std::vector<St_MSITraceRequest> requests;
    form.PaintTraces = [&](const St_MSITraceRequest &request) {
        requests.push_back(request);
        return PaintMSITraces(request);
    };
    Generate();
    ASSERT_EQ(form.Markers().size(), 2u);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Dyes, (std::vector<int>{std::min(first->DyeIndex, otherDye->DyeIndex),
                                                  std::max(first->DyeIndex, otherDye->DyeIndex)}));
    EXPECT_TRUE(requests[0].ShowHistogram);
    const QImage strips = PaintMSITraces(requests[0]);
    EXPECT_EQ(strips.width(), requests[0].Width);
    SaveScreenshot(strips, "msi_print_strips");
}

TEST_F(MSIPrintTest, TheRunPreviewsOrPrintsDirectlyAndStopsOnCancel)
{
    int previews = 0, printed = 0, asked = 0;
    size_t printedPages = 0;
    uint8_t output = St_MSIPrintOption::OutputPreview;
    bool confirm = false;
    MSIPrintHooks().Options = [&](St_MSIPrintOption &o, QWidget *) {
        ++asked;
        o.Output = output;
        o.Groups = 1;
        return confirm;
    };
    MSIPrintHooks().Preview = [&](TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()>,
                                  std::function<void()> relayout) {
        ++previews;
        preview.AttachReport(&report, {}, relayout);
        preview.Generate();
        EXPECT_EQ(report.Pages().size(), 3u);
        preview.DetachReport();
    };
    MSIPrintHooks().PrintPages = [&](const ClPrintReport &report, QWidget *) {
        ++printed;
        printedPages = report.Pages().size();
        return true;
    };
    ClMSIUnit *current = set.GetGroup(2)->GetMSIUnit(1);
    EXPECT_TRUE(PrintMSIReport(*project, set, current, nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(previews + printed, 0);

    confirm = true;
    EXPECT_TRUE(PrintMSIReport(*project, set, current, nullptr));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printed, 0);
    // The direct print prints the pages.
    output = St_MSIPrintOption::OutputPrint;
    EXPECT_TRUE(PrintMSIReport(*project, set, current, nullptr));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(printedPages, 3u);
    EXPECT_TRUE(messages.shown.empty());
}
