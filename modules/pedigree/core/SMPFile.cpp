/*
 * Keeps a list of rows in file order and a hash index over them, so the sample of a person is
 * found without a scan. A row goes into the list first and is then indexed by its address. Reading
 * fills a second object and swaps it in at the end; writing builds the full text before the file
 * is touched.
 */
#include "modules/pedigree/core/SMPFile.h"

#include "analysis/text/TextConvert.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <istream>

namespace {

// The family's length, a NUL byte, the family and the person: names that hold
// NUL bytes of their own cannot make two pairs meet.
std::string IndexKey(const std::string &family, const std::string &person)
{
    // Family "A" with person "BC" gives 1, NUL, ABC, while "AB" with "C" gives 2, NUL, ABC.
    std::string key = std::to_string(family.size());
    key += '\0';
    key += family;
    key += person;
    return key;
}

} // namespace

void ClSMPFile::Clear()
{
    m_index.clear();
    m_rows.Clear();
}

bool ClSMPFile::AddRow(std::string_view family, std::string_view person, std::string_view sample)
{
    if (family.empty() || person.empty())
        return false;
    auto *row = new St_SMPRow{std::string(family), std::string(person), std::string(sample)};
    m_rows.Add(row);
    AddToFamily(row);
    return true;
}

void ClSMPFile::AddToFamily(St_SMPRow *row)
{
    // try_emplace leaves an existing entry alone, so a repeated pair stays in the list and is
    // written out, but its first row answers lookups.
    m_index.try_emplace(IndexKey(row->family, row->person), row);
}

const std::string *ClSMPFile::FindSample(const std::string &family, const std::string &person) const
{
    const auto it = m_index.find(IndexKey(family, person));
    return it == m_index.end() ? nullptr : &it->second->sample;
}

bool ClSMPFile::ReadFile(const std::string &path, std::string *error)
{
    std::string reason;
    ClRegularFileStream file;
    if (!file.Open(path, MaxSampleMapFileBytes, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    std::istream &in = file.Stream();
    // Read whole before anything is replaced.
    ClSMPFile read;
    std::string line;
    // These views point into line and last only until the next line is read, hence the string
    // copies below.
    std::vector<std::string_view> fields;
    for (bool first = true; ReadTextLine(in, line); first = false) {
        if (first)
            StripByteOrderMark(line);
        // A line with a tab is split at tabs only, so names may hold blanks;
        // blanks before the family name are ignored in either form.
        const std::string_view text = std::string_view(line).substr(std::min(line.find_first_not_of(" \t"), line.size()));
        // F1/P2 S3 has no tab and gives three fields; in a line with tabs a sample A/B stays
        // whole.
        const char *separators = text.find('\t') != std::string_view::npos ? "\t" : " \t/";
        if (SplitFieldViews(text, separators, fields) < 3)
            continue;
        auto *row = new St_SMPRow{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
        read.m_rows.Add(row);
        read.AddToFamily(row);
    }
    // The loop also ends at the normal end of the file; bad() singles out a read error.
    if (in.bad()) {
        if (error)
            *error = file.ReadFailureReason();
        return false;
    }
    // List and index change hands together, since the index points at the rows of its own list.
    m_rows.GetVector().swap(read.m_rows.GetVector());
    m_index.swap(read.m_index);
    return true;
}

bool ClSMPFile::WriteFile(const std::string &path, std::string *error) const
{
    std::string text;
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        const St_SMPRow *row = m_rows.GetItem(i);
        text.append(row->family).append(1, '\t').append(row->person).append(1, '\t').append(row->sample).append("\r\n");
    }
    std::string reason;
    if (WriteFileAtomically(path, text, &reason))
        return true;
    if (error)
        *error = path + ": " + reason;
    return false;
}
