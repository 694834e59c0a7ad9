#pragma once
// The TILLING analysis: one unit per project sample, each owning its TILLING
// trace (a baseline-corrected copy of the sample's raw channels, prepared,
// normalised and calibrated to tenths of a base pair), its difference to the
// synthetic reference and its candidate mutation peaks. The project's samples
// are only read.

#include "model/base/PointerArray.h"
#include "model/sample/MatrixData.h"
#include "modules/tilling/core/TillingAlgorithms.h"
#include "modules/tilling/core/TillingOption.h"
#include "panels/model/SizeStandard.h"

#include <memory>
#include <span>
#include <string>

class ClIniFile;
class ClSample;
class ClTillingUnit;

// One candidate mutation peak of a unit's difference trace.
struct St_TillingPeak {
    int Channel = 0;
    float Size = 0; // bp, Column x 0.1
    int Column = 0;
    int Height = 0;
    int Area = 0;
    int LeftColumn = 0;
    int RightColumn = 0;
    float SNRatio = 0;
    float Score = 0;
    int OtherChannel = 0;
    float OtherSize = 0; // WholeLength - Size
    int MeasuredHeight = 0;
    bool Deleted = false;
    char Comment[64] = {}; // tag list: "Added", "Deleted"

    // OtherSize when other is set, else Size, with 1 decimal.
    std::string GetSizeText(bool other) const;
    std::string GetSNText() const;
};

// Fills the peak at column of one channel's values; false, the peak unchanged,
// for a column outside them.
bool FillTillingPeak(St_TillingPeak &peak, std::span<const int> values, int column, int wholeLength);
// Signal-to-noise ratio against the unit's difference trace, and its score.
void ScoreTillingPeak(const ClTillingUnit &unit, St_TillingPeak &peak);
// By channel, then by size (sizes closer than 0.01 bp compare equal).
bool CompareTillingPeaks(const St_TillingPeak &a, const St_TillingPeak &b);
void SortTillingPeaks(ClPointerArray<St_TillingPeak> &peaks);

// The 4-row TILLING trace of a run of 4 or 5 dyes: rows 0 to 2 the first three
// dyes other than the size standard's, row 3 the standard's dye. False, the
// trace emptied, for any other layout or a standard dye outside the run.
bool MakeTillingTrace(const ClMatrix<float> &channels, int standardDye, TTillingTrace &trace);

class ClTillingUnit {
public:
    // A null sample makes the unit of the synthetic reference, whose trace is
    // set by the model. Otherwise the unit keeps a copy of the sample's raw
    // layer with the baseline subtracted once.
    ClTillingUnit(ClSample *sample, St_TillingOption *options, ClTillingUnit *const *referenceSlot);
    virtual ~ClTillingUnit() = default;

    // The trace again from the baseline-corrected raw copy, the peaks and the
    // difference cleared. False when the run's layout is refused.
    bool ResetTrace();
    // The peak search range in columns: StartSize x 10 to EndSize x 10.
    void SetSizeRange();
    void ComputeDifference();
    void DetectPeaks();
    bool IsGoodSample() const;

    ClSample *GetSample() const { return m_sample; }
    St_TillingOption *GetOptions() const { return m_options; }
    ClTillingUnit *GetReference() const { return m_referenceSlot ? *m_referenceSlot : nullptr; }

    // The highest column of the channel within halfWidth bp of size, measured;
    // false when the size lies outside the difference trace.
    bool FindPeakNear(int channel, float size, float halfWidth, St_TillingPeak &peak) const;
    void MeasurePeak(St_TillingPeak &peak) const;
    St_TillingPeak *AddPeak(const St_TillingPeak &peak);
    void DeletePeak(St_TillingPeak *peak);
    void UndeletePeak(St_TillingPeak *peak);

    // Layer matrices, so that the charts and gel lanes show them as they show a sample's layers.
    DynMatrix Trace;
    DynMatrix Difference;
    int QualityScore = 0;
    ClPointerArray<St_TillingPeak> Peaks;
    int DataStart = -1; // columns of the peak search range
    int DataEnd = -1;

private:
    ClSample *m_sample;
    St_TillingOption *m_options;
    ClTillingUnit *const *m_referenceSlot;
    ClMatrixData m_baseline;
};

// The synthetic reference: the trimmed mean of its members' traces. Members
// are units, not owned; one may be added more than once.
class ClTillingSynSample {
public:
    std::string Name = "Synthetic Control Sample";

    void Clear() { m_members.clear(); }
    void AddSample(const ClTillingUnit *unit) { m_members.push_back(unit); }
    int GetMemberCount() const { return static_cast<int>(m_members.size()); }
    // BuildTillingReferenceTrace of the members' traces into reference.
    bool Build(DynMatrix &reference) const;

private:
    std::vector<const ClTillingUnit *> m_members;
};

// Loads the size standard of a run (at least two sizes). False, with a message
// that names the file or says that none is chosen, when it cannot serve one.
bool LoadTillingSizeStandard(const std::string &file, ClSizeStandard &standard, std::string &message);

// The outcome of an analysis run.
enum class En_TillingRun {
    Done,
    NoSamples,            // "Unexpected error encountered!"
    SizeStandardNotLoaded, // "Fail to load the size standard file!"
    NotCalibrated,        // the standard's sizes and peaks could not be paired
    TraceLayoutRefused,   // a run of other than 4 or 5 dyes, or no such standard dye
};

class ClTilling : public ClPointerArray<ClTillingUnit> {
public:
    // With settings, the options are read from section "Tilling" now and
    // written back when the model is destroyed.
    explicit ClTilling(ClIniFile *settings = nullptr);
    ~ClTilling() override;
    ClTilling(const ClTilling &) = delete;
    ClTilling &operator=(const ClTilling &) = delete;

    ClTillingUnit *AddSample(ClSample *sample);
    ClTillingUnit *GetUnit(int index) const { return GetItem(index); }
    ClTillingUnit *GetReference() const { return Reference; }
    ClTillingUnit *GetSynUnit() const { return SynUnit.get(); }

    // Loads the size standard from SizeStdFile and sets every unit's range.
    void ApplyOptions();
    bool LoadSizeStandard();
    // The whole run; the units' peaks are cleared when it stops early.
    En_TillingRun Analyze();
    // The message of the last run's outcome; empty after Done.
    const std::string &GetRunMessage() const { return m_runMessage; }

    St_TillingOption Options;
    ClTillingUnit *Reference = nullptr;
    ClTillingSynSample SynSample;
    std::unique_ptr<ClTillingUnit> SynUnit;
    ClSizeStandard SizeStandard;

private:
    ClIniFile *m_settings;
    bool m_standardLoaded = false;
    std::string m_standardMessage;
    std::string m_runMessage;
};

inline constexpr const char *TillingNoSamplesMessage = "Unexpected error encountered!";
inline constexpr const char *TillingSizeStandardMessage = "Fail to load the size standard file!";
inline constexpr const char *TillingNoSizeStandardMessage = "No size standard file is chosen!";
inline constexpr const char *TillingCalibrationMessage =
    "The size standard peaks cannot be paired with the sizes of the size standard file!";
inline constexpr const char *TillingLayoutMessage =
    "Tilling analysis needs runs of 4 or 5 dyes with the size standard in one of them: ";
