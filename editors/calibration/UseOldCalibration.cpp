/*
 * Counts the question down from 30, one second per Tick; the 30th Tick returns true, and Caption
 * words the time left.
 */
#include "editors/calibration/UseOldCalibration.h"

bool ClUseOldCalibrationState::Tick()
{
    if (!Counting)
        return false;
    --SecondsLeft;
    if (SecondsLeft > 0)
        return false;
    Counting = false;
    return true;
}

std::string ClUseOldCalibrationState::Caption() const
{
    if (!Counting)
        return "Use Old Calibration";
    return "Use Old Calibration - Being closed in " + std::to_string(SecondsLeft) + " seconds";
}
