#pragma once
// Loss of heterozygosity: every sample compared with the control samples of
// its patient, marker by marker. Where the control shows exactly two alleles,
// the LOH ratio (T2/N2)/(T1/N1) of the sample's (T) and the control's (N)
// peak quantities says whether one allele lost dosage.
//
// ClLOHCompareGroup holds the sets; a ClLOHCompareSet holds the samples that
// share the same controls, compared with one reference in ratio mode; a
// ClLOHCompareUnit keeps one St_LOHLocusData per marker of its sample's panel.

#include "modules/tracecompare/engine/TraceCompareSet.h"

#include <cstdint>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClSample;

struct St_LOHOption {
    int QuantifyBy = 0; // 0 peak height, 1 peak area
    bool UseSynControl = false;
    float MinLOHRatio = 0.7f; // below it: LOH
    float MaxLOHRatio = 1.3f; // above it: LOH
    std::string GroupFileName;

    // The last-used LOH settings (the "LOH" settings section, LOHConfig()) into the record and back.
    void LoadLastUsed();
    void StoreLastUsed() const;
};

enum En_LOHState : uint8_t {
    lsNotInformative = 0, // no call: the control is not heterozygous, or no call could be made
    lsLOH = 1,
    lsRetained = 2, // no LOH
};

struct St_LOHLocusData {
    ClLocus *Locus = nullptr;              // not owned
    std::vector<St_CompareData *> Data;    // the unit's records of the marker, not owned
    float LOHRatio = -1.0f;                // -1 while none was computed
    uint8_t LOHState = lsNotInformative;
};

// The texts of a locus result in the report and the printout.
enum En_LOHReportContentType : int {
    lrcAlleleName = 0,
    lrcHeight = 1,
    lrcArea = 2,
    lrcPeakRange = 3,
    lrcLOHRatio = 4,
};

// Items from the records that hold a sample peak: at most six, then "...".
std::string GetLOHLocusText(const St_LOHLocusData *data, int type);

// The LOH ratio of a heterozygous control from the comparison ratios of its
// two alleles, and its state against the limits.
float ComputeLOHRatio(float ratio1, float ratio2);
uint8_t ClassifyLOHRatio(float ratio, const St_LOHOption &option);

class ClLOHCompareUnit : public ClTraceCompareUnit {
public:
    ClLOHCompareUnit(St_TraceCompareOption *compareOption, St_LOHOption *option, ClSample *sample,
                     St_CompareReference *reference);
    ~ClLOHCompareUnit() override = default;

    void SetControl(bool control) { IsControl = control; }
    // Only the reference choice reads the validity: GetCandidates scores the lanes.
    bool DefersLaneScores() const override { return true; }
    // Rebuilds the locus results from the current comparison records.
    void ComputeLocusLOH();
    void ComputePeakNormalization();
    int GetLocusDataCount() const { return LocusData.GetCount(); }
    // Throws std::out_of_range for a bad index.
    St_LOHLocusData *GetLocusData(int index) const { return LocusData.GetItem(index); }

    ClPointerArray<St_LOHLocusData> LocusData;
    bool IsControl = false;
    float PeakNormalization[CompareDyeCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    St_LOHOption *LOHOption = nullptr; // the group's, not owned
};

class ClLOHCompareSet : public ClTraceCompareSet {
public:
    ClLOHCompareSet(ClSample *reference, St_LOHOption *option);
    ~ClLOHCompareSet() override = default;

    // The engine's comparison (of the sample's unit, or of every unit), then
    // the LOH of every unit.
    void Compare(ClSample *sample) override;
    // Never joins the synthetic sample.
    ClLOHCompareUnit *CreateUnit(ClSample *sample) override;
    // Control units first; the other units only when there is no usable control.
    int GetCandidates(std::vector<ClTraceCompareUnit *> &list, int limit) override;
    ClSample *SelectReferenceSample() override;

    int ComputeLOH();
    // The synthetic sample from the control units' samples (every unit's without a control).
    void RebuildSyntheticControl();
    void ComputePeakNormalization();
    ClLOHCompareUnit *GetLOHUnit(int index) const { return static_cast<ClLOHCompareUnit *>(GetUnit(index)); }

    St_LOHOption *LOHOption = nullptr; // the group's, not owned

protected:
    ClLOHCompareUnit *MakeUnit(ClSample *sample) override;
};

class ClLOHCompareGroup : public ClPointerArray<ClLOHCompareSet> {
public:
    // The option from the last-used settings.
    ClLOHCompareGroup();
    // Stores the option back into the last-used settings.
    ~ClLOHCompareGroup() override;
    ClLOHCompareGroup(const ClLOHCompareGroup &) = delete;
    ClLOHCompareGroup &operator=(const ClLOHCompareGroup &) = delete;

    int GetSetCount() const { return GetCount(); }
    // Throws std::out_of_range for a bad index.
    ClLOHCompareSet *GetSet(int index) const { return GetItem(index); }

    // The set whose controls are exactly the flagged samples (a new one when
    // none is, or no sample is flagged), with a unit for every sample; null
    // for no samples.
    ClLOHCompareSet *FindOrCreateCompareSet(std::vector<ClSample *> samples, std::vector<bool> controls);
    void SetPanel(ClPanel *panel);
    void AutoSelectReferences();
    void ApplyQuantification();
    void CompareAll();
    void ComputePeakNormalization();
    ClLOHCompareUnit *FindUnit(const ClSample *sample) const;
    ClLOHCompareSet *FindSetOfUnit(const ClLOHCompareUnit *unit) const;

    ClPanel *Panel = nullptr; // not owned
    St_LOHOption Option;
};
