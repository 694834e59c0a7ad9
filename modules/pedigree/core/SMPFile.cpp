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

} // namespace

std::vector<std::string> SplitPedigreeLine(const std::string &line)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    std::vector<std::string> parts;
    if (text.empty()) {
        parts.emplace_back();
        return parts;
    }
    for (std::size_t start = 0; start < text.size(); start += MaxPedigreeLinePart)
        parts.push_back(text.substr(start, MaxPedigreeLinePart));
    return parts;
}

void ClSMPFile::Clear()
{
    m_families.clear();
    m_familyIndex.clear();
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
    const auto [it, added] = m_familyIndex.try_emplace(row->family, m_families.size());
    if (added)
        m_families.push_back({row});
    else
        m_families[it->second].push_back(row);
}

const char *ClSMPFile::FindSample(const std::string &family, const std::string &person) const
{
    const auto it = m_familyIndex.find(family);
    if (it == m_familyIndex.end())
        return nullptr;
    for (const St_SMPRow *row : m_families[it->second])
        if (row->person == person)
            return row->sample.c_str();
    return nullptr;
}

bool ClSMPFile::ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Clear();
    std::string line;
    std::vector<const char *> fields;
    while (std::getline(in, line)) {
        for (const std::string &part : SplitPedigreeLine(line)) {
            const char *separators = part.find('\t') != std::string::npos ? "\t" : " \t/";
            if (SplitFieldPointers(part.c_str(), separators, fields) < 3)
                continue;
            auto *row = new St_SMPRow{FieldAt(fields[0], separators), FieldAt(fields[1], separators),
                                      FieldAt(fields[2], separators)};
            m_rows.Add(row);
            AddToFamily(row);
        }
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
