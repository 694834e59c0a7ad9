#pragma once
// The MS-MLPA model: each sample's probe ratios against the reference of its
// group, corrected per dye for their drift over probe size, and a methylation
// status per probe under "Promoter Methylation" or "Genomic Imprinting".

#include "modules/tracecompare/engine/TraceCompareSet.h"

#include <cstdint>
#include <string>
#include <vector>

class ClSample;

enum En_MethylationAnalysisType : uint8_t { matPromoterMethylation = 0, matGenomicImprinting = 1 };
extern const char *const MethylationAnalysisTypeNames[2];
// "Promoter Methylation" for any type other than 1.
const char *GetMethylationAnalysisTypeName(int type);

// The status of a datum without a reference peak: shown as "?", never shaded.
constexpr int MethylationStatusNoData = -1;

class St_MSMLPA_Options : public St_TraceCompareOption {
public:
    St_MSMLPA_Options();
    ~St_MSMLPA_Options() override;
    // A copy would write its values back when it goes.
    St_MSMLPA_Options(const St_MSMLPA_Options &) = delete;
    St_MSMLPA_Options &operator=(const St_MSMLPA_Options &) = delete;

    // The "MSMLPA" block of the settings store, then the base's "MLPA" block;
    // the ratios follow this record's quantification.
    void LoadFromSettings() override;
    // This record's own values only; the "MLPA" block is never written from here.
    void StoreToSettings() const override;

    uint8_t AnalysisType = matPromoterMethylation;
    float Prom_MinMetRatio = 0.3f;
    float Geno_Max0AlleleRatio = 0.3f;
    float Geno_Min2AlleleRatio = 0.7f;
    int QuantifyByMethod = 0; // 0 "Peak Height", 1 "Peak Area"
    std::string GroupFileName;
    bool DoSlopeCorrection = true;
    bool IsAdjustByControl = false;
};

// The value at percentile p of a sorted copy: index floor(p * 0.01 * n).
// Throws std::out_of_range when that index is not below n.
float PercentileValue(const float *values, int n, int p);

// The slope line must stay above this at every probe of a corrected dye.
constexpr double SlopeFitMinimum = 1e-3;

class ClMSMLPA_Unit : public ClTraceCompareUnit {
public:
    ClMSMLPA_Unit(St_MSMLPA_Options *options, ClSample *sample, St_CompareReference *reference);
    ~ClMSMLPA_Unit() override;

    // The engine's "MLPA Ratio" comparison with this analysis's quantification;
    // slope correction before the classes, statuses with them.
    void Compare() override;
    // Loss/equivalent/gain, then one status per datum.
    int Classify() override;
    // A compared unit is always valid and its lane scores are shown nowhere:
    // they are scored only when asked for.
    bool DefersLaneScores() const override { return true; }
    // Slope correction of every dye but the size standard's, when switched on.
    void AdjustRatios();

    // Fits a line through the medians of the lower and upper size halves of
    // the dye's plausible ratios and divides every ratio of the dye by it;
    // false (ratios unchanged, no model) when too few ratios remain, a half is
    // empty or the line falls to SlopeFitMinimum at a probe of the dye.
    bool NormalizeDyeRatios(int dye);
    int ClassifyMethylationRatio(float ratio) const;
    // The status of one datum: MethylationStatusNoData without a reference
    // peak or without a ratio value.
    int ClassifyDatum(const St_CompareData &datum) const;
    bool IsNormalStatus(int status) const;
    // Neither normal nor without data: the statuses a report shades.
    bool IsAbnormalStatus(int status) const { return status != MethylationStatusNoData && !IsNormalStatus(status); }
    std::string GetStatusCode(int status) const;
    std::string GetStatusName(int status) const;
    ClDataFiter *GetSlopeFit(int dye);

    const std::vector<int> &GetStatusList() const { return StatusList; }
    // MethylationStatusNoData for an index outside the list.
    int GetStatus(int index) const;
    St_MSMLPA_Options *GetOptions() const { return Options; }

protected:
    void OnCompared() override { AdjustRatios(); }
    void OnDyeRatiosAdjusted(int dye) override;
    void OnDyeRatiosReset(int dye) override;

private:
    bool IsSlopeCorrectedDye(int dye) const;

    std::vector<int> StatusList;
    St_MSMLPA_Options *Options = nullptr; // the set's, not owned
};

class ClMSMLPA_Group : public ClTraceCompareSet {
public:
    ClMSMLPA_Group(St_MSMLPA_Options *options, ClSample *reference);
    ~ClMSMLPA_Group() override;

    // A new unit of the sample with its compare peaks, appended; null for a null sample.
    ClTraceCompareUnit *CreateUnit(ClSample *sample) override;
    ClMSMLPA_Unit *GetMSMLPAUnit(int index) const;
    ClMSMLPA_Unit *GetReferenceUnit() const;

private:
    St_MSMLPA_Options *Options = nullptr; // not owned
};

// One group as the group file lists it: the reference and its members.
struct St_MSMLPA_SampleGroup {
    ClSample *Reference = nullptr;
    std::vector<ClSample *> Members;
};

class ClMSMLPA_Set : public ClPointerArray<ClMSMLPA_Group> {
public:
    ClMSMLPA_Set();
    ~ClMSMLPA_Set() override;
    ClMSMLPA_Set(const ClMSMLPA_Set &) = delete;
    ClMSMLPA_Set &operator=(const ClMSMLPA_Set &) = delete;

    // The group of that reference, made (with the reference's own unit as its
    // reference) when there is none.
    ClMSMLPA_Group *GetOrCreateGroup(ClSample *reference);
    ClMSMLPA_Group *AddGroup(ClMSMLPA_Group *group);
    int GetGroupCount() const { return GetCount(); }
    // Throws std::out_of_range for a bad index.
    ClMSMLPA_Group *GetGroup(int index) const { return GetItem(index); }
    ClMSMLPA_Group *FindGroupOfUnit(const ClTraceCompareUnit *unit) const;
    ClMSMLPA_Unit *FindUnit(const ClSample *sample) const;

    // Replaces the groups: a group per entry with a reference (a disabled
    // reference is kept), one unit per enabled member not yet in that group.
    // Nothing is compared; Recompute(nullptr) follows. Returns the group count.
    int BuildGroups(const std::vector<St_MSMLPA_SampleGroup> &groups);
    int CompareAll();
    // Compare peaks, sites and comparison of the group, or of every group when null.
    int Recompute(ClMSMLPA_Group *group);
    int GetUnits(std::vector<ClMSMLPA_Unit *> &units, bool excludeReferences) const;

    St_MSMLPA_Options Options;
};
