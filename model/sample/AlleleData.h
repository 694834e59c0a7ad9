#pragma once
// Allele layer: the traces on the size axis with the allele peaks, their
// grouping per marker and the links of the size standard's fragments.

#include "model/sample/SizeData.h"

#include <iosfwd>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClSizeStandard;
struct St_DataProcOption;

class ClAlleleData : public ClSizeData {
public:
    ClAlleleData() = default;
    // The pointer lists point into this layer's own tables, so a layer is not copied.
    ClAlleleData(const ClAlleleData &) = delete;
    ClAlleleData &operator=(const ClAlleleData &) = delete;

    // Resets the matrix, empties the allele peaks, the passing peaks and the
    // standard links, and clears the panel; the size peaks, the marker lists
    // and the candidate peaks stay.
    void Clear() override
    {
        ClMatrixData::Clear();
        AllelePeaks.Clear();
        PassingPeaks.clear();
        StandardLinks.clear();
        Panel = nullptr;
    }

    // Rebuilds the passing peaks, the marker lists with their reference peaks
    // and the active marker lists.
    void GroupPeaksByLocus();
    void CollectActiveLocusPeaks();
    // One link per fragment of the standard's disabled list to the nearest
    // standard-dye peak within its window, or null.
    void LinkStandardPeaks(const ClSizeStandard *standard, int standardDye);
    // Area of every passing peak of the dye from the current trace.
    void RecomputeAreas(int dye);

    // The allele call of a sample. standardSizes are the matched points' sizes
    // in tenths of a base pair; dyeFlags and dyeMask hold five bytes; with a
    // locus only its window is called again, with a mask only the selected dyes.
    bool CallDyeAlleles(ClPanel *panel, int standardDye, const std::vector<int> &standardSizes, uint8_t sampleType,
                        const St_DataProcOption &options, const uint8_t *dyeFlags, int analysisType,
                        ClLocus *locus, const uint8_t *dyeMask);
    // The allele call of an allelic ladder: one peak per control bin.
    bool CallWithLadder(ClPanel *panel, const std::vector<int> &standardSizes, int standardDye);
    // Moves the panel's bins onto this ladder's peaks. Loci that cannot be
    // matched keep their bins and are listed in UnmatchedLoci; the ladder then
    // counts as not matched and the result is false.
    bool MatchLadder(ClPanel *panel, int standardDye);
    // Per bin of every non-standard dye, the matched ladder peak (-1 none) and
    // its offset from the bin (window when none).
    bool MatchLadderPeaks(ClPanel *panel, int standardDye, std::vector<int> &positions, std::vector<int> &offsets,
                          int window);

    // Width of the standard-dye peaks: -1 for an empty trace, 10 without sizes.
    static int EstimatePeakWidth(const std::vector<int> &trace, const std::vector<int> &standardSizes);
    // Median Gaussian width of the standard-dye peaks; false without one.
    bool EstimateTypicalSigma(int standardDye, const std::vector<int> &standardSizes, int width);

    ClPanel *Panel = nullptr; // panel of the last call, not owned
    St_AllelePeakTable AllelePeaks;
    std::vector<St_AllelePeak *> PassingPeaks;  // into AllelePeaks
    std::vector<St_AllelePeak *> StandardLinks; // per standard fragment of the list; null where none
    std::vector<std::vector<St_AllelePeak *>> MarkerPeaks;       // per marker of the panel
    std::vector<std::vector<St_AllelePeak *>> ActiveMarkerPeaks; // the same without deleted peaks
    St_AllelePeakTable CandidatePeaks;
    std::vector<std::vector<St_AllelePeak *>> CandidateMarkerPeaks;
    float TypicalSigma = 0.0f;
    uint8_t LadderMatched = 0;
    std::vector<std::string> UnmatchedLoci; // of the last ladder match

    // Steps of the allele call, on the called part (a locus's window, the dyes
    // of a mask, or everything): the saturation tags and reasons, the removal
    // of duplicate alleles of one marker, and the ploidy limit with the
    // off-ladder filter. The last two empty the pointer lists.
    void MarkSaturatedPeaks(int standardDye, ClLocus *locus, const uint8_t *dyeMask);
    void ResolveDuplicateAlleles(int standardDye, ClLocus *locus, const uint8_t *dyeMask);
    void LimitPloidy(ClPanel *panel, const St_DataProcOption &options, ClLocus *locus, const uint8_t *dyeMask);

private:
    struct St_CallScope;
    // Empties the pointer lists after peaks were deleted; grouping rebuilds them.
    void ForgetPeakLists();
    bool CallPanelAlleles(const St_CallScope &scope, int width);
    void CallSnplex();
    void FindWidthFilteredCandidates(const St_CallScope &scope, int width);
    void MarkSaturatedPeaks(const St_CallScope &scope);
    void ResolveDuplicateAlleles(const St_CallScope &scope);
    void LimitPloidy(const St_CallScope &scope, int ploidy);
    St_AllelePeak *NewPeak(int dye, int position, int height, float score, int start, int end,
                           const std::vector<int> &trace);
};

// The sized layer's form, then the allele-peak table (int32 count, 172-byte
// records). False on a damaged form; the layer is then unchanged.
bool ReadAlleleData(std::istream &in, ClAlleleData &layer);
void WriteAlleleData(std::ostream &out, const ClAlleleData &layer);
