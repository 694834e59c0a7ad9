#pragma once
// Allele names from the bins: a called peak's bin, the ladder peaks of a dye
// and the bins moved onto them, and the locus pairs of a SNaPshot panel.
// Positions are in points of 0.1 bp.

#include "model/base/PeakRecords.h"
#include "model/base/PointerArray.h"

#include <span>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
struct St_Allele;

// Names the peak from the nearest bin whose window holds it and sets its
// class (0 one bin, 1 several with "Bin Conflict", 2 none with "Out of Bin";
// "OL" for analysis type 0). Returns the class.
int AssignPeakToBin(St_AllelePeak &peak, const ClLocus &locus, int analysisType);

// The first peak of the dye at or above the bin's low end, when it lies
// inside the bin; null otherwise.
St_AllelePeak *FindPeakInBin(const St_Allele &bin, const std::vector<St_AllelePeak *> &peaks, int dye);

// Ladder peaks of the dye inside the windows of its loci. False when a locus
// of the panel has no bins, a window lies outside the trace or no peak is found.
bool FindLadderPeaks(const ClPanel &panel, std::span<const int> trace, int dye, std::vector<int> &positions,
                     std::vector<int> &heights, int minHeight);

// Moves every bin position onto the best-weighted ladder peak within one mean
// peak spacing; false, changing nothing, when a bin finds none.
bool SnapBinsToLadderPeaks(std::span<const int> positions, std::span<const int> heights,
                           std::vector<int> &binPositions);

// Appends per bin the matched ladder peak and its offset from the centre
// (-1 and window when none; the result is then false). A negative window
// uses each bin's own low and high ends.
bool MatchBinsToLadderPeaks(std::span<const int> positions, std::span<const int> heights,
                            std::span<const int> centres, std::span<const int> lows, std::span<const int> highs,
                            std::vector<int> &matchedPositions, std::vector<int> &offsets, int window);

// Moves the bins of every enabled locus of the dye onto the ladder's peaks.
// A locus with fewer ladder peaks in its window than bins, or with a bin that
// finds no peak, keeps its bins; its title is appended to `unmatched` when
// given. False (nothing changed) when no ladder peaks were found.
bool AdjustLociToLadder(std::span<const int> trace, int dye, ClPanel &panel,
                        std::vector<std::string> *unmatched = nullptr);

// Measures, per bin of the enabled loci of the dye, the matched ladder peak
// and its offset; appends to the outputs and leaves the panel unchanged.
bool CollectLadderBinOffsets(std::span<const int> trace, int dye, const ClPanel &panel,
                             std::vector<int> &matchedPositions, std::vector<int> &offsets, int window);

// Two single-bin loci of a SNaPshot panel whose titles differ only in the
// last character. Neither locus is owned.
struct St_SnapShotLocusPair {
    ClLocus *first = nullptr;
    ClLocus *second = nullptr;
};

// Clears the list and pairs each single-bin locus with the first later one
// whose title matches; returns the number of pairs.
int BuildSnapShotLocusPairs(const ClPanel &panel, ClPointerArray<St_SnapShotLocusPair> &pairs);
