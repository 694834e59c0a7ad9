#pragma once
// The working state of the custom-layout chooser: separator choices, the
// column roles and the preview of the file's lines split into columns.

#include "modules/pedigree/core/PedFile.h"

#include <iosfwd>
#include <string>
#include <vector>

class ClPedFormatEditor {
public:
    explicit ClPedFormatEditor(const St_PedigreeFileFormat &layout);

    bool tab = false, semicolon = false, space = false, comma = false, other = false;
    std::string otherText;
    std::vector<int32_t> roles;
    // The preview: row 0 the headings, then one row per line of the file.
    std::vector<std::vector<std::string>> cells;

    int GetColumnCount() const { return m_columns; }
    int GetRowCount() const { return static_cast<int>(cells.size()); }
    // Tab, blank, ";" and "," as ticked, then the other characters; at most nine.
    std::string GetDelimiters() const;
    // Reads the file from its start; the roles stay.
    void FillPreview(std::istream &file, const std::string &separators);
    void TrimRoles();
    void UpdateHeadings();
    // The role (-1 to 5) goes to the column and leaves every other column.
    void AssignRole(int column, int role);
    void InsertColumn(int column);
    void DeleteColumn(int column);
    // The role of the column, or -2 outside the role list.
    int RoleOf(int column) const;
    void StoreFormat(St_PedigreeFileFormat &layout);

    static const char *RoleCaption(int role);

private:
    void SetColumnCount(int count);
    int m_columns = 1;
};
