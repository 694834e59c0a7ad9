/*
 * Turns pedigree text into rows and rows back into text. The extension picks the layout: a .PRE or
 * .PED file has the fixed LINKAGE columns, while another file goes through the format chooser and
 * is split by the layout's separators and roles. Each parsed line becomes a row, its text fields
 * cut to their limits with the cuts counted, and an optional sample map then sets sample names by
 * family and person. The stored rows are replaced only after both files have been read. Writing
 * sends the columns and the sample names to two separate files.
 */
#include "modules/pedigree/core/PedFile.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "modules/pedigree/core/SMPFile.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// A carriage return inside a line parts fields as a blank does.
const char LinkageSeparators[] = " \t/\r";

bool EndsField(char c, const char *separators)
{
    // strchr also finds the zero that ends the separator list, so a NUL character is ruled out
    // first and stays part of its field.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (c != '\0' && std::strchr(separators, c));
}

// The field's text, from its first non-blank character to the next blank,
// tab, line break or separator, cut to the limit (counted in truncated).
std::string FieldText(std::string_view field, const char *separators, std::size_t limit, int32_t &truncated)
{
    std::size_t begin = 0;
    while (begin < field.size() && (field[begin] == ' ' || field[begin] == '\t'))
        ++begin;
    std::size_t end = begin;
    while (end < field.size() && !EndsField(field[end], separators))
        ++end;
    std::size_t length = end - begin;
    if (length > limit) {
        length = limit;
        ++truncated;
    }
    return std::string(field.substr(begin, length));
}

// Leading decimal integer, blanks and tabs skipped, optional sign, held to
// the 32-bit range. 0 when the field does not start with a number.
int32_t LeadingInt(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int64_t value = 0;
    // The cap is one above INT32_MAX so that -2147483648 survives the sign change, and it keeps
    // the product far inside 64 bits. 99999999999 stops at the cap and is clamped to 2147483647;
    // "12x" gives 12.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), int64_t{INT32_MAX} + 1);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsSampleTag(std::string_view field)
{
    // A longer field such as "SMP:x" is a tag too, since only its first four characters are
    // compared.
    return EqualsIgnoreAsciiCase(std::string(field.substr(0, 4)), "Smp:");
}

} // namespace

void St_PedigreeFileFormat::SetSeparators(const std::string &text)
{
    std::memset(separators, 0, sizeof separators);
    std::memcpy(separators, text.data(), std::min(text.size(), MaxSeparators));
}

// Callers pass the first character of the field, so "12" counts as 1 and "affected" as 2.
uint8_t St_PedRow::ParseAffectionCode(char c)
{
    switch (c) {
    case '1':
    case 'U':
    case 'u':
        return 1;
    case '2':
    case 'A':
    case 'a':
        return 2;
    default:
        return 0;
    }
}

bool St_PedRow::Parse(std::string_view line, int fileType)
{
    if (fileType == 2)
        return ParseCustomColumns(line);
    return ParseLinkageColumns(line);
}

bool St_PedRow::ParseLinkageColumns(std::string_view line)
{
    std::vector<std::string_view> fields;
    const int count = SplitFieldViews(line, LinkageSeparators, fields);
    // A shorter line, such as a blank one, leaves the row untouched and is dropped by
    // ReadPedigreeFile.
    if (count < 6)
        return false;
    familyName = FieldText(fields[0], LinkageSeparators, MaxNameLength, truncatedFields);
    personName = FieldText(fields[1], LinkageSeparators, MaxNameLength, truncatedFields);
    fatherName = FieldText(fields[2], LinkageSeparators, MaxNameLength, truncatedFields);
    motherName = FieldText(fields[3], LinkageSeparators, MaxNameLength, truncatedFields);
    sex = LeadingInt(fields[4]);
    affection = ParseAffectionCode(fields[5].front());
    int tokenEnd = count;
    // The loop stops one short of the end because a tag needs a following field for its sample
    // name. The first tag ends the tokens, the last one supplies the name. In F1 P1 0 0 1 2 11 12
    // Smp: A7 there are ten fields and the tag is at index 8, so the tokens are 11 and 12 and the
    // sample is A7.
    for (int i = 6; i < count - 1; ++i)
        if (IsSampleTag(fields[static_cast<std::size_t>(i)])) {
            if (tokenEnd == count)
                tokenEnd = i;
            sampleName = FieldText(fields[static_cast<std::size_t>(i) + 1], LinkageSeparators, MaxSampleNameLength,
                                   truncatedFields);
        }
    tokens.clear();
    for (int i = 6; i < tokenEnd; ++i)
        tokens.push_back(FieldText(fields[static_cast<std::size_t>(i)], LinkageSeparators, MaxTokenLength,
                                   truncatedFields));
    return true;
}

bool St_PedRow::ParseCustomColumns(std::string_view line)
{
    if (!layout)
        return false;
    const char *separators = layout->separators;
    std::vector<std::string_view> fields;
    const int count = SplitFieldViews(line, separators, fields);
    // Columns beyond the role list are ignored, and a role without a column keeps the row's
    // default. When two columns carry the same role, the later one wins.
    for (int i = 0; i < count && static_cast<std::size_t>(i) < layout->roles.size(); ++i) {
        const std::string_view field = fields[static_cast<std::size_t>(i)];
        switch (layout->roles[static_cast<std::size_t>(i)]) {
        case pcrFamily:
            familyName = FieldText(field, separators, MaxNameLength, truncatedFields);
            break;
        case pcrPerson:
            personName = FieldText(field, separators, MaxNameLength, truncatedFields);
            break;
        case pcrFather:
            fatherName = FieldText(field, separators, MaxNameLength, truncatedFields);
            break;
        case pcrMother:
            motherName = FieldText(field, separators, MaxNameLength, truncatedFields);
            break;
        case pcrSex:
            sex = LeadingInt(field);
            break;
        case pcrAffect:
            affection = ParseAffectionCode(field.front());
            break;
        default:
            break;
        }
    }
    return true;
}

// The sample name is left out because it goes to the sample map. Affection is written as its code,
// so an A that was read comes back as 2.
std::string St_PedRow::FormatLinkageColumns() const
{
    std::string text;
    for (const std::string *field : {&familyName, &personName, &fatherName, &motherName})
        text += *field + '\t';
    text += std::to_string(sex) + '\t' + std::to_string(affection) + '\t';
    for (const std::string &token : tokens)
        text += token + '\t';
    return text;
}

void St_PedRow::AddPedRowCopy(ClPointerArray<St_PedRow> &rowList, const St_PedRow &row)
{
    rowList.AddCopy(&row);
}

int32_t ClPedFile::ReadPedigreeFile(const std::optional<std::string> &path, const std::string &mapPath)
{
    const std::string filePath = path ? *path : fileName;
    const std::string extension = AsciiUpper(filePath.substr(std::min(filePath.size(), filePath.rfind('.'))));
    const std::size_t slash = filePath.find_last_of("/\\");
    const bool hasExtension = filePath.rfind('.') != std::string::npos &&
                              (slash == std::string::npos || filePath.rfind('.') > slash);
    fileType = hasExtension && (extension == ".PRE" || extension == ".PED") ? 0 : 2;

    readError.clear();
    std::string reason;
    ClRegularFileStream file;
    if (!file.Open(filePath, MaxPedigreeFileBytes, reason)) {
        readError = filePath + ": " + reason;
        return -1;
    }
    std::istream &in = file.Stream();
    if (fileType == 2) {
        if (!formatChooser || !formatChooser(layout, in))
            return 0;
        // The chooser may have read to the end, and a stream with its fail bit set does not seek,
        // so the state is cleared first.
        in.clear();
        in.seekg(0);
    }
    // Read whole before anything is replaced: a failed read keeps the rows
    // and the names as they were.
    ClPointerArray<St_PedRow> read;
    std::string line;
    for (int32_t number = 1; ReadTextLine(in, line); ++number) {
        if (number == 1)
            StripByteOrderMark(line);
        St_PedRow row;
        // The row points at this object's layout member instead of copying it, so the object must
        // stay in place as long as a row's layout is used.
        row.layout = &layout;
        row.line = number;
        row.holdsNul = line.find('\0') != std::string::npos;
        if (row.Parse(line, fileType))
            read.Add(new St_PedRow(std::move(row)));
    }
    // A normal end of file sets the end and fail bits as well, so only the bad bit tells a read
    // failure from it.
    if (in.bad()) {
        readError = filePath + ": " + file.ReadFailureReason();
        return -1;
    }

    // The map is named after the pedigree file unless the user chose one: a
    // map that does not exist is no error, one that cannot be read is.
    ClSMPFile map;
    std::error_code noMap;
    if (!mapPath.empty() && std::filesystem::exists(std::filesystem::symlink_status(mapPath, noMap)) &&
        !noMap) {
        std::string mapError;
        if (!map.ReadFile(mapPath, &mapError)) {
            readError = mapPath + ": " + mapError;
            return -1;
        }
        // A name from the map replaces one from a Smp: field; a person not in the map keeps the
        // line's name. The length is checked again because map names have not gone through
        // FieldText.
        for (St_PedRow *row : read.GetVector())
            if (const std::string *sample = map.FindSample(row->familyName, row->personName)) {
                row->sampleName = *sample;
                if (row->sampleName.size() > St_BasicPedRow::MaxSampleNameLength) {
                    row->sampleName.resize(St_BasicPedRow::MaxSampleNameLength);
                    ++row->truncatedFields;
                }
            }
        sampleMapName = mapPath;
    }
    fileName = filePath;
    // Swapping exchanges the lists without copying rows, and the former rows leave with the local
    // list. A file without a usable line also ends here, with no rows and a result of 0.
    rows.GetVector().swap(read.GetVector());
    return rows.GetCount();
}

bool ClPedFile::WritePedigreeFile(const std::optional<std::string> &path, const std::string &mapPath,
                                  std::string *error)
{
    if (rows.GetCount() == 0) {
        if (error)
            *error = "no rows to write";
        return false;
    }
    const std::string filePath = path ? *path : fileName;
    std::string text;
    for (int i = 0; i < rows.GetCount(); ++i)
        text.append(rows.GetItem(i)->FormatLinkageColumns()).append("\r\n");
    std::string reason;
    if (!WriteFileAtomically(filePath, text, &reason)) {
        if (error)
            *error = filePath + ": " + reason;
        return false;
    }
    // The pedigree file is in place from here on: a failure of the map below returns false but
    // leaves the new file and its name.
    fileName = filePath;
    if (mapPath.empty())
        return true;
    ClSMPFile map;
    for (int i = 0; i < rows.GetCount(); ++i) {
        const St_PedRow *row = rows.GetItem(i);
        map.AddRow(row->familyName, row->personName, row->sampleName);
    }
    if (!map.WriteFile(mapPath, error))
        return false;
    sampleMapName = mapPath;
    return true;
}

int32_t ClPedFile::GetTruncatedFieldCount() const
{
    // Sample names cut after the map lookup are included; lines dropped for having too few columns
    // are not.
    int32_t count = 0;
    for (int i = 0; i < rows.GetCount(); ++i)
        count += rows.GetItem(i)->truncatedFields;
    return count;
}
