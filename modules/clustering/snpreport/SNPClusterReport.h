#pragma once
// The SNP report without its window: one row per sample, one column per SNP,
// each data cell the sample's peak ratio, genotype, or genotype and
// probability; the genotype menu of a cell and the change it makes; the cell
// selection shared with the analysis window.

#include "modules/clustering/snp/SNPlexClusterArray.h"
#include "reports/allele/AlleleReport.h"

#include <array>
#include <functional>
#include <string>

// A cell of the SNP report: the row's sample, its unit in the column's SNP and
// that SNP; header cells lack the unit and one of the other two.
struct St_SNPClusterCellData : St_AlleleCellData {
    St_SNPClusterCellData(ClSNPlexCluster *sampleData, ClClusterUnit *clusterUnit, ClClusterDescription *snp);

    ClSNPlexCluster *SampleData = nullptr; // not owned
    ClClusterUnit *Unit = nullptr;
    ClClusterDescription *Description = nullptr;
};

// The "Change SNP Type" menu of a cell: items None, homozygous B, heterozygous,
// homozygous A (cluster index + 1).
struct St_SNPTypeMenu {
    bool enabled = false;
    std::array<std::string, 4> captions{"None", "", "", ""};
    int checked = -1;
};

// The genotype text of a cluster index: allele B's name (0), "A/B" (1),
// allele A's name (2), empty otherwise.
std::string SNPGenotypeText(const ClClusterDescription &snp, int cluster);
// The project's full file name without its extension, with "_SNPReport.txt".
std::string SNPReportFileName(const std::string &projectFileName);

class ClSNPClusterReport : public ClAlleleReport {
public:
    static constexpr int DataColWidth = 42;
    static constexpr int ProbabilityColWidth = 62;

    // Saved with CR LF line ends.
    ClSNPClusterReport(ClSNPlexClusterArray *model, St_SNPAnalysisOption *option);

    int CollectSamples() override;
    void BuildReport() override;

    // The data text of a unit by the option's report content.
    std::string DataText(const ClClusterUnit &unit, const ClClusterDescription &snp) const;

    // The menu for the current cell; remembers its checked item.
    St_SNPTypeMenu GetTypeMenu();
    // A click on menu item 0..3: the current cell's unit takes cluster item - 1
    // and the cell shows its genotype text. False when the item was checked.
    bool ChangeGenotype(int item);

    // The window selects a sample's cell in a SNP: the grid's current cell
    // moves there, then the SNP and the sample are reported back.
    void SelectSNPCell(const ClSNPlexCluster *sampleData, const ClCluster *cluster);
    // A click on a grid cell: header cells select nothing.
    void CellClicked(int col, int row);

    std::string GetSNPDefaultFileName() const;
    // The save's default name: "<project without extension>_SNPReport.txt".
    std::string GetDefaultFileName() const override { return GetSNPDefaultFileName(); }
    std::string ReportKey() const override { return {}; }

    // (SNP, zoom), (sample), and after a genotype change (the plot's redraw).
    std::function<void(ClClusterDescription *, bool)> OnSNPSelected;
    std::function<void(ClSNPlexCluster *)> OnSampleSelected;
    std::function<void()> OnGenotypeChanged;

private:
    St_SNPClusterCellData *CellAt(int col, int row) const;

    ClSNPlexClusterArray *m_model = nullptr; // not owned
    St_SNPAnalysisOption *m_option = nullptr;
    int m_checkedItem = -1;
};
