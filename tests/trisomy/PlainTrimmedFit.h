#pragma once
// The trimmed slope fit written plainly, as the reference of FitTrimmedSlope:
// before every drop the slope from the sums of the remaining points (less
// each dropped point's terms) and a scan of all of them for the worst
// residual, the first of equal ones.

#include "model/base/PeakSites.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct St_PlainTrimmedFit {
    bool result = false;
    float slope = 0;
    std::vector<float> x, y; // the kept points, in input order
};

inline St_PlainTrimmedFit PlainTrimmedFit(std::vector<float> x, std::vector<float> y, float keepFraction, float slope,
                                          int exponential)
{
    St_PlainTrimmedFit fit;
    fit.slope = slope;
    const size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    if (n < 2) {
        fit.x = x;
        fit.y = y;
        return fit;
    }
    fit.result = true;
    const size_t keep = std::max<size_t>(2, size_t(TruncToInt32(float(n) * keepFraction + 0.5f)));
    std::vector<double> fy(n);
    double xy = 0, sx = 0, xx = 0;
    for (size_t i = 0; i < n; ++i) {
        fy[i] = exponential ? std::log(double(y[i])) : double(y[i]);
        xy += double(x[i]) * fy[i];
        sx += x[i];
        xx += double(x[i]) * x[i];
    }
    std::vector<char> removed(n, 0);
    for (size_t remaining = n; remaining > keep; --remaining) {
        fit.slope = xx > 1e-6f ? float(exponential ? xy / xx : (xy - sx) / xx) : 0.0f;
        float worst = 0;
        size_t at = n;
        for (size_t i = 0; i < n; ++i) {
            if (removed[i])
                continue;
            const float model = exponential ? std::exp(fit.slope * x[i]) : 1.0f + fit.slope * x[i];
            const float residual = std::fabs(y[i] - model);
            if (residual > worst) {
                worst = residual;
                at = i;
            }
        }
        if (at == n)
            break;
        removed[at] = 1;
        xy -= double(x[at]) * fy[at];
        sx -= x[at];
        xx -= double(x[at]) * x[at];
    }
    for (size_t i = 0; i < n; ++i)
        if (!removed[i]) {
            fit.x.push_back(x[i]);
            fit.y.push_back(y[i]);
        }
    return fit;
}
