#pragma once
// The working state of the loci description dialog: the affection locus with
// its gene frequencies and penetrances, the markers taking part with their
// allele frequencies, and the recombination values; read from and stored
// into the LINKAGE parameters.

#include "model/base/PointerArray.h"
#include "modules/pedigree/core/PedParameter.h"

#include <string>
#include <vector>

class ClLocus;
class ClPanel;

class ClLociDescriptionEditor {
public:
    static constexpr int Decimals = 5;

    ClLociDescriptionEditor(St_PedParameter &parameters, const ClPanel &panel);

    struct St_Marker {
        St_LociDesc_NumAlleles description;
        bool frequencyError = false;
        bool checked = false;
        std::string listText; // "1. title"
        float recombination = 0.0f;
    };
    std::vector<St_Marker> markers;

    // The grids as texts: gene frequencies (one per allele), penetrances (one
    // row per liability class, one cell per genotype) and the recombination
    // row (one cell per checked marker).
    std::vector<std::string> geneFrequencies;
    std::vector<std::string> penetranceHeadings; // "11", "12", ...
    std::vector<std::vector<std::string>> penetrances;
    std::vector<std::string> recombinationHeadings; // 1-based marker numbers
    std::vector<std::string> recombinations;
    int alleleCount = 2;
    int liabilityClasses = 1;
    int shownMarker = -1;

    void LoadFromParameters();
    void UpdateAlleleCount(int count);
    void UpdateLiabilityClasses(int count);
    void FillGeneFrequencyGrid();
    void FillPenetranceGrid();
    void FillRecombinationGrid();
    bool RecombinationShown() const { return !recombinations.empty(); }

    // The value list of a marker: "1. label" and its frequency per bin.
    std::vector<std::pair<std::string, std::string>> MarkerFrequencyRows(int marker) const;
    double FrequencySum(int marker) const;
    static bool SumIsWrong(double sum);
    // A typed frequency: a number is stored, an empty text stores 0, anything
    // else is refused and the stored value comes back. Returns the text the
    // cell shows afterwards.
    std::string SetFrequency(int marker, int bin, const std::string &text);

    // What keeps the dialog open: the first grid cell that is not a number,
    // then the first checked marker with a wrong sum.
    struct St_CloseCheck {
        enum En_Grid { None, GeneFrequencies, Penetrances, Recombinations } grid = None;
        int column = -1, row = -1;
        int flaggedMarker = -1;
    };
    St_CloseCheck CheckClose() const;
    // Writes into the parameters; the number of marker loci stored.
    int StoreToParameters();

private:
    St_PedParameter &m_parameters;
    const ClPanel &m_panel;
    const St_LociDesc_Affection *m_loaded = nullptr;
    int m_loadedAlleles = 2;
    int m_loadedClasses = 1;
};

// The text read as a number; false when it is none.
bool ReadLociNumber(const std::string &text, double &value);
