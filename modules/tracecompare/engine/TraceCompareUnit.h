#pragma once
// ClTraceCompareUnit: one sample compared with the reference of its compare
// set, site by site; its lane and consistency scores, the intensity
// normalisations of its traces and the control-probe adjustment of its ratios.
// The derived units of the LOH, MSI and MS-MLPA analyses replace the virtual
// operations.

#include "analysis/core/DataFit.h"
#include "analysis/core/IterativeRegression.h"
#include "modules/tracecompare/engine/TraceCompareRecords.h"

#include <vector>

class ClPanel;
class ClSample;
struct St_AllelePeak;

constexpr int CompareDyeCount = 5;

// What a dye's lane score takes from the sample's trace and panel alone, with
// the inputs it was computed from: reused while they are unchanged.
struct St_LaneTraceScore {
    bool Valid = false;
    const ClPanel *Panel = nullptr;
    int DataStart = 0, DataEnd = 0, Columns = 0, First = 0, Last = 0;
    std::vector<float> PanelKey; // the dye's locus ranges and bins
    std::vector<float> Trace;    // the trace points the score read
    int PeakCount = 0, Bins = 0;
    // Largest first: bin peaks (the highest per bin) and the peaks off the bins.
    std::vector<float> InHeights, InSnr, OffHeights, OffSnr;
};

struct St_LaneTraceCache {
    St_LaneTraceScore Dyes[CompareDyeCount];
};

struct St_DyeStatistics {
    int CompareType = 0;
    float Slope = 0, Intercept = 0, ResidualSD = 0;
    float SENormal = 0, SETest = 0, SEAll = 0, SEControl = 0;
    float MeanNormal = 0, MeanTest = 0, MeanAll = 0, MeanControl = 0;
    float MedianAll = 0;
    int CountAll = 0, CountTest = 0, CountNormal = 0, CountControl = 0;
};

class ClTraceCompareUnit {
public:
    ClTraceCompareUnit(St_TraceCompareOption *option, ClSample *sample, St_CompareReference *reference);
    virtual ~ClTraceCompareUnit();
    ClTraceCompareUnit(const ClTraceCompareUnit &) = delete;
    ClTraceCompareUnit &operator=(const ClTraceCompareUnit &) = delete;

    // The sample's allele peaks (not deleted) as compare peaks, by dye and table order.
    virtual void BuildComparePeaks();
    // Whether the compare peaks were built by BuildComparePeaks from the
    // sample's allele peaks as they still are (none of them freed since).
    bool HasCurrentPeaks() const;
    // The compare peaks' Probability, which only the Poisson difference reads:
    // scored from the trace on first use after BuildComparePeaks (Compare of
    // that type scores the unit's and the reference unit's).
    void ScorePeakProbabilities();
    // Matching, values, regressions (type 2), classes, consistency and statistics.
    virtual void Compare();
    // Classes every datum and rebuilds GainPeaks; returns the number of data.
    virtual int Classify();
    // Called before Classify and, through OnDyeRatiosReset, by RemoveControlAdjustment.
    virtual void OnCompared() {}
    // After ApplyControlAdjustment changed the dye's ratios.
    virtual void OnDyeRatiosAdjusted(int /*dye*/) {}
    // After RemoveControlAdjustment recomputed the dye's ratios from the peaks.
    virtual void OnDyeRatiosReset(int /*dye*/) { OnCompared(); }

    // Whether the dye of the sample and of the reference sample are on one
    // scale: both normalised or both not (a failed normalisation leaves the
    // trace as it was). Off it, the dye's data get no ratio and class Unknown.
    bool DyeOnReferenceScale(int dye) const;

    ClSample *GetSample() const { return Sample; }
    St_TraceCompareOption *GetOption() const { return Option; }
    St_CompareReference *GetReference() const { return Reference; }
    ClPointerArray<St_CompareData> &GetCompareDataList() { return CompareData; }
    const ClPointerArray<St_CompareData> &GetCompareDataList() const { return CompareData; }
    ClPointerArray<St_ComparePeak> &GetComparePeaks() { return ComparePeaks; }
    const St_DyeStatistics &GetDyeStatistics(int dye) const { return DyeStats[dye]; }

    // One datum per reference site; each compare peak goes to the nearest site
    // whose window strictly holds it (the earlier site on a tie).
    void BuildCompareData();
    void ComputeDyeStatistics();
    void ApplyRegressionStatus(int dye);
    // 1 control probe used for the fit, 3 outside the band or unusable, 2 otherwise.
    int RegressionPointRole(int dye, int point) const;
    void GetPeakPositionRange(int dye, int &minimum, int &maximum) const;
    bool IsSuspectPeak(const St_AllelePeak &peak) const;

    // Lane scores and validity. The trace part of a dye's score is kept and
    // recomputed only when the sample's trace, data range or panel bins change.
    // BuildCompareData scores them for the MLPA compare types unless the unit
    // defers them; deferred scores are made by ScorePendingLanes.
    void ComputeLaneScores();
    virtual bool DefersLaneScores() const { return false; }
    void ScorePendingLanes();
    bool HasPendingLaneScores() const { return LaneScoresPending; }
    void ComputeLaneScore(int dye);
    // Keeps that part in the given store (not owned; null: the unit's own), so
    // that it outlives the unit.
    void ShareLaneTraceCache(St_LaneTraceCache *cache) { LaneCache = cache ? cache : &OwnLaneCache; }
    bool IsLowQuality() const;
    void UpdateValidity();

    // Consistency of the dosage ratios, stored in the sample's status block.
    void ComputeConsistencyScores();
    // -1 good, 0 fair, 1 poor over the five dyes.
    int ConsistencyClass() const;
    int DyeConsistencyClass(int dye) const;

    // Intensity normalisation.
    void NormalizeToReference();
    void NormalizeOnOwnCurves(bool controlOnly);
    bool NormalizeOnOwnCurve(int dye, bool controlOnly);
    bool NormalizeDyeToReference(int dye);
    bool NormalizeStandardDye();
    bool FitOwnCurve(int dye, bool controlOnly, int modelType);
    bool FitRatioCurve(int dye, bool controlOnly, int modelType);
    bool FitRatioCurveByTracks(int dye, bool controlOnly, int modelType);

    // Control-probe adjustment of the dye's ratios: 1 applied, 0 refused.
    int ApplyControlAdjustment(int dye, const ClDataFiter &curve, bool force);
    bool RemoveControlAdjustment(int dye);

    ClDataFiter NormFits[CompareDyeCount];
    ClIterativeRegression_Increment Regressions[CompareDyeCount];
    ClIterativeRegression_Decrement OutlierRegressions[CompareDyeCount];
    std::vector<int> DyeDataIndex[CompareDyeCount];
    bool IsUnnormalised = true;
    float LaneScores[CompareDyeCount] = {-1, -1, -1, -1, -1};
    bool IsValidSample = true;
    bool ResultsChanged = true;
    bool AdjustByControl = false;
    bool DyeAdjusted[CompareDyeCount] = {};
    ClDataFiter ControlFits[CompareDyeCount];
    ClSample *Sample = nullptr;
    St_CompareReference *Reference = nullptr;
    St_DyeStatistics DyeStats[CompareDyeCount];
    ClPointerArray<St_ComparePeak> ComparePeaks;
    std::vector<St_ComparePeak *> GainPeaks;
    St_TraceCompareOption *Option = nullptr;
    ClPointerArray<St_CompareData> CompareData;
    ClDataFiter ExtraFits[CompareDyeCount];

protected:
    // BuildComparePeaks over the given allele peaks of the sample's traces, so
    // that a derived unit can pass a peak list of its own.
    void BuildComparePeaksFrom(const std::vector<St_AllelePeak *> &allelePeaks);
    // The site's points (size, reference height / sample height) of a ratio
    // curve; sample peaks of height 0 are left out.
    void CollectRatioPoints(int dye, bool controlOnly, std::vector<double> &x, std::vector<double> &y) const;
    int ChannelCount() const;

private:
    const St_LaneTraceScore &LaneTraceScore(int dye);
    St_LaneTraceCache OwnLaneCache;
    St_LaneTraceCache *LaneCache = &OwnLaneCache;
    bool LaneScoresPending = false;
    bool PeakProbabilitiesScored = false;
    uint64_t AllelePeakStamp = 0; // of the table the peaks were built from; 0 none
};

// Values of compare records.
float PoissonDifference(const St_ComparePeak *sample, const St_ComparePeak *reference);
// RatioNoValue when the quotient is not a number.
float PeakRatio(const St_TraceCompareOption &option, const St_ComparePeak *sample, const St_ComparePeak *reference);
void ComputeCompareDatum(St_CompareData &datum, const St_TraceCompareOption &option);
uint8_t ClassifyCompareDatum(St_CompareData &datum, const St_TraceCompareOption &option);

// 0 without values; else 1 / (Q3 - Q1 + 0.01) unless the median lies outside
// [1e-6, 2]. Sorts the values.
float ConsistencyScore(std::vector<float> &values);
