/*
 * Reads tab-separated text files into rows of strings and words the messages about them. Both
 * public readers go through ReadRows and differ only in whether lines starting with ">" are
 * dropped. Rows gather in a local list that replaces the caller's only once the stream has ended
 * without a read failure.
 */
#include "modules/instability/groups/SampleGroupFile.h"

#include "analysis/text/TextConvert.h"
#include "platform/files/RegularFile.h"

#include <istream>

namespace {

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be negative
// and count as blank.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(const std::string &line)
{
    size_t first = 0, last = line.size();
    while (first < last && IsBlankOrControl(line[first]))
        ++first;
    while (last > first && IsBlankOrControl(line[last - 1]))
        --last;
    return line.substr(first, last - first);
}

void AddRow(const std::string &line, TSampleGroupRows &rows, bool comments)
{
    // Trimming the line also removes tabs at its ends, so an empty first field vanishes: a tab
    // followed by "A", tab, "B" gives the same row as "A", tab, "B".
    const std::string text = Trimmed(line);
    if (text.empty() || (comments && text.front() == '>'))
        return;
    std::vector<std::string> fields;
    if (SplitText(text, "\t", fields) > 0)
        rows.push_back(std::move(fields));
}

int ReadRows(const std::string &path, TSampleGroupRows &rows, bool comments, std::string *error)
{
    std::string reason;
    ClRegularFileStream file;
    if (!file.Open(path, MaxSampleGroupFileBytes, reason)) {
        if (error)
            *error = reason;
        return -1;
    }
    std::istream &in = file.Stream();
    TSampleGroupRows read;
    std::string line;
    for (bool first = true; ReadTextLine(in, line); first = false) {
        if (first)
            StripByteOrderMark(line);
        AddRow(line, read, comments);
    }
    // The loop stops at the end of the file and on a failed read alike; only the stream's bad
    // state tells them apart.
    if (in.bad()) {
        if (error)
            *error = file.ReadFailureReason();
        return -1;
    }
    rows = std::move(read);
    return int(rows.size());
}

} // namespace

int ReadSampleGroupFile(const std::string &path, TSampleGroupRows &rows, std::string *error)
{
    return ReadRows(path, rows, true, error);
}

int ReadTabSeparatedRows(const std::string &path, TSampleGroupRows &rows, std::string *error)
{
    return ReadRows(path, rows, false, error);
}

int FindTextIndex(const std::vector<std::string> &texts, const std::string &text)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return int(i);
    return -1;
}

std::string GroupFileReadErrorText(const std::string &path, const std::string &reason)
{
    return "Cannot read the group file " + path + ": " + reason;
}

std::string MissingGroupSamplesText(int count)
{
    return std::to_string(count) + " samples in group file are not found in project.";
}
