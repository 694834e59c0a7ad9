#pragma once
// An ini file held in memory: "[Section]" lines, then "Key=Value" lines.
// Section and key names compare without ASCII letter case and keep the spelling
// of their first write. New sections go to the end of the file, new keys to the
// end of their section; lines that are neither (comments, blank or damaged
// lines) are kept where they were. Writes change only the memory copy;
// UpdateFile replaces the file as a whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ClIniFile {
public:
    // Largest file that is read; a larger one counts as unreadable.
    static constexpr std::uintmax_t MaxFileSize = 16u << 20;

    // Reads the file when it exists. A missing file is an empty one; a file that
    // exists but cannot be read sets the read error and is never overwritten.
    explicit ClIniFile(std::string fileName);

    const std::string &GetFileName() const { return m_fileName; }
    // Whether the file existed when the object was made.
    bool FileExisted() const { return m_fileExisted; }
    bool HasReadError() const { return !m_readError.empty(); }
    // The reason of the last failed read or write; empty when none.
    const std::string &GetLastError() const { return m_lastError; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Values are read without their surrounding blanks. A missing key, or a text
    // that is not a number of the reader's kind, gives the default.
    std::string ReadString(std::string_view section, std::string_view key, const std::string &defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$"; an optional sign.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // Non-zero is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Decimal with an optional fraction and exponent; only finite values.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // False, with nothing changed, for an empty name, a section name holding
    // "]" or a line break, or a key holding "=" or a line break. Line breaks of
    // a value become blanks.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value); // "1" or "0"
    bool WriteFloat(std::string_view section, std::string_view key, double value); // FloatText

    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);
    // Removes every line of the first section of that name, which keeps its
    // place, and every further section of the name.
    void ClearSection(std::string_view section);
    // Removes the key's line (the first one, when the key is repeated).
    void DeleteKey(std::string_view section, std::string_view key);

    // Section names in file order.
    std::vector<std::string> ReadSections() const;
    // The key and value of each key line of the section, in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    // The file's text as UpdateFile writes it.
    std::string GetText() const;
    // Writes the text to the file (temporary file, flush, rename). False when
    // the write fails or the file could not be read when it was opened.
    bool UpdateFile();

    // General float text with up to 15 significant digits ("0.5", "2", "1e-07").
    static std::string FloatText(double value);
    static bool ParseInteger(std::string_view text, int32_t &value);
    static bool ParseFloat(std::string_view text, double &value);

private:
    struct St_Line {
        bool IsEntry = false; // a key line; otherwise Raw holds the whole line
        std::string Key;
        std::string Value;
        std::string Raw;
    };
    struct St_Section {
        std::string Name;
        std::vector<St_Line> Lines;
    };

    void Parse(std::string_view text);
    const St_Section *FindSection(std::string_view section) const;
    St_Section *FindSection(std::string_view section);
    const St_Line *FindEntry(std::string_view section, std::string_view key) const;

    std::string m_fileName;
    std::string m_readError;
    std::string m_lastError;
    bool m_fileExisted = false;
    bool m_hasBom = false;
    std::vector<std::string> m_preamble; // lines before the first section
    std::vector<St_Section> m_sections;
};
