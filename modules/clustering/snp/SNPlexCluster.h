#pragma once
// The SNP data of one sample: the two allele peaks of every SNP, their mean
// flank slopes and the sample's peak width, and the peak thresholds of the SNP
// analysis with the deleted marks they set.

#include "analysis/core/BinAssignment.h"
#include "analysis/core/Cluster.h"
#include "model/base/PointerArray.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

class ClLocus;
class ClPanel;
class ClSample;
struct St_AllelePeak;

// Analysis types of the SNP module.
constexpr int SNaPshotAnalysisType = 1;
constexpr int SNPlexAnalysisType = 5;

// The deleted marks of the SNP peaks. The project's own flags change only with
// the delete or the undelete right (each asked once), with an edit-history
// record and the project marked modified. Without the right the mark is kept
// here and the project's peak stays as it is.
class ClSNPPeakMarks {
public:
    using TRightCheck = std::function<bool(int operation)>;
    // An empty check asks CheckAccessRight, which shows its refusal.
    explicit ClSNPPeakMarks(TRightCheck check = {});

    bool IsDeleted(const St_AllelePeak &peak) const;
    // Makes the peak's mark the given one; true when the project's flag changed.
    bool SetDeleted(ClSample &sample, St_AllelePeak &peak, bool deleted);
    // The marks that differ from the project's flags.
    int GetPrivateMarkCount() const { return static_cast<int>(m_marks.size()); }

private:
    bool IsAllowed(int operation);

    TRightCheck m_check;
    int m_deleteRight = -1; // -1 not asked, 0 refused, 1 granted
    int m_undeleteRight = -1;
    std::unordered_map<const St_AllelePeak *, bool> m_marks;
};

// The peaks of one SNP in one sample: allele A's and allele B's.
class ClSNPLocusPeaks {
public:
    St_AllelePeak *PeakA = nullptr; // not owned
    St_AllelePeak *PeakB = nullptr;
    ClLocus *LocusA = nullptr; // not owned
    ClLocus *LocusB = nullptr; // the same marker as A for SNPlex
    float SlopeA = 0;          // mean flank slope, 0 without a peak
    float SlopeB = 0;
};

// A SNPlex SNP: one marker with two bins.
class ClSNPlexLocusPeaks : public ClSNPLocusPeaks {
public:
    explicit ClSNPlexLocusPeaks(ClLocus *locus)
    {
        LocusA = locus;
        LocusB = locus;
    }
};

// A SNaPshot SNP: two single-bin markers.
class ClSnapShotLocusPeaks : public ClSNPLocusPeaks {
public:
    ClSnapShotLocusPeaks(ClLocus *first, ClLocus *second)
    {
        LocusA = first;
        LocusB = second;
    }
};

// The SNP data of one sample; the model sets the option, the type, the pairs
// and the marks when it adds the object.
class ClSNPlexCluster {
public:
    explicit ClSNPlexCluster(ClSample *sample);
    ClSNPlexCluster(const ClSNPlexCluster &) = delete;
    ClSNPlexCluster &operator=(const ClSNPlexCluster &) = delete;

    // The SNP list again from the sample's passing peaks, then the slopes and
    // the thresholds. Empty without a panel.
    void BuildLocusPeaks();
    // The two peaks of one SNP again, keeping its markers and slopes.
    void FindLocusPeaks(int index);
    // Slopes of every SNP peak and the sample's peak width.
    void ComputePeakSlopes();
    // Deletes the SNP peaks below the minimum intensity or deviation, restores
    // the passing ones without a comment, then regroups the sample's peaks.
    void ApplyPeakThresholds();

    // The peak counts as present: set and not marked deleted.
    bool IsPeakPresent(const St_AllelePeak *peak) const;

    ClSample *Sample = nullptr;                     // not owned
    St_SNPAnalysisOption *Option = nullptr;         // not owned
    int32_t AnalysisType = 0;
    float PeakWidth = 3.0f;                         // points of the allele trace
    ClPointerArray<ClSNPLocusPeaks> SNPs;
    ClPointerArray<St_SnapShotLocusPair> *Pairs = nullptr; // not owned
    ClPanel *Panel = nullptr;                       // not owned
    ClSNPPeakMarks *Marks = nullptr;                // not owned; null: the peaks' own flags

private:
    float PeakSlope(const ClLocus *locus, const St_AllelePeak *peak) const;
};
