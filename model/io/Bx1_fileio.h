#pragma once
// Writer of the program's own trace file (.BX1): the ABIF-style container
// holding one 16-bit sample block per dye channel and the dye count.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

// The data blocks of the container, in file order.
class CL_DataList {
public:
    struct ST_DataListItem {
        std::vector<uint8_t> bytes;
        int64_t position = -1; // set when laid out
    };
    std::vector<ST_DataListItem> Items;
};

// The directory: entry images (already big-endian) and the bytes that follow it.
class CL_DirEnList {
public:
    struct ST_DirEnListItem {
        uint8_t entry[28];
        int dataIndex = -1; // item of the data list, -1 for inline data
    };
    std::vector<ST_DirEnListItem> Items;
    std::vector<uint8_t> Trailer;
    int32_t DirectoryPosition = 0;
};

class CL_ABI {
public:
    // flavour 0 writes the "BX1F" magic, any other value "ABIF".
    explicit CL_ABI(uint8_t flavour);

    // Lays the container out into the buffer; false when there is nothing to write.
    bool Serialize(std::vector<uint8_t> &buffer);

    uint8_t Header[128];
    CL_DirEnList DirEnList;
    CL_DataList DataList;
};

struct CL_FSAInfoStruct {
    std::vector<std::vector<int16_t>> Traces; // one list per channel
};

// Builds the whole file in memory, then writes it in one pass.
class CL_ABIReader {
public:
    explicit CL_ABIReader(uint8_t flavour);

    // Fills the data and directory lists from the traces; false when there is
    // no channel, more than five, or channels of unequal or zero length.
    bool BuildTraceEntries();

    // Replaces the file with the laid-out container as a whole; on failure
    // gives false and leaves the old file.
    bool SaveToFile(const std::string &path);

    CL_FSAInfoStruct FSAInfo;

private:
    std::vector<uint8_t> m_buffer;
    CL_ABI m_abi;
    uint8_t m_flavour;
};

// Channels of 16-bit samples; true when the file was written.
bool Bx1Writer(const std::string &path, const std::vector<std::vector<int16_t>> &traces, uint8_t flavour);
// The rows of a float matrix: each value becomes x + 0.5 truncated toward
// zero, saturated to the int16 range (a value that is not a number gives 0).
bool Bx1Writer(const std::string &path, const ClMatrix<float> &matrix, uint8_t flavour);

// The int16 sample written for a float value.
int16_t Bx1Sample(float value);
