#pragma once
// The size-standard XML of another vendor's genotyping program: the same
// element names as the program's own file, integer sizes and no per-size flags.

#include "panels/model/SizeStandard.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class ClABISizeStandard {
public:
    class XFailedToWrite : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    std::string AppVersion;
    std::string FileVersion;
    std::string Name;
    std::string ModifiedDate;
    std::string CreationDate;
    std::string UserName;
    std::string Comments;
    int32_t DyeIndex = 0;
    int32_t Type = 0;
    std::vector<int32_t> Sizes; // whole base pairs
    std::vector<float> Scans;

    void FromSizeStandard(const ClSizeStandard &standard);
    bool ToSizeStandard(ClSizeStandard &standard) const;
};

// True when the file was read; never shows a message.
bool ReadForeignSizeStandardXml(ClABISizeStandard &record, const std::string &path);

// Writes the record; the name written is the target's file name up to its
// first point. Throws ClABISizeStandard::XFailedToWrite when the file cannot
// be written.
bool WriteForeignSizeStandardXml(const ClABISizeStandard &record, const std::string &path);

// The text WriteForeignSizeStandardXml writes to the given path.
std::string ForeignSizeStandardXmlText(const ClABISizeStandard &record, const std::string &path);
