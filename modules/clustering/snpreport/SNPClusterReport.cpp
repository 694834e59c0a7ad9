/*
 * Lays the SNP analysis out as a grid and lets the user select cells and change genotypes in it.
 * BuildReport attaches a data object to the number headers and the data cells; the menu, the
 * selection and the clicks work from these objects, not from the cell texts. The objects point to
 * units and descriptions of the model, so the report has to be built again after the model's
 * BuildClusters replaces them. GetTypeMenu comes before ChangeGenotype, which compares the click
 * with the item remembered there.
 */
#include "modules/clustering/snpreport/SNPClusterReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"

#include <algorithm>

St_SNPClusterCellData::St_SNPClusterCellData(ClSNPlexCluster *sampleData, ClClusterUnit *clusterUnit,
                                             ClClusterDescription *snp)
    : St_AlleleCellData(sampleData != nullptr ? sampleData->Sample : nullptr, -1, -1), SampleData(sampleData),
      Unit(clusterUnit), Description(snp)
{
}

std::string SNPGenotypeText(const ClClusterDescription &snp, int cluster)
{
    switch (cluster) {
    case 0: return snp.secondAllele;
    case 1: return snp.firstAllele + "/" + snp.secondAllele;
    case 2: return snp.firstAllele;
    default: return {};
    }
}

// The extension is cut just when its dot lies in the last path part and does not begin it:
// "runs.v2/plate7.ext" gives "runs.v2/plate7_SNPReport.txt", while "runs.v2/plate7" keeps its
// folder's dot and gives the same name.
std::string SNPReportFileName(const std::string &projectFileName)
{
    std::string name = projectFileName;
    // Only a dot of the file-name part starts an extension.
    const size_t folder = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder + 1))
        name.erase(dot);
    return name + "_SNPReport.txt";
}

ClSNPClusterReport::ClSNPClusterReport(ClSNPlexClusterArray *model, St_SNPAnalysisOption *option)
    : m_model(model), m_option(option)
{
    HeaderRows = 2;
    HeaderCols = 2;
    CrLfLineEnds = true;
}

std::string ClSNPClusterReport::GetSNPDefaultFileName() const
{
    return SNPReportFileName(GetProject() != nullptr ? GetProject()->FileName : std::string());
}

int ClSNPClusterReport::CollectSamples()
{
    Samples.clear();
    if (m_model == nullptr)
        return 0;
    // Samples are listed in model order, null ones included, because BuildReport uses the values
    // of RowOrder as indexes into the model.
    for (const ClSNPlexCluster *sample : m_model->GetVector())
        Samples.push_back(sample->Sample);
    return int(Samples.size());
}

std::string ClSNPClusterReport::DataText(const ClClusterUnit &unit, const ClClusterDescription &snp) const
{
    // Without an option the genotype alone is shown. Content 0 gives the ratio, and content 2 adds
    // the probability after a dollar sign, as in "C/T$0.95". A unit without a call has an empty
    // genotype part.
    const int content = m_option != nullptr ? m_option->ReportContent : 1;
    if (content == 0)
        return FloatToText(unit.ratio, 2);
    std::string text = SNPGenotypeText(snp, unit.genotype);
    if (content == 2)
        text += "$" + FloatToText(unit.probability, 2);
    return text;
}

void ClSNPClusterReport::BuildReport()
{
    if (!ClearGrid() || m_model == nullptr)
        return;
    HeaderRows = HeaderCols = 2;
    Cells.clear();
    const int snps = m_model->Descriptions.GetCount();
    // Limited by both counts, so neither a short row order nor a model with fewer samples is read
    // past its end.
    const int rows = std::min(int(RowOrder.size()), m_model->GetCount());
    // Columns come first, then rows. The minimum of 3 leaves one ordinary row and column beside
    // the two fixed ones when there are no SNPs or samples.
    Grid.Resize(std::max(3, 2 + snps), std::max(3, 2 + rows));
    Grid.ClearCells();
    const bool probability = m_option != nullptr && m_option->ReportContent == 2;
    for (int c = 0; c < Grid.GetColCount(); ++c)
        Grid.SetColWidth(c, probability ? ProbabilityColWidth : DataColWidth);
    // Set after the loop, which gave these two header columns the data width as well.
    Grid.SetColWidth(0, 25);
    Grid.SetColWidth(1, 100);
    for (int k = 0; k < rows; ++k) {
        ClSNPlexCluster *sample = m_model->GetItem(RowOrder[size_t(k)]);
        // The sample header in column 0 carries the sample without a SNP, and the SNP header in
        // row 0 the reverse; SelectSNPCell searches these two lines to find its row and column.
        Grid.Set(0, 2 + k, std::to_string(k + 1),
                 NewCell(std::make_unique<St_SNPClusterCellData>(sample, nullptr, nullptr)));
        Grid.SetText(1, 2 + k, sample->Sample != nullptr ? sample->Sample->GetDisplayName(true) : std::string());
    }
    for (int j = 0; j < snps; ++j) {
        ClClusterDescription *snp = m_model->Descriptions.GetItem(j);
        Grid.Set(2 + j, 0, std::to_string(j + 1),
                 NewCell(std::make_unique<St_SNPClusterCellData>(nullptr, nullptr, snp)));
        Grid.SetText(2 + j, 1, snp->title);
        ClCluster *cluster = m_model->FindCluster(snp);
        for (int k = 0; k < rows; ++k) {
            // k is the place on screen and q the sample's index in the model. With a row order of
            // 2, 0, 1 the first data row reads unit 2 of every cluster.
            const int q = RowOrder[size_t(k)];
            ClClusterUnit *unit = cluster != nullptr && q < cluster->GetCount() ? cluster->GetItem(q) : nullptr;
            auto cell = std::make_unique<St_SNPClusterCellData>(m_model->GetItem(q), unit, snp);
            Grid.Set(2 + j, 2 + k, unit != nullptr ? DataText(*unit, *snp) : std::string(), NewCell(std::move(cell)));
        }
    }
    Grid.FixedRows = 2;
    Grid.FixedCols = 2;
}

St_SNPClusterCellData *ClSNPClusterReport::CellAt(int col, int row) const
{
    // The arguments change places here: this class passes column then row, GetCellObject takes row
    // then column. Null also stands for a cell whose object is of another type.
    return dynamic_cast<St_SNPClusterCellData *>(GetCellObject(row, col));
}

St_SNPTypeMenu ClSNPClusterReport::GetTypeMenu()
{
    St_SNPTypeMenu menu;
    m_checkedItem = -1;
    const St_SNPClusterCellData *cell = CellAt(CurrentCol, CurrentRow);
    if (cell == nullptr)
        return menu;
    menu.enabled = true;
    if (cell->Description != nullptr)
        for (int c = 0; c < 3; ++c)
            menu.captions[size_t(c) + 1] = SNPGenotypeText(*cell->Description, c);
    // Genotypes -1 to 2 become items 0 to 3. With no unit, or a value outside that range, the
    // checked item stays -1 and no entry is ticked.
    if (cell->Unit != nullptr && cell->Unit->genotype >= -1 && cell->Unit->genotype <= 2)
        m_checkedItem = cell->Unit->genotype + 1;
    menu.checked = m_checkedItem;
    return menu;
}

bool ClSNPClusterReport::ChangeGenotype(int item)
{
    if (item < 0 || item > 3 || item == m_checkedItem)
        return false;
    m_checkedItem = item;
    St_SNPClusterCellData *cell = CellAt(CurrentCol, CurrentRow);
    if (cell == nullptr || cell->Description == nullptr || cell->Unit == nullptr)
        return false;
    // Item 0 stores -1, no call, and empties the cell; item 3 stores 2 and shows allele A's name.
    // The unit belongs to the model, so the change reaches everything that reads the cluster,
    // while its ratio and probability stay as they were.
    cell->Unit->genotype = item - 1;
    Grid.SetText(CurrentCol, CurrentRow, SNPGenotypeText(*cell->Description, item - 1));
    if (OnGenotypeChanged)
        OnGenotypeChanged();
    return true;
}

void ClSNPClusterReport::SelectSNPCell(const ClSNPlexCluster *sampleData, const ClCluster *cluster)
{
    // Selecting is true while the callbacks below run, so a listener that selects the same cell in
    // turn returns here instead of starting an endless exchange.
    if (sampleData == nullptr || cluster == nullptr || Selecting)
        return;
    int row = -1, col = -1;
    for (int r = HeaderRows; r < Grid.GetRowCount() && row < 0; ++r)
        if (const St_SNPClusterCellData *cell = CellAt(0, r); cell != nullptr && cell->SampleData == sampleData)
            row = r;
    for (int c = HeaderCols; c < Grid.GetColCount() && col < 0; ++c)
        if (const St_SNPClusterCellData *cell = CellAt(c, 0);
            cell != nullptr && cell->Description == cluster->description)
            col = c;
    // Both headers must be found before the current cell moves; otherwise the old selection stays
    // and nobody is notified.
    if (row < 0 || col < 0)
        return;
    Selecting = true;
    CurrentRow = Grid.Row = row;
    CurrentCol = Grid.Col = col;
    if (OnSNPSelected)
        OnSNPSelected(cluster->description, true);
    if (OnSampleSelected)
        OnSampleSelected(const_cast<ClSNPlexCluster *>(sampleData));
    Selecting = false;
}

void ClSNPClusterReport::CellClicked(int col, int row)
{
    const St_SNPClusterCellData *cell = CellAt(col, row);
    // A header cell lacks either the sample or the SNP, so it ends here.
    if (cell == nullptr || m_model == nullptr || cell->SampleData == nullptr || cell->Description == nullptr)
        return;
    SelectSNPCell(cell->SampleData, m_model->FindCluster(cell->Description));
}
