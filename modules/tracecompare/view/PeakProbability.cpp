/*
 * Scores the peaks of one dye against its trace and places the results as texts on a chart. Get
 * keeps one entry per dye together with the inputs it was scored from, and calls ScorePeaks again
 * only when one of them differs. LayoutPeakProbabilities is independent of the cache: it maps the
 * values it is given into the plot rectangle, skipping those outside the base-pair window.
 */
#include "modules/tracecompare/view/PeakProbability.h"

#include "analysis/core/PeakFinding.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// FNV-1a over the trace values' bits, 64 at a time: a change of any value
// scores the dye again.
uint64_t HashTrace(const float *row, int length)
{
    uint64_t h = 1469598103934665603ull;
    int j = 0;
    // Two floats are taken per step, so 5 values make two pairs and leave one for the branch
    // below. Copying the bytes avoids reading floats through an integer pointer. With a length of
    // 0 the row is not touched and may be null.
    for (; j + 1 < length; j += 2) {
        uint64_t pair;
        std::memcpy(&pair, row + j, sizeof pair);
        h = (h ^ pair) * 1099511628211ull;
    }
    if (j < length) {
        uint32_t last;
        std::memcpy(&last, row + j, sizeof last);
        h = (h ^ last) * 1099511628211ull;
    }
    return h;
}

} // namespace

// The returned reference points into the cache: a later call that rescores the dye changes it, and
// growing the dye list or calling Clear can leave it dangling. Asking for the same dye of two
// samples in turn rescores it each time.
const std::vector<St_PeakProbability> &ClPeakProbabilityCache::Get(const ClSample &sample,
                                                                   const std::vector<St_AllelePeak *> &peaks, int dye)
{
    if (dye < 0)
        dye = 0;
    if (size_t(dye) >= m_dyes.size())
        m_dyes.resize(size_t(dye) + 1);
    St_DyeEntry &entry = m_dyes[size_t(dye)];
    const DynMatrix &traces = sample.AlleleData.Traces;
    const bool hasRow = dye < traces.GetRowCount();
    const float *row = hasRow ? traces.GetRow(dye) : nullptr;
    const int length = hasRow ? traces.GetColCount() : 0;
    const int first = std::max(0, sample.AlleleData.DataStart);
    // A negative DataEnd stands for the whole trace, and one past the trace is cut to its length.
    const int last = sample.AlleleData.DataEnd < 0 ? length : std::min(sample.AlleleData.DataEnd, length);
    m_positions.clear();
    for (const St_AllelePeak *peak : peaks)
        if (peak && peak->Dye == dye)
            m_positions.push_back(int(peak->Size * 10.0f + 0.5f));
    const uint64_t hash = HashTrace(row, length);
    // The stored sample pointer is only compared, never followed. The hash catches a trace edited
    // in place, where pointer and length stay the same.
    if (entry.Sample == &sample && entry.Length == length && entry.First == first && entry.Last == last &&
        entry.TraceHash == hash && entry.Positions == m_positions)
        return entry.Values;
    // The inputs are recorded before scoring, so an empty result is remembered as well and the
    // next identical call returns at once.
    entry.Sample = &sample;
    entry.Length = length;
    entry.First = first;
    entry.Last = last;
    entry.TraceHash = hash;
    entry.Positions = m_positions;
    entry.Values.clear();
    const std::vector<int> &positions = entry.Positions;
    std::vector<int> trace(static_cast<size_t>(length));
    for (int j = 0; j < length; ++j)
        trace[size_t(j)] = int(row[j]);
    // A peak whose position lies outside the trace has no value to be scored on or drawn at.
    std::vector<int> inside;
    for (const int p : positions)
        if (p >= 0 && p < length)
            inside.push_back(p);
    if (inside.empty())
        return entry.Values;
    ++m_scores;
    std::vector<float> scores, probabilities;
    ScorePeaks(trace, first, last, inside, scores, probabilities);
    for (size_t k = 0; k < inside.size() && k < probabilities.size(); ++k)
        entry.Values.push_back({inside[k], trace[size_t(inside[k])], probabilities[k]});
    return entry.Values;
}

std::vector<St_ProbabilityText> LayoutPeakProbabilities(const std::vector<St_PeakProbability> &values, int dye,
                                                        const St_ProbabilityFrame &frame)
{
    std::vector<St_ProbabilityText> texts;
    // Both spans are divisors below.
    if (frame.XMax - frame.XMin < 0.001 || frame.YMax - frame.YMin < 0.001)
        return texts;
    const double xs = frame.PlotWidth / (frame.XMax - frame.XMin);
    const double ys = frame.PlotHeight / (frame.YMax - frame.YMin);
    for (const St_PeakProbability &value : values) {
        const double bp = value.Position * 0.1;
        if (bp < frame.XMin || bp > frame.XMax)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", double(value.Probability));
        // The vertical axis is flipped, with YMax at PlotTop. Position 1235 is 123.5 base pairs;
        // in a window of 100 to 200 drawn 500 wide it lands 117 pixels right of PlotLeft.
        texts.push_back({int((bp - frame.XMin) * xs) + frame.PlotLeft,
                         int((frame.YMax - value.TraceValue) * ys) + frame.PlotTop, dye, text});
    }
    return texts;
}
