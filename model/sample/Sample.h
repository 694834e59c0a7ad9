#pragma once
// The record of one capillary run: the run file it came from, what the file
// says about the sample and the run, the sample's role in the project, and the
// three data layers (raw, sized, allele-called).

#include "model/sample/AlleleData.h"
#include "model/sample/EditHistory.h"
#include "platform/batchwise/GroupInfo.h"
#include "model/sample/MatrixData.h"
#include "analysis/core/SizePoint.h"
#include "model/sample/SampleInfo.h"
#include "model/sample/SizeData.h"
#include "moduleseam/Module.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClSizeStandard;
struct St_DataProcOption;

// Stages of the data layers.
enum : uint8_t { StageRaw = 0, StageSized = 1, StageAllele = 2 };

// Sample types (status byte 20).
enum : uint8_t { SampleType_Normal = 0, SampleType_Ladder = 1, SampleType_PositiveControl = 2,
                 SampleType_NegativeControl = 3 };

// File types of the run file.
enum : uint8_t { FileType_ABI = 0, FileType_MegaBace = 1, FileType_SpectruMedix = 2, FileType_SCF = 3,
                 FileType_Other = 255 };

// The 64-byte analysis state, stored whole in project files.
struct St_SampleStatus {
    int16_t SizeCallScore = 0;     // -1 not sized, 0 failed, 1 to 100 quality of the match
    uint8_t MegaBaceCorrected = 0; // the MegaBACE scan-axis correction has been applied
    uint8_t StandardDye = 0;       // channel of the size standard
    // Per-dye flags handed to allele calling; an MLPA comparison sets a dye's
    // flag to 1 when its last intensity normalisation succeeded.
    uint8_t DyeFlags[5] = {};
    uint8_t ConsistencyScores[5] = {}; // per dye, the ratio consistency score (0 to 100) of the last comparison
    uint8_t Disabled = 0;              // left out of the analysis
    uint8_t DisabledAutomatically = 0; // processing (not the user) disabled it
    char Tag[4] = {};                  // "SMPL" when read with sample information
    uint8_t SampleType = SampleType_Normal;
    uint8_t Unused2[43] = {};
};
static_assert(sizeof(St_SampleStatus) == 64, "the status block is 64 bytes");
static_assert(offsetof(St_SampleStatus, DyeFlags) == 4 && offsetof(St_SampleStatus, ConsistencyScores) == 9,
              "the per-dye flags and scores keep their bytes");

// The CODIS specimen block: a flag and seven zero-terminated texts.
struct St_CodisSpecimen {
    static constexpr int FieldCount = 7;
    static constexpr int FieldSize = 256;
    uint8_t Flag = 1;
    char Fields[FieldCount][FieldSize];
    St_CodisSpecimen();
};

class ClSample {
public:
    ClSample();
    virtual ~ClSample();
    ClSample(const ClSample &) = delete;
    ClSample &operator=(const ClSample &) = delete;

    // Loads the run file chosen by its extension and normalises its traces.
    virtual bool LoadSampleFile(const std::string &path);

    bool LoadAbifSample(const std::string &path, bool bx1Flavour);
    bool LoadScfFile(const std::string &path);
    bool LoadMegaBaceFile(const std::string &path);
    // Why the last load failed (empty after a successful one).
    const std::string &GetLoadError() const { return m_loadError; }

    uint8_t DetectFileType() const;
    uint8_t GetFileType() const { return m_fileType; }
    void SetFileType(uint8_t type) { m_fileType = type; }
    bool IsMegaBace() const { return m_fileType == FileType_MegaBace; }

    // 1 the sized layer, 2 the allele layer, any other stage the raw layer.
    ClMatrixData &GetData(uint8_t stage);
    const ClMatrixData &GetData(uint8_t stage) const;
    void GetDataRange(int32_t &start, int32_t &end, uint8_t stage) const;
    // Start as given when below the last scan, else 0; end the last scan.
    void SetDataRange(int32_t start, uint8_t stage);
    void ScaleChannels(uint8_t stage, const float *factors);
    void MultiplyChannel(uint8_t stage, int dye, float factor);
    // Clears the sized and allele layers, sets the score to -1 and clears the per-dye flags.
    void ResetAnalysis();

    std::string GetDisplayName(bool withPrefixes) const;
    std::string GetSampleName() const;
    uint8_t AutoIdentifyType();

    // -1 not sized, 0 failed, 1 for a score up to 80, else 2.
    int8_t GetSizingQuality() const;
    bool IsSized() const { return GetSizingQuality() > 0; }
    // A size standard and a calibration to keep: matched points and a score above 0.
    bool HasSizeCalibration() const { return SizeStandard && !MatchedPoints.empty() && Status.SizeCallScore > 0; }

    void Disable(const std::string &reason, uint8_t automatic);
    void Enable();
    bool IsDisabledByUser() const { return Status.Disabled && !Status.DisabledAutomatically; }

    // Four channels of the raw layer as a 16-bit SCF file: the four flagged
    // ones when exactly four are flagged, else channels 0 to 3 (missing
    // channels are written as zeros).
    bool ExportScf(const std::string &path, const std::vector<bool> &dyeFlags);
    // The allele layer's matrix as a .BX1 file.
    bool ExportBx1(const std::string &path);
    // The called peaks of the flagged dyes that carry a bin's name.
    bool SaveBinPeakList(const std::string &path, const std::vector<bool> &dyeFlags);

    // The layer's data start from the standard dye (FindDataStart of the layer).
    void FindDataStart(uint8_t stage);

    // Analysis steps: raw-data processing into the stage's layer, size
    // calling (which hands the sized traces to the allele layer and empties
    // the sized layer), the calibration check, ladder matching, allele calling
    // and the per-dye intensity normalisation.
    void ProcessRawData(const St_DataProcOption &options, uint8_t stage);
    // With keepOldCalibration an existing calibration is only mapped to sizes
    // again; the run asks the use-old-calibration question for it.
    bool CallSizes(const St_DataProcOption &options, bool keepOldCalibration = false);
    bool CallSizesMegaBace(const St_DataProcOption &options);
    // True when a matched point was replaced by a nearby peak that raised the
    // size-match quality.
    bool RefineSizeMatch(const St_DataProcOption &options, const std::vector<float> &standardSizes,
                         uint8_t method);
    void CopySizedToAllele();
    bool MatchLadder();
    bool CallAlleles(const St_DataProcOption &options, int analysisType, ClLocus *locus, const uint8_t *dyeMask);
    void RefreshAlleleLists();
    bool NormalizeDyeIntensity(uint8_t stage, int dye, float &fitError, float &sum);

    // The sample record of a project file, read into a fresh sample. False
    // (stream failed) on a damaged record; what was read before stays.
    static bool ReadFromStream(std::istream &in, ClSample &sample);
    // Writes the record in the form ReadFromStream reads.
    static void WriteToStream(std::ostream &out, const ClSample &sample);
    // Moves the stream by the offset and reads the chunk of the tag ("GRUP",
    // "PRSN", "CaEH", "AlEH"); other tags read nothing. Always 0; a damaged
    // chunk leaves the sample's data of its kind unchanged and the stream failed.
    static int ReadChunk(ClSample &sample, std::istream &in, const char *tag, int32_t offset);
    // Writes the body of one chunk (entries with valid indices only).
    static void WriteChunk(std::ostream &out, const ClSample &sample, const char *tag);
    // The tags of the sample's own chunks, in their written order.
    static const std::vector<std::string> &ChunkTags();
    // Records an allele edit before the caller changes the peak (for kind 2,
    // after it inserted the peak). False when recording is off or the peak is
    // not in the allele layer's table.
    static bool AddAlleleEditHistory(ClSample &sample, uint8_t kind, const char *text, const St_AllelePeak &peak);

    ClMatrixData RawData;
    ClSizeData SizeData;
    ClAlleleData AlleleData;
    ClPanel *Panel = nullptr;               // the project's copy, not owned
    ClSizeStandard *SizeStandard = nullptr; // the project's copy, not owned
    ClSample *ReferenceSample = nullptr;    // the project's ladder sample, not owned
    std::vector<St_Point> MatchedPoints;    // scan, size in tenths of a base pair
    std::vector<St_AlleleEditHistory> AlleleEditHistories; // one per allele peak, same order
    St_CalibrationEditHistory CalibrationEditHistory;
    ClSampleResults Results; // what the analysis modules keep for the sample
    std::string Path;
    std::string SampleName;
    std::string DisableReason;
    St_SampleInfo SampleInfo;
    St_SampleStatus Status;
    St_CodisSpecimen Codis;
    St_GroupInfo GroupInfo;
    int32_t Index = -1; // position in the project's sample list, kept by the list

private:
    uint8_t m_fileType = FileType_Other;
    std::string m_loadError;
};

// The normalisation of loaded traces (rows are channels): the channel order of
// the "IsAutoAdjustChannel" setting, each channel lifted by its most negative
// truncated value above -5000, then all channels scaled so that the largest
// truncated value is at most 20000.
void NormalizeRawTraces(ClMatrix<float> &traces);

// MegaBACE scan-axis correction: the scan of a size in tenths (a matched
// point of that size, or interpolated at the first point beyond it; -1
// without one), and the cubic stretch that keeps scan 0, moves scan d to
// about 7d/6 with slope 1 there, and continues the last reached column.
int FindScanOfSize(const std::vector<St_Point> &points, int tenths);
int StretchedScan(int scan, int d);
void StretchScanAxis(const ClSizeData &source, int d, ClSizeData &target);

// The program-wide empty sample, shown by charts that have no sample.
ClSample &GetEmptySample();

// Upper-cased extension of the path's file name, from its last dot (".FSA"),
// or empty.
std::string RunFileExtension(const std::string &path);
