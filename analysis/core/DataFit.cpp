/*
 * Fits constant, linear, exponential and quadratic curves and evaluates them. ClDataFiter::Fit
 * builds the model for a type code, lets it fit itself and keeps it only on success. Linear fits
 * of three or more points and quadratic fits go to wmbind, while the exponential fit turns its
 * data into a straight line for MedianSlopeLineFit. IterativeLinearFit repeats ClLinearFit and
 * CalcMeanSquaredError to drop outliers.
 */
#include "analysis/core/DataFit.h"

#include "analysis/text/TextConvert.h"
#include "model/wmbind/WavemillBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// An unknown code, FitType_None included, gives null; ClDataFiter::Fit then reports failure and
// ClDataFiter::Assign leaves the holder without a model.
std::unique_ptr<ClFit> MakeModel(int type)
{
    switch (type) {
    case FitType_Const: return std::make_unique<ClConstFit>();
    case FitType_Linear: return std::make_unique<ClLinearFit>();
    case FitType_Exp: return std::make_unique<ClExpFit>();
    case FitType_Quadric: return std::make_unique<ClQuadricFit>();
    default: return nullptr;
    }
}

std::string Exponent(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%2.1e", value);
    return text;
}

} // namespace

void ClFit::Assign(const ClFit &source)
{
    mode = source.mode;
    fitted = source.fitted;
    meanSquaredError = source.meanSquaredError;
}

bool ClConstFit::Fit(const double *x, const double *y, int n)
{
    fitted = false;
    if (n <= 0)
        return false;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += y[i];
    // The mean is the constant with the least squared error, so x plays no part.
    a0 = sum / n;
    fitted = true;
    return true;
}

double ClConstFit::Evaluate(double x) const
{
    return a0;
}

void ClConstFit::Assign(const ClFit &source)
{
    ClFit::Assign(source);
    if (const auto *s = dynamic_cast<const ClConstFit *>(&source))
        a0 = s->a0;
}

bool ClLinearFit::Fit(const double *x, const double *y, int n)
{
    fitted = false;
    if (n <= 1)
        return false;
    // Two points determine the line, so neither the mode nor the library is consulted.
    if (n == 2) {
        a1 = (y[1] - y[0]) / (x[1] - x[0]);
        a0 = y[1] - a1 * x[1];
        fitted = true;
        return true;
    }
    if (mode != 0 && mode != 1)
        return false;
    // The library works on a copy, so a failed fit leaves a0 and a1 as they were.
    double coefficients[2] = {a0, a1};
    if (wmbind::LineFit_Float(x, y, n, coefficients, 0) != 1)
        return false;
    a0 = coefficients[0];
    a1 = coefficients[1];
    fitted = true;
    return true;
}

double ClLinearFit::Evaluate(double x) const
{
    return fitted ? a0 + a1 * x : 0.0;
}

void ClLinearFit::Assign(const ClFit &source)
{
    ClFit::Assign(source);
    if (const auto *s = dynamic_cast<const ClLinearFit *>(&source)) {
        a0 = s->a0;
        a1 = s->a1;
    }
}

bool ClQuadricFit::Fit(const double *x, const double *y, int n)
{
    fitted = false;
    double coefficients[3] = {a0, a1, a2};
    if (wmbind::QuadraticFit_Float(x, y, n, coefficients, 0) != 1)
        return false;
    a0 = coefficients[0];
    a1 = coefficients[1];
    a2 = coefficients[2];
    fitted = true;
    return true;
}

double ClQuadricFit::Evaluate(double x) const
{
    return fitted ? a0 + a1 * x + a2 * x * x : 0.0;
}

void ClQuadricFit::Assign(const ClFit &source)
{
    ClFit::Assign(source);
    if (const auto *s = dynamic_cast<const ClQuadricFit *>(&source)) {
        a0 = s->a0;
        a1 = s->a1;
        a2 = s->a2;
    }
}

// Works on logarithms: ln(y - c) = ln A + k x is a straight line with slope k and intercept ln A.
// With c = 0 the points (0, 1), (1, e), (2, e^2) become (0, 0), (1, 1), (2, 2), so A = 1 and k =
// 1. c is an input that the fit does not change.
bool ClExpFit::Fit(const double *x, const double *y, int n)
{
    fitted = false;
    if (n < 3)
        return false;
    std::vector<float> X(static_cast<size_t>(n)), L(static_cast<size_t>(n));
    float xmax = -std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        const double shifted = y[i] - c;
        // The logarithm of a value not above c has no result.
        if (!(shifted > 0))
            return false;
        X[size_t(i)] = float(x[i]);
        L[size_t(i)] = float(std::log(shifted));
        xmax = std::max(xmax, X[size_t(i)]);
    }
    float slope = 0, intercept = 0;
    if (!MedianSlopeLineFit(L, X, slope, intercept))
        return false;
    // An intercept of 35 means an A of about 1.6e15; anything larger is refused.
    if (!std::isfinite(slope) || !std::isfinite(intercept) || intercept > 35)
        return false;
    A = std::exp(double(intercept));
    k = slope;
    // Keeps exp(k x) at the largest x below exp(30), about 1.1e13. On refusal A and k already hold
    // the new values and Evaluate would use them, so the result must be heeded; ClDataFiter::Fit
    // drops the model.
    fitted = k * xmax < 30;
    return fitted;
}

double ClExpFit::Evaluate(double x) const
{
    return c + A * std::exp(k * x);
}

void ClExpFit::Assign(const ClFit &source)
{
    ClFit::Assign(source);
    if (const auto *s = dynamic_cast<const ClExpFit *>(&source)) {
        c = s->c;
        A = s->A;
        k = s->k;
    }
}

double CalcMeanSquaredError(ClFit &model, const double *x, const double *y, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d = model.Evaluate(x[i]) - y[i];
        sum += d * d;
    }
    model.meanSquaredError = n > 0 ? sum / n : 0.0;
    return model.meanSquaredError;
}

ClDataFiter &ClDataFiter::operator=(const ClDataFiter &source)
{
    // Assign begins with Reset, which would destroy the source's model on self-assignment.
    if (this != &source)
        Assign(source);
    return *this;
}

void ClDataFiter::Reset()
{
    m_model.reset();
    m_type = FitType_None;
}

bool ClDataFiter::Fit(int type, const double *x, const double *y, int n)
{
    // The old model goes first, so a failed fit leaves the holder empty rather than with the
    // previous curve.
    Reset();
    std::unique_ptr<ClFit> model = MakeModel(type);
    if (!model)
        return false;
    model->mode = 1;
    if (!model->Fit(x, y, n))
        return false;
    m_model = std::move(model);
    m_type = type;
    return true;
}

double ClDataFiter::Evaluate(double x) const
{
    return m_model && m_model->fitted ? m_model->Evaluate(x) : 0.0;
}

void ClDataFiter::Assign(const ClDataFiter &source)
{
    Reset();
    m_type = source.m_type;
    if (source.m_model) {
        // The same type code gives the same class, so the cast in the model's Assign succeeds and
        // the coefficients are copied too.
        m_model = MakeModel(source.m_type);
        if (m_model)
            m_model->Assign(*source.m_model);
    }
}

std::string ClDataFiter::GetEquationText() const
{
    if (!m_model)
        return std::string();
    // m_type is set together with m_model, so it tells the model's class and a static_cast is
    // enough.
    switch (m_type) {
    case FitType_Const: {
        const auto &m = static_cast<const ClConstFit &>(*m_model);
        return FloatToText(m.a0, 2);
    }
    case FitType_Linear: {
        const auto &m = static_cast<const ClLinearFit &>(*m_model);
        return FloatToText(m.a0, 2) + "+" + Exponent(m.a1) + "x";
    }
    case FitType_Exp: {
        const auto &m = static_cast<const ClExpFit &>(*m_model);
        return FloatToText(m.c, 2) + "+" + Exponent(m.A) + "*exp(" + Exponent(m.k) + "x)";
    }
    case FitType_Quadric: {
        const auto &m = static_cast<const ClQuadricFit &>(*m_model);
        return FloatToText(m.a0, 2) + "+" + Exponent(m.a1) + "x+" + Exponent(m.a2) + "x^2";
    }
    default:
        return std::string();
    }
}

int IterativeLinearFit(const float *x, const float *y, int16_t *keep, int n, float *coefficients, float factor)
{
    if (n <= 0)
        return -1;
    std::vector<int> current(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        keep[i] = 1;
        current[size_t(i)] = i;
    }
    ClLinearFit line;
    std::vector<double> xs, ys;
    // A dropped point never returns, so the loop ends when a pass drops none or the fit fails, as
    // it does with one point left. After a failure the coefficients are unwritten, but keep
    // already shows the points dropped so far.
    for (;;) {
        xs.clear();
        ys.clear();
        for (int i : current) {
            xs.push_back(x[i]);
            ys.push_back(y[i]);
        }
        if (!line.Fit(xs.data(), ys.data(), int(xs.size())))
            return -1;
        // With a mean squared error of 4 and a factor of 1.5 the limit is 3. The error covers only
        // the points still kept, so the limit changes from pass to pass.
        const double limit = std::sqrt(CalcMeanSquaredError(line, xs.data(), ys.data(), int(xs.size()))) * factor;
        std::vector<int> next;
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            if (keep[i] != 1)
                continue;
            if (std::fabs(line.Evaluate(x[i]) - y[i]) > limit) {
                keep[i] = 0;
                changed = true;
            } else {
                next.push_back(i);
            }
        }
        if (!changed)
            break;
        current = std::move(next);
    }
    coefficients[0] = float(line.a0);
    coefficients[1] = float(line.a1);
    return int(current.size());
}

bool MedianSlopeLineFit(const std::vector<float> &y, const std::vector<float> &x, float &slope, float &intercept)
{
    if (x.size() != y.size() || x.empty())
        return false;
    const int n = int(x.size());
    int previous = -1, pivot = 0, candidate = 0;
    std::vector<std::pair<float, float>> slopes; // slope, weight
    std::vector<char> usedAsPivot(x.size(), 0);
    for (int pass = 1;; ++pass) {
        // Passes 1 and 2 both use point 0 as the pivot, because a candidate is first chosen at the
        // end of pass 2.
        if (pass >= 2) {
            previous = pivot;
            pivot = candidate;
        }
        usedAsPivot[size_t(pivot)] = 1;
        slopes.clear();
        for (int i = 0; i < n; ++i) {
            const float dx = x[size_t(i)] - x[size_t(pivot)];
            // Points with nearly the pivot's x, the pivot included, give no usable slope.
            // Weighting by the x distance makes the median slope the one with the least sum of
            // absolute vertical distances for a line through the pivot.
            if (std::fabs(dx) >= 1e-6f)
                slopes.emplace_back((y[size_t(i)] - y[size_t(pivot)]) / dx, std::fabs(dx));
        }
        if (!slopes.empty()) {
            std::stable_sort(slopes.begin(), slopes.end(),
                             [](const auto &a, const auto &b) { return a.first > b.first; });
            float total = 0;
            for (const auto &s : slopes)
                total += s.second;
            float running = 0;
            // Slopes 3, 2, 1 with weights 1, 1, 4 have half the total at 3; the running sums 1, 2,
            // 6 pass it at slope 1.
            for (const auto &s : slopes) {
                running += s.second;
                if (running > total / 2) {
                    slope = s.first;
                    break;
                }
            }
            intercept = y[size_t(pivot)] - x[size_t(pivot)] * slope;
        }
        if (pass >= 2) {
            float best = 0;
            bool found = false;
            for (int i = 0; i < n; ++i) {
                if (i == pivot)
                    continue;
                const float r = std::fabs(y[size_t(i)] - slope * x[size_t(i)] - intercept);
                // Written so that NaN is passed over as well as huge distances. On a tie the later
                // point wins.
                if (!(r <= 1e10f) || (found && r > best))
                    continue;
                best = r;
                candidate = i;
                found = true;
            }
        }
        // Tested before the settled test, so a cycle first seen in pass n + 1 still counts as
        // failure.
        if (pass > n)
            return false;
        // The candidate depends on the pivot alone, so a pivot met again
        // repeats its cycle: the fit has settled.
        if (candidate == previous || (pass >= 2 && usedAsPivot[size_t(candidate)]))
            return true;
    }
}
