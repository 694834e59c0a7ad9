#pragma once
// The sample-map file (.smp): one line per person, "family\tperson\tsample".

#include "model/base/PointerArray.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The largest sample map read.
inline constexpr std::uintmax_t MaxSampleMapFileBytes = std::uintmax_t(64) << 20;

class ClSMPFile {
public:
    struct St_SMPRow {
        std::string family;
        std::string person;
        std::string sample;
    };

    void Clear();
    // False, adding nothing, for an empty family or person.
    bool AddRow(std::string_view family, std::string_view person, std::string_view sample);
    void AddToFamily(St_SMPRow *row);
    // The first row of the family (exact names) naming the person; null when none.
    const std::string *FindSample(const std::string &family, const std::string &person) const;
    int GetRowCount() const { return m_rows.GetCount(); }
    const St_SMPRow *GetRow(int index) const { return m_rows.GetItem(index); }

    // Lines end at LF, CR LF or a lone CR; a NUL byte stays in its field.
    // Lines of fewer than three fields are skipped. A line that holds a tab is
    // split at tabs only, so sample names may hold blanks and slashes; other
    // lines are split at blanks, tabs and slashes. Only a regular file of at
    // most MaxSampleMapFileBytes is opened. False when the file cannot be
    // opened or read, with the reason in *error (the map is left as it was).
    bool ReadFile(const std::string &path, std::string *error = nullptr);
    // CR LF line ends; the file is replaced as a whole. False, keeping the old
    // file, when it cannot be written; error, when given, receives the file and
    // the reason.
    bool WriteFile(const std::string &path, std::string *error = nullptr) const;

private:
    ClPointerArray<St_SMPRow> m_rows;
    // Family and person name (IndexKey) -> the first row of the pair.
    std::unordered_map<std::string, const St_SMPRow *> m_index;
};
