#pragma once
// Comparison of a reference project with a second project: samples paired by
// run-file name, peaks paired within each pair, the differing peak properties
// flagged, and the peak pairs grouped by the reference panel's markers. Only
// pointers into the two projects are kept; nothing is written back.

#include "model/base/PointerArray.h"
#include "platform/batchwise/Batchwise.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClLocus;
class ClProject;
class ClSample;
struct St_AllelePeak;

// The compared peak properties, in the order of the settings, flags and detail table.
enum En_CompareItem {
    ciMarkerName = 0,
    ciAlleleName,
    ciDye,
    ciSize,
    ciHeight,
    ciArea,
    ciQuality,
    ciScore,
    ciDeleted,
    ciConfirmed,
    ciComments,
    CompareItemCount
};
using TCompareItems = std::bitset<CompareItemCount>;

// Detail-table name of the item ("Marker", "Allele Name", ...).
const char *GetCompareItemName(int item);

// Match modes: 0 "Marker Name + Allele Name", 1 "Marker Name + Peak Size", 2 "Dye + Peak Size".
enum En_CompareMatchMode : int8_t { cmmMarkerAllele = 0, cmmMarkerSize = 1, cmmDyeSize = 2 };

struct St_ProjectCompareOption {
    int8_t MatchMode = cmmDyeSize;
    float SizeTolerance = 0.2f;   // base pairs
    float HeightTolerance = 0.1f; // fraction
    float AreaTolerance = 0.1f;
    float ScoreTolerance = 0.1f;
    TCompareItems CompareItems = TCompareItems().set(ciSize).set(ciQuality).set(ciDeleted);
};

// The percent test of heights and areas: p = tolerance x 100 rounded; with p
// 0 any difference counts, else (|s - r| x 100) / r in integers above p. A
// reference of 0 differs exactly when s is not 0.
bool PercentDiffers(int32_t r, int32_t s, float tolerance);
// |r / s - 1| above the tolerance; a sample score of 0 differs exactly when r is not 0.
bool ScoreDiffers(float r, float s, float tolerance);

bool PeaksMatch(const St_AllelePeak *a, const St_AllelePeak *b, const St_ProjectCompareOption &options);

struct St_PeakCompare {
    St_AllelePeak *ReferencePeak = nullptr;
    St_AllelePeak *SamplePeak = nullptr;
    const St_ProjectCompareOption *Options = nullptr;
    TCompareItems Flags; // every difference found; empty while a peak is missing

    // -1 when a peak is missing, else 0.
    int ComputeFlags();
    // -1 a peak is missing, 1 a flagged item is a compare item, else 0.
    int HasDifference() const;
    // The reference peak's dye, else the sample peak's, else -1.
    int GetDye() const;
    // One row per compare item in item order: name, R's and S's value texts
    // (empty for a missing peak), whether it differs. Returns the row count.
    int GetDetailTable(std::vector<std::string> &names, std::vector<std::string> &referenceValues,
                       std::vector<std::string> &sampleValues, std::vector<bool> &differs) const;
};

struct St_SampleCompare {
    ClSample *ReferenceSample = nullptr;
    ClSample *Sample = nullptr;
    std::vector<std::unique_ptr<St_PeakCompare>> PeakPairs;
    std::vector<std::vector<St_PeakCompare *>> MarkerGroups; // per marker of the reference sample's panel
    const St_ProjectCompareOption *Options = nullptr;

    // Pairs the passing peaks of both samples and rebuilds the marker groups;
    // nothing unless both samples are present.
    void PairPeaks();
    // Number of peak pairs computed with both peaks present.
    int ComputeFlags();
};

class ClProjectCompare : public ClPointerArray<St_SampleCompare> {
public:
    ClProjectCompare() = default;
    ClProjectCompare(const ClProjectCompare &) = delete;
    ClProjectCompare &operator=(const ClProjectCompare &) = delete;

    St_ProjectCompareOption Options;

    void SetProjects(ClProject *reference, ClProject *second);
    void ClearProjects() { SetProjects(nullptr, nullptr); }
    ClProject *GetReferenceProject() const { return m_reference; }
    ClProject *GetSecondProject() const { return m_second; }

    // Paired samples in R's order, then R's unpaired, then S's unpaired.
    int PairSamples();
    void PairAllPeaks();
    // Every pair is computed; false when an error was met in any of them.
    bool ComputeAllFlags();
    // Pairs the samples of the present pairs again by the file-name groups of
    // the grouping function (option text "PRJCOMP"): each R sample with the
    // first unused S sample of its group (never of no group), the others one-sided. False, with
    // the pairs unchanged, when the function gives no groups. Peaks are not paired.
    bool RegroupSamples(TBatchwiseFunction group);

private:
    ClProject *m_reference = nullptr;
    ClProject *m_second = nullptr;
};

// One cell of the comparison report; a peak cell carries the sample and peak
// pairs, a marker cell the locus.
struct St_PCCellData {
    const St_SampleCompare *SamplePair = nullptr;
    const St_PeakCompare *PeakPair = nullptr;
    const ClLocus *Locus = nullptr;
};

struct St_PCReportCell {
    std::string Text;
    St_PCCellData Data;
    bool HasData = false;
};

// The report grid: row 0 the header, 3 fixed columns (number, "Sample",
// "Marker"), then "Allele 1", "Allele 2", ... Every row has ColumnCount cells.
struct St_PCReport {
    static constexpr int FixedColumns = 3;
    int ColumnCount = 4;
    std::vector<std::vector<St_PCReportCell>> Rows;
};

St_PCReport BuildProjectCompareReport(const ClProjectCompare &compare);

// The window's "File groups" command: binds "Batchwise" of the library (by
// absolute path; the program folder's "Batchwise.dll" by default), regroups,
// pairs the peaks and computes the flags. A library that cannot be bound
// shows the binder's error text (caption "Error"); false then, and when
// nothing was regrouped.
bool RegroupByFileNames(ClProjectCompare &compare, const std::string &libraryPath = {});
