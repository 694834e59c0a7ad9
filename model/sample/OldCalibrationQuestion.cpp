#include "model/sample/OldCalibrationQuestion.h"

#include <utility>

namespace {
TUseOldCalibrationAsker &Asker()
{
    static TUseOldCalibrationAsker asker;
    return asker;
}
} // namespace

TUseOldCalibrationAsker SetUseOldCalibrationAsker(TUseOldCalibrationAsker asker)
{
    return std::exchange(Asker(), std::move(asker));
}

uint8_t ShowUseOldCalibrationDialog(uint8_t &keep)
{
    return Asker() ? Asker()(keep) : 0;
}
