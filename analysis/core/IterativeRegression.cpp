/*
 * Fits a straight line to points, rejects those far from it, and rates each point against a
 * Student-t prediction band. Calculate copies its input, picks a starting set and then repeats
 * fit, residual statistics and set update until the set size settles; CalculateAll trims outliers
 * and fits once. Both finish with ClassifyAgainstBand and then ApplyRatioLimits, which works on
 * the statuses just written. The steps hand results on through a, b, sd, sumX2 and df, so FitLine
 * must come before ComputeResidualStats and both before the classification.
 */
#include "analysis/core/IterativeRegression.h"

#include "analysis/core/Distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The band iteration normally settles in a few passes; a set that keeps
// swinging between two states is given up as a failed fit.
constexpr int kMaxBandPasses = 10000;

bool Contains(const std::vector<int> &set, int i)
{
    return std::find(set.begin(), set.end(), i) != set.end();
}

} // namespace

ClIterativeRegression::ClIterativeRegression() = default;

// Ordinary least squares over the indices in set. On false, a and b still hold the previous fit.
// The residual statistics are zeroed here, so ComputeResidualStats has to follow before sd or
// sumX2 is used.
bool ClIterativeRegression::FitLine(const std::vector<int> &set)
{
    sumX2 = 0;
    sd = 0;
    seMean = 0;
    if (!withIntercept) {
        float sxy = 0, sxx = 0;
        for (int i : set) {
            sxy += x[i] * y[i];
            sxx += x[i] * x[i];
        }
        if (sxx <= 1e-7f)
            return false;
        a = sxy / sxx;
        b = 0;
        return true;
    }
    const float n = float(set.size());
    float sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i : set) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // The determinant vanishes when the x values are all equal. For (1,2), (2,4), (3,6) it is 3 *
    // 14 - 6 * 6 = 6, which gives a = (3 * 28 - 6 * 12) / 6 = 2 and b = 0.
    const float d = n * sxx - sx * sx;
    if (d <= 1e-7f)
        return false;
    a = (n * sxy - sx * sy) / d;
    b = (sy - a * sx) / n;
    return true;
}

void ClIterativeRegression::ComputeResidualStats(const std::vector<int> &set)
{
    float sumR2 = 0;
    sumX2 = 0;
    maxResidual = 0;
    for (int i : set) {
        const float r = std::fabs(y[i] - a * x[i] - b);
        sumX2 += x[i] * x[i];
        maxResidual = std::max(maxResidual, r);
        sumR2 += r * r;
    }
    const size_t size = set.size();
    sd = size >= 2 ? std::sqrt(sumR2 / float(size - 1)) : 0.0f;
    seMean = size > 0 ? sd / std::sqrt(float(size)) : 0.0f;
}

// Drops the point with the largest residual, one at a time, and refits before each choice, since
// one outlier can tilt the line and make good points look bad. The last removal is not followed by
// a fit, so callers must run FitLine again.
bool ClIterativeRegression::TrimOutliers(std::vector<int> &set, float trimFraction)
{
    if (set.size() < 2)
        return false;
    // Rounds to the nearest count: 10 points with a fraction of 0.75 give 7.5 + 0.5 = 8, so two
    // are dropped. The target is at least two points.
    size_t target = size_t(std::max(0.0f, float(set.size()) * trimFraction + 0.5f));
    target = std::max<size_t>(target, 2);
    while (set.size() > target) {
        if (!FitLine(set))
            return false;
        ComputeResidualStats(set);
        size_t worst = set.size();
        float largest = 0;
        for (size_t k = 0; k < set.size(); ++k) {
            const int i = set[k];
            const float r = std::fabs(y[i] - (a * x[i] + b));
            if (r > largest) {
                largest = r;
                worst = k;
            }
        }
        if (worst == set.size())
            break;
        set.erase(set.begin() + long(worst));
    }
    return true;
}

void ClIterativeRegression::ClassifyAgainstBand()
{
    const size_t n = x.size();
    predSE.assign(n, 0.0f);
    probability.assign(n, 0.0f);
    band.resize(n);
    const float t = StudentTQuantile(p, df);
    for (size_t i = 0; i < n; ++i) {
        // The band widens with x. A point left out of the fit at x = 6, with sumX2 = 12 and sd =
        // 0.1, gets sqrt(36 / 12 + 1) * 0.1 = 0.2.
        predSE[i] = std::sqrt(x[i] * x[i] / sumX2 + 1.0f) * sd;
        band[i] = std::max(t * predSE[i], minBand);
        const float r = std::fabs(y[i] - a * x[i] - b);
        probability[i] = predSE[i] > 0 ? StudentTProbability(df, r / predSE[i]) : 1.0f;
        if (status[i] != StatusReference && status[i] != StatusInvalid)
            status[i] = r <= band[i] ? StatusInside : StatusOutside;
    }
}

void ClIterativeRegression::ApplyRatioLimits()
{
    if (!ratioLimits)
        return;
    for (size_t i = 0; i < x.size(); ++i) {
        if (status[i] != StatusOutside)
            continue;
        const float ratio = y[i] / x[i];
        if (ratio >= ratioLow && ratio <= ratioHigh)
            status[i] = StatusInside;
    }
}

// References that miss the band yet correlate strongly with each other describe a line of their
// own, which contradicts the fit. At least five references are needed, with three or more, and at
// least k / 2, outside: 4 of 9 are enough. calculated must already be true, or GetPointStatus
// returns 0 and each reference counts as outside.
bool ClIterativeRegression::IsReferenceConsistent() const
{
    std::vector<float> rx, ry;
    int out = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (status[i] != StatusReference)
            continue;
        rx.push_back(x[i]);
        ry.push_back(y[i]);
        if (GetPointStatus(int(i)) != 2)
            ++out;
    }
    const int k = int(rx.size());
    if (k >= 5 && out >= 3 && out >= k / 2)
        return std::fabs(PearsonCorrelation(rx, ry)) < 0.9f;
    return true;
}

bool ClIterativeRegression::Calculate(const float *xs, const float *ys, const int *flags, int n, float prob,
                                      bool intercept, bool all, float trimFraction, float minimumBand, float low,
                                      float high, bool limits, bool allowSecondPass)
{
    calculated = false;
    p = prob;
    withIntercept = intercept;
    useAll = all;
    minBand = minimumBand;
    ratioLow = low;
    ratioHigh = high;
    ratioLimits = limits;
    a = b = sumX2 = sd = seMean = 0;
    const size_t count = size_t(std::max(n, 0));
    x.assign(xs, xs + count);
    y.assign(ys, ys + count);
    refFlags.assign(flags, flags + count);
    band.assign(count, 0.0f);
    status.assign(count, StatusOutside);

    int validReferences = 0;
    for (size_t i = 0; i < count; ++i) {
        if (x[i] < 1e-6f || y[i] < 1e-6f) {
            status[i] = StatusInvalid;
        } else if (refFlags[i] != 0) {
            status[i] = StatusReference;
            ++validReferences;
        }
    }
    if (validReferences < 3)
        useAll = true;

    std::vector<int> set;
    for (size_t i = 0; i < count; ++i) {
        if (useAll ? status[i] != StatusInvalid : status[i] == StatusReference)
            set.push_back(int(i));
    }
    if (set.size() < 3)
        return false;
    // Trimming may take references out too; they keep StatusReference, while other trimmed points
    // stay StatusOutside. Both can rejoin in the band passes.
    if (useAll && !TrimOutliers(set, trimFraction))
        return false;
    for (int i : set) {
        if (status[i] != StatusReference)
            status[i] = StatusInside;
    }
    if (set.size() < 3)
        return false;

    for (int pass = 0;; ++pass) {
        if (pass == kMaxBandPasses)
            return false;
        const size_t m0 = set.size();
        if (m0 < 3)
            return false;
        if (!FitLine(set))
            return false;
        ComputeResidualStats(set);
        maxBand = 0;
        const float t = StudentTQuantile(p, int(m0) - 2);
        for (size_t k = 0; k < count; ++k) {
            const int i = int(k);
            // When the fit rests on references alone, they stay in the set whatever their
            // distance; other points come and go.
            if (status[k] == StatusInvalid || (status[k] == StatusReference && !useAll))
                continue;
            // A nearly exact fit has almost no band, so a small fixed half-width keeps rounding
            // errors from throwing points out. minBand plays no part until ClassifyAgainstBand.
            const float half = sd >= 1e-10f ? t * sd * std::sqrt(x[k] * x[k] / sumX2 + 1.0f) : 1e-5f;
            maxBand = std::max(maxBand, half);
            const float pred = a * x[k] + b;
            if (pred - half < y[k] && y[k] < pred + half && status[k] != StatusInside) {
                if (!Contains(set, i))
                    set.push_back(i);
                if (status[k] != StatusReference)
                    status[k] = StatusInside;
            } else if (y[k] < pred - half || y[k] > pred + half) {
                if (status[k] != StatusOutside && Contains(set, i)) {
                    set.erase(std::find(set.begin(), set.end(), i));
                    if (status[k] != StatusReference)
                        status[k] = StatusOutside;
                }
            }
        }
        if (set.size() == m0)
            break;
    }

    // The loop compares set sizes only, so the last pass may have exchanged points; the statistics
    // are taken again for the final set while a and b stay.
    ComputeResidualStats(set);
    df = int(set.size()) - 2;
    ClassifyAgainstBand();
    ApplyRatioLimits();
    calculated = true;

    if (all && allowSecondPass && !IsReferenceConsistent()) {
        // The nested call overwrites this object's fields, hence the copy. Passing false for
        // allowSecondPass limits the recursion to one redo, and a contradiction implies five valid
        // references, so that redo does not fall back to useAll.
        const ClIterativeRegression firstPass = *this;
        if (!Calculate(xs, ys, flags, n, prob, intercept, false, trimFraction, minimumBand, low, high, limits,
                       false))
            *this = firstPass;
    }
    return true;
}

// There are no band passes here: after one trim and one fit, the trimmed points are classified
// along with the rest.
bool ClIterativeRegression::CalculateAll(const float *xs, const float *ys, int n, float prob, float trimFraction,
                                         bool intercept, float minimumBand, float low, float high, bool limits)
{
    calculated = false;
    minBand = minimumBand;
    ratioLow = low;
    ratioHigh = high;
    ratioLimits = limits;
    if (n < 2)
        return false;
    p = prob;
    withIntercept = intercept;
    x.assign(xs, xs + n);
    y.assign(ys, ys + n);
    status.assign(size_t(n), StatusOutside);
    band.assign(size_t(n), 0.0f);

    std::vector<int> set;
    for (int i = 0; i < n; ++i) {
        if (x[i] >= 1e-6f && y[i] >= 1e-6f)
            set.push_back(i);
        else
            status[i] = StatusInvalid;
    }
    if (!TrimOutliers(set, trimFraction) || set.size() < 3)
        return false;
    if (!FitLine(set))
        return false;
    ComputeResidualStats(set);
    df = int(set.size()) - 2;
    ClassifyAgainstBand();
    ApplyRatioLimits();
    calculated = true;
    return true;
}

// StatusInside returns at once, which also covers points that ApplyRatioLimits let in. References
// keep their own code and are judged here. With ratio limits a point must break both tests: at x =
// 10 and ratioHigh = 1.2, y = 13 gives 3 only if it is above the band too.
int ClIterativeRegression::GetPointStatus(int i) const
{
    if (!calculated || i < 0 || size_t(i) >= x.size())
        return 0;
    if (status[i] == StatusInside)
        return 2;
    const float line = a * x[i] + b;
    const bool above = y[i] > line + band[i];
    const bool below = y[i] < line - band[i];
    if (!ratioLimits) {
        if (above)
            return 3;
        if (below)
            return 1;
        return 2;
    }
    if (above && y[i] > x[i] * ratioHigh)
        return 3;
    if (below && y[i] < x[i] * ratioLow)
        return 1;
    return 2;
}

float ClIterativeRegression::GetUpperLimit(int i) const
{
    if (i < 0 || size_t(i) >= x.size() || size_t(i) >= band.size())
        return 0.0f;
    return a * x[i] + b + band[i];
}

float ClIterativeRegression::GetLowerLimit(int i) const
{
    if (i < 0 || size_t(i) >= x.size() || size_t(i) >= band.size())
        return 0.0f;
    return a * x[i] + b - band[i];
}

float PearsonCorrelation(const std::vector<float> &xs, const std::vector<float> &ys)
{
    const size_t n = std::min(xs.size(), ys.size());
    if (n == 0)
        return 0.0f;
    float mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= float(n);
    my /= float(n);
    float sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        const float dx = xs[i] - mx, dy = ys[i] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // A constant vector has no correlation.
    const float spread = std::sqrt(sxx * syy);
    return spread > 0.0f ? sxy / spread : std::numeric_limits<float>::quiet_NaN();
}
