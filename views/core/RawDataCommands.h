#pragma once
// The raw-data corrections of the stage toolbar and the choices behind its
// dye and axis buttons. The corrections work in place on one stage layer of
// every sample, disabled ones included, and mark the project modified.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <functional>
#include <vector>

class ClChartController;
class ClSampleArray;

enum class En_RawDataCommand { SpikeRemoval, Saturation, Smooth, Baseline, RefineMatrix, Derivative };

// Runs the command on the stage layer of every sample; returns the number of
// samples whose layer it changed. The second-derivative trace only exists
// for raw data (stage 0): elsewhere it does nothing.
int RunRawDataCommand(ClSampleArray &samples, uint8_t stage, En_RawDataCommand command);

// v[i] = 2 c[i] - c[i-4] - c[i+4] from a copy c, for 4 <= i < n-4; negative
// results become 0; the four values at either end stay.
void SecondDerivativeTrace(float *values, int n);

// The dye "Show Color" shows alone next, from the shown dyes.
int NextSingleDye(const std::vector<int> &shown, int dyeCount);

// Manual pull-up correction: the coefficient matrix of n dyes from the
// settings' 5 x 5 table (identity beyond it), and back.
ClMatrix<float> PullUpMatrixFromSettings(int n);
void StorePullUpMatrix(const ClMatrix<float> &matrix);

// The pull-up dialog: edits the dye, the matrix and the mode; true on OK.
using TPullUpAsker = std::function<bool(int &dye, ClMatrix<float> &matrix, bool &fullMatrix)>;
// The whole command: asks, applies to every sample on OK and keeps the
// matrix for the next time; marks the project modified either way. The major
// dye is remembered for the program's lifetime. True when applied.
bool RunManualPullUp(ClSampleArray &samples, uint8_t stage, const TPullUpAsker &ask);
// Forgets the remembered dye (tests).
void ResetManualPullUpDye();

// "Set Axis Ranges": the values the dialog proposes and their application.
struct St_AxisRanges {
    int XFrom = 0;
    int XTo = 0;
    int YFrom = 0;
    int YTo = 1000;
    bool SetY = false;
};
St_AxisRanges ProposeAxisRanges(const ClChartController &controller, bool autoY);
void ApplyAxisRanges(ClChartController &controller, const St_AxisRanges &ranges);
// Which field refuses the dialog's OK: 0 none, 1 the X "To" field, 2 the Y
// "To" field (Y only when set).
int CheckAxisRanges(const St_AxisRanges &ranges);
