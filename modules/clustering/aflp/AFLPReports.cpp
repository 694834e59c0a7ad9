/*
 * Builds the tables shown and saved for a finished clustering: a pairwise matrix of one measure,
 * and a list of groups with their bands. AFLPLeafOrder supplies the order of samples, and
 * CollectAFLPBins the columns of the group table. Leaf order holds positions from Build, so the
 * profiles and samples passed in must be in that same order. Tables are plain text cells, which
 * SaveAFLPTable writes as tab-separated lines.
 */
#include "modules/clustering/aflp/AFLPReports.h"

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/files/AtomicWrite.h"
#include "platform/messages/Messages.h"

#include <algorithm>

std::vector<St_AFLPBin> CollectAFLPBins(const St_AFLPClusterOption &option)
{
    std::vector<St_AFLPBin> bins;
    if (option.panel == nullptr)
        return bins;
    for (int m = 0; m < option.panel->Loci.GetCount(); ++m) {
        const ClLocus *locus = option.panel->Loci.GetItem(m);
        const int dye = locus->DyeIndex;
        // The same filter and order as in BuildAFLPProfiles, so bin i here labels profile position
        // i as long as the option has not changed in between.
        if (dye < 0 || dye >= AFLPDyeCount || !option.dyeShown[dye] || size_t(m) >= option.markerSelected.size() ||
            !option.markerSelected[size_t(m)])
            continue;
        for (const St_Allele *bin : locus->GetVector())
            bins.push_back({locus, bin});
    }
    return bins;
}

std::vector<int> AFLPLeafOrder(ClsAFLPClusterSet &set)
{
    std::vector<ClsAFLPClusterUnit *> units;
    set.CollectPostOrder(units);
    std::vector<int> order;
    for (const ClsAFLPClusterUnit *unit : units)
        if (unit != &set && unit->children.empty() && unit->members.size() == 1)
            order.push_back(unit->members.front()->index);
    return order;
}

std::string AFLPTableText(const TAFLPTable &table)
{
    std::string text;
    for (const auto &row : table) {
        // A tab follows every cell, the last one included, so a row of 2 cells has 2 tabs before
        // its line end.
        for (const std::string &cell : row) {
            text += cell;
            text += '\t';
        }
        text += "\r\n";
    }
    return text;
}

bool SaveAFLPTable(const std::string &path, const TAFLPTable &table)
{
    // An empty path is reported like a failed write.
    if (!path.empty() && WriteFileAtomically(path, AFLPTableText(table)))
        return true;
    ShowError("Failed to save file!");
    return false;
}

std::string AFLPReportTitle(int reportMeasure)
{
    switch (reportMeasure) {
    case 0: return "Percentage of Same Genotype";
    case 1: return "Correlation Coefficient";
    default: return "Euclidian Distance";
    }
}

ClAFLPPairwiseReport::ClAFLPPairwiseReport(ClsAFLPClusterSet *set, std::vector<int> leafOrder,
                                           std::vector<ClSample *> samples)
    : m_set(set), m_leafOrder(std::move(leafOrder)), m_samples(std::move(samples))
{
}

std::string ClAFLPPairwiseReport::GetCaption() const
{
    const int measure = m_set != nullptr && m_set->option != nullptr ? m_set->option->reportMeasure : 2;
    return "Clustering Report - " + AFLPReportTitle(measure);
}

void ClAFLPPairwiseReport::SelectMeasure(int measure)
{
    if (m_set == nullptr || m_set->option == nullptr)
        return;
    // A code out of range leaves the stored measure as it is, and the table is still rebuilt. Only
    // reportMeasure changes, so the clustering itself is not affected.
    if (measure >= 0 && measure < AFLPMeasureCount)
        m_set->option->reportMeasure = measure;
    const int shown = m_set->option->reportMeasure;
    for (auto &row : table)
        for (std::string &cell : row)
            cell = " ";
    const int n = int(m_leafOrder.size());
    // One extra row and column hold the position numbers, so 3 leaves give a 4 by 4 table. The
    // corner cell stays a blank.
    table.resize(size_t(n) + 1);
    for (auto &row : table)
        row.resize(size_t(n) + 1, " ");
    for (int k = 1; k <= n; ++k) {
        table[0][size_t(k)] = std::to_string(k);
        table[size_t(k)][0] = std::to_string(k);
    }
    // An index past the members yields null, for which PairValue returns -1.
    auto member = [this](int entry) -> const ClsAFLPClusterBasicUnit * {
        return entry >= 0 && entry < int(m_set->members.size()) ? m_set->members[size_t(entry)] : nullptr;
    };
    // The measures are symmetric, so each pair is looked up once and written to both halves. Rows
    // follow the leaf order, while the lookup uses the sample's own index.
    for (int p = 0; p < n; ++p)
        for (int q = p; q < n; ++q) {
            const int a = m_leafOrder[size_t(p)], b = m_leafOrder[size_t(q)];
            std::string text;
            if (a >= 0 && b >= 0)
                text = FloatToText(m_set->PairValue(member(a), member(b), shown), 3);
            table[size_t(p) + 1][size_t(q) + 1] = text;
            table[size_t(q) + 1][size_t(p) + 1] = text;
        }
}

std::string ClAFLPPairwiseReport::FileNameAt(int position) const
{
    if (position < 0 || position >= int(m_leafOrder.size()))
        return {};
    const int entry = m_leafOrder[size_t(position)];
    if (entry < 0 || entry >= int(m_samples.size()) || m_samples[size_t(entry)] == nullptr)
        return {};
    return m_samples[size_t(entry)]->GetDisplayName(false);
}

TAFLPTable ClAFLPPairwiseReport::GetSaveTable() const
{
    // Works on a copy: the shown table keeps its position numbers, and only the saved one gets
    // names in the heading row and column.
    TAFLPTable saved = table;
    for (size_t k = 1; k < saved.size(); ++k) {
        saved[k][0] = FileNameAt(int(k) - 1);
        if (k < saved[0].size())
            saved[0][k] = FileNameAt(int(k) - 1);
    }
    return saved;
}

namespace {

void VisitGroups(const ClsAFLPClusterUnit &unit, float level, bool similarity, std::vector<int> &groups)
{
    int row = -1, column = -1;
    const float v = unit.FindExtremePair(true, row, column);
    if ((similarity ? v > level : v < level) || unit.members.size() == 1) {
        groups.push_back(int(unit.members.size()));
        return;
    }
    for (const ClsAFLPClusterUnit *child : unit.children)
        VisitGroups(*child, level, similarity, groups);
}

} // namespace

std::vector<int> CollectAFLPGroups(const ClsAFLPClusterUnit &set)
{
    std::vector<int> groups;
    // The threshold is used even when the clusters were cut by block number.
    const float level = set.option != nullptr ? set.option->minSimilarity : 0.0f;
    VisitGroups(set, level, set.IsSimilarity(true), groups);
    return groups;
}

ClAFLPGroupReport::ClAFLPGroupReport(const ClsAFLPClusterSet &set, const std::vector<TAFLPProfile> &profiles,
                                     const std::vector<St_AFLPBin> &bins, const std::vector<int> &leafOrder,
                                     const std::vector<ClSample *> &samples)
{
    const std::vector<int> groups = CollectAFLPGroups(set);
    const size_t columns = bins.size() + 2;
    table.assign(2, std::vector<std::string>(columns));
    // summaryRows has one entry per table row: the row of its group's summary, or -1 for the two
    // heading rows. Groups of 2 and 1 samples give -1, -1, 2, 2, 2, 5, 5.
    summaryRows.assign(2, -1);
    for (size_t i = 0; i < bins.size(); ++i) {
        table[0][i + 2] = bins[i].locus != nullptr ? bins[i].locus->GetMarkerTitle() : std::string();
        table[1][i + 2] = bins[i].bin != nullptr ? bins[i].bin->GetLabel() : std::string();
    }
    auto profileOf = [&](int entry) -> const TAFLPProfile * {
        return entry >= 0 && entry < int(profiles.size()) ? &profiles[size_t(entry)] : nullptr;
    };
    size_t next = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        // The sizes arrive in tree order, so each group is the next run of leafOrder. The min
        // keeps the run inside a shorter list.
        const size_t first = next, last = std::min(leafOrder.size(), next + size_t(groups[k]));
        next = last;
        const int32_t summary = int32_t(table.size());
        std::vector<std::string> row(columns);
        row[0] = std::to_string(k + 1);
        row[1] = "Summary";
        for (size_t i = 0; i < bins.size(); ++i) {
            // The summary shows 1 only if every sample of the group has the band. An empty group
            // or a missing profile gives 0.
            bool all = first < last;
            for (size_t e = first; e < last && all; ++e) {
                const TAFLPProfile *profile = profileOf(leafOrder[e]);
                all = profile != nullptr && i < profile->size() && (*profile)[i] == 1;
            }
            row[i + 2] = all ? "1" : "0";
        }
        table.push_back(row);
        summaryRows.push_back(summary);
        for (size_t e = first; e < last; ++e) {
            const int entry = leafOrder[e];
            std::vector<std::string> member(columns);
            if (entry >= 0 && entry < int(samples.size()) && samples[size_t(entry)] != nullptr)
                member[1] = samples[size_t(entry)]->GetSampleName();
            const TAFLPProfile *profile = profileOf(entry);
            // A missing value leaves the cell empty, which CellColour treats as having no colour.
            for (size_t i = 0; i < bins.size(); ++i)
                member[i + 2] = profile != nullptr && i < profile->size() ? std::to_string((*profile)[i]) : "";
            table.push_back(member);
            summaryRows.push_back(summary);
        }
    }
}

int32_t ClAFLPGroupReport::CellColour(int column, int row) const
{
    // Headings, the two leading columns, positions past the end and empty cells get -1. Row 2 is
    // the first with a summary, so the lookup below never uses the -1 entries.
    if (row < 2 || column < 2 || row >= int(table.size()) || column >= int(table[size_t(row)].size()) ||
        table[size_t(row)][size_t(column)].empty())
        return -1;
    const std::vector<std::string> &summary = table[size_t(summaryRows[size_t(row)])];
    // The colour follows the summary, not the cell's own value, so a column has one colour
    // throughout a group wherever it has text.
    const bool present = summary[size_t(column)] == "1";
    int group = 0;
    try {
        group = TextToInt(summary[0]);
    } catch (const EStringToIntegerConvertError &) {
        return -1;
    }
    // Odd and even group numbers use different colour pairs to set neighbouring groups apart: a
    // band shared by all of group 1 gives 0xC0DCC0, by all of group 2 0xA6CAF0.
    if (group % 2 == 1)
        return present ? 0xC0DCC0 : 0x008080;
    return present ? 0xA6CAF0 : 0x808000;
}
