#pragma once
// The SpectruMedix run reader: one record per multi-capillary run, read-only
// for the program and freed by the reader.

#include <cstdint>

extern "C" {

struct St_SmxRunHeader {
    int32_t Reserved0;
    int32_t Reserved4;
    int32_t CapillaryCount;
    int32_t DyeCount;
    int32_t ScanCount;
};

// Dye rows by scan columns.
struct St_SmxFloatMatrix {
    float **Rows;
    int32_t RowCount;
    int32_t ColCount;
};

struct St_SmxCapillaryInfo {
    uint8_t Reserved[124];
    int32_t FirstScan; // first scan of usable data
    int32_t LastScan;  // last scan of usable data
};

struct St_SmxCapillary {
    St_SmxFloatMatrix *Traces;
    St_SmxCapillaryInfo *Info;
    uint8_t Reserved[12];
};

struct St_SmxIOData {
    St_SmxRunHeader *Header;
    int32_t Reserved;
    St_SmxCapillary *Capillaries; // CapillaryCount entries
};

// The run, or null when the file cannot be read.
St_SmxIOData *SmxLoadFile(const char *path);
void ReleaseSmxIOData(St_SmxIOData *data);
}
