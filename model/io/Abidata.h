#pragma once
// Reader of the tagged run-file container: ABIF runs (.FSA, .AB1, .ABI), the
// program's own .BX1 trace files and ABIF colour-matrix files (.MTX).

#include "model/base/RunDateTime.h"
#include "wavemill/Matrix.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// (The C++ runtime already declares a namespace "abi".)
namespace abidata {

// A length-prefixed text of at most 255 characters.
using PasString = std::string;

// The information tags of a run.
struct St_ABIInfo {
    PasString SampleName;               // SpNm
    PasString Well;                     // TUBE
    int16_t Lane = -1;                  // LANE
    uint8_t CapillaryFlag = 0;          // CpEP
    PasString MachineName;              // MCHN
    int16_t DyeCount = 0;               // Dye#
    int16_t StandardDye = 200;          // DyeB, 0-based
    std::vector<PasString> DyeNames;    // DyeN, one per dye
    PasString SizeStdFile;              // StdF
    PasString AnalysisParamFile;        // APFN
    PasString RunModuleFile;            // MODF
    std::vector<uint8_t> Model;         // MODL
    St_RunDate RunDate[2] = {};         // RUND 1, 2
    St_RunTime RunTime[2] = {};         // RUNT 1, 2
    std::vector<int32_t> DyeOffsets;    // AOFF, one per dye
    int16_t ScanCount = 0;              // SCAN
    std::vector<PasString> Comments;    // CMNT, one per dye
    std::string ContainerId;            // CTID, at most 1024 characters
    std::string ContainerName;          // CTNM
    std::string ContainerOwner;         // CTOw
    std::string RunName;                // RunN
    std::string User;                   // User
    std::string ResultsGroup;           // RGNm
};

// One directory entry in host order. DataPosition is absolute (the magic's
// position added) and meaningful only when DataSize exceeds 4; otherwise the
// data sit in InlineData, left-aligned.
struct St_ABIRecord {
    char Name[4];
    uint32_t Number;
    uint16_t ElementType;
    uint16_t ElementSize;
    uint32_t ElementCount;
    uint32_t DataSize;
    uint64_t DataPosition;
    uint8_t InlineData[4];
    uint32_t Handle;
};

} // namespace abidata

struct AbifReadOptions {
    uint8_t Bx1Flavour = 0;   // "BX1F" magic and "TRAC" channels instead of "ABIF" and "DATA"
    uint8_t ReadInfo = 0;     // the information tags
    uint8_t ReadRaw = 0;      // channels 0-4 and 105
    uint8_t ReadAnalysed = 0; // channels 9-12 and 205
    uint8_t ReadEntry[4] = {}; // the single channel entries numbered 5, 6, 7, 8
};

struct AbifReadTargets {
    abidata::St_ABIInfo *Info = nullptr; // required
    ClMatrix<float> *Raw = nullptr;
    ClMatrix<float> *Analysed = nullptr;
    std::vector<int16_t> *Entry[4] = {}; // entries 5 to 8
};

// Reads the run. A file that cannot be read (no magic, a directory or channel
// block beyond the end of the file, more channels than dyes, a dye count below
// 0 or above 64) gives false with the reason in *errorText, and no matrix or
// list target is changed; information tags read before the failure stay.
bool ReadAbifFile(const std::string &path, AbifReadTargets &targets, const AbifReadOptions &options,
                  std::string *errorText = nullptr);

// Reads an "MRAW" float or "MTRX" 16-bit square colour matrix; the 16-bit form
// is inverted and its rows scaled to a largest magnitude of 1. True when the
// result has rows and columns. XMatrixComputeError of the inverse passes on.
bool ReadMatrixFile(const std::string &path, ClMatrix<float> &matrix);

// Building blocks of the readers.
namespace abidata {

// An open container file that knows its size; every read is checked against it.
// Only a regular file of at most MaxRunFileBytes (RunFileLimits.h) opens.
class ClAbifFile {
public:
    explicit ClAbifFile(const std::string &path);
    ~ClAbifFile();
    ClAbifFile(const ClAbifFile &) = delete;
    ClAbifFile &operator=(const ClAbifFile &) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // Why the file did not open.
    const std::string &OpenError() const { return m_openError; }
    uint64_t Size() const { return m_size; }
    // Whether `count` bytes at `position` lie inside the file.
    bool Holds(uint64_t position, uint64_t count) const;
    // Reads exactly `count` bytes at `position`; false when they are not all there.
    bool ReadAt(uint64_t position, void *buffer, size_t count);

private:
    std::FILE *m_file = nullptr;
    uint64_t m_size = 0;
    std::string m_openError;
};

// Position of the magic (at a multiple of 16), or -1.
int64_t LocateMagic(ClAbifFile &file, const char *magic, bool ignoreCase);

St_ABIRecord DecodeDirectoryEntry(const uint8_t *raw, uint64_t base);

// Element reads: the count read, -1 when the data are not all there, -2 when
// the capacity is below the entry's count (nothing read).
int ReadEntryBytes(ClAbifFile &file, const St_ABIRecord &entry, uint8_t *dest, int capacity);
int ReadEntryChars(ClAbifFile &file, const St_ABIRecord &entry, char *dest, int capacity);
int ReadEntryInt16(ClAbifFile &file, const St_ABIRecord &entry, int16_t *dest, int capacity);
int ReadEntryInt32(ClAbifFile &file, const St_ABIRecord &entry, int32_t *dest, int capacity);
int ReadEntryFloat(ClAbifFile &file, const St_ABIRecord &entry, float *dest, int capacity);
int ReadEntryDate(ClAbifFile &file, const St_ABIRecord &entry, St_RunDate *dest, int capacity);
int ReadEntryTime(ClAbifFile &file, const St_ABIRecord &entry, St_RunTime *dest, int capacity);

// A length byte then the characters; the length never exceeds the entry's own
// data (at most 3 characters inline). Returns the length.
int ReadPasString(ClAbifFile &file, const St_ABIRecord &entry, PasString &dest);
// min(data size, 1024) bytes, kept up to the first zero. Returns the bytes read.
int ReadCString(ClAbifFile &file, const St_ABIRecord &entry, std::string &dest);

void NormalizeRowsByMaxAbs(ClMatrix<float> &matrix);

} // namespace abidata
