#pragma once
// The question asked before a sample's existing calibration is replaced. The
// dialog installs itself as the asker; tests install a scripted one. The run
// that sizes the samples owns the answers (`ClOldCalibrationAnswers`) and
// hands each sample its keep choice.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClSizeStandard;
struct St_Point;

// keep: in/out, whether to keep the old calibration. Returns 1 when the answer
// applies to all samples of the run, 0 for the current sample only.
using TUseOldCalibrationAsker = std::function<uint8_t(uint8_t &keep)>;

// Returns the previous asker.
TUseOldCalibrationAsker SetUseOldCalibrationAsker(TUseOldCalibrationAsker asker);

// Asks through the installed asker; without one the keep flag stays as it is
// and the answer applies to the current sample only.
uint8_t ShowUseOldCalibrationDialog(uint8_t &keep);

// The answers of one processing run: the keep choice starts from the last
// answer given; each calibrated sample asks until an answer applies to the
// rest of the run.
class ClOldCalibrationAnswers {
public:
    ClOldCalibrationAnswers(bool keepOld, bool answeredForAll) : m_keepOld(keepOld), m_answered(answeredForAll) {}

    // The keep choice for the next calibrated sample, asked unless answered.
    bool Ask();
    bool KeepOld() const { return m_keepOld; }
    bool AnsweredForAll() const { return m_answered; }

private:
    bool m_keepOld;
    bool m_answered;
};

// The sizes (tenths of a base pair) of matched points that are none of the
// standard's sizes, in point order.
std::vector<int32_t> SizesOffStandard(const std::vector<St_Point> &points, const ClSizeStandard &standard);
// The run-log line naming them: "Kept calibration: sizes 35, 50.5 bp are not
// in the size standard GS500"; empty when there are none.
std::string SizesOffStandardText(const std::vector<int32_t> &tenths, const ClSizeStandard &standard);
