#pragma once
// The trisomy model: per sample and marker the selected allele peaks, the dose
// ratio of every pair corrected for the allele distance by a fit over all
// samples, the ratio clusters per marker and the allele-dose type with its score.

#include "analysis/core/Cluster.h"
#include "model/base/PointerArray.h"
#include "modules/trisomy/settings/TrisomySettings.h"

#include <cstdint>
#include <string>
#include <vector>

class ClLocus;
class ClSample;
struct St_AllelePeak;

enum En_TrisomyType : uint8_t {
    ttNone = 0,        // no allele peak selected
    ttSingle = 1,      // one allele
    ttNormal = 2,      // two alleles, ratio within the limits
    ttTriallelic = 3,  // three alleles
    ttShorterDouble = 4, // two alleles, the shorter one carries the double dose
    ttLongerDouble = 5,  // two alleles, the longer one carries the double dose
    ttUnknown = 6,     // more than three alleles
};

// The report's columns, also the kinds of ClTrisomyUnit::GetCellText.
enum En_TrisomyReportContent : uint8_t {
    trcAlleleCount = 0,
    trcTrisomyType = 1,
    trcAlleleName = 2,
    trcPeakHeight = 3,
    trcPeakArea = 4,
    trcPeakRatio = 5,
    trcPeakStartEnd = 6,
    trcTrisomyScore = 7,
};

// "1:1", "Unknown", ... and "2", ">3", ...; "" for a value out of range.
const char *TrisomyTypeText(int type);
const char *TrisomyAlleleCountText(int type);
// The column caption of a report content kind ("#Allele", "Trisomy Type", ...).
const char *TrisomyContentCaption(int kind);

// A pair ratio is kept inside [1 / TrisomyRatioCap, TrisomyRatioCap], so that a
// zero height or area gives a capped ratio rather than 0 or inf.
constexpr float TrisomyRatioCap = 1000.0f;
constexpr float TrisomyScoreCap = 100.0f;

// A ratio on the scale of the data type (0 ratio, 1 log2, 2 arctan; any other
// value leaves it).
float MapTrisomyValue(float ratio, int scale);

// The statistics of one panel marker over all units.
struct St_TrisomyMarkerStat {
    std::vector<float> x;   // distance of every pair, tenths of a base pair
    std::vector<float> y;   // its raw ratio
    std::vector<int> labels; // 0 high, 1 normal, 2 low; -1 not a two-allele type
    std::vector<int> unitIndex;
    bool computed = false;
    int exponentialModel = 0; // 1: exp(a x), 0: 1 + a x
    float slope = 0;          // per tenth of a base pair
    ClClusterPanel clusters{0}; // 0 high, 1 normal, 2 low
    ClLocus *locus = nullptr;                           // not owned
    const St_TrisomyAnalysisSettings *settings = nullptr; // not owned

    // Clusters the ratios, fits the distance correction on the normal cluster
    // and clusters the corrected ratios again.
    void Compute();
    float GetFitValue(float distance) const;
    // Plotted value of point i on the layout scale.
    float GetPointValue(int i, bool forceCorrected) const;
    // A limit at the distance on the layout scale.
    float GetThresholdValue(float distance, float threshold) const;
};

// Least-squares slope of ln y = a x; 0 when sum x^2 is not above 1e-6.
float FitExpSlope(const std::vector<float> &x, const std::vector<float> &y);
// Least-squares slope of y = 1 + a x; 0 when sum x^2 is not above 1e-6.
float FitLinearSlope(const std::vector<float> &x, const std::vector<float> &y);
// Drops the worst point until keep = round(n keepFraction) (at least 2) remain,
// fitting before each drop; the lists are consumed. False (slope unchanged)
// with fewer than 2 points.
bool FitTrimmedSlope(std::vector<float> &x, std::vector<float> &y, float keepFraction, float &slope,
                     int exponential);
// Makes the cluster nearest the normal seed cluster 1 and merges a side
// cluster into it when their means lie closer than f times the seed distance.
void AdjustRatioClusters(ClClusterPanel &clusters, const float *values, int n, std::vector<int> &labels, float f);
// Positions, ascending, at which values holds value.
std::vector<int> FindIndices(const std::vector<int> &values, int value);

// The analysis of one sample; per-marker vectors follow the panel order.
class ClTrisomyUnit {
public:
    ClTrisomyUnit(ClSample *sample, std::vector<St_TrisomyMarkerStat> *markerStats,
                  const St_TrisomyAnalysisSettings *settings);

    void Analyze();
    bool SelectAlleles();
    void SelectMarkerAlleles(int m);
    void ComputePairs();
    void ComputeMarkerPairs(int m);
    void CorrectRatios();
    void CorrectMarkerRatios(int m);
    void Classify();
    void ClassifyMarker(int m);
    std::string GetCellText(int kind, int m) const;

    ClSample *GetSample() const { return m_sample; }
    const std::vector<std::vector<St_AllelePeak *>> &GetPeaks() const { return m_peaks; }
    const std::vector<std::vector<int>> &GetDistances() const { return m_distances; }
    const std::vector<std::vector<float>> &GetRawRatios() const { return m_rawRatios; }
    const std::vector<std::vector<float>> &GetCorrectedRatios() const { return m_correctedRatios; }
    const std::vector<float> &GetRatioScores() const { return m_ratioScore; }
    const std::vector<float> &GetTScores() const { return m_tScore; }
    const std::vector<En_TrisomyType> &GetTypes() const { return m_types; }
    // The type of marker m; ttNone before classification.
    En_TrisomyType GetType(int m) const;

private:
    int MarkerCount() const;

    ClSample *m_sample;                             // not owned
    std::vector<St_TrisomyMarkerStat> *m_markerStats; // the owner's, not owned
    const St_TrisomyAnalysisSettings *m_settings;   // the owner's, not owned
    std::vector<std::vector<St_AllelePeak *>> m_peaks; // ascending position; the sample's
    std::vector<std::vector<int>> m_distances;
    std::vector<std::vector<float>> m_rawRatios;
    std::vector<std::vector<float>> m_correctedRatios;
    std::vector<float> m_ratioScore;
    std::vector<float> m_tScore;
    std::vector<En_TrisomyType> m_types;
};

// All samples of one analysis; owns its units.
class ClTrisomy : public ClPointerArray<ClTrisomyUnit> {
public:
    ClTrisomy();
    ~ClTrisomy() override;
    ClTrisomy(const ClTrisomy &) = delete;
    ClTrisomy &operator=(const ClTrisomy &) = delete;

    void AnalyzeUnits();
    void ComputeMarkerStats();
    void CorrectRatios();
    void Classify();
    void SelectMarkerAlleles(int m);
    void ComputeMarkerPairs(int m);
    void CorrectMarkerRatios(int m);
    void ClassifyMarker(int m);
    void UpdateStatLabels();
    // Selection, pairs, correction and classification of marker m for every
    // unit; the statistic keeps its points, clusters and slope.
    void ReanalyzeMarker(int m);
    // The full run: analysis, statistics, correction, classification, labels.
    void Run();
    int IndexOfUnit(const ClTrisomyUnit *unit) const;
    // A unit for the sample, analysed and appended.
    ClTrisomyUnit *AddSample(ClSample *sample);

    int GetMarkerStatCount() const { return int(m_markerStats.size()); }
    St_TrisomyMarkerStat &GetMarkerStat(int m) { return m_markerStats.at(size_t(m)); }
    const St_TrisomyMarkerStat &GetMarkerStat(int m) const { return m_markerStats.at(size_t(m)); }
    std::vector<St_TrisomyMarkerStat> &GetMarkerStats() { return m_markerStats; }
    St_TrisomyAnalysisSettings &GetSettings() { return m_settings; }
    const St_TrisomyAnalysisSettings &GetSettings() const { return m_settings; }

private:
    std::vector<St_TrisomyMarkerStat> m_markerStats;
    St_TrisomyAnalysisSettings m_settings{0};
};
