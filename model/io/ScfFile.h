#pragma once
// SCF trace files: read in every version, written as version "3.00".

#include "model/io/ScfArray.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The 128-byte header; all words but the magic and the version are
// big-endian in the file.
struct St_ScfHeader {
    char magic[4];
    uint32_t samples;
    uint32_t samplesOffset;
    uint32_t bases;
    uint32_t basesLeftClip;
    uint32_t basesRightClip;
    uint32_t basesOffset;
    uint32_t commentsSize;
    uint32_t commentsOffset;
    char version[4];
    uint32_t sampleSize;
    uint32_t codeSet;
    uint32_t privateSize;
    uint32_t privateOffset;
    uint32_t spare[18];
};
static_assert(sizeof(St_ScfHeader) == 128, "SCF header is 128 bytes");

void SwapScfHeaderToHost(St_ScfHeader &header);
void SwapScfHeaderToFile(St_ScfHeader &header);

// Interleaved sample records of the older versions.
struct St_Samples1 {
    uint8_t a, c, g, t;
};
struct St_Samples2 {
    uint16_t a, c, g, t;
};

// A base record of the older versions (12 bytes).
struct St_Base {
    uint32_t peakIndex;
    uint8_t probA, probC, probG, probT;
    char base;
    uint8_t spare[3];
};
static_assert(sizeof(St_Base) == 12, "SCF base record is 12 bytes");

struct St_ReservedBases {
    uint8_t spare[3];
};

// Second differences of one 16-bit channel, modulo 65536, in place.
void EncodeScfDeltas(uint16_t *values, size_t count);
void DecodeScfDeltas(uint16_t *values, size_t count);

// Version-3 working form, used for every version once read.
struct St_ScfFileV3 {
    St_ScfHeader header;
    Array<unsigned char> samplesA1;
    Array<unsigned short> samplesA2;
    Array<unsigned char> samplesC1;
    Array<unsigned short> samplesC2;
    Array<unsigned char> samplesG1;
    Array<unsigned short> samplesG2;
    Array<unsigned char> samplesT1;
    Array<unsigned short> samplesT2;
    Array<unsigned int> peakIndex;
    Array<unsigned char> probA;
    Array<unsigned char> probC;
    Array<unsigned char> probG;
    Array<unsigned char> probT;
    Array<unsigned char> bases;
    Array<St_ReservedBases> spare;
    Array<char> comments;
    Array<unsigned char> privateData;
};

// Older layout: the landing place when an older-version file is read.
struct St_ScfFile {
    St_ScfHeader header;
    Array<St_Samples1> samples1;
    Array<St_Samples2> samples2;
    Array<St_Base> bases;
    Array<char> comments;
    Array<unsigned char> privateData;
};

class ClScfFile {
public:
    struct XFailedToOpen {};
    struct XFailedToSave {};

    // Opens the file into the object's handle or throws XFailedToOpen;
    // closes it again on destruction.
    class ClOpenFile {
    public:
        ClOpenFile(ClScfFile &file, const std::string &path, const char *mode);
        ~ClOpenFile();
        ClOpenFile(const ClOpenFile &) = delete;
        ClOpenFile &operator=(const ClOpenFile &) = delete;
        // Closes now; false when buffered data could not be written.
        bool Close();

    private:
        ClScfFile &m_file;
    };

    ClScfFile();
    ~ClScfFile();
    ClScfFile(const ClScfFile &) = delete;
    ClScfFile &operator=(const ClScfFile &) = delete;

    bool SetSamples(uint32_t count, uint32_t sampleSize);
    bool ResizeSamples(uint32_t count, uint32_t sampleSize);
    void SetBases(uint32_t count);

    bool ReadScf(const std::string &path);
    bool UpdateHeader();
    // Builds the file in memory and then replaces the target as a whole: a
    // target that cannot be written throws XFailedToOpen and keeps its bytes
    // (GetErrorText tells why); false when there is nothing to write.
    bool WriteScf(const std::string &path);

    void Seek(uint64_t position);
    void ReadBytes(void *buffer, size_t elementSize, size_t count);
    void WriteBytes(const void *buffer, size_t elementSize, size_t count);

    // Why the last ReadScf or WriteScf returned false.
    const std::string &GetErrorText() const { return m_errorText; }

    char m_Version[4];
    St_ScfFileV3 m_V3;
    St_ScfFile m_Old;

private:
    bool IsVersion3() const { return m_Version[0] >= '3'; }
    void ReadV3Layout();
    void ReadOlderLayout();
    void CheckSections(const St_ScfHeader &header);
    void Fail(const std::string &text);

    std::FILE *m_handle = nullptr;
    uint64_t m_fileSize = 0;
    std::string m_errorText;
};
