#pragma once
// Size standard: the named list of fragment sizes (bp) of the internal lane
// standard in one dye, with one enabled flag, comment, height and width per size.

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

class ClSizeStandard {
public:
    // A size-standard record of a project stream that cannot be read.
    class XBadSizeStandardRecord : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    std::string Name;
    std::string Comment;
    int32_t DyeIndex = 0;
    int32_t IDPeakIndex = -1; // 1-based position of the identification size, -1 none
    float Reserved = 1.0f;    // carried in the project record only
    std::vector<float> Sizes; // bp, in file order
    std::vector<int32_t> SIZESTDFLAG; // per size: 0 disabled, else enabled
    std::vector<std::string> SizeComments;
    std::vector<int32_t> Heights;
    std::vector<int32_t> Widths;
    std::vector<int32_t> DisabledList; // derived: positions whose flag is 0, ascending

    // 1 read, 0 not read, -1 not a file of this program or failed while reading.
    int32_t LoadFromFile(const std::string &path);
    bool SaveToFile(const std::string &path);
    void UpdateDisabledList();

    // The record inside the run settings of a project file (versions 1 to 3;
    // written as 3). Reading throws XBadSizeStandardRecord on a damaged record
    // and leaves the standard unchanged then.
    std::istream &ReadFromStream(std::istream &stream);
    std::ostream &WriteToStream(std::ostream &stream) const;
};

std::string GetSizeStandardName(const ClSizeStandard &standard);
