#include "modules/pedigree/core/SMPFile.h"

#include "analysis/text/TextConvert.h"

#include <cstring>
#include <fstream>

namespace {

std::string FieldAt(const char *start, const char *separators)
{
    std::size_t length = std::strcspn(start, separators);
    return std::string(start, length);
}

std::string IndexKey(const std::string &family, const std::string &person)
{
    std::string key = family;
    key += '\0';
    key += person;
    return key;
}

} // namespace

std::string PedigreeLineText(const std::string &line)
{
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

void StripByteOrderMark(std::string &line)
{
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
}

void ClSMPFile::Clear()
{
    m_index.clear();
    m_rows.Clear();
}

bool ClSMPFile::AddRow(const char *family, const char *person, const char *sample)
{
    if (!family || !*family || !person || !*person)
        return false;
    auto *row = new St_SMPRow{family, person, sample ? sample : ""};
    m_rows.Add(row);
    AddToFamily(row);
    return true;
}

void ClSMPFile::AddToFamily(St_SMPRow *row)
{
    m_index.try_emplace(IndexKey(row->family, row->person), row);
}

const char *ClSMPFile::FindSample(const std::string &family, const std::string &person) const
{
    const auto it = m_index.find(IndexKey(family, person));
    return it == m_index.end() ? nullptr : it->second->sample.c_str();
}

bool ClSMPFile::ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Clear();
    std::string line;
    std::vector<const char *> fields;
    for (bool first = true; std::getline(in, line); first = false) {
        if (first)
            StripByteOrderMark(line);
        const std::string text = PedigreeLineText(line);
        const char *separators = text.find('\t') != std::string::npos ? "\t" : " \t/";
        if (SplitFieldPointers(text.c_str(), separators, fields) < 3)
            continue;
        auto *row = new St_SMPRow{FieldAt(fields[0], separators), FieldAt(fields[1], separators),
                                  FieldAt(fields[2], separators)};
        m_rows.Add(row);
        AddToFamily(row);
    }
    return true;
}

bool ClSMPFile::WriteFile(const std::string &path) const
{
    if (path.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        const St_SMPRow *row = m_rows.GetItem(i);
        out << row->family << '\t' << row->person << '\t' << row->sample << "\r\n";
    }
    out.close();
    return !out.fail();
}
