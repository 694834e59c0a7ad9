#pragma once
// The sample-map file (.smp): one line per person, "family\tperson\tsample".

#include "model/base/PointerArray.h"

#include <string>
#include <unordered_map>
#include <vector>

class ClSMPFile {
public:
    struct St_SMPRow {
        std::string family;
        std::string person;
        std::string sample;
    };

    void Clear();
    // False, adding nothing, for a null or empty family or person.
    bool AddRow(const char *family, const char *person, const char *sample);
    void AddToFamily(St_SMPRow *row);
    // The first row of the family (exact names) naming the person; null when none.
    const char *FindSample(const std::string &family, const std::string &person) const;
    int GetRowCount() const { return m_rows.GetCount(); }
    const St_SMPRow *GetRow(int index) const { return m_rows.GetItem(index); }

    // Lines of fewer than three fields are skipped. A line that holds a tab is
    // split at tabs only, so sample names may hold blanks and slashes; other
    // lines are split at blanks, tabs and slashes. False when the file cannot
    // be opened (the map is left as it was).
    bool ReadFile(const std::string &path);
    // CR LF line ends. False when the file cannot be created or written.
    bool WriteFile(const std::string &path) const;

private:
    ClPointerArray<St_SMPRow> m_rows;
    // Family and person name, parted by a zero character -> the first row of the pair.
    std::unordered_map<std::string, const St_SMPRow *> m_index;
};

// A text line of the pedigree files without its line break (a carriage
// return before the line feed is dropped); lines are read whole.
std::string PedigreeLineText(const std::string &line);
// Drops a leading UTF-8 byte-order mark (of a file's first line).
void StripByteOrderMark(std::string &line);
