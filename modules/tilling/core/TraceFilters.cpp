// Trace filters, the block baseline, the quality score and the peak centroid.

#include "modules/tilling/core/TillingAlgorithms.h"

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double B[5] = {0.017512487153666743, 0.06065930921499262, 0.08697634860375639, 0.06065930921499291,
                         0.017512487153666923};
constexpr double A[5] = {0.0, 1.988934817225525, -2.1949124274368534, 1.2883030391872867, -0.35533489346031505};

// One pass: primed on the first five inputs taken cyclically, the output
// written back reversed.
void FilterPass(float *x, int n, std::vector<double> &y)
{
    std::fill(y.begin(), y.end(), 0.0);
    for (int k = 0; k < 5; ++k)
        y[k] = x[k];
    for (int s = 0; s < 100; ++s) {
        const int k = s + 4;
        double v = 0;
        for (int i = 0; i < 5; ++i)
            v += B[i] * x[(s + 4 - i) % 5];
        for (int i = 1; i < 5; ++i)
            v += A[i] * y[k - i];
        y[k] = v;
    }
    // 100 is a whole number of five-sample cycles, so y[100] to y[103] stand at the same phase as
    // x[0] to x[3] and give frame 4 a settled history instead of a start from zero.
    for (int k = 0; k < 4; ++k)
        y[k] = y[100 + k];
    for (int k = 4; k < n; ++k) {
        double v = 0;
        for (int i = 0; i < 5; ++i)
            v += B[i] * x[k - i];
        for (int i = 1; i < 5; ++i)
            v += A[i] * y[k - i];
        y[k] = v;
    }
    for (int k = 0; k < n; ++k)
        x[n - 1 - k] = static_cast<float>(y[k]);
}

} // namespace

// The first pass leaves the row reversed, so the second filters it from the other end, which
// cancels the delay and restores the order. The limit of 150 also keeps the priming run, which
// writes up to y[103], inside the buffer.
void LowPassZeroPhase(float *row, int n)
{
    if (n < 150)
        return;
    std::vector<double> y(static_cast<std::size_t>(n));
    FilterPass(row, n, y);
    FilterPass(row, n, y);
}

int32_t ScoreTraceQuality(const TTillingTrace &trace)
{
    const int rows = trace.GetRowCount();
    const int n = trace.GetColCount();
    if (rows < 2 || n < 20)
        return 0;
    float best = 0;
    std::vector<float> d(static_cast<std::size_t>(n));
    for (int j = 0; j < std::min(rows, 3); ++j) {
        const float *x = trace.GetRow(j);
        std::fill(d.begin(), d.end(), 0.0f);
        // Twice the sample less its neighbours five frames away, so a flat or evenly sloping
        // stretch gives 0, while 50 between 10 and 20 gives 70.
        for (int i = 6; i <= n - 7; ++i)
            d[i] = std::max(0.0f, x[i] + (x[i] - x[i - 5]) - x[i + 5]);
        const auto nth = [&d](std::size_t k) {
            std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
            return d[k];
        };
        const float p90 = nth(static_cast<unsigned>(n) * 9u / 10u);
        // The floor of 2 prevents a division by zero on a quiet row: a p90 of 60 over a median of
        // 0 scores 30.
        const float med = std::max(2.0f, nth(static_cast<unsigned>(n) / 2u));
        best = std::max(best, p90 / med);
    }
    return TruncToInt32(std::min(best, 100.0f));
}

void ScoreTraceQuality(const TTillingTraceList &traces, std::vector<int32_t> &scores)
{
    scores.resize(traces.size());
    for (std::size_t i = 0; i < traces.size(); ++i)
        scores[i] = ScoreTraceQuality(*traces[i]);
}

void SubtractBlockBaseline(TTillingTrace &trace)
{
    constexpr int Block = 300;
    const int n = trace.GetColCount();
    std::vector<std::pair<int, int>> points; // (level, frame)
    for (int channel = 0; channel < std::min(2, trace.GetRowCount()); ++channel) {
        float *v = trace.GetRow(channel);
        std::vector<std::pair<int, int>> anchors; // (frame, level)
        const int blocks = n / Block + 1;
        for (int b = 0; b < blocks; ++b) {
            const int first = b * Block;
            const int size = b + 1 < blocks ? Block : n - first;
            if (size <= 0)
                continue; // a frame count that is a multiple of 300 leaves the last block empty
            points.clear();
            for (int i = first; i < first + size; ++i)
                points.emplace_back(TruncToInt32(v[i]), i);
            std::sort(points.begin(), points.end());
            // The upper-quartile sample of the block, entry 225 of 300, becomes the anchor at its
            // own frame. Blocks do not overlap, so anchor frames rise strictly and the slope below
            // never divides by zero.
            const auto &p = points[static_cast<std::size_t>(TruncToInt32(size * 3 * 0.25))];
            anchors.emplace_back(p.second, p.first);
        }
        if (anchors.empty())
            continue;
        for (std::size_t b = 0; b + 1 < anchors.size(); ++b) {
            const auto [x0, y0] = anchors[b];
            const auto [x1, y1] = anchors[b + 1];
            // Between anchors (100, 40) and (400, 100) the slope is 0.2, so frame 250 loses 70.
            const double slope = double(y1 - y0) / double(x1 - x0);
            for (int x = x0; x < x1; ++x)
                v[x] = static_cast<float>(v[x] - (y0 + (x - x0) * slope));
        }
        const auto [xl, yl] = anchors.back();
        for (int x = xl; x < n; ++x)
            v[x] -= static_cast<float>(yl);
    }
}

float PeakCentroid(const TTillingTrace &trace, int channel, int p)
{
    const float *v = trace.GetRow(channel);
    float w = 0;
    float s = 0;
    // There is no bounds check: p must lie at least 4 frames inside both ends of the row.
    for (int i = p - 4; i <= p + 4; ++i) {
        w += v[i];
        s += v[i] * static_cast<float>(i);
    }
    return w > 10 ? s / w : static_cast<float>(p);
}
