#pragma once
// The records the comparison engine shares with its views, reports and the
// derived analyses: the options, compare peaks, sites, data and the reference
// block, the vocabularies of compare types and result classes, and the texts
// of an option summary and of a dosage ratio.

#include "model/base/PointerArray.h"
#include "model/sites/PeakSite.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class ClIniFile;
class ClSample;
class ClTraceCompareUnit;
struct St_AllelePeak;

enum En_CompareType : int {
    ctPoissonDifference = 0,
    ctMLPARatio = 1,
    ctMLPARegression = 2,
    ctGenoType = 3,
};
constexpr int CompareTypeCount = 4;
extern const char *const CompareTypeNames[CompareTypeCount];
// Empty for a type outside the table.
const char *GetCompareTypeName(int type);
// Types 1 and 2: they normalise, score lanes and drop unbinned reference peaks.
inline bool IsMLPACompareType(int type) { return type == ctMLPARatio || type == ctMLPARegression; }

enum En_CompareClass : uint8_t { ccUnknown = 0, ccLoss = 1, ccEquivalent = 2, ccGain = 3 };
constexpr int CompareClassCount = 4;
extern const char *const CompareClassCodes[CompareClassCount];
extern const char *const CompareClassNames[CompareClassCount];
// Empty for a class outside the table.
const char *GetCompareClassCode(int compareClass);
const char *GetCompareClassName(int compareClass);

extern const char *const QuantifyByNames[2];
extern const char *const NormalizeByNames[2];

// The engine's intensity unit: a compare peak keeps its height divided by it.
constexpr float CompareIntensityUnit = 3000.0f;

// Ratio special values.
constexpr float RatioNoPeaks = -1.0f;       // neither the sample nor the reference has a peak
constexpr float RatioReferenceOnly = 0.0f;  // only the reference has one
constexpr float RatioSampleOnly = 1000.0f;  // only the sample has one, or the reference quantity is nil
// A ratio that could not be computed (not a number); classed Unknown, never Equivalent.
extern const float RatioNoValue;
bool IsNoRatioValue(float ratio);

// 1 / (x + 0.01): the score of an interquartile range x.
float ConsistencyTransform(float x);

class St_TraceCompareOption {
public:
    St_TraceCompareOption();
    virtual ~St_TraceCompareOption() = default;
    St_TraceCompareOption(const St_TraceCompareOption &) = default;
    St_TraceCompareOption &operator=(const St_TraceCompareOption &) = default;

    // The "MLPA" settings section (MLPAConfig()) into the record and back ("MLPAMethod"
    // holds the compare type minus 1).
    virtual void LoadFromSettings();
    virtual void StoreToSettings() const;

    // The lines that head the trace-compare report.
    void WriteOptionSummary(std::ostream &out) const;
    // The program-wide "IsByAllSignal" switch; false while it is not linked.
    bool IsByAllSignal() const { return ByAllSignal && *ByAllSignal; }

    int CompareType = ctPoissonDifference;
    bool IsLuminex = false;
    float LeftWindow = 1.0f; // bp
    float RightWindow = 1.0f;
    float PoissonLower = -0.2f;
    float PoissonUpper = 0.2f;
    float MinRatio = 0.75f;
    float MaxRatio = 1.3f;
    int CompareMethod = 0; // 0 inter-lane, 1 intra-lane
    int QuantifyBy = 0;    // 0 height, 1 area
    int NormalizeBy = 1;   // 0 internal control probes, 1 population
    float ConfidenceLimit = 0.01f;
    bool UseDosageRange = false;
    const bool *ByAllSignal = nullptr; // the settings value, not owned
    bool AdjustByControl = false;
    bool UseOutlierFilter = true;
    float OutlierConfidence = 0.01f;
    float OutlierProbeFraction = 0.8f;
    float MinTDistance = 0.05f;
    bool UsePopulation = false;
    float PopulationStartRatio = 0.6f;
    float GoodConsistency;
    float FairConsistency;
    float MinLaneScore = 10.0f;
};

// The keys of the option record in an ini section laid out as "MLPA", with the
// settings store's defaults and read rules (a value out of range takes its
// default). Fields without a key keep their values. The writer returns false
// when a write fails.
void ReadTraceCompareOption(const ClIniFile &ini, const std::string &section, St_TraceCompareOption &option);
bool WriteTraceCompareOption(ClIniFile &ini, const std::string &section, const St_TraceCompareOption &option);

// One allele peak as the comparison sees it.
struct St_ComparePeak {
    St_AllelePeak *Peak = nullptr; // not owned
    float Probability = 0.0f;      // 1 - p of the peak scoring
    float Height = 0.0f;
    float Area = 0.0f;
    float AreaFraction = 0.0f; // of the dye's area sum; 0 when that sum is 0
    float HeightUnits = 0.0f;  // Height / 3000
    float RootHeight = 0.0f;   // sqrt(HeightUnits)
    bool Matched = false;

    // The allele peak's size in bp (0 without a peak).
    float GetSize() const;
    int GetDye() const;
};

// One comparison site: a panel bin, or a window around an unbinned peak.
struct St_CompareSite : St_PeakSite {
    St_ComparePeak *ReferencePeak = nullptr; // of the reference unit, not owned
    bool HasSamplePeak = false;
    int RatioCount = 0;
    float RatioMedian = 0.0f;
    float RatioMean = 0.0f;
    float RatioSE = 0.0f;
};

// The result of one unit at one site.
struct St_CompareData {
    St_CompareSite *Site = nullptr;
    St_ComparePeak *ComparePeak = nullptr; // of the same unit, not owned
    float PoissonDiff = 0.0f;
    float Ratio = 0.0f;
    float PValue = 0.0f;
    float Score = 0.0f; // a derived analysis's own score of the site (the MSI log2 score)
    uint8_t Class = ccEquivalent;
};

// What a compare set shares with its units.
struct St_CompareReference {
    ClTraceCompareUnit *ReferenceUnit = nullptr; // not owned
    ClPointerArray<St_CompareSite> Sites;
    ClPointerArray<St_ComparePeak> *ReferencePeaks = nullptr; // the reference unit's list, not owned

    ClSample *GetReferenceSample() const;
};

// The ratio's text: 0 decimals when it is a special value (r + 1 > 1000 or
// r < -0.5), else with 3 decimals or as a percentage; "" for a ratio without value.
std::string FormatCompareRatio(const St_CompareData &datum, bool asPercentage);
// The same with the "IsRatioShowAsPercentage" setting.
std::string FormatCompareRatio(const St_CompareData &datum);

// No allele peak, or one not marked deleted.
bool IsComparePeakAlive(const St_ComparePeak *peak);
