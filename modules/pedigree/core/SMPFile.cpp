#include "modules/pedigree/core/SMPFile.h"

#include "analysis/text/TextConvert.h"
#include "platform/files/AtomicWrite.h"

#include <fstream>

namespace {

std::string IndexKey(const std::string &family, const std::string &person)
{
    std::string key = family;
    key += '\0';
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
    m_index.try_emplace(IndexKey(row->family, row->person), row);
}

const std::string *ClSMPFile::FindSample(const std::string &family, const std::string &person) const
{
    const auto it = m_index.find(IndexKey(family, person));
    return it == m_index.end() ? nullptr : &it->second->sample;
}

bool ClSMPFile::ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Clear();
    std::string line;
    std::vector<std::string_view> fields;
    for (bool first = true; ReadTextLine(in, line); first = false) {
        if (first)
            StripByteOrderMark(line);
        const char *separators = line.find('\t') != std::string::npos ? "\t" : " \t/";
        if (SplitFieldViews(line, separators, fields) < 3)
            continue;
        auto *row = new St_SMPRow{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
        m_rows.Add(row);
        AddToFamily(row);
    }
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
