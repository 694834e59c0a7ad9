/*
 * Holds an INI file in memory as the lines before the first section and an ordered list of
 * sections, whose lines are either key and value or raw text. The constructor loads and parses the
 * file, lookups ignore ASCII case, and the write and delete methods change only the memory until
 * UpdateFile saves the whole text. Typed reads and writes convert to and from the stored strings.
 * Lines that are not entries survive a save, while blanks around '=' and line endings are
 * normalised.
 */
#include "platform/ini/IniFile.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only ASCII letters change, whatever the locale; the bytes of other UTF-8 characters must match
// exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first, because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void DropTrailingBlankLines(std::vector<std::string> &lines)
{
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();
}

} // namespace

ClIniFile::ClIniFile(std::string fileName) : m_fileName(std::move(fileName))
{
    struct stat info {};
    if (::stat(m_fileName.c_str(), &info) != 0)
        return; // no file yet: an empty one
    m_fileExisted = true;
    std::string text;
    if (ReadRegularFile(m_fileName, MaxFileSize, text, m_readError))
        Parse(text);
    // m_readError keeps the load failure for UpdateFile to quote, while later calls may overwrite
    // m_lastError.
    m_lastError = m_readError;
}

void ClIniFile::Parse(std::string_view text)
{
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom) {
        // Remembered so that GetText puts the mark back. Left in the text, it would keep a header
        // on the first line from being recognised.
        m_hasBom = true;
        text.remove_prefix(Utf8Bom.size());
    }
    St_Section *current = nullptr;
    std::vector<std::string> pendingBlank; // blank lines, kept only when a later line follows in the section
    while (!text.empty()) {
        // A last line without a line feed is taken too: find gives npos, substr then returns the
        // rest, and the text is emptied, which ends the loop.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        const std::string_view trimmed = Trim(line);
        // "[Run]" has its ']' at index 4, so the name is the 3 characters after '['. What follows
        // the ']' is dropped, and "[Run" without one is treated as an ordinary line.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
            // Blank lines at the end of a section are not kept, since GetText writes its own
            // between sections. Keeping them would add one with every load and save.
            pendingBlank.clear();
            m_sections.push_back(St_Section{std::string(Trim(trimmed.substr(1, trimmed.find(']') - 1))), {}});
            // The push_back may have moved the sections, so the pointer is taken anew each time.
            current = &m_sections.back();
            continue;
        }
        // Before the first header even "a=1" is kept as plain text, which no lookup sees.
        if (!current) {
            m_preamble.emplace_back(line);
            continue;
        }
        if (trimmed.empty()) {
            pendingBlank.emplace_back(line);
            continue;
        }
        for (std::string &blank : pendingBlank)
            current->Lines.push_back(St_Line{false, {}, {}, std::move(blank)});
        pendingBlank.clear();

        St_Line entry;
        // Only the first '=' splits: "a=b=c" is key "a" with value "b=c". Without a '=', or with
        // nothing before it, the line is kept raw as it stands.
        const size_t eq = line.find('=');
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
        if (!key.empty()) {
            entry.IsEntry = true;
            entry.Key = key;
            entry.Value = Trim(line.substr(eq + 1));
        } else {
            entry.Raw = line;
        }
        current->Lines.push_back(std::move(entry));
    }
    DropTrailingBlankLines(m_preamble);
}

// The first section of that name wins. Later duplicates stay in the list and are written out, but
// lookups by name do not reach them.
const ClIniFile::St_Section *ClIniFile::FindSection(std::string_view section) const
{
    for (const St_Section &s : m_sections)
        if (SameName(s.Name, section))
            return &s;
    return nullptr;
}

ClIniFile::St_Section *ClIniFile::FindSection(std::string_view section)
{
    // Casting const away is sound here, as this overload runs only on a non-const object. The
    // pointer holds until m_sections changes.
    return const_cast<St_Section *>(std::as_const(*this).FindSection(section));
}

const ClIniFile::St_Line *ClIniFile::FindEntry(std::string_view section, std::string_view key) const
{
    const St_Section *s = FindSection(section);
    if (!s)
        return nullptr;
    for (const St_Line &line : s->Lines)
        if (line.IsEntry && SameName(line.Key, key))
            return &line;
    return nullptr;
}

bool ClIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool ClIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindEntry(section, key) != nullptr;
}

std::string ClIniFile::ReadString(std::string_view section, std::string_view key, const std::string &defaultValue) const
{
    const St_Line *entry = FindEntry(section, key);
    return entry ? entry->Value : defaultValue;
}

// A value that is no number or does not fit 32 bits gives the default, just as a missing key does.
int32_t ClIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const St_Line *entry = FindEntry(section, key);
    int32_t value = 0;
    return entry && ParseInteger(entry->Value, value) ? value : defaultValue;
}

// Goes through ReadInteger: "0" is false and "2" is true, but a word such as "true" is not a
// number and gives the default.
bool ClIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double ClIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const
{
    const St_Line *entry = FindEntry(section, key);
    double value = 0;
    return entry && ParseFloat(entry->Value, value) ? value : defaultValue;
}

bool ClIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    // Refuses names that Parse would not read back the same. A key "a=b" with value "1" would be
    // written as "a=b=1" and come back as key "a"; a ']' would end the section name early.
    if (section.empty() || key.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos ||
        HasLineBreak(key) || key.find('=') != std::string_view::npos || key.front() == '[') {
        m_lastError = "invalid section or key name";
        return false;
    }
    std::string text(value);
    // A line break in a value would start a new line in the file. Each such character becomes one
    // space, so "a\r\nb" turns into two spaces between the letters.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    St_Section *s = FindSection(section);
    if (!s) {
        m_sections.push_back(St_Section{std::string(section), {}});
        s = &m_sections.back();
    }
    // An existing entry keeps its place and the spelling of its key; only the value changes.
    for (St_Line &line : s->Lines)
        if (line.IsEntry && SameName(line.Key, key)) {
            line.Value = std::move(text);
            return true;
        }
    s->Lines.push_back(St_Line{true, std::string(key), std::move(text), {}});
    return true;
}

bool ClIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool ClIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool ClIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    return WriteString(section, key, FloatText(value));
}

// Removes each section of that name, duplicates included; ClearSection instead keeps the first
// one, emptied.
void ClIniFile::EraseSection(std::string_view section)
{
    std::erase_if(m_sections, [section](const St_Section &s) { return SameName(s.Name, section); });
}

void ClIniFile::ClearSection(std::string_view section)
{
    const auto same = [section](const St_Section &s) { return SameName(s.Name, section); };
    const auto first = std::find_if(m_sections.begin(), m_sections.end(), same);
    if (first == m_sections.end())
        return;
    // The first section stays as an empty header in its place in the order. Removal starts behind
    // it, so the iterator stays valid.
    first->Lines.clear();
    m_sections.erase(std::remove_if(first + 1, m_sections.end(), same), m_sections.end());
}

// Removes the entry that FindEntry would return: the first match in the first section of that
// name.
void ClIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    St_Section *s = FindSection(section);
    if (!s)
        return;
    const auto it = std::find_if(s->Lines.begin(), s->Lines.end(),
                                 [key](const St_Line &line) { return line.IsEntry && SameName(line.Key, key); });
    if (it != s->Lines.end())
        s->Lines.erase(it);
}

std::vector<std::string> ClIniFile::ReadSections() const
{
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const St_Section &s : m_sections)
        names.push_back(s.Name);
    return names;
}

// Entries come in file order with their keys as spelled, repeated keys included; raw lines are
// left out, and an unknown section gives an empty list.
std::vector<std::pair<std::string, std::string>> ClIniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    if (const St_Section *s = FindSection(section))
        for (const St_Line &line : s->Lines)
            if (line.IsEntry)
                values.emplace_back(line.Key, line.Value);
    return values;
}

std::string ClIniFile::GetText() const
{
    std::string text;
    if (m_hasBom)
        text += Utf8Bom;
    for (const std::string &line : m_preamble)
        text += line + '\n';
    // A blank line goes before each section except one that opens the text: without a preamble,
    // sections A and B give "[A]", A's lines, a blank line, "[B]".
    bool first = m_preamble.empty();
    for (const St_Section &s : m_sections) {
        if (!first)
            text += '\n';
        first = false;
        text += '[' + s.Name + "]\n";
        for (const St_Line &line : s.Lines)
            text += (line.IsEntry ? line.Key + '=' + line.Value : line.Raw) + '\n';
    }
    return text;
}

bool ClIniFile::UpdateFile()
{
    // After a failed load the memory lacks what the file holds, so saving would replace that
    // content with next to nothing.
    if (HasReadError()) {
        m_lastError = "the file could not be read, so it is not replaced: " + m_readError;
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(m_fileName, GetText(), &error)) {
        m_lastError = error;
        return false;
    }
    m_lastError.clear();
    return true;
}

std::string ClIniFile::FloatText(double value)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is always a point. With 15 significant
    // digits the sum 0.1 + 0.2 is written as "0.3", and 1e20 as "1e+20".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Accepts decimal, "$1F" and "0x1F", each with an optional sign in front. On failure value is left
// untouched, so callers may pass a preset one.
bool ClIniFile::ParseInteger(std::string_view text, int32_t &value)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 1 && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // A sign may stand only before the prefix: "-$10" is -16, but "$-10" is refused.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text must be used up, which refuses "12abc" and a bare "0x", where parsing stops
    // at the 'x'.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    int64_t result = 0;
    if (base == 16) {
        // Hexadecimal texts cover the 32 bits: FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFu)
            return false;
        result = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    } else {
        // The negative range reaches one further: "-2147483648" passes, "2147483648" does not. The
        // 64-bit result lets that magnitude be held before it is negated.
        if (magnitude > static_cast<uint64_t>(INT32_MAX) + (negative ? 1 : 0))
            return false;
        result = static_cast<int64_t>(magnitude);
    }
    value = static_cast<int32_t>(negative ? -result : result);
    return true;
}

bool ClIniFile::ParseFloat(std::string_view text, double &value)
{
    text = Trim(text);
    // from_chars does not accept a leading plus, so it is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double result = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::general);
    // Refuses trailing text ("1,5" stops at the comma), numbers out of range such as "1e999", and
    // "inf" and "nan", which from_chars itself would accept.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}
