#pragma once
// Curve-fit models with a common interface, a holder that owns one model
// chosen by a type code, and two robust straight-line fits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClFit {
public:
    virtual ~ClFit() = default;

    virtual bool Fit(const double *x, const double *y, int n) = 0;
    virtual double Evaluate(double x) const = 0;
    // Copies the base fields; models add their coefficients when the source
    // is of the same class.
    virtual void Assign(const ClFit &source);

    uint8_t mode = 0;
    bool fitted = false;
    double meanSquaredError = 0;
};

// y = a0
class ClConstFit : public ClFit {
public:
    bool Fit(const double *x, const double *y, int n) override;
    double Evaluate(double x) const override;
    void Assign(const ClFit &source) override;
    double a0 = 0;
};

// y = a0 + a1 x
class ClLinearFit : public ClFit {
public:
    bool Fit(const double *x, const double *y, int n) override;
    double Evaluate(double x) const override;
    void Assign(const ClFit &source) override;
    double a0 = 0, a1 = 0;
};

// y = c + A exp(k x); c stays 0 unless assigned.
class ClExpFit : public ClFit {
public:
    bool Fit(const double *x, const double *y, int n) override;
    double Evaluate(double x) const override;
    void Assign(const ClFit &source) override;
    double c = 0, A = 0, k = 0;
};

// y = a0 + a1 x + a2 x^2
class ClQuadricFit : public ClFit {
public:
    bool Fit(const double *x, const double *y, int n) override;
    double Evaluate(double x) const override;
    void Assign(const ClFit &source) override;
    double a0 = 0, a1 = 0, a2 = 0;
};

// Mean of (Evaluate(x) - y)^2 over n >= 1 points; stored in the model.
double CalcMeanSquaredError(ClFit &model, const double *x, const double *y, int n);

// Fit type codes of the holder.
enum : int { FitType_None = -1, FitType_Const = 0, FitType_Linear = 1, FitType_Exp = 2, FitType_Quadric = 3 };

class ClDataFiter {
public:
    ClDataFiter() = default;
    ClDataFiter(const ClDataFiter &source) { Assign(source); }
    ClDataFiter &operator=(const ClDataFiter &source);
    virtual ~ClDataFiter() { Reset(); }

    void Reset();
    bool Fit(int type, const double *x, const double *y, int n);
    // 0 without a fitted model.
    double Evaluate(double x) const;
    void Assign(const ClDataFiter &source);
    std::string GetEquationText() const;
    ClFit *GetModel() const { return m_model.get(); }
    int GetType() const { return m_type; }

private:
    std::unique_ptr<ClFit> m_model;
    int m_type = FitType_None;
};

// Least-squares line with repeated rejection of points farther than factor x
// the rms from it; keep receives 1 for every point kept. Returns the number
// of points kept, or -1.
int IterativeLinearFit(const float *x, const float *y, int16_t *keep, int n, float *coefficients, float factor);

// Line through a pivot with the weighted median of the slopes to the other
// points, the pivot moving to the best-fitting point until it swings back.
bool MedianSlopeLineFit(const std::vector<float> &y, const std::vector<float> &x, float &slope, float &intercept);
