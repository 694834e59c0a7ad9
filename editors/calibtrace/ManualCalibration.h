#pragma once
// The logic of the two small dialogs that give sizes to the peaks of the
// calibration trace: the size editor of one peak ("Calibration Editor") and
// the manual calibration grid ("Manual Calibration"). Neither touches a
// sample; the trace applies what they return.

#include <functional>
#include <string>
#include <vector>

// The size editor's text of a size: one decimal, empty below 0.
std::string CaliSizeEditorText(float size);
// The size editor's check at OK: false ("Invalid value!") when the text is
// no number or its whole part is negative.
bool CheckCaliSizeText(const std::string &text, float &size);

struct St_ManualValidation {
    bool Ok = true;
    int FailedRow = -1; // 0-based data row
    std::string Message;
};

class ClManualCalibration {
public:
    // Standard sizes (bp, ascending), peak scans and per peak its size (bp,
    // -1 none); sizes of another count become -1 for every peak.
    void SetData(const std::vector<float> &standardSizes, const std::vector<int> &peaks,
                 const std::vector<float> &sizes);
    void GetData(std::vector<int> &peaks, std::vector<float> &sizes) const;

    // The list of standard sizes and the grid's cells.
    std::vector<std::string> StandardSizeTexts() const;
    int RowCount() const { return int(m_peaks.size()); }
    std::string PeakText(int row) const;
    std::string SizeText(int row) const;

    // Checks the grid's texts row by row and stores the sizes of the rows
    // that pass (also those before a failing row).
    St_ManualValidation Validate(const std::vector<std::string> &peakTexts,
                                 const std::vector<std::string> &sizeTexts);
    // Back to the data handed in.
    void Restore();
    // Standard sizes for the peaks without one, from those with one.
    void AutoComplete();
    void ClearSizes();

    const std::vector<float> &StandardSizes() const { return m_standardSizes; }

private:
    std::vector<float> m_standardSizes;
    std::vector<int> m_peaks;
    std::vector<int> m_initialPeaks;
    std::vector<float> m_sizes;
    std::vector<float> m_initialSizes;
};
