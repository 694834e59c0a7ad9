#pragma once
// Redraws a trace from the scan axis onto the size axis, one point per tenth
// of a base pair, through the matched size-standard points.

#include "analysis/core/Interpolation.h"
#include "analysis/core/SizePoint.h"

#include <span>
#include <vector>

// Calibration curve selector: 1 piecewise cubic, anything else Local Southern.
enum : int { SizeAlign_LocalSouthern = 0, SizeAlign_Cubic = 1 };

// The scan-to-size map of one calibration, worked out once for traces of one
// length (every dye of a sample) and applied to each.
class ClSizeCalibration {
public:
    // False when no trace can be resampled: fewer than 10 scans, no points,
    // points outside the trace, two points that do not rise, or a failed
    // interpolation. One point prepares a shift that reports failure.
    bool Prepare(std::span<const St_Point> points, int scanCount, int method);
    // Replaces a trace of the prepared length by its resampled form; false,
    // leaving it as it was, for another length or a failed interpolation.
    bool Resample(std::vector<int> &trace) const;

private:
    enum class En_Mode { None, Shift, Linear, Curve };
    En_Mode m_mode = En_Mode::None;
    long m_scans = 0;
    St_Point m_first, m_last;
    // Curve: sizes at the h grid scans, the size grid of tenths F..L and the scale.
    std::vector<double> m_gridSizes;
    std::vector<double> m_sizeGrid;
    double m_scansPerTenth = 0;
    long m_firstScan = 0, m_lastScan = 0;
    long m_firstTenth = 0, m_lastTenth = 0;
    // Intensities from the grid scans onto the size grid; not ready when that curve fails.
    ClCubicCurvePlan m_intensityCurve;
    bool m_intensityCurveReady = false;
    // The scans (-1 for a 0) and fractions of the tenths before F and after L.
    std::vector<long> m_edgeScans;
    std::vector<double> m_edgeFractions;
};

// Replaces the trace by its resampled form. With three or more points the
// sizes come from the selected curve and the intensities from the cubic
// curve. Two rising points map linearly; one point only shifts the trace and
// reports failure. Fails, leaving the trace as it was, for traces shorter than
// 10 points, no points, points outside the trace or a failed interpolation.
bool ResampleToSizeAxis(std::span<const St_Point> points, std::vector<int> &trace, int method);
