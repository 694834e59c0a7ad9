#pragma once
// The fixed leading records of project files: the 132-byte file header and the
// 12-byte head of the data-description table. Multi-byte numbers are
// little-endian, as the host holds them.

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr char ProjectFileMagic[4] = {'B', 'F', 'P', '\0'};
inline constexpr uint16_t ProjectFileFormat = 288;
inline constexpr char DataDescriptionTag[4] = {'A', 'D', 'D', '\0'};

struct St_ProjectFileHeader {
    char Magic[4];
    uint16_t FormatNumber;
    char Version[4]; // no terminating zero
    uint8_t Reserved10[6];
    int32_t DataDescriptionOffset; // file offset of the data-description table; 0 or less: none
    uint16_t Reserved20;
    uint8_t Reserved22[110];
};

struct St_DataDescriptionHead {
    char Tag[4];
    int32_t RecordCount; // 12-byte records that follow
    int32_t Reserved8;
};

static_assert(sizeof(St_ProjectFileHeader) == 132);
static_assert(offsetof(St_ProjectFileHeader, FormatNumber) == 4);
static_assert(offsetof(St_ProjectFileHeader, Version) == 6);
static_assert(offsetof(St_ProjectFileHeader, DataDescriptionOffset) == 16);
static_assert(offsetof(St_ProjectFileHeader, Reserved20) == 20);
static_assert(sizeof(St_DataDescriptionHead) == 12);
static_assert(std::endian::native == std::endian::little, "the records are little-endian");

// Zeroes the header, then sets the magic, the format number 288 and the version.
St_ProjectFileHeader &InitProjectFileHeader(St_ProjectFileHeader &header);
// Zeroes the head and sets the table tag.
St_DataDescriptionHead &InitDataDescriptionHead(St_DataDescriptionHead &head);
