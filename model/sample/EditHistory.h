#pragma once
// The sample's edit histories: one list of allele edits per allele peak and
// one list of calibration edits. Items stream as the 168-byte stamped header
// followed by their old value.

#include "analysis/core/SizePoint.h"
#include "model/base/PeakRecords.h"
#include "model/base/PointerArray.h"
#include "security/history/OperationHistory.h"

#include <vector>

// Old value: the allele peak before the edit (172-byte stored form).
class St_AlleleEditHistoryItem : public St_RecoverableOperationHistoryItem<St_AllelePeak> {
public:
    St_AlleleEditHistoryItem() = default;
    // Stamps time and user; operation = the edit kind's name; the text is cut to its field.
    St_AlleleEditHistoryItem(uint8_t kind, const char *text, const St_AllelePeak &peak);
    St_AlleleEditHistoryItem(const St_AlleleEditHistoryItem &source) : St_AlleleEditHistoryItem() { *this = source; }
    St_AlleleEditHistoryItem &operator=(const St_AlleleEditHistoryItem &source);

    int GetValueTexts(std::vector<std::string> &texts) const override;
    int GetValueTitles(std::vector<std::string> &titles) const override;
    bool IsValid() const override { return OldValue.Dye >= 0; }

protected:
    bool WriteValue(std::ostream &out) const override;
    bool ReadValue(std::istream &in) override;
};

// Old value: the matched points (scan, size in tenths) before the edit; int32
// count and count pairs of int32.
class St_CalibrationEditHistoryItem : public St_RecoverableOperationHistoryItem<std::vector<St_Point>> {
public:
    St_CalibrationEditHistoryItem() = default;
    St_CalibrationEditHistoryItem(const St_CalibrationEditHistoryItem &source) : St_CalibrationEditHistoryItem()
    {
        *this = source;
    }
    St_CalibrationEditHistoryItem &operator=(const St_CalibrationEditHistoryItem &source);

    int GetValueTexts(std::vector<std::string> &texts) const override;
    int GetValueTitles(std::vector<std::string> &titles) const override;
    bool IsValid() const override { return !OldValue.empty(); }

protected:
    bool WriteValue(std::ostream &out) const override;
    bool ReadValue(std::istream &in) override;
};

using St_AlleleEditHistory = ClPointerArray<St_AlleleEditHistoryItem>;
using St_CalibrationEditHistory = ClPointerArray<St_CalibrationEditHistoryItem>;
