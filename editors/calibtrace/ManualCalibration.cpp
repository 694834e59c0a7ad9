/*
 * Keeps a working list of peak scans with a parallel list of sizes, where -1 means no size, plus a
 * copy of both as handed in. SetData fills all four, Validate overwrites the working lists from
 * the grid's texts, AutoComplete and ClearSizes work on them, and Restore copies the initial lists
 * back. The free functions convert between a size and its text for the editor of a single peak.
 */
#include "editors/calibtrace/ManualCalibration.h"

#include "analysis/core/CalibrationRefit.h"
#include "analysis/text/TextConvert.h"
#include "platform/exceptions/Exceptions.h"

#include <cmath>
#include <cstdio>

namespace {

// Callers pass floats, and even the largest needs only 42 characters in this format, so the buffer
// holds it.
std::string OneDecimal(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Rounds to whole tenths so that sizes compare as integers: 139.1 stored as a float differs from
// 139.1 parsed as a double, yet both give 1391.
int Tenths(double size)
{
    return int(std::trunc(size * 10 + 0.5));
}

} // namespace

std::string CaliSizeEditorText(float size)
{
    return size < 0 ? std::string() : OneDecimal(size);
}

bool CheckCaliSizeText(const std::string &text, float &size)
{
    double value = 0;
    try {
        value = TextToFloat(text);
    } catch (const EConvertError &) {
        return false;
    }
    if (!std::isfinite(value) || std::trunc(value) < 0)
        return false;
    // Written only after both checks, so the caller's size is unchanged on failure.
    size = float(value);
    return true;
}

void ClManualCalibration::SetData(const std::vector<float> &standardSizes, const std::vector<int> &peaks,
                                  const std::vector<float> &sizes)
{
    m_standardSizes = standardSizes;
    m_peaks = m_initialPeaks = peaks;
    m_sizes = sizes;
    if (m_sizes.size() != m_peaks.size())
        m_sizes.assign(m_peaks.size(), -1.0f);
    // Copied after the count repair, so Restore brings back lists of equal length.
    m_initialSizes = m_sizes;
}

void ClManualCalibration::GetData(std::vector<int> &peaks, std::vector<float> &sizes) const
{
    peaks = m_peaks;
    sizes = m_sizes;
}

std::vector<std::string> ClManualCalibration::StandardSizeTexts() const
{
    std::vector<std::string> texts;
    for (float size : m_standardSizes)
        texts.push_back(OneDecimal(size));
    return texts;
}

std::string ClManualCalibration::PeakText(int row) const
{
    return std::to_string(m_peaks[size_t(row)]);
}

std::string ClManualCalibration::SizeText(int row) const
{
    return CaliSizeEditorText(m_sizes[size_t(row)]);
}

St_ManualValidation ClManualCalibration::Validate(const std::vector<std::string> &peakTexts,
                                                  const std::vector<std::string> &sizeTexts)
{
    St_ManualValidation result;
    std::string message = "Invalid value!";
    // Starts far below zero so that the first sized row passes. Rows without a size leave it
    // alone, so the order is checked across gaps.
    double previous = -999999;
    const int rows = std::min(int(peakTexts.size()), int(sizeTexts.size()));
    m_peaks.resize(size_t(rows));
    m_sizes.resize(size_t(rows), -1.0f);
    for (int row = 0; row < rows; ++row) {
        bool failed = false;
        try {
            m_peaks[size_t(row)] = TextToInt(peakTexts[size_t(row)]);
            const std::string &text = sizeTexts[size_t(row)];
            if (text.empty()) {
                m_sizes[size_t(row)] = -1.0f;
            } else {
                const double value = TextToFloat(text);
                bool known = false;
                for (float size : m_standardSizes)
                    known = known || Tenths(size) == Tenths(value);
                if (!known) {
                    message = "The value doesn't exist in standard size.";
                    failed = true;
                } else if (!(previous < value)) {
                    message = "The value is less than previous size.";
                    failed = true;
                } else {
                    m_sizes[size_t(row)] = float(value);
                    previous = std::trunc(value);
                }
            }
            // Scans must rise strictly from row to row; this failure keeps the default message.
            if (!failed && row > 0 && m_peaks[size_t(row)] <= m_peaks[size_t(row - 1)])
                failed = true;
        } catch (const EConvertError &) {
            failed = true;
        }
        if (failed) {
            result.Ok = false;
            result.FailedRow = row;
            result.Message = message;
            // Rows behind the failing one keep their earlier values, while those already read stay
            // changed.
            return result;
        }
    }
    return result;
}

void ClManualCalibration::Restore()
{
    m_peaks = m_initialPeaks;
    m_sizes = m_initialSizes;
}

void ClManualCalibration::AutoComplete()
{
    std::vector<int> heights;
    RefitStandardAssignment(m_standardSizes, m_peaks, m_sizes, heights, false);
}

void ClManualCalibration::ClearSizes()
{
    m_sizes.assign(m_peaks.size(), -1.0f);
}
