#pragma once
// The numeric core of the TILLING analysis: trace filters, peaks, warping,
// alignment to a reference trace, size calibration, normalisation, the
// synthetic reference and the difference trace. A trace is a ClMatrix<float>
// of 4 rows: channels 0 to 2 the sample dyes, row 3 the size standard; after
// preparation column c stands for c / 10 bp. Float-to-integer conversions
// truncate toward zero.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <vector>

using TTillingTrace = ClMatrix<float>;
using TTillingTraceList = std::vector<TTillingTrace *>;
using TPeakList = std::vector<int32_t>;

// Rows of a TILLING trace and the row of its size standard.
constexpr int TillingTraceRows = 4;
constexpr int TillingStandardRow = 3;

// --- Filters, baseline and quality score -----------------------------------

// Fourth-order Chebyshev low-pass run forward and backward in place; rows of
// fewer than 150 values stay unchanged.
void LowPassZeroPhase(float *row, int n);
// One score per trace, 0 to 100: the 90th percentile of the sharp-peak signal
// over its median, the best of channels 0 to 2.
void ScoreTraceQuality(const TTillingTraceList &traces, std::vector<int32_t> &scores);
int32_t ScoreTraceQuality(const TTillingTrace &trace);
// Removes a baseline through the 75th percentiles of 300-frame blocks from
// channels 0 and 1.
void SubtractBlockBaseline(TTillingTrace &trace);
// Intensity-weighted centre of the 9 frames around p; p when they sum to 10 or less.
float PeakCentroid(const TTillingTrace &trace, int channel, int p);

// --- Peaks, reference choice and peak-count reconciliation -----------------

// Peak frames of one channel; a negative channel selects the size standard (last row).
TPeakList FindTracePeaks(const TTillingTrace &trace, int channel);
// The first trace with the best positive score among those with the most
// common peak count (0 when none); that count goes to commonCount.
int ChooseReferenceTrace(const std::vector<int32_t> &scores, std::vector<int32_t> counts, int &commonCount);
// Brings every list to count peaks, from neighbouring lists of that count.
void ReconcilePeakCounts(std::vector<TPeakList> &lists, int count);
void FixPeakListCount(std::vector<TPeakList> &lists, int count, std::vector<int> neighbours, int index);

// --- Warping ----------------------------------------------------------------

// Source position per grid column from the knots (x ascending); false, with
// nothing written, for n < 2, count < 2 or either above 1,000,000.
bool InterpolatePositions(int n, const double *x, const double *y, int count, const double *grid, double *map);
// Resamples source into destination (a copy of the source) at the mapped
// positions; a negative channel selects all channels.
bool ResampleTrace(const TTillingTrace &source, TTillingTrace &destination, const double *grid, const double *map,
                   int count, int channel);
// Knots to grid, map and resample of one trace in place; false, the trace
// unchanged, when the knots give no map.
bool WarpTrace(TTillingTrace &trace, const std::vector<double> &x, const std::vector<double> &y, int channel);

// --- Alignment to the reference ----------------------------------------------

struct St_Anchor {
    int32_t X = 0; // frame of the reference
    int32_t Y = 0; // offset to the matching feature of the other trace
};
struct St_FPoint {
    float x = 0;
    float y = 0;
};
using TAnchorList = std::vector<St_Anchor>;
using TFAnchorList = std::vector<St_FPoint>;

// Warps every trace but reference onto its frame axis: by the size-standard
// peak lists (all as long as the reference's), then channels 0 and 1 by their
// own peaks.
void AlignTracesToReference(const TTillingTraceList &traces, const std::vector<TPeakList> &standardPeaks,
                            int reference);
void MatchPeaksToReference(std::vector<TAnchorList> &anchors, std::vector<TPeakList> &peaks,
                           TPeakList &referencePeaks, int reference);
// Outlier removal of one anchor list of at least 10 anchors.
void CleanAnchorOutliers(TAnchorList &anchors);

// --- Anchor checks, new anchors and centroid refinement ------------------------

// Rejected anchors marked by this offset; failed searches leave X = 0.
constexpr int32_t RejectedAnchorOffset = -1000;

void FillAnchorGaps(const TTillingTraceList &traces, std::vector<TAnchorList> &anchors, int reference, int channel);
void CheckAnchorShape(St_Anchor &anchor, const TTillingTrace &trace, const TTillingTrace &reference, int channel);
void FindAnchorNear(St_Anchor &anchor, const TTillingTrace &trace, const TTillingTrace &reference, int channel);
void RefineAnchorsByCentroid(const TTillingTraceList &traces, const std::vector<TAnchorList> &anchors,
                             std::vector<TFAnchorList> &refined, int reference);

// --- Size calibration ---------------------------------------------------------

// Resamples every trace onto tenths of a base pair from the sizes (bp) and the
// reference's standard peaks; false, the traces unchanged, when the lists
// cannot be paired.
bool CalibrateTracesToSize(const TTillingTraceList &traces, std::vector<int32_t> &sizes, TPeakList &peaks,
                           int reference);
// Cuts the longer list to the shorter one's length at the best-fitting
// offset, or empties the sizes when their first ten span less than 10 bp.
void MatchSizesToPeaks(std::vector<int32_t> &sizes, TPeakList &peaks);

// --- Entry routines --------------------------------------------------------------

// What the preparation found, for callers that report it.
struct St_TillingPreparation {
    int Reference = 0;               // the alignment reference trace
    int CommonPeakCount = 0;         // the most common standard peak count
    std::vector<TPeakList> StandardPeaks; // per trace, after reconciliation
    bool Calibrated = false;         // columns are tenths of a base pair
};

// Filters (when filter is set), scores, extends to the longest trace, aligns
// and, with at least two sizes that pair with the standard peaks, calibrates
// every trace in place. Returns whether the traces were calibrated.
bool PrepareTillingTraces(const TTillingTraceList &traces, std::vector<int32_t> &scores, std::vector<int32_t> sizes,
                          bool filter, St_TillingPreparation *preparation = nullptr);
// Scales each channel of three or more traces to a common signal strength.
void NormalizeTillingTraces(const TTillingTraceList &traces);
// Per-frame trimmed mean of channels 0 to 2 (10 % off each end); row 3 is 0.
void BuildTillingReferenceTrace(const std::vector<const TTillingTrace *> &members, TTillingTrace &reference);
// sample - weight x reference on channels 0 to 2, row 3 zero, then the block
// baseline off channels 0 and 1.
void ComputeTillingDifference(const TTillingTrace &reference, const TTillingTrace &sample, TTillingTrace &difference,
                              float weight);
