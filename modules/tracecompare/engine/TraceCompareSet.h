#pragma once
// ClTraceCompareSet: the compare units of a group of samples, their shared
// sites, options and reference, and a synthetic control sample that can be the
// reference. ClMLPACompareSet follows the "MLPA" settings.

#include "modules/tracecompare/engine/SynSample.h"
#include "modules/tracecompare/engine/TraceCompareUnit.h"

#include <unordered_map>
#include <vector>

class ClPanel;

class ClTraceCompareSet : public ClPointerArray<ClTraceCompareUnit> {
public:
    explicit ClTraceCompareSet(ClSample *reference = nullptr);
    ~ClTraceCompareSet() override;
    ClTraceCompareSet(const ClTraceCompareSet &) = delete;
    ClTraceCompareSet &operator=(const ClTraceCompareSet &) = delete;

    // The unit of the sample, or of every unit when null.
    virtual void Compare(ClSample *sample);
    virtual ClTraceCompareUnit *CreateUnit(ClSample *sample);
    // Valid, unnormalised units in order, at most limit + 1.
    virtual int GetCandidates(std::vector<ClTraceCompareUnit *> &list, int limit);
    virtual ClSample *SelectReferenceSample();

    // Takes ownership and appends (null refused); the derived groups' CreateUnit uses it.
    ClTraceCompareUnit *AddUnit(ClTraceCompareUnit *unit) { return Add(unit); }
    int GetUnitCount() const { return GetCount(); }
    // Throws std::out_of_range for a bad index.
    ClTraceCompareUnit *GetUnit(int index) const { return GetItem(index); }
    ClTraceCompareUnit *FindUnit(const ClSample *sample) const;
    void SetPanel(ClPanel *panel) { Panel = panel; }
    ClPanel *GetPanel() const { return Panel; }
    // Builds the synthetic sample when it is the one chosen; rebuilds the
    // sites; does not compare.
    void SetReference(ClSample *sample);
    ClSample *GetReferenceSample() const { return Reference.GetReferenceSample(); }
    void AutoSelectReference();
    void BuildCompareSites();
    int Recompute();
    void UpdateSiteStatistics();
    void RebuildSyntheticReference();
    // Null: all units.
    void NormalizeToReference(const std::vector<ClTraceCompareUnit *> *units);
    void NormalizeEachUnit(const std::vector<ClTraceCompareUnit *> *units);
    void SetCompareType(int type) { Option.CompareType = type; }
    const char *GetCompareTypeName() const { return ::GetCompareTypeName(Option.CompareType); }
    int GetEnabledUnits(std::vector<ClTraceCompareUnit *> &list) const;
    // The project's analysis type; 3 (MLPA) lets the synthetic sample take part
    // in the reference choice.
    void SetAnalysisType(int type) { AnalysisType = type; }

    St_CompareReference Reference;
    St_TraceCompareOption Option;
    ClPanel *Panel = nullptr; // not owned
    ClSynSample SyntheticSample;
    ClTraceCompareUnit *SyntheticUnit = nullptr; // owned

protected:
    void OnClear() override;
    // The unit keeps the trace part of its lane scores here, by sample.
    void OnAdd(ClTraceCompareUnit *unit) override;
    // A unit of the set's own class, peaks not built; the derived groups make theirs.
    virtual ClTraceCompareUnit *MakeUnit(ClSample *sample);
    St_CompareSite *NewSiteFromPeak(const St_ComparePeak &peak);
    void SortCompareSites();

    int AnalysisType = 0;
    // Outlive the units, so that comparing the same samples again (a new run
    // of the stage) reuses them; checked against the trace before each use,
    // and dropped by Compare(nullptr) for samples without a unit.
    std::unordered_map<const ClSample *, St_LaneTraceCache> LaneTraceCaches;
};

class ClMLPACompareSet : public ClTraceCompareSet {
public:
    ClMLPACompareSet();
    ~ClMLPACompareSet() override;
};

// b / a for a >= 1e-6; else 999 when b >= 1e-6; else 0.
float SafeRatio(float a, float b);
