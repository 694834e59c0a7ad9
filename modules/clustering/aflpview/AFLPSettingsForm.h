#pragma once
// The AFLP cluster settings dialog without its form: the controls' state
// filled from the option record, the measure buttons' rules, the check of
// the two fields and the copy back into the record.

#include "modules/clustering/aflp/AFLPClusterSet.h"

#include <string>
#include <vector>

inline constexpr const char *AFLPInvalidValueMessage = "Invalid value!";

// One row of the marker list: a panel locus, its dye and whether it builds the profiles.
struct St_AFLPMarkerRow {
    int locus = 0;
    int dye = 0;
    std::string dyeName;
    std::string marker;
    bool checked = true;
};

struct St_AFLPSettingsForm {
    bool blockRule = true;
    std::string blockText;
    std::string similarityText;
    int linkage = 0;
    bool dissimilarity = true;
    bool sameGenotype = false, pearson = false, euclidean = false;
    bool bySimilarity = true;
    int reportMeasure = 2;
    std::vector<St_AFLPMarkerRow> markers; // dye by dye, panel order within a dye

    // A marker flag list out of step with the panel's loci is made one flag
    // per locus, every marker selected again.
    static St_AFLPSettingsForm FromOption(St_AFLPClusterOption &option);

    // The rules of the measure buttons after a click.
    void MeasureClicked();
    // "Min Percentage", "Min Correlation" or "Max Distance".
    std::string ThresholdCaption() const;
    // 0 the block number, 1 the threshold, -1 when both are valid.
    int FirstInvalidField() const;
    void CopyTo(St_AFLPClusterOption &option) const;
};
