#pragma once
// Microsatellite instability: every sample compared, bin by bin, with the
// reference sample of its group. A unit picks its own peaks in the panel's bin
// windows, drops peaks that are too low, below the marker's local maximum or
// stutters, and scores each bin by log2 of the normalised quantity ratio: loss,
// gain or equivalent per bin, "POS" or "NEG" per marker.

#include "model/sample/EditHistory.h"
#include "modules/instability/groups/SampleGroupFile.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"

#include <cstdint>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClSample;

// The comparison options with the MSI thresholds; they live in the module's
// "MSI" settings section: loaded on construction, stored on destruction.
class St_MSIOptions : public St_TraceCompareOption {
public:
    St_MSIOptions();
    ~St_MSIOptions() override;
    St_MSIOptions(const St_MSIOptions &) = delete;
    St_MSIOptions &operator=(const St_MSIOptions &) = delete;

    // The "MSI" block, then the base fields from the shared comparison settings.
    void LoadFromSettings() override;
    // The "MSI" block only: the shared comparison settings belong to the MLPA analysis.
    void StoreToSettings() const override;

    int MinIntensity = 100;
    float MinLocalPercent = 0.15f; // fraction of the marker's highest value
    float LeftStutterPercent = 0.8f;
    float RightStutterPercent = 0.4f;
    bool DoFilterStutter = true;
    int QuantifyByMethod = 0; // 0 peak height, 1 peak area
    float LowerRatio = -0.5f; // log2 score below it: loss
    float UpperRatio = 0.5f;  // log2 score above it: gain
    std::string GroupFileName;
    bool ShowLoss = true;
};

enum En_MSIStatus : uint8_t { msNoDecision = 0, msUnstable = 1, msStable = 2 };

// Scores of a bin without a ratio to take the logarithm of.
constexpr float MSIGainScore = 10.0f;
constexpr float MSILossScore = -10.0f;
constexpr float MSISampleOnlyRatio = 10000.0f;

struct St_MSILocusData {
    ClLocus *Locus = nullptr;           // not owned
    std::vector<St_CompareData *> Data; // the unit's records of the marker, not owned
    uint8_t Status = msNoDecision;
};

// Column 0: "Gain:" and "Loss:" lists of the marker; column 4: "POS", "NEG" or empty.
std::string GetMSILocusText(const St_MSILocusData *data, int column);

class ClMSIUnit : public ClTraceCompareUnit {
public:
    ClMSIUnit(St_MSIOptions *options, ClSample *sample, St_CompareReference *reference);
    ~ClMSIUnit() override = default;

    // Fills the own peak table from the bin windows; -1 without a sample, else the peak count.
    int FindPeaksInBins();
    // Compare peaks from the own peak table.
    void BuildComparePeaks() override;
    // Exclusions, scores, classes and locus results; returns the record count.
    int Classify() override;
    void ComputeDyeRatios();

    St_AllelePeakTable *GetPeakTable() { return &PeakTable; }
    const std::vector<St_AllelePeak *> &GetValidPeaks() const { return ValidPeaks; }
    ClPointerArray<St_MSILocusData> &GetLocusResults() { return LocusData; }
    St_MSIOptions *GetMSIOptions() const { return MSIOptions; }

    std::vector<St_AllelePeak *> ValidPeaks; // into PeakTable
    std::vector<bool> SampleExcluded;        // per comparison record
    std::vector<bool> ReferenceExcluded;
    float DyeRatios[CompareDyeCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    ClPointerArray<St_MSILocusData> LocusData;
    St_AllelePeakTable PeakTable;
    // The edits of the own peaks made in the charts, one list per peak of PeakTable.
    std::vector<St_AlleleEditHistory> PeakHistories;

private:
    void ClassifyLocus(St_MSILocusData &locus, const std::vector<int> &records);
    float Quantity(const St_ComparePeak *peak) const;

    St_MSIOptions *MSIOptions = nullptr; // the set's, not owned
};

class ClMSIGroup : public ClTraceCompareSet {
public:
    ClMSIGroup(St_MSIOptions *options, ClSample *reference);
    ~ClMSIGroup() override = default;

    // Null for a null sample; the unit's compare peaks are built after it is added.
    ClMSIUnit *CreateUnit(ClSample *sample) override;
    void ComputeDyeRatios();
    ClMSIUnit *GetMSIUnit(int index) const { return static_cast<ClMSIUnit *>(GetUnit(index)); }

    St_MSIOptions *MSIOptions = nullptr; // not owned

protected:
    ClMSIUnit *MakeUnit(ClSample *sample) override;
};

class ClMSISet : public ClPointerArray<ClMSIGroup> {
public:
    ClMSISet();
    ~ClMSISet() override = default;
    ClMSISet(const ClMSISet &) = delete;
    ClMSISet &operator=(const ClMSISet &) = delete;

    int GetGroupCount() const { return GetCount(); }
    // Throws std::out_of_range ("vector") for a bad index.
    ClMSIGroup *GetGroup(int index) const { return GetItem(index); }
    ClMSIGroup *AddGroup(ClMSIGroup *group) { return Add(group); }
    // The group of the reference, made with the reference's own unit when there is none.
    ClMSIGroup *GetOrCreateGroup(ClSample *reference);
    ClMSIGroup *FindGroupOfUnit(const ClTraceCompareUnit *unit) const;
    ClTraceCompareUnit *FindUnit(const ClSample *sample) const;
    int CompareAll();
    // The group (every group when null) rebuilt and compared, then its dye ratios.
    int Recompute(ClMSIGroup *group);
    void ComputeDyeRatios();

    St_MSIOptions Options;
};

// The groups of the set from the rows of a sample group file over the
// project's samples (display names with or without prefixes), each group's
// sites built on the panel. Without rows the first enabled sample is the
// reference of every later sample. Returns the number of rows whose reference
// is not an enabled sample.
int ApplyMSIGroupRows(ClMSISet &set, const TSampleGroupRows &rows, const std::vector<ClSample *> &samples,
                      ClPanel *panel, bool withPrefixes);
