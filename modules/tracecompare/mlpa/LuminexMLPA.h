#pragma once
// Luminex bead-array probes as MLPA samples: one Gaussian peak per probe on
// dye 0 of an allele-stage trace (10 positions per base pair), a generated
// panel of one marker with one bin per probe, and the checks of the Luminex
// data dialog.

#include "wavemill/Matrix.h"
#include "model/base/PeakRecords.h"

#include <memory>
#include <utility>
#include <string>
#include <vector>

class ClLuminex;
class ClPanel;
class ClSample;
struct St_Luminex_SampleData;

constexpr int LuminexPeakWidth = 16;         // positions: a peak's extent
constexpr double LuminexSigmaSquared = 5.29; // sigma 2.3 positions
constexpr double LuminexProbeGap = 30.0;     // added to the width between probes
constexpr int LuminexLeadIn = 500;
constexpr int LuminexTail = 500;
constexpr double LuminexHeightScale = 3000.0;
constexpr int LuminexMinPeakHeight = 100;
constexpr int LuminexTraceChannels = 4;
constexpr int LuminexStandardDye = 3;

// 46 n + 1000 for n probes.
int LuminexTraceLength(int probes);
// 46 i + 508 for the probe at index i (50.8 + 4.6 i bp).
int LuminexPeakPosition(int index);
double LuminexGaussian(double height, double distance);

// The suspect-count threshold shared by every import of a program run (0 at
// start): a probe whose bead count is missing or below it is marked Check.
int &LuminexSuspectCount();

// An empty panel filled: named after the header's SN, one enabled marker of
// that name (cut to 31 characters) on dye 0, one bin per probe at its peak
// size with 1 bp either side, labels cut to 15 characters. Always true.
bool BuildLuminexPanel(const ClLuminex &luminex, ClPanel &panel);

// The matrix becomes 4 channels of LuminexTraceLength (at least 100) zeros;
// with a mean of the values above 0.1 of at least 0.01, each present value
// draws a Gaussian of value x 3000 on channel 0. Returns the length.
int BuildLuminexTrace(DynMatrix &matrix, const std::vector<float> &values);

// The peak table filled with one peak per present value of height at least
// 100 (value x 3000), named after the panel's first marker and the bin of its
// index; class Check when its count is missing or below suspect. Returns the
// number of peaks.
int BuildLuminexPeaks(const ClPanel &panel, const std::vector<float> &values, const std::vector<int> &counts,
                      int suspect, St_AllelePeakTable &table);

// The working values of every sample from the raw ones: background
// subtraction, then normalisation.
void PrepareLuminexValues(ClLuminex &luminex);

// One synthetic sample of a Luminex sample on the panel (the project's copy).
void BuildLuminexSample(const St_Luminex_SampleData &data, ClPanel *panel, int suspect, ClSample &sample);
// The samples of every Luminex sample, in order.
std::vector<std::unique_ptr<ClSample>> BuildLuminexSamples(const ClLuminex &luminex, ClPanel *panel, int suspect);

// The data dialog's close check. The count field is read as its leading
// number rounded (integer part of value + 0.5); on OK a negative or too large
// count shows "Please input a number!" and one without samples "Please load
// sample data first!", and the dialog stays open (false). Whenever it closes,
// a count within range is stored into suspectCount.
bool LuminexDialogCloseQuery(bool ok, const std::string &countText, const ClLuminex &luminex, bool loaded,
                             int &suspectCount);

// The data dialog's header list: (key, value) from PROGRAM to MINEVENTS.
std::vector<std::pair<std::string, std::string>> LuminexHeadRows(const ClLuminex &luminex);
// The data dialog's sample table: probes + 3 columns and samples + 1 rows;
// the header row names the probes (" (C)" for a control gene), each sample
// row its number (" (B)" for the background), location, name and raw medians
// with 1 decimal.
std::vector<std::vector<std::string>> LuminexSampleTable(const ClLuminex &luminex);
