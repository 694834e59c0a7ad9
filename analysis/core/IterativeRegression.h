#pragma once
// Straight-line fit with outlier rejection and a prediction band; each point
// is classified inside, above or below the band.

#include <vector>

class ClIterativeRegression {
public:
    ClIterativeRegression();

    // Fits the reference points (refFlags non-zero), or every valid point with
    // trimming when useAll is set or fewer than three references are valid.
    // With allowSecondPass, a fit that its references contradict is redone on
    // the references; when that redo fails the first fit stays.
    bool Calculate(const float *xs, const float *ys, const int *flags, int n, float prob, bool intercept,
                   bool all, float trimFraction, float minimumBand, float low, float high, bool limits,
                   bool allowSecondPass);
    // The same without reference points.
    bool CalculateAll(const float *xs, const float *ys, int n, float prob, float trimFraction, bool intercept,
                      float minimumBand, float low, float high, bool limits);

    bool IsCalculated() const { return calculated; }
    // 0 not calculated or no such point, 1 below the band, 2 inside, 3 above.
    int GetPointStatus(int i) const;
    float GetUpperLimit(int i) const;
    float GetLowerLimit(int i) const;

    // Stored point codes.
    enum { StatusOutside = 0, StatusReference = 1, StatusInside = 2, StatusInvalid = 3 };

    float p = 0;
    float minBand = 0;
    bool withIntercept = false;
    bool useAll = true;
    float a = 0;
    float b = 0;
    float seMean = 0;
    float sd = 0;
    float maxResidual = 0;
    float maxBand = 0;
    float ratioLow = 0;
    float ratioHigh = 0;
    bool ratioLimits = false;
    int df = 0;
    std::vector<float> x;
    std::vector<float> y;
    std::vector<int> refFlags;
    std::vector<float> band;
    std::vector<float> probability;
    std::vector<int> status;
    float sumX2 = 0;
    std::vector<float> predSE;
    bool calculated = false;

private:
    bool FitLine(const std::vector<int> &set);
    void ComputeResidualStats(const std::vector<int> &set);
    bool TrimOutliers(std::vector<int> &set, float trimFraction);
    void ApplyRatioLimits();
    bool IsReferenceConsistent() const;
    void ClassifyAgainstBand();
};

class ClIterativeRegression_Increment : public ClIterativeRegression {};
class ClIterativeRegression_Decrement : public ClIterativeRegression {};

// Correlation coefficient of two vectors of equal length; NaN when either is
// constant, 0 when they are empty.
float PearsonCorrelation(const std::vector<float> &xs, const std::vector<float> &ys);
