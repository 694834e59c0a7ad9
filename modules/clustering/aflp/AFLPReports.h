#pragma once
// The AFLP reports without their windows: the pairwise table of a measure in
// dendrogram order, and the subcluster table of the groups at a similarity
// level with their summary rows; both saved as tab-separated text.

#include "modules/clustering/aflp/AFLPClusterSet.h"

#include <cstdint>
#include <string>
#include <vector>

class ClLocus;
class ClSample;
struct St_Allele;

// One bin of the profiles with its marker.
struct St_AFLPBin {
    const ClLocus *locus = nullptr; // not owned
    const St_Allele *bin = nullptr;
};

// The bins of the profiles, in their order (see BuildAFLPProfiles).
std::vector<St_AFLPBin> CollectAFLPBins(const St_AFLPClusterOption &option);

// The indexes of the set's members in dendrogram order: the leaves of the
// top-level clusters, children first in child order.
std::vector<int> AFLPLeafOrder(ClsAFLPClusterSet &set);

// A table of texts, rows of cells.
using TAFLPTable = std::vector<std::vector<std::string>>;

// Each cell followed by a tab, each row by CR LF.
std::string AFLPTableText(const TAFLPTable &table);
// Written as a whole; "Failed to save file!" (caption "Error") and false when
// the file cannot be written.
bool SaveAFLPTable(const std::string &path, const TAFLPTable &table);

// "Percentage of Same Genotype", "Correlation Coefficient", else "Euclidian Distance".
std::string AFLPReportTitle(int reportMeasure);

// The pairwise table: row 0 and column 0 number the leaf-order entries 1..n,
// cell (p + 1, q + 1) holds the measure of entries p and q with 3 decimals,
// empty for a negative entry; the corner is a single space.
class ClAFLPPairwiseReport {
public:
    ClAFLPPairwiseReport(ClsAFLPClusterSet *set, std::vector<int> leafOrder, std::vector<ClSample *> samples);

    // Sets the option's reportMeasure to the measure (any other value keeps
    // it) and fills the table; without a set nothing changes.
    void SelectMeasure(int measure);
    std::string GetCaption() const;
    // The saved form: the numbers of row 0 and column 0 become the samples'
    // file names.
    TAFLPTable GetSaveTable() const;

    TAFLPTable table;

private:
    std::string FileNameAt(int position) const;

    ClsAFLPClusterSet *m_set = nullptr;
    std::vector<int> m_leafOrder;
    std::vector<ClSample *> m_samples;
};

// The groups at the option's minSimilarity, in leaf order, as member counts:
// a unit whose closest pair passes the level strictly (above it for a
// similarity, below it for the distance), or a single sample, is one group.
std::vector<int> CollectAFLPGroups(const ClsAFLPClusterUnit &set);

// The subcluster table: two header rows (marker name, bin label), then per
// group a "Summary" row of the bins every member has, followed by the members'
// profiles in leaf order.
class ClAFLPGroupReport {
public:
    ClAFLPGroupReport(const ClsAFLPClusterSet &set, const std::vector<TAFLPProfile> &profiles,
                      const std::vector<St_AFLPBin> &bins, const std::vector<int> &leafOrder,
                      const std::vector<ClSample *> &samples);

    // The fill colour (0xRRGGBB) of a data cell; -1 for header cells and
    // cells of an empty text.
    int32_t CellColour(int column, int row) const;

    TAFLPTable table;
    std::vector<int32_t> summaryRows; // per table row, the row of its group's summary
};
