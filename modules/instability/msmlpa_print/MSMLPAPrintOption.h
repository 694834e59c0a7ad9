#pragma once
// The choices of the MS-MLPA printout, kept between prints, and the state of
// its option dialog over them.

#include "reports/print/PrintOptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct St_MSMLPA_PrintOption {
    uint8_t SamplesMode = 0; // 0 "All Samples", 1 "Selected Samples"
    uint8_t DyesMode = 1;    // 1 the marked dyes of the list, 0 every dye of it
    uint8_t Output = 0;      // 0 preview, 1 print, 255 neither
    uint8_t ProbeOrder = 1;  // 0 "By Size", 1 "By Name"
    float XMin = -1, XMax = -1;
    float YMin = 0, YMax = 1000;
    int YMode = 1; // 0 fixed, 1 automatic Y, 2 automatic Y over the alleles
    std::vector<St_StringSelection> Samples;
    std::vector<St_StringSelection> Dyes;
};

// The program's one record.
St_MSMLPA_PrintOption &MSMLPAPrintOption();

extern const char *const MSMLPAProbeOrderNames[2]; // "By Size", "By Name"

// What "MS-MLPA Print" edits: changed on the dialog, written back only when
// it is confirmed.
struct St_MSMLPAPrintDialogState {
    int SamplesMode = 0, ProbeOrder = 1;
    std::vector<std::string> SampleNames;
    std::vector<bool> SampleFlags;

    void Load(const St_MSMLPA_PrintOption &option);
    // output: 0 preview, 1 print.
    void Store(St_MSMLPA_PrintOption &option, uint8_t output) const;
};
