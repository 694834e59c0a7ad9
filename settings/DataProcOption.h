#pragma once
// The data-processing options of a run. The record's 72-byte image is stored
// as it is in project files, so its layout is fixed; the fields are named as
// their keys in "DataProcOptions.ini".

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

class ClIniFile;

// The name of an analysis type (moduleseam/AnalysisTypes.h), which builds its
// option set's name ("Default_" + name); empty for an unknown code.
std::string GetAnalysisTypeName(int analysisType);

struct St_DataProcOption {
    uint8_t Reserved = 0; // spare flag, carried unchanged
    uint8_t DoDataNormalize = 0;
    int16_t nMaxIntensity = 30000;
    uint8_t DoMLPASqrtIntensity = 1;
    uint8_t MLPANormalizeMethod = 1; // 0 internal control probes, 1 population
    uint8_t OLFilter_MinScorePercentage = 16;
    uint8_t OLFilter_MinHeightPercentage = 1;
    float TypicalAlleleScore = 30.0f;
    float RejectScore = 1.0f;
    float ConfirmScore = 7.0f;
    int16_t IsAutoAlleleRange = 1;
    int16_t CallAlleleStart = 60; // bp
    int16_t CallAlleleEnd = 600;  // bp
    int16_t nIntensity = 100;
    int16_t nPercentage = 5;
    int16_t nNeighborPercentage = 25;
    uint8_t Ploidy = 2;
    uint8_t DoMLPANormalize = 1;
    uint8_t DoRepeatPeakClear = 1;
    uint8_t DoPlusAPeakClear = 1;
    float RepeatSpace = 2.0f;
    float PlusASpace = 1.0f;
    int16_t LeftSuttterPercentage = 90;
    int16_t RightSuttterPercentage = 40;
    uint8_t IsAutoStartEnd = 1;
    uint8_t Padding49[3] = {};
    int32_t ValidDataStart = 0;    // scans
    uint32_t ValidDataEnd = 10000; // scans
    uint8_t DoSpikeRemoval = 1;
    uint8_t DoSaturateCorrect = 1;
    uint8_t DoSmooth = 1;
    uint8_t Padding63 = 0;
    int16_t SmoothCutPercentage = 65;
    int16_t EnhancedSmooth = 0;
    uint8_t DoBaselineSubtract = 1;
    uint8_t DoRefineMatrix = 1;
    uint8_t SizeAlignMethod = 0; // 0 Local Southern, 1 cubic spline
    uint8_t Padding71 = 0;

    static constexpr std::size_t ImageSize = 72;

    bool operator==(const St_DataProcOption &) const = default;

    // The record's bytes as project files hold them; the padding is written as
    // zero and ignored when read.
    void ToImage(uint8_t (&image)[ImageSize]) const;
    static St_DataProcOption FromImage(const uint8_t (&image)[ImageSize]);

    // Reads every key of the section, a missing key giving its read default
    // (several differ from the defaults of a new record). False, with the
    // record unchanged, without a file or when the section does not exist.
    bool ReadProcOptions(const ClIniFile *ini, const std::string &section);
    // False without a file or when a write fails.
    bool WriteProcOptions(ClIniFile *ini, const std::string &section) const;

    // The record after reading it from a project stream: out-of-range ploidy,
    // intensities, percentages and filter percentages get usable values.
    void RepairAfterRead();
};

// The processing before a size standard is matched: baseline subtraction only.
St_DataProcOption StandardMatchOptions();

static_assert(sizeof(St_DataProcOption) == St_DataProcOption::ImageSize);
static_assert(offsetof(St_DataProcOption, TypicalAlleleScore) == 8);
static_assert(offsetof(St_DataProcOption, IsAutoAlleleRange) == 20);
static_assert(offsetof(St_DataProcOption, Ploidy) == 32);
static_assert(offsetof(St_DataProcOption, RepeatSpace) == 36);
static_assert(offsetof(St_DataProcOption, LeftSuttterPercentage) == 44);
static_assert(offsetof(St_DataProcOption, IsAutoStartEnd) == 48);
static_assert(offsetof(St_DataProcOption, ValidDataStart) == 52);
static_assert(offsetof(St_DataProcOption, DoSpikeRemoval) == 60);
static_assert(offsetof(St_DataProcOption, SmoothCutPercentage) == 64);
static_assert(offsetof(St_DataProcOption, DoBaselineSubtract) == 68);
static_assert(offsetof(St_DataProcOption, SizeAlignMethod) == 70);
static_assert(std::endian::native == std::endian::little, "the record image is little-endian");

// Every field but the first three set to the defaults of a new record, then
// the changes of the analysis type (none outside 1 to 6).
void SetDefaultsForAnalysisType(St_DataProcOption &options, int analysisType);

// "DataProcOptions.ini" in the program folder.
std::string ProcOptionsFilePath();
// Reads section name of the file, which is created empty when missing; false
// when it cannot be created or has no such section (the record is unchanged).
bool LoadProcOptions(St_DataProcOption &options, const std::string &name);
// Writes the record as section name; a failure shows
// "Cannot write to file <path>!". False then.
bool SaveProcOptions(const St_DataProcOption &options, const std::string &name);
