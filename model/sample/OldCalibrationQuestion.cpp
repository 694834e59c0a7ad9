/*
 * Wraps a replaceable question callback and remembers its answer for a run, so Ask stops prompting
 * once a reply covers every sample. Separately, it lists matched sizes absent from a size standard
 * and words them for the log.
 */
#include "model/sample/OldCalibrationQuestion.h"

#include "analysis/core/SizePoint.h"
#include "panels/model/SizeStandard.h"

#include <algorithm>
#include <cmath>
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

bool ClOldCalibrationAnswers::Ask()
{
    if (!m_answered) {
        uint8_t keep = m_keepOld ? 1 : 0;
        // Only a return of exactly 1 ends the asking; the keep flag is stored either way and
        // becomes the next question's starting value.
        m_answered = ShowUseOldCalibrationDialog(keep) == 1;
        m_keepOld = keep != 0;
    }
    return m_keepOld;
}

std::vector<int32_t> SizesOffStandard(const std::vector<St_Point> &points, const ClSizeStandard &standard)
{
    std::vector<int32_t> known;
    // Sizes become rounded tenths to compare with p.y: 50.5 gives 505.5, truncated to 505.
    // Non-finite entries are skipped because they have no integer value.
    for (float size : standard.Sizes)
        if (std::isfinite(size))
            known.push_back(static_cast<int32_t>(std::trunc(double(size) * 10.0 + 0.5)));
    std::vector<int32_t> off;
    for (const St_Point &p : points)
        if (std::find(known.begin(), known.end(), p.y) == known.end())
            off.push_back(p.y);
    return off;
}

std::string SizesOffStandardText(const std::vector<int32_t> &tenths, const ClSizeStandard &standard)
{
    if (tenths.empty())
        return {};
    std::string line = "Kept calibration: sizes ";
    for (std::size_t i = 0; i < tenths.size(); ++i) {
        const int32_t t = tenths[i];
        if (i > 0)
            line += ", ";
        if (t < 0)
            line += "-";
        // Widened first because the lowest int32 has no positive counterpart. The sign is written
        // separately since -5 / 10 is 0, yet must read "-0.5".
        const int64_t magnitude = std::abs(int64_t(t));
        line += std::to_string(magnitude / 10);
        if (magnitude % 10 != 0)
            line.append(".").append(std::to_string(magnitude % 10));
    }
    line.append(" bp are not in the size standard ").append(standard.Name);
    return line;
}
