// The MSI printout over copies of the Identifiler runs: a page per compared
// sample (the reference's only when asked) and a further page where its
// marker table does not fit, the page names, the header's classification, the
// marker table with its shaded "POS" rows, markers in name order with one
// electropherogram strip per dye, every row inside the printable area with
// the kit's panel and with a 24-marker one, the print run's preview and
// direct print; the pages written as PDF for a look.

#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "common/PdfWords.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "modules/instability/msi/MSIPrint.h"
#include "modules/instability/msi_qt/MSIPrintForm.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/PrintPreview.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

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

    // Each ladder, every allele a gain, continues its marker table on a second
    // page under its first page's name with the repeat suffix.
    Generate();
    EXPECT_EQ(form.Units().size(), 9u);
    EXPECT_EQ(form.Report.Pages().size(), 12u);
    ASSERT_EQ(form.Report.PageNames.size(), 12u);
    EXPECT_EQ(form.Report.PageNames[0].rfind("MSI_Identifiler LADDER", 0), 0u) << form.Report.PageNames[0];
    EXPECT_EQ(form.Report.PageNames[1].rfind(form.Report.PageNames[0] + "_", 0), 0u) << form.Report.PageNames[1];
    EXPECT_EQ(form.Report.PageNames[2].rfind("MSI_Negative Control", 0), 0u) << form.Report.PageNames[2];

    option.PrintReference = true;
    Generate();
    EXPECT_EQ(form.Units().size(), 12u);
    EXPECT_EQ(form.Report.Pages().size(), 15u);
    // The reference comes first in its group.
    EXPECT_EQ(form.Units()[0]->GetSample(), project->Samples.GetItem(1));

    option.Groups = 1;
    Generate();
    EXPECT_EQ(form.Units().size(), 4u);
    EXPECT_EQ(form.Report.Pages().size(), 5u);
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
    ASSERT_EQ(form.Report.Pages().size(), 5u);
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
    // The ladder shows every allele: "POS" at every marker, each row of three
    // cells shaded, over its page and the page its table continues on.
    const auto [ladderPos, ladderNeg, ladderShaded] = rows(form.Report.Pages()[1]);
    const auto [nextPos, nextNeg, nextShaded] = rows(form.Report.Pages()[2]);
    EXPECT_GT(nextPos, 0);
    EXPECT_EQ(ladderPos + nextPos, int(markers.size()));
    EXPECT_EQ(ladderNeg + nextNeg, 0);
    EXPECT_EQ(ladderShaded + nextShaded, 3 * int(markers.size()));
    // The continued table repeats its header row, not the electropherograms.
    const std::vector<std::string> next = Texts(form.Report.Pages()[2]);
    EXPECT_TRUE(has(next, "Marker") && has(next, "Comments"));
    EXPECT_TRUE(has(next, "Identifiler LADDER.fsa"));
    EXPECT_TRUE(std::none_of(form.Report.Pages()[2].Items.begin(), form.Report.Pages()[2].Items.end(),
                             [](const St_PageItem &item) { return item.Kind == St_PageItem::En_Kind::Image; }));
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
        EXPECT_EQ(report.Pages().size(), 4u); // the ladder's table on two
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
    EXPECT_EQ(printedPages, 4u);
    EXPECT_TRUE(messages.shown.empty());
}

// The Identifiler runs with their kit's panel (16 markers, long gain and loss
// lists against the positive control) and analysed with the shared PowerPlex
// Fusion panel (24 markers): on paper every word and frame of every page lies
// inside the printable area, and every unit's marker rows print once each,
// under the table's header row of their page.
TEST(MSIPrintRows, EveryMarkerRowPrintsWholeInsideItsPage)
{
    struct Case {
        const char *panelFile, *binFile;
        size_t markers;
    };
    const Case cases[] = {{"Identifiler_Panels_v1.txt", "Identifiler_Bins_v1.txt", 16},
                          {"PowerPlex_Fusion_Panels_IDX_v1.0.txt", "PowerPlex_Fusion_Bins_IDX_v1.0.txt", 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panelFile);
        St_IdentifilerProject runs(1, IdentifilerAnalysisType, LoadKitPanel(c.panelFile, c.binFile));
        ClProject project;
        for (std::unique_ptr<ClSample> &s : runs.Samples)
            project.Samples.Add(s.release());
        project.CurrentPanel = runs.Panel.get();
        ClMSISet set;
        ClMSIGroup *group = set.GetOrCreateGroup(project.Samples.GetItem(1));
        for (int k : {0, 2, 3})
            group->CreateUnit(project.Samples.GetItem(k));
        group->SetPanel(project.CurrentPanel);
        group->BuildCompareSites();
        set.Recompute(nullptr);
        ClMSIPrintForm form;
        ASSERT_TRUE(form.SetData(&project, &set, nullptr));
        form.Report.Page = Landscape();
        form.ReportTime = 1700000000;
        form.PaintTraces = PaintMSITraces;
        St_MSIPrintOption option;
        form.FillOptionLists(option);
        option.PrintReference = true;
        form.PrepareReport(option);
        ASSERT_TRUE(form.Report.Generate());
        ASSERT_EQ(form.Markers().size(), c.markers);
        ASSERT_EQ(form.Units().size(), 4u);
        const std::vector<St_PrintedPage> &pages = form.Report.Pages();
        EXPECT_EQ(form.Report.PageNames.size(), pages.size());

        const TempFolder folder;
        const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR");
        const std::string name = std::string("msi_rows_") + std::to_string(c.markers);
        const std::string pdf = shots ? std::string(shots) + "/" + name + ".pdf" : folder.File(name + ".pdf");
        std::string error;
        ASSERT_TRUE(WritePdf(pdf, pages, form.Report.Page, &error)) << error;

        const St_PageSetup &page = form.Report.Page;
        const QRectF printable(page.LeftMargin, page.TopMargin, page.Width - page.LeftMargin - page.RightMargin,
                               page.Length - page.TopMargin - page.BottomMargin);
        const double points = 72 / 25.4;
        const QRectF printablePt(printable.left() * points, printable.top() * points, printable.width() * points,
                                 printable.height() * points);
        // A marker's rows are counted by the first word of its name.
        std::map<std::string, int> expected, found;
        for (const St_MSIPrintMarker &m : form.Markers()) {
            const std::string title = m.Locus->GetMarkerTitle();
            expected[title.substr(0, title.find(' '))] += int(form.Units().size());
        }
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(pages[p].Name);
            const std::vector<St_PdfWord> words = PdfWords(pdf, int(p + 1));
            ASSERT_FALSE(words.empty());
            bool header = false;
            for (const St_PdfWord &w : words) {
                EXPECT_TRUE(w.XMin >= printablePt.left() - 0.5 && w.XMax <= printablePt.right() + 0.5 &&
                            w.YMin >= printablePt.top() - 0.5 && w.YMax <= printablePt.bottom() + 0.5)
                    << w.Text << " at " << w.XMin << "," << w.YMin << " to " << w.XMax << "," << w.YMax;
                header = header || w.Text == "Comments";
                const auto marker = expected.find(w.Text);
                if (marker != expected.end())
                    ++found[w.Text];
            }
            EXPECT_TRUE(header);
            // The cells' frames, half the pen beyond their rectangles.
            for (const St_PageItem &item : pages[p].Items) {
                if (item.Kind == St_PageItem::En_Kind::Shape) {
                    EXPECT_TRUE(printable.adjusted(-0.1, -0.1, 0.1, 0.1).contains(item.Rect))
                        << item.Rect.left() << "," << item.Rect.top() << " to " << item.Rect.right() << ","
                        << item.Rect.bottom();
                }
            }
        }
        EXPECT_EQ(found, expected);
        // More than one page for a unit only where its rows do not fit on one.
        EXPECT_GE(pages.size(), form.Units().size());
    }
}
