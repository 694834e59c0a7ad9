#pragma once
// The data-processing option record. Its 72-byte little-endian image is
// stored raw in project files, so the field layout is fixed; padding bytes
// carry nothing. Flags are bytes (any non-zero value is on).

#include <cstddef>
#include <cstdint>

struct St_DataProcOption {
    uint8_t SpareFlag = 0;
    uint8_t DoDataNormalize = 0;        // AFLP normalisation
    int16_t nMaxIntensity = 30000;      // highest peak that is called
    uint8_t DoMLPASqrtIntensity = 1;
    uint8_t MLPANormalizeMethod = 1;    // 0 internal control probes, 1 population
    uint8_t OLFilter_MinScorePercentage = 16;
    uint8_t OLFilter_MinHeightPercentage = 1;
    float TypicalAlleleScore = 30.0f;
    float RejectScore = 1.0f;           // a call below is rejected
    float ConfirmScore = 7.0f;          // a call from here on passes
    int16_t IsAutoAlleleRange = 1;
    int16_t CallAlleleStart = 60;       // bp
    int16_t CallAlleleEnd = 600;        // bp
    int16_t nIntensity = 100;           // minimum peak height
    int16_t nPercentage = 5;            // minimum percentage of the tallest peaks
    int16_t nNeighborPercentage = 25;   // minimum percentage of the local maximum
    uint8_t Ploidy = 2;
    uint8_t DoMLPANormalize = 1;
    uint8_t DoRepeatPeakClear = 1;      // stutter filter
    uint8_t DoPlusAPeakClear = 1;       // plus-A filter
    float RepeatSpace = 2.0f;
    float PlusASpace = 1.0f;
    int16_t LeftSuttterPercentage = 90;
    int16_t RightSuttterPercentage = 40;
    uint8_t IsAutoStartEnd = 1;
    int32_t ValidDataStart = 0;         // scans
    uint32_t ValidDataEnd = 10000;      // scans
    uint8_t DoSpikeRemoval = 1;
    uint8_t DoSaturateCorrect = 1;
    uint8_t DoSmooth = 1;
    int16_t SmoothCutPercentage = 65;
    int16_t EnhancedSmooth = 0;
    uint8_t DoBaselineSubtract = 1;
    uint8_t DoRefineMatrix = 1;
    uint8_t SizeAlignMethod = 0;        // 0 Local Southern, 1 piecewise cubic
};

static_assert(sizeof(St_DataProcOption) == 72);
static_assert(offsetof(St_DataProcOption, nMaxIntensity) == 2);
static_assert(offsetof(St_DataProcOption, TypicalAlleleScore) == 8);
static_assert(offsetof(St_DataProcOption, IsAutoAlleleRange) == 20);
static_assert(offsetof(St_DataProcOption, Ploidy) == 32);
static_assert(offsetof(St_DataProcOption, RepeatSpace) == 36);
static_assert(offsetof(St_DataProcOption, LeftSuttterPercentage) == 44);
static_assert(offsetof(St_DataProcOption, IsAutoStartEnd) == 48);
static_assert(offsetof(St_DataProcOption, ValidDataStart) == 52);
static_assert(offsetof(St_DataProcOption, ValidDataEnd) == 56);
static_assert(offsetof(St_DataProcOption, DoSpikeRemoval) == 60);
static_assert(offsetof(St_DataProcOption, SmoothCutPercentage) == 64);
static_assert(offsetof(St_DataProcOption, DoBaselineSubtract) == 68);
static_assert(offsetof(St_DataProcOption, SizeAlignMethod) == 70);
