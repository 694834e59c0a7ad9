// The entry routines of the TILLING analysis: preparation, normalisation, the
// synthetic reference and the difference trace.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Runs the preparation in a fixed order: filter, score, pad to a common width, find standard
// peaks, choose the reference, align, calibrate. The traces are changed in place through their
// pointers, while sizes is a copy, so the cutting done during calibration does not reach the
// caller's list.
bool PrepareTillingTraces(const TTillingTraceList &traces, std::vector<int32_t> &scores, std::vector<int32_t> sizes,
                          bool filter, St_TillingPreparation *preparation)
{
    scores.assign(traces.size(), 0);
    // An empty list leaves scores empty and the preparation record untouched.
    if (traces.empty())
        return false;
    if (filter)
        for (TTillingTrace *trace : traces)
            for (int r = 0; r < trace->GetRowCount(); ++r)
                LowPassZeroPhase(trace->GetRow(r), trace->GetColCount());
    // Scoring comes before the padding below, so the appended zeros do not enter the percentile
    // and the median.
    ScoreTraceQuality(traces, scores);

    int length = 0;
    for (const TTillingTrace *trace : traces)
        length = std::max(length, trace->GetColCount());
    for (TTillingTrace *trace : traces) {
        const int cols = trace->GetColCount();
        if (cols >= length)
            continue;
        // Shorter traces get zero columns at the end, so that the later steps can take one column
        // count for the whole set.
        TTillingTrace extended(trace->GetRowCount(), length, 0);
        for (int r = 0; r < trace->GetRowCount(); ++r)
            std::copy(trace->GetRow(r), trace->GetRow(r) + cols, extended.GetRow(r));
        *trace = std::move(extended);
    }

    std::vector<TPeakList> peaks;
    std::vector<int32_t> counts;
    for (const TTillingTrace *trace : traces) {
        // The peaks are taken before alignment, so the lists stored in StandardPeaks are frames on
        // a trace's own axis, not aligned or calibrated columns.
        peaks.push_back(FindTracePeaks(*trace, -1));
        counts.push_back(static_cast<int32_t>(peaks.back().size()));
    }
    int common = 0;
    const int reference = ChooseReferenceTrace(scores, counts, common);
    // Alignment skips a trace whose standard peak list differs in length from the reference's, so
    // the lists are brought to one count first.
    ReconcilePeakCounts(peaks, common);
    AlignTracesToReference(traces, peaks, reference);
    bool calibrated = false;
    if (sizes.size() > 1) {
        // Calibration may shorten the list it is given; the copy keeps the reconciled peaks whole
        // for the preparation record.
        TPeakList referencePeaks = peaks[reference];
        calibrated = CalibrateTracesToSize(traces, sizes, referencePeaks, reference);
    }
    if (preparation) {
        preparation->Reference = reference;
        preparation->CommonPeakCount = common;
        preparation->StandardPeaks = std::move(peaks);
        preparation->Calibrated = calibrated;
    }
    return calibrated;
}

void NormalizeTillingTraces(const TTillingTraceList &traces)
{
    const std::size_t n = traces.size();
    if (n <= 2)
        return;
    // The first trace's width is used for the whole set, so the other traces must be at least as
    // wide.
    const int frames = traces[0]->GetColCount();
    const int channels = std::min(TillingTraceRows, traces[0]->GetRowCount());
    for (int c = 0; c < channels; ++c) {
        std::vector<double> totals(n, 0.0);
        for (std::size_t t = 0; t < n; ++t) {
            const float *v = traces[t]->GetRow(c);
            // Frames without a second difference (the 6 at each end) add nothing.
            const int first = std::max(frames / 4, 6);
            // The strength is measured in the middle half of the frames: 9000 frames give 2250 up
            // to, not including, 6750.
            const int end = std::min(3 * frames / 4, frames - 6);
            double sum = 0;
            for (int f = first; f < end; ++f)
                sum += std::abs(TruncToInt32(2.0f * v[f] - v[f - 6] - v[f + 6]));
            totals[t] = sum;
        }
        std::vector<double> sorted = totals;
        std::sort(sorted.begin(), sorted.end());
        // The target is a total from the middle of the order, which one very strong or weak trace
        // hardly moves. Ten traces take index 4, the fifth smallest.
        const double reference = sorted[(n - 2) / 2];
        for (std::size_t t = 0; t < n; ++t) {
            // A channel without signal keeps its values; scaling it would divide by zero.
            if (!(totals[t] > 0))
                continue;
            float *v = traces[t]->GetRow(c);
            for (int f = 0; f < frames; ++f)
                v[f] = static_cast<float>(v[f] * reference / totals[t]);
        }
    }
}

void BuildTillingReferenceTrace(const std::vector<const TTillingTrace *> &members, TTillingTrace &reference)
{
    const std::size_t n = members.size();
    if (n == 0) {
        reference.Resize(0, 0);
        return;
    }
    const int frames = members[0]->GetColCount();
    // The count cut from each end is truncated: fewer than 10 members give a plain mean, 25
    // members drop 2 at each end and average 21.
    const std::size_t k = static_cast<std::size_t>(TruncToInt32(static_cast<double>(n) * 0.1));
    reference.Resize(TillingTraceRows, frames, 0);
    std::vector<int32_t> values(n);
    for (int c = 0; c < std::min(3, members[0]->GetRowCount()); ++c) {
        float *out = reference.GetRow(c);
        for (int f = 0; f < frames; ++f) {
            for (std::size_t t = 0; t < n; ++t)
                values[t] = TruncToInt32(members[t]->GetRow(c)[f]);
            // The k smallest to the front and the k largest to the back; the
            // sum of the rest is that of the sorted middle.
            if (k > 0) {
                std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
                std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(k),
                                 values.begin() + static_cast<std::ptrdiff_t>(n - k), values.end());
            }
            int32_t sum = 0;
            for (std::size_t i = k; i < n - k; ++i)
                sum += values[i];
            out[f] = static_cast<float>(static_cast<double>(sum) / static_cast<double>(n - 2 * k));
        }
    }
}

void ComputeTillingDifference(const TTillingTrace &reference, const TTillingTrace &sample, TTillingTrace &difference,
                              float weight)
{
    const int rows = sample.GetRowCount();
    const int cols = sample.GetColCount();
    difference.Resize(rows, cols, 0);
    const int refCols = reference.GetColCount();
    for (int c = 0; c < std::min(rows, 3); ++c) {
        const float *s = sample.GetRow(c);
        // A missing row or column of the reference counts as 0, so the 0 x 0 matrix built from no
        // members subtracts nothing. With weight 1.3, a sample of 500 over a reference of 300
        // leaves 110.
        const float *r = c < reference.GetRowCount() ? reference.GetRow(c) : nullptr;
        float *d = difference.GetRow(c);
        for (int i = 0; i < cols; ++i)
            d[i] = s[i] - weight * (r && i < refCols ? r[i] : 0.0f);
    }
    SubtractBlockBaseline(difference);
}
