#pragma once
// The question asked before a sample's existing calibration is replaced. The
// dialog installs itself as the asker; tests install a scripted one.

#include <cstdint>
#include <functional>

// keep: in/out, whether to keep the old calibration. Returns 1 when the answer
// applies to all samples of the run, 0 for the current sample only.
using TUseOldCalibrationAsker = std::function<uint8_t(uint8_t &keep)>;

// Returns the previous asker.
TUseOldCalibrationAsker SetUseOldCalibrationAsker(TUseOldCalibrationAsker asker);

// Asks through the installed asker; without one the keep flag stays as it is
// and the answer applies to the current sample only.
uint8_t ShowUseOldCalibrationDialog(uint8_t &keep);
