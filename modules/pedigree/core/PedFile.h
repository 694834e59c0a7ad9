#pragma once
// Pedigree text files: the six-column LINKAGE layout (.PRE, .PED), read and
// written, and custom column layouts, read only.

#include "model/base/PointerArray.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest pedigree file read: thousands of persons with hundreds of loci
// each stay far below it.
inline constexpr std::uintmax_t MaxPedigreeFileBytes = std::uintmax_t(256) << 20;

// Column roles of a custom layout.
enum En_PedColumnRole : int32_t {
    pcrNone = -1,
    pcrFamily = 0,
    pcrPerson = 1,
    pcrFather = 2,
    pcrMother = 3,
    pcrSex = 4,
    pcrAffect = 5,
};

struct St_PedigreeFileFormat {
    static constexpr std::size_t MaxSeparators = 9;
    char separators[MaxSeparators + 1] = {'\t', ' '};
    std::vector<int32_t> roles{0, 1, 2, 3, 4, 5};
    // At most nine characters are kept.
    void SetSeparators(const std::string &text);
};

struct St_BasicPedRow {
    static constexpr std::size_t MaxNameLength = 63;
    static constexpr std::size_t MaxSampleNameLength = 999;
    int32_t sex = 0; // the number as read: 1 male, 2 female, anything else unknown
    uint8_t affection = 0;
    std::string familyName;
    std::string personName;
    std::string fatherName;
    std::string motherName;
    std::string sampleName;
    // Fields of the line cut to their limits.
    int32_t truncatedFields = 0;
    bool holdsNul = false; // the line held a NUL byte, kept in its field
    int32_t line = 0; // 1-based line of the file; 0 for a row not read from one
};

struct St_PedRow : St_BasicPedRow {
    static constexpr std::size_t MaxTokenLength = 99;
    std::vector<std::string> tokens;
    St_PedigreeFileFormat *layout = nullptr; // not owned

    // File type 0 the LINKAGE layout, 2 the custom layout of the row's layout.
    // The line without its line break; a NUL byte is a character of its field.
    bool Parse(std::string_view line, int fileType);
    bool ParseLinkageColumns(std::string_view line);
    bool ParseCustomColumns(std::string_view line);
    // Every column followed by a tab, no line break.
    std::string FormatLinkageColumns() const;
    static uint8_t ParseAffectionCode(char c);
    static void AddPedRowCopy(ClPointerArray<St_PedRow> &rows, const St_PedRow &row);
};

// Shows the custom layout of an open file to the user; true keeps the changed
// layout, false cancels the read. It may move the stream's read position.
using TPedigreeFormatChooser = std::function<bool(St_PedigreeFileFormat &layout, std::istream &file)>;

class ClPedFile {
public:
    int32_t fileType = 0; // 0 LINKAGE, 2 custom
    std::string fileName;
    std::string sampleMapName;
    St_PedigreeFileFormat layout;
    ClPointerArray<St_PedRow> rows;
    // Asked for every custom-layout file; without one such a read is cancelled.
    TPedigreeFormatChooser formatChooser;

    // Why the last read returned -1: the file's path, ": " and the reason.
    std::string readError;

    // The number of rows read; -1 when the file or an existing map cannot be
    // opened or read (readError says why; the rows and the file and map
    // names stay as they were), 0 when the layout choice is cancelled. Only a regular file of at
    // most MaxPedigreeFileBytes is opened. No path: the stored file name. An
    // empty map path or a map that does not exist reads no map.
    int32_t ReadPedigreeFile(const std::optional<std::string> &path, const std::string &mapPath);
    // True when the file was written in full with at least one row and, when a
    // map path is given, the sample map too. No path: the stored file name.
    // Each file is replaced as a whole (a failed write keeps the old one);
    // error, when given, receives the first failure: the file and its reason.
    bool WritePedigreeFile(const std::optional<std::string> &path, const std::string &mapPath,
                           std::string *error = nullptr);
    // Fields cut to their limits by the last read.
    int32_t GetTruncatedFieldCount() const;
};
