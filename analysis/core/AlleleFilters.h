#pragma once
// Filters that remove chemistry artefacts from the allele peaks of one dye:
// stutter, plus-A partners, weak neighbours, weak peaks between loci, peaks
// below the minimum intensity and duplicates of one marker in two dyes.
// Positions are in points of 0.1 bp; each filter keeps the rest in order.

#include "model/base/PeakRecords.h"

#include <span>
#include <vector>

class ClPanel;

// The options of the filters of one dye, as plain values named as the
// processing options they come from.
struct St_AlleleFilterOptions {
    int nMaxIntensity = 30000; // 0 or less: no maximum
    bool DoPlusAPeakClear = true;
    bool DoRepeatPeakClear = true;
    int LeftSuttterPercentage = 90;
    int RightSuttterPercentage = 40;
    int nNeighborPercentage = 25;
    int nIntensity = 100; // the minimum intensity
};

// Analysis types 0, 4 and 6.
bool IsFragmentAnalysisType(int analysisType);

// Drops a peak whose value (height, or a sharpness from the trace) is below
// percentage % of a neighbour's within window points.
void DropWeakNeighbourPeaks(std::vector<int> &positions, std::vector<int> &heights, std::span<const int> trace,
                            int window, int percentage, bool useHeights);

// Marks peaks within window points right of a peak at most rightFraction of
// its height, then left of it at most leftFraction, inside [low, high].
void DropStutterInWindow(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int window,
                         float leftFraction, float rightFraction);

// Removes stutter along chains of peaks one repeat (repeat bp, +-0.5 bp)
// apart inside [low, high].
void DropRepeatStutter(std::vector<int> &positions, std::vector<int> &heights, int low, int high, int repeat,
                       float leftFraction, float rightFraction);

// Removes the plus-A partners in runs of peaks at most distance bp apart.
void DropPlusAPeaks(std::vector<int> &positions, std::vector<int> &heights, float distance);

// Removes peaks below minimum; inside a locus of the dye (fragment types with
// a panel) the ploidy's tallest peaks stay while fewer than ploidy are strong.
void ApplyMinIntensityWithPloidy(const ClPanel *panel, int dye, std::vector<int> &positions,
                                 std::vector<int> &heights, int minimum, int analysisType);

// Removes weak peaks before the first locus of the dye and between its loci,
// against the heights of the loci's outer peaks.
void DropInterLocusPeaks(const ClPanel *panel, std::vector<int> &positions, std::vector<int> &heights, int dye);

// Groups the peaks of one marker called in different dyes (names equal but
// for the last character) and removes the members below percentage % of the
// group's tallest from the table.
void DropCrossDyeDuplicates(St_AllelePeakTable &table, int standardDye, int percentage);

// The filters of one non-standard dye in calling order: the maximum
// intensity, plus-A partners, stutter over the whole trace, per locus of the
// dye stutter and the local top-percent cut (for type 3 only on a dye the
// caller selects), peaks between loci, weak neighbours and the minimum
// intensity. DropCrossDyeDuplicates follows once all dyes are filtered.
void FilterDyeAllelePeaks(const St_AlleleFilterOptions &options, int analysisType, const ClPanel *panel, int dye,
                          bool dyeSelected, std::span<const int> trace, std::vector<int> &positions,
                          std::vector<int> &heights);
