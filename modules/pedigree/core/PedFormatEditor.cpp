/*
 * Keeps the separator ticks, the column roles and the preview table of a layout in step while they
 * are edited. The constructor splits a stored layout into ticks and roles, FillPreview fills the
 * table from the file, and StoreFormat writes the result back. Role edits and FillPreview end in
 * UpdateHeadings, which brings the role list, the column count and the heading row to one width.
 */
#include "modules/pedigree/core/PedFormatEditor.h"

#include "analysis/text/TextConvert.h"

#include <istream>

ClPedFormatEditor::ClPedFormatEditor(const St_PedigreeFileFormat &layout)
{
    for (std::size_t i = 0; i < St_PedigreeFileFormat::MaxSeparators && layout.separators[i]; ++i) {
        const char c = layout.separators[i];
        if (c == '\t')
            tab = true;
        else if (c == ' ')
            space = true;
        else if (c == ';')
            semicolon = true;
        else if (c == ',')
            comma = true;
        else
            otherText += c;
    }
    other = !otherText.empty();
    roles = layout.roles;
    cells.assign(2, std::vector<std::string>(1));
}

std::string ClPedFormatEditor::GetDelimiters() const
{
    std::string separators;
    if (tab)
        separators += '\t';
    if (space)
        separators += ' ';
    if (semicolon)
        separators += ';';
    if (comma)
        separators += ',';
    if (other)
        separators += otherText;
    // With all four boxes ticked, only five other characters still fit.
    return separators.substr(0, St_PedigreeFileFormat::MaxSeparators);
}

void ClPedFormatEditor::SetColumnCount(int count)
{
    m_columns = std::max(count, 1);
    for (std::vector<std::string> &row : cells)
        row.resize(static_cast<std::size_t>(m_columns));
}

void ClPedFormatEditor::FillPreview(std::istream &file, const std::string &separators)
{
    cells.assign(2, std::vector<std::string>(static_cast<std::size_t>(m_columns)));
    file.clear();
    file.seekg(0);
    std::string line;
    std::size_t row = 0;
    while (ReadTextLine(file, line)) {
        if (++row == 1)
            StripByteOrderMark(line);
        if (cells.size() < row + 1)
            cells.resize(row + 1, std::vector<std::string>(static_cast<std::size_t>(m_columns)));
        std::vector<std::string> fields;
        SplitText(line, separators.c_str(), fields);
        int k = 0;
        for (const std::string &field : fields) {
            // Empty fields take no column: with ";" as separator, F1;;P1 puts P1 in column 1.
            if (field.empty())
                continue;
            // The table must widen before the cell is written, or the index would lie outside the
            // row.
            if (k + 1 > m_columns)
                SetColumnCount(k + 1);
            cells[row][static_cast<std::size_t>(k)] = field;
            ++k;
        }
    }
    file.clear();
    file.seekg(0);
    UpdateHeadings();
}

void ClPedFormatEditor::TrimRoles()
{
    while (!roles.empty() && roles.back() == -1)
        roles.pop_back();
}

const char *ClPedFormatEditor::RoleCaption(int role)
{
    static const char *const captions[] = {"Family", "Person", "Father", "Mother", "Sex", "Affect"};
    return role >= 0 && role <= 5 ? captions[role] : " ";
}

void ClPedFormatEditor::UpdateHeadings()
{
    TrimRoles();
    // The wider side sets the width, so the column count never shrinks. Inserting -1 at index 1 of
    // the roles 0, 1, -1 gives 0, -1, 1, -1, which trims to three again and needs no new column.
    if (m_columns > static_cast<int>(roles.size()))
        roles.resize(static_cast<std::size_t>(m_columns), -1);
    else
        SetColumnCount(static_cast<int>(roles.size()));
    for (int k = 0; k < m_columns; ++k)
        cells[0][static_cast<std::size_t>(k)] = RoleCaption(roles[static_cast<std::size_t>(k)]);
}

int ClPedFormatEditor::RoleOf(int column) const
{
    return column >= 0 && column < static_cast<int>(roles.size()) ? roles[static_cast<std::size_t>(column)] : -2;
}

void ClPedFormatEditor::AssignRole(int column, int role)
{
    if (column < 0 || column >= static_cast<int>(roles.size()))
        return;
    // The old holder is cleared before the assignment; the other way round would wipe the role
    // just given.
    for (int32_t &r : roles)
        if (r == role)
            r = -1;
    roles[static_cast<std::size_t>(column)] = role;
    UpdateHeadings();
}

void ClPedFormatEditor::InsertColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(roles.size()))
        return;
    roles.insert(roles.begin() + column, -1);
    UpdateHeadings();
}

void ClPedFormatEditor::DeleteColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(roles.size()))
        return;
    // Later roles move one column left and UpdateHeadings pads the end with -1; the preview cells
    // below the headings stay where they are.
    roles.erase(roles.begin() + column);
    UpdateHeadings();
}

void ClPedFormatEditor::StoreFormat(St_PedigreeFileFormat &layout)
{
    layout.SetSeparators(GetDelimiters());
    // Unassigned columns at the end are not stored, while those between assigned ones must stay to
    // keep the positions right.
    TrimRoles();
    layout.roles = roles;
}
