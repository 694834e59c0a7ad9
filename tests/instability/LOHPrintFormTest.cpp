// The LOH printout's pages without a window: which units and markers print, in
// what order, the strips per dye, the marker table and its shading, the header
// texts and the page names; the page counts over the shared Identifiler runs.

#include "LOHTestGroup.h"
#include "modules/instability/loh/LOHSettings.h"
#include "tracecompare/EngineTestSamples.h"
#include "tracecompare/IdentifilerRuns.h"

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "modules/instability/loh/LOHForms.h"
#include "modules/instability/loh/LOHPrintForm.h"
#include "print/FixedTextMeasure.h"
#include "reports/print/PageSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const ClFixedTextMeasure g_measure;

// Records the strips asked for; draws nothing.
struct ClStripRecorder : ILOHPrintCharts {
    struct St_Call {
        bool trace;
        int dye;
        float xMin, xMax;
        QSize size;
    };
    std::vector<St_Call> Calls;
    QImage TraceStrip(ClLOHCompareUnit &, int dye, float xMin, float xMax, QSize size) override
    {
        Calls.push_back({true, dye, xMin, xMax, size});
        return QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    }
    QImage RatioStrip(ClLOHCompareUnit &, int dye, const std::vector<ClLocus *> &, QSize size) override
    {
        Calls.push_back({false, dye, 0, 0, size});
        return QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    }
};

St_PageSetup LandscapeLetter() { return PageSetupFor(21590, 27940, AnalysisPrintMargins(), false); }

// A control and two samples on markers D2S1 (dye 0, 100-104 bp), D17S5 (dye
// 2, 200-204 bp) and TP53 (dye 0, 300-304 bp): the second sample lost allele 2
// at D17S5; TP53 is homozygous in the control.
struct St_PrintFixture : St_LOHTestGroup {
    ClStripRecorder Charts;
    ClLOHPrintForm Form{Charts, &g_measure};
    St_LOHPrintOption Option;

    St_PrintFixture()
    {
        LOHConfig() = St_LOHConfig();
        const struct {
            const char *name;
            int dye;
            float size;
        } markers[] = {{"D2S1", 0, 100}, {"D17S5", 2, 200}, {"TP53", 0, 300}};
        for (const auto &m : markers) {
            ClLocus *locus = AddTestLocus(Panel, m.name, m.dye);
            AddTestBin(*locus, "a", m.size);
            AddTestBin(*locus, "b", m.size + 4);
        }
        for (int i = 0; i < 3; ++i) {
            ClSample &s = AddSample(4000);
            AddTestPeak(s, 0, 100, 1000, 1000, "a");
            AddTestPeak(s, 0, 104, 1000, 1000, "b");
            AddTestPeak(s, 2, 200, 1000, 1000, "a");
            if (i < 2)
                AddTestPeak(s, 2, 204, 1000, 1000, "b");
            AddTestPeak(s, 0, 300, 1000, 1000, "a");
        }
        CompareS1AndS2WithS0();
        Project.FileName = "/runs/tumour.BFP";
        Form.SetData(&Project, &Group, Group.FindUnit(Samples[1]));
        FillLOHPrintLists(Group, Group.FindUnit(Samples[1]), Option);
    }

    std::vector<std::string> Generate()
    {
        Form.PrepareReport(Option, LandscapeLetter());
        Form.Report().PageNames.clear();
        Form.Report().Generate();
        return Form.Report().PageNames;
    }
    std::vector<std::string> MarkerNames() const
    {
        std::vector<std::string> names;
        for (const ClLocus *m : Form.Markers())
            names.push_back(m->GetMarkerTitle());
        return names;
    }
};

using TTexts = std::vector<std::vector<std::string>>;

TEST(LOHPrintForm, ListsMarkersStripsAndHeader)
{
    St_PrintFixture f;
    ASSERT_EQ(f.Option.GroupList.Count(), 1);
    EXPECT_EQ(f.Option.GroupList[0].Text, "Group 1");
    EXPECT_TRUE(f.Option.GroupList[0].Selected) << "the set of the current unit";
    ASSERT_EQ(f.Option.MarkerList.Count(), 3);
    EXPECT_EQ(f.Option.MarkerList[1].Text, "D17S5");

    const std::vector<std::string> pages = f.Generate();
    EXPECT_EQ(f.Form.Report().Pages().size(), 2u) << "the reference gets no page";
    EXPECT_EQ(f.MarkerNames(), (std::vector<std::string>{"D17S5", "D2S1", "TP53"})) << "ordinal order";
    EXPECT_EQ(f.Form.PrintedDyes(), (std::vector<int>{0, 2}));

    // Two strips per image and page, dye 0 above dye 2, each half the image's height.
    ASSERT_EQ(f.Charts.Calls.size(), 8u);
    const auto &c = f.Charts.Calls;
    EXPECT_TRUE(c[0].trace);
    EXPECT_EQ(c[0].dye, 0);
    EXPECT_EQ(c[2].dye, 2);
    EXPECT_FALSE(c[1].trace);
    const int height = int(f.Form.TraceImage()->Height * ClLOHPrintForm::ImageResolution);
    EXPECT_NEAR(c[0].size.height(), height / 2, 1);
    EXPECT_NEAR(c[0].size.height() + c[2].size.height(), height, 1);
    // The range of the dye's printed markers (their bins and 0.1 bp), widened by 3 bp.
    EXPECT_NEAR(c[0].xMin, 99.4f - 3, 1e-3);
    EXPECT_NEAR(c[0].xMax, 304.6f + 3, 1e-3);
    EXPECT_NEAR(c[2].xMin, 199.4f - 3, 1e-3);
    // With the current size range: the viewer's.
    f.Charts.Calls.clear();
    LOHConfig().IsShowCurrentSizeRange = true;
    f.Option.XMin = 150;
    f.Option.XMax = 250;
    f.Generate();
    EXPECT_EQ(f.Charts.Calls[0].xMin, 150);
    EXPECT_EQ(f.Charts.Calls[2].xMax, 250);

    // The header of the last page: classification, report type, control, project.
    const ClAnalysisHeader &h = *f.Form.Header();
    EXPECT_EQ(ClAnalysisHeader::Value(f.Form.Classification()), "LOH < 0.70 or LOH > 1.30");
    EXPECT_EQ(LOHReportTypeText(f.Group.Option), "Peak Height Ratio");
    f.Group.Option.QuantifyBy = 1;
    EXPECT_EQ(LOHReportTypeText(f.Group.Option), "Peak Area Ratio");
    f.Group.Option.MinLOHRatio = 0.5f;
    EXPECT_EQ(LOHClassificationText(f.Group.Option), "LOH < 0.50 or LOH > 1.30");
    EXPECT_EQ(h.RowCount(), 8);
    std::vector<std::string> values;
    for (const St_QRCell *cell : h.Cells.GetVector())
        values.push_back(ClAnalysisHeader::Value(cell));
    EXPECT_EQ(values[1], "S2.fsa");
    EXPECT_EQ(values[2], "S0.fsa");
    EXPECT_EQ(values[4], "LOH");
    EXPECT_EQ(values[5], "tumour.BFP");
}

TEST(LOHPrintForm, MarkerTableRowsAndShading)
{
    struct Case {
        const char *what;
        bool name, height, area, score;
        TTexts rows; // of the last page (S2)
    };
    const Case cases[] = {
        {"the rows of a missing section: names, heights, scores",
         true, true, false, true,
         {{"Marker", "D17S5", "D2S1", "TP53"},
          {"Allele Name", "a", "a:b", "a"},
          {"Heights", "1000", "1000:1000", "1000"},
          {"LOH Scores", "0.00", "1.00", ""}}},
        {"every row", true, true, true, true,
         {{"Marker", "D17S5", "D2S1", "TP53"},
          {"Allele Name", "a", "a:b", "a"},
          {"Heights", "1000", "1000:1000", "1000"},
          {"Area", "1000", "1000:1000", "1000"},
          {"LOH Scores", "0.00", "1.00", ""}}},
        {"no row ticked: the marker row alone", false, false, false, false, {{"Marker", "D17S5", "D2S1", "TP53"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_PrintFixture f;
        LOHConfig().IsShowAlleleName = c.name;
        LOHConfig().IsShowAlleleHeight = c.height;
        LOHConfig().IsShowAlleleArea = c.area;
        LOHConfig().IsShowLOHScore = c.score;
        f.Generate();
        EXPECT_EQ(f.Form.TableTexts(), c.rows);
        // The LOH marker (D17S5) is shaded in every row, the others not.
        for (const std::vector<bool> &row : f.Form.TableShading())
            EXPECT_EQ(row, (std::vector<bool>{false, true, false, false}));
        // Rows whose texts fit their cells keep their 4 mm.
        int cells = 0;
        for (const St_PageItem &item : f.Form.Report().Pages().back().Items)
            if (item.Kind == St_PageItem::En_Kind::Shape && std::abs(item.Rect.width() - 18) < 1e-3) {
                EXPECT_NEAR(item.Rect.height(), 4, 1e-3);
                ++cells;
            }
        EXPECT_EQ(cells, int(3 * c.rows.size()));
    }
    // Selected markers only, and only the marked groups.
    St_PrintFixture f;
    f.Option.Markers = 1;
    f.Option.MarkerList[0].Selected = false;
    f.Option.Groups = 1;
    f.Option.PrintReference = true;
    EXPECT_EQ(f.Generate().size(), 3u);
    EXPECT_EQ(f.MarkerNames(), (std::vector<std::string>{"D17S5", "TP53"}));
    f.Option.GroupList[0].Selected = false;
    EXPECT_TRUE(f.Generate().empty()) << "no group marked: nothing to print";
}

TEST(LOHPrintForm, PageNamesRepeatAcrossPrints)
{
    St_PrintFixture f;
    // Only S1: a group of the control and S1.
    ClLOHCompareGroup one;
    one.Option = St_LOHOption();
    one.FindOrCreateCompareSet({f.Samples[0], f.Samples[1]}, {true, false});
    one.SetPanel(&f.Panel);
    one.AutoSelectReferences();
    one.CompareAll();
    f.Form.SetData(&f.Project, &one, nullptr);
    FillLOHPrintLists(one, nullptr, f.Option);
    EXPECT_FALSE(f.Option.GroupList[0].Selected);
    const std::vector<std::string> first = f.Generate();
    const std::vector<std::string> second = f.Generate();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The last page printed before (of the other tests) showed another sample.
    EXPECT_EQ(first[0], "LOH_S1");
    EXPECT_EQ(second[0], "LOH_S1_01");
    EXPECT_EQ(f.Form.Report().Pages().back().Name, second[0]);
}

// Groups of the four shared Identifiler runs, each run once; the 16 markers
// of the kit.
struct St_IdentifilerGroups {
    TempProgramFolder Program;
    St_IdentifilerProject Runs;
    ClLOHCompareGroup Group;
    ClProject Project;
    ClStripRecorder Charts;
    ClLOHPrintForm Form{Charts, &g_measure};
    St_LOHPrintOption Option;

    explicit St_IdentifilerGroups(int groups) : Runs(groups)
    {
        LOHConfig() = St_LOHConfig();
        Group.Option = St_LOHOption();
        for (int k = 0; k < groups; ++k) {
            std::vector<ClSample *> samples;
            for (int i = 0; i < 4; ++i)
                samples.push_back(Runs.Samples[size_t(4 * k + i)].get());
            Group.FindOrCreateCompareSet(samples, {false, true, false, false});
        }
        Group.SetPanel(Runs.Panel.get());
        Group.AutoSelectReferences();
        Group.CompareAll();
        Form.SetData(&Project, &Group, nullptr);
        FillLOHPrintLists(Group, nullptr, Option);
    }
    ~St_IdentifilerGroups() { LOHConfig() = St_LOHConfig(); }

    void Generate(const St_PageSetup &page = LandscapeLetter())
    {
        Form.PrepareReport(Option, page);
        Form.Report().PageNames.clear();
        Form.Report().Generate();
    }
};

TEST(LOHPrintForm, ThreeGroupsOfFourIdentifilerRuns)
{
    St_IdentifilerGroups f(3);
    for (const bool reference : {false, true}) {
        f.Option.PrintReference = reference;
        f.Generate();
        // The 16 markers take two table parts, so two pages per unit.
        EXPECT_EQ(f.Form.Report().Pages().size(), reference ? 24u : 18u);
        const std::vector<std::string> &names = f.Form.Report().PageNames;
        ASSERT_EQ(names.size(), f.Form.Report().Pages().size());
        // The control leads its set.
        EXPECT_EQ(names[0], reference ? "LOH_Positive Control" : "LOH_Identifiler LADDER");
        EXPECT_EQ(names[1], names[0] + "_01") << "the page that continues the table";
        EXPECT_EQ(names[2], reference ? "LOH_Identifiler LADDER" : "LOH_Negative Control");
    }
}

// The ladder's first table part, its rows grown to its many alleles, closes
// the ladder's page under pictures that end 5 mm above it; on a paper where
// that leaves the pictures less than half their height over 4-mm rows, they
// keep that height and the part starts a page of its own.
TEST(LOHPrintForm, PicturesEndAboveTheGrownTableOrItTakesAPageOfItsOwn)
{
    struct Case {
        const char *what;
        int width, height; // of the paper, in hundredths of a millimetre
        bool tableUnderPictures;
        size_t ladderPages;
    };
    const Case cases[] = {
        {"Letter: two parts", 21590, 27940, true, 2},
        {"A6: four parts, the first on a page of its own", 10500, 14800, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_IdentifilerGroups f(1);
        LOHConfig().IsShowAlleleName = LOHConfig().IsShowAlleleHeight = LOHConfig().IsShowAlleleArea =
            LOHConfig().IsShowLOHScore = true;
        const St_PageSetup page = PageSetupFor(c.width, c.height, AnalysisPrintMargins(), false);
        f.Generate(page);
        const std::vector<St_PrintedPage> &pages = f.Form.Report().Pages();
        const std::vector<std::string> &names = f.Form.Report().PageNames;
        ASSERT_EQ(names.size(), pages.size());
        ASSERT_FALSE(pages.empty());
        ASSERT_EQ(names[0], "LOH_Identifiler LADDER");
        EXPECT_EQ(size_t(std::count_if(names.begin(), names.end(),
                                       [](const std::string &n) { return n.rfind("LOH_Identifiler LADDER", 0) == 0; })),
                  c.ladderPages);

        float picturesBottom = 0;
        for (const St_PageItem &item : pages[0].Items)
            if (item.Kind == St_PageItem::En_Kind::Image)
                picturesBottom = std::max(picturesBottom, float(item.Rect.bottom()));
        float tableTop = 1e9f, tableBottom = 0;
        for (const St_PageItem &item : pages[0].Items)
            if (item.Kind == St_PageItem::En_Kind::Shape && item.Rect.top() >= picturesBottom) {
                tableTop = std::min(tableTop, float(item.Rect.top()));
                tableBottom = std::max(tableBottom, float(item.Rect.bottom()));
            }
        const float printableBottom = page.Length - page.BottomMargin;
        const float leastTable = 5 * 4;
        if (c.tableUnderPictures) {
            EXPECT_NEAR(tableTop, picturesBottom + 5, 0.02);
            EXPECT_LE(tableBottom, printableBottom);
            EXPECT_GT(tableBottom - tableTop, leastTable + 10) << "the rows grow to their texts";
        } else {
            EXPECT_EQ(tableBottom, 0) << "no table on the pictures' page";
            EXPECT_NEAR(picturesBottom + 5 + leastTable, printableBottom, 0.02);
        }
    }
}

// Every marker of the kit reaches the paper on its unit's pages, inside the
// printable area, and its column holds that marker's results whole, over
// lines where they do not fit one.
TEST(LOHPrintForm, SixteenIdentifilerMarkersAllPrint)
{
    const std::vector<std::string> kit = {"D8S1179", "D21S11", "D7S820",  "CSF1PO",  "D3S1358", "TH01",
                                          "D13S317", "D16S539", "D2S1338", "D19S433", "vWA",     "TPOX",
                                          "D18S51",  "AMEL",    "D5S818",  "FGA"};
    St_IdentifilerGroups f(1);
    LOHConfig().IsShowAlleleName = true;
    LOHConfig().IsShowAlleleHeight = LOHConfig().IsShowAlleleArea = LOHConfig().IsShowLOHScore = false;
    f.Generate();
    ASSERT_EQ(f.Form.Markers().size(), kit.size());
    const std::vector<ClLOHCompareUnit *> units = f.Form.Units();
    ASSERT_EQ(units.size(), 3u);
    const std::vector<St_PrintedPage> &pages = f.Form.Report().Pages();
    const std::vector<std::string> &names = f.Form.Report().PageNames;
    // Two table parts a unit.
    ASSERT_EQ(pages.size(), 2 * units.size());
    ASSERT_EQ(names.size(), pages.size());
    const St_PageSetup page = LandscapeLetter();
    const QRectF paper(page.LeftMargin, page.TopMargin, page.UsableWidth(), page.UsableLength());
    const auto inside = [&](const QRectF &r) { return paper.adjusted(-0.01, -0.01, 0.01, 0.01).contains(r); };

    int scores = 0, flowing = 0;
    for (const ClLOHCompareUnit *unit : units) {
        const std::string sample = unit->GetSample()->GetDisplayName(false);
        SCOPED_TRACE(sample);
        std::vector<size_t> unitPages;
        for (size_t p = 0; p < pages.size(); ++p)
            if (names[p].rfind("LOH_" + sample.substr(0, sample.rfind('.')), 0) == 0)
                unitPages.push_back(p);
        ASSERT_GE(unitPages.size(), 2u);
        std::vector<std::string> printed;
        for (size_t p : unitPages)
            for (const St_PageItem &item : pages[p].Items) {
                if (item.Kind != St_PageItem::En_Kind::Text || item.Lines.size() != 1)
                    continue;
                const std::string &text = item.Lines[0];
                const auto marker = std::find(kit.begin(), kit.end(), text);
                if (marker == kit.end())
                    continue;
                EXPECT_TRUE(inside(item.Rect)) << text << " leaves the printable area";
                printed.push_back(text);
                // The allele names in the marker's column, the table's last row.
                const St_PageItem *score = nullptr;
                for (const St_PageItem &other : pages[p].Items)
                    if (other.Kind == St_PageItem::En_Kind::Text && std::abs(other.Rect.left() - item.Rect.left()) < 0.01 &&
                        other.Rect.top() > item.Rect.top() && (!score || other.Rect.top() > score->Rect.top()))
                        score = &other;
                const ClLocus *locus = f.Runs.Panel->FindLocus(text);
                ASSERT_NE(locus, nullptr) << text;
                const int index = f.Runs.Panel->Loci.IndexOf(locus);
                const std::string expected = GetLOHLocusText(unit->GetLocusData(index), lrcAlleleName);
                if (!expected.empty()) {
                    ASSERT_NE(score, nullptr) << text;
                    std::string shown;
                    for (const std::string &line : score->Lines)
                        shown += line;
                    EXPECT_EQ(shown, expected) << text;
                    EXPECT_TRUE(inside(score->Rect)) << expected << " leaves the printable area";
                    ++scores;
                    flowing += score->Lines.size() > 1;
                }
            }
        std::sort(printed.begin(), printed.end());
        std::vector<std::string> all = kit;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(printed, all) << "each marker once on the unit's pages";

        // The pages that continue the table are headed by the sample.
        for (size_t k = 1; k < unitPages.size(); ++k) {
            bool heading = false;
            for (const St_PageItem &item : pages[unitPages[k]].Items)
                heading = heading || (item.Lines.size() == 1 && item.Lines[0] == sample &&
                                      item.Rect.top() < page.TopMargin + ClMarkerTableParts::HeadingHeight);
            EXPECT_TRUE(heading) << names[unitPages[k]];
        }
    }
    EXPECT_GT(scores, 24) << "the names of both parts checked";
    EXPECT_GT(flowing, 10) << "most of the ladder's names flow over lines";
}

} // namespace
