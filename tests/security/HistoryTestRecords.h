/*
 * Supplies concrete record types and a sample peak, so that history code can be run on real
 * values. A record turns its old value into texts and titles for display and writes or reads it
 * behind the common header through WriteValue and ReadValue. The peak record leaves both jobs to
 * the peak functions, while the points record carries its own small format and has no titles.
 */
#pragma once
// History records for the viewer tests: one over an allele peak, shown as its
// peak-table row, and one over a list of scan/size points.

#include "model/base/PeakRecords.h"
#include "security/history/OperationHistory.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <istream>
#include <ostream>

class St_TestPeakItem : public St_RecoverableOperationHistoryItem<St_AllelePeak> {
public:
    // The texts line up one to one with the titles from GetValueTitles, since both come from the
    // peak table.
    int GetValueTexts(std::vector<std::string> &texts) const override
    {
        OldValue.GetTableRow(texts);
        return static_cast<int>(texts.size());
    }
    int GetValueTitles(std::vector<std::string> &titles) const override
    {
        // The widths are required by the call but not used here.
        std::vector<int> widths;
        GetPeakTableColumns(titles, widths);
        return static_cast<int>(titles.size());
    }
    // A Dye of -1 marks a peak that holds no usable value.
    bool IsValid() const override { return OldValue.Dye != -1; }

protected:
    bool WriteValue(std::ostream &out) const override
    {
        // The stream's state is the result, so a failed write is reported through it.
        WriteAllelePeak(out, OldValue);
        return static_cast<bool>(out);
    }
    bool ReadValue(std::istream &in) override { return ReadAllelePeak(in, OldValue); }
};

// Old value streamed as an int32 count and that many (int32, int32) pairs,
// the count bounded by the bytes present.
class St_TestPointsItem : public St_RecoverableOperationHistoryItem<std::vector<std::pair<std::int32_t, std::int32_t>>> {
public:
    using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // One text per point, scan and size joined by a slash: {1234, 2500} gives "1234/2500".
    int GetValueTexts(std::vector<std::string> &texts) const override
    {
        texts.clear();
        for (const auto &p : OldValue)
            texts.push_back(std::to_string(p.first) + "/" + std::to_string(p.second));
        return static_cast<int>(texts.size());
    }
    int GetValueTitles(std::vector<std::string> &titles) const override
    {
        // Clearing matters as much as the 0: a reused vector must not keep the titles of another
        // record.
        titles.clear();
        return 0;
    }
    // An empty list counts as a valid old value.
    bool IsValid() const override { return true; }

protected:
    bool WriteValue(std::ostream &out) const override
    {
        // Count first, then 8 bytes per point, so two points take 4 + 16 = 20 bytes.
        if (!WriteHistoryInt32(out, static_cast<std::int32_t>(OldValue.size())))
            return false;
        for (const auto &p : OldValue)
            if (!WriteHistoryInt32(out, p.first) || !WriteHistoryInt32(out, p.second))
                return false;
        return true;
    }
    bool ReadValue(std::istream &in) override
    {
        std::int32_t n = 0;
        // The 8 is the size of one point. It lets the count be checked against the bytes left
        // before the vector below is allocated.
        if (!ReadHistoryCount(in, 8, n))
            return false;
        Points points(static_cast<std::size_t>(n));
        for (auto &p : points)
            if (!ReadHistoryInt32(in, p.first) || !ReadHistoryInt32(in, p.second))
                return false;
        // Points are collected in a local vector and moved in only once all were read, so a stream
        // cut in the middle leaves OldValue as it was.
        OldValue = std::move(points);
        return true;
    }
};

// A stamped record without an old value.
class St_TestPlainItem : public St_OperationHistoryItem {};

// Only height and area vary between test peaks; with the other fields fixed, any difference
// between two of them comes from these two values.
inline St_AllelePeak TestPeak(int height, int area)
{
    St_AllelePeak peak;
    peak.Dye = 1;
    peak.Position = 1523;
    peak.Height = height;
    peak.Start = 1500;
    peak.End = 1540;
    peak.Area = area;
    peak.Size = 152.3f;
    peak.Difference = 0.12f;
    peak.Score = 42.0f;
    peak.QualityClass = qcPass;
    peak.SetMarkerName("D8S1179");
    peak.SetAlleleName("13");
    return peak;
}
