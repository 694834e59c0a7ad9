// The SNP report's table: layout, data texts by report content, default file
// names, the genotype menu and its change, and the cell selection after sorting.

#include "SNPFixtures.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "modules/clustering/snpreport/SNPClusterReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rights play no part in the report tests, so each request is granted and threshold changes go
// straight into the peaks.
ClSNPPeakMarks::TRightCheck GrantAll()
{
    return [](int) { return true; };
}

// One SNPlex SNP "M0" (alleles AM0, BM0) over samples of the three genotypes
// and one without peaks, in that order.
class SNPReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const float a = project.BinSize(0, 0), b = project.BinSize(0, 1);
        for (int q = 0; q < 12; ++q) {
            // Repeats the genotypes 0, 1 and 2, four samples of each. Sample 0 has only B at 2000,
            // sample 1 has A at 1001 and B at 999, and sample 2 has only A at 2020.
            const int g = q % 3;
            std::vector<St_TrianglePeak> peaks;
            if (g >= 1)
                peaks.push_back({a, g == 2 ? 2000 + 10 * q : 1000 + q, 2});
            if (g <= 1)
                peaks.push_back({b, g == 0 ? 2000 + 10 * q : 1000 - q, 2});
            // The report shows the file name without its folder, so this path is listed as
            // "sample0.fsa" for the first sample.
            project.AddSample(peaks).Path = "/runs/sample" + std::to_string(q) + ".fsa";
        }
        project.AddSample({}).Path = "/runs/empty.fsa";
        model = std::make_unique<ClSNPlexClusterArray>(project.Samples(), &option, project.analysisType, GrantAll());
        ASSERT_TRUE(model->Build());
        // The dot in the folder and the space in the file name make sure that only the final
        // extension is cut for the default report name.
        owner.FileName = "/data/study.v2/snp project.pxp";
        report = std::make_unique<ClSNPClusterReport>(model.get(), &option);
        report->AttachProject(&owner);
        report->RefreshReport();
    }

    // Members are destroyed in reverse order, so the report goes before the project, model and
    // option it points to. Keep this order when adding members.
    ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
    St_SNPAnalysisOption option;
    std::unique_ptr<ClSNPlexClusterArray> model;
    ClProject owner;
    std::unique_ptr<ClSNPClusterReport> report;
};

TEST_F(SNPReportTest, LayoutOfHeadersAndDataCells)
{
    const ClReportGrid &grid = report->Grid;
    ASSERT_EQ(grid.GetColCount(), 3);
    // Two header rows and thirteen samples, twelve with peaks and one empty. The columns are the
    // two fixed ones plus one per SNP.
    ASSERT_EQ(grid.GetRowCount(), 2 + 13);
    EXPECT_EQ(grid.FixedRows, 2);
    EXPECT_EQ(grid.FixedCols, 2);
    // Cells are addressed as column, then row. The top header row holds the SNP number and the
    // second its title.
    EXPECT_EQ(grid.GetText(2, 0), "1");
    EXPECT_EQ(grid.GetText(2, 1), "M0");
    EXPECT_EQ(grid.GetText(0, 2), "1");
    EXPECT_EQ(grid.GetText(1, 2), "sample0.fsa");
    EXPECT_EQ(grid.GetText(0, 14), "13");
    const std::vector<std::string> texts = {grid.GetText(2, 2), grid.GetText(2, 3), grid.GetText(2, 4),
                                            grid.GetText(2, 14)};
    // Rows 2 to 4 are samples 0 to 2, so the texts run through homozygous B, heterozygous and
    // homozygous A. The sample without peaks has no genotype and stays blank.
    EXPECT_EQ(texts, (std::vector<std::string>{"BM0", "AM0/BM0", "AM0", ""}));
    EXPECT_EQ(grid.GetColWidth(0), 25);
    EXPECT_EQ(grid.GetColWidth(1), 100);
    EXPECT_EQ(grid.GetColWidth(2), 42);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(grid.GetText(c, r), "");
}

TEST_F(SNPReportTest, SmallestGridsAreThreeByThree)
{
    ClSNPTestProject one = ClSNPTestProject::SNPlex({2});
    one.AddSample({{one.BinSize(0, 0), 900, 2}});
    ClSNPlexClusterArray oneModel(one.Samples(), &option, one.analysisType, GrantAll());
    ASSERT_TRUE(oneModel.Build());
    ClSNPClusterReport oneReport(&oneModel, &option);
    oneReport.AttachProject(&owner);
    oneReport.RefreshReport();
    // One SNP and one sample beside the two fixed columns and rows give exactly three by three.
    EXPECT_EQ(oneReport.Grid.GetColCount(), 3);
    EXPECT_EQ(oneReport.Grid.GetRowCount(), 3);

    // Neither marker has two bins, so there is no SNP at all. The grid still keeps one data
    // column, with blank texts.
    ClSNPTestProject none = ClSNPTestProject::SNPlex({1, 3});
    none.AddSample({});
    ClSNPlexClusterArray noneModel(none.Samples(), &option, none.analysisType, GrantAll());
    ASSERT_TRUE(noneModel.Build());
    ClSNPClusterReport noneReport(&noneModel, &option);
    noneReport.AttachProject(&owner);
    noneReport.RefreshReport();
    EXPECT_EQ(noneReport.Grid.GetColCount(), 3);
    EXPECT_EQ(noneReport.Grid.GetText(2, 1), "");
    EXPECT_EQ(noneReport.Grid.GetText(2, 2), "");
}

TEST_F(SNPReportTest, DataTextByReportContent)
{
    const ClClusterDescription &snp = *model->Descriptions.GetItem(0);
    // A is 300 and B is 100, so the ratio A to B is 3.00.
    ClClusterUnit unit(300, 100);
    unit.probability = 0.97f;
    // Content 0 prints the ratio, 1 the genotype, and 2 the genotype and probability joined by a
    // dollar sign. Genotype -1 has no allele text, so content 2 leaves only "$0.97".
    struct St_Case {
        uint8_t content;
        int genotype;
        std::string text;
    } cases[] = {
        {0, 1, "3.00"}, {1, 1, "AM0/BM0"}, {2, 2, "AM0$0.97"}, {2, 0, "BM0$0.97"}, {1, -1, ""}, {2, -1, "$0.97"},
    };
    for (const St_Case &c : cases) {
        option.ReportContent = c.content;
        unit.genotype = c.genotype;
        EXPECT_EQ(report->DataText(unit, snp), c.text) << int(c.content) << " " << c.genotype;
    }
    option.ReportContent = 0;
    // Without any signal there is no ratio to form, and -1 stands for it.
    EXPECT_EQ(report->DataText(ClClusterUnit(0, 0), snp), "-1.00");
    option.ReportContent = 2;
    report->BuildReport();
    // The longer text with the probability needs a wider column than the 42 used for the genotype
    // alone.
    EXPECT_EQ(report->Grid.GetColWidth(2), 62);
}

TEST(SNPReportNames, DefaultFileNames)
{
    // Only a dot in the last path part starts an extension: "study.v2/project" keeps its folder
    // intact, and "a.b.pxp" loses just ".pxp". An empty project name leaves the bare suffix.
    const std::pair<std::string, std::string> cases[] = {
        {"/data/project.pxp", "/data/project_SNPReport.txt"},
        {"", "_SNPReport.txt"},
        {"/data/study.v2/project", "/data/study.v2/project_SNPReport.txt"},
        {"C:\\data\\a.b.pxp", "C:\\data\\a.b_SNPReport.txt"},
    };
    for (const auto &[project, report] : cases)
        EXPECT_EQ(SNPReportFileName(project), report) << project;
}

TEST_F(SNPReportTest, GenotypeMenuAndChange)
{
    EXPECT_EQ(report->GetSNPDefaultFileName(), "/data/study.v2/snp project_SNPReport.txt");
    int redraws = 0;
    report->OnGenotypeChanged = [&] { ++redraws; };
    option.ReportContent = 0;
    report->BuildReport();
    report->SetCurrentCell(2, 3); // sample 1, heterozygous
    const St_SNPTypeMenu menu = report->GetTypeMenu();
    EXPECT_TRUE(menu.enabled);
    // A menu index is the genotype plus one: "None" is -1, "BM0" is 0, "AM0/BM0" is 1 and "AM0" is
    // 2.
    EXPECT_EQ(menu.captions, (std::array<std::string, 4>{"None", "BM0", "AM0/BM0", "AM0"}));
    EXPECT_EQ(menu.checked, 2);
    // Entry 2 is already checked, so the call reports no change and causes no redraw. That is why
    // one redraw is counted after the next call.
    EXPECT_FALSE(report->ChangeGenotype(2));
    EXPECT_TRUE(report->ChangeGenotype(3));
    EXPECT_EQ(model->Clusters.GetItem(0)->GetItem(1)->genotype, 2);
    // The ratio gives way to the genotype text until the next build.
    EXPECT_EQ(report->Grid.GetText(2, 3), "AM0");
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(report->ChangeGenotype(0));
    EXPECT_EQ(model->Clusters.GetItem(0)->GetItem(1)->genotype, -1);
    EXPECT_EQ(report->Grid.GetText(2, 3), "");
    report->BuildReport();
    // A rebuild returns to the chosen content, the ratio, which a genotype set by hand does not
    // alter.
    EXPECT_EQ(report->Grid.GetText(2, 3), FloatToText(model->Clusters.GetItem(0)->GetItem(1)->ratio, 2));

    report->SetCurrentCell(1, 0); // an empty corner
    EXPECT_FALSE(report->GetTypeMenu().enabled);
    report->SetCurrentCell(0, 3); // a sample header: no captions, nothing checked
    const St_SNPTypeMenu header = report->GetTypeMenu();
    EXPECT_TRUE(header.enabled);
    EXPECT_EQ(header.captions[1], "");
    EXPECT_EQ(header.checked, -1);
    // A header cell belongs to no single SNP and sample, so there is nothing to change.
    EXPECT_FALSE(report->ChangeGenotype(1));
}

TEST_F(SNPReportTest, ClickAfterSortingSelectsTheSampleOfThatRow)
{
    std::vector<ClClusterDescription *> snps;
    std::vector<ClSNPlexCluster *> selected;
    report->OnSNPSelected = [&](ClClusterDescription *d, bool zoom) {
        EXPECT_TRUE(zoom);
        snps.push_back(d);
    };
    report->OnSampleSelected = [&](ClSNPlexCluster *s) { selected.push_back(s); };
    report->SortByColumn(1, false);
    // The name is read after sorting and before the click, so the test holds for whichever sample
    // the sort puts in the first data row.
    const std::string named = report->Grid.GetText(1, 2);
    report->CellClicked(2, 2);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->Sample->GetDisplayName(true), named);
    EXPECT_EQ(snps[0], model->Descriptions.GetItem(0));
    EXPECT_EQ(report->CurrentRow, 2);
    EXPECT_EQ(report->CurrentCol, 2);
    // Header cells select nothing.
    report->CellClicked(2, 0);
    report->CellClicked(0, 5);
    report->CellClicked(1, 5);
    EXPECT_EQ(selected.size(), 1u);
    // The window's selection finds the row of the sample wherever it is.
    report->SelectSNPCell(model->GetItem(4), model->Clusters.GetItem(0));
    // Selecting from outside also runs the sample callback, which adds the second entry.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(report->Grid.GetText(1, report->CurrentRow), "sample4.fsa");
}

} // namespace
