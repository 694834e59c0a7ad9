#pragma once
// Synthetic traces with Gaussian peaks at known places.

#include <cmath>
#include <vector>

struct St_TestPeak {
    double centre;
    double height;
    double sigma;
};

inline std::vector<int> MakeTrace(int length, const std::vector<St_TestPeak> &peaks, int baseline = 0)
{
    std::vector<int> trace(size_t(length), baseline);
    for (int i = 0; i < length; ++i) {
        double v = baseline;
        for (const St_TestPeak &p : peaks) {
            const double d = (i - p.centre) / p.sigma;
            v += p.height * std::exp(-0.5 * d * d);
        }
        trace[size_t(i)] = int(v);
    }
    return trace;
}

// Adds a small deterministic ripple so that noise maxima exist.
inline void AddRipple(std::vector<int> &trace, int amplitude)
{
    for (size_t i = 0; i < trace.size(); ++i)
        trace[i] += int((i * 7919u) % unsigned(2 * amplitude + 1)) - amplitude;
}
