/*
 * Stores report cells by column and answers reads, writes, copying and sorting on them. Resize
 * alone changes the counts, keeping them in step with the cell vectors and widths. The accessors
 * check against those counts, so outside the grid reads give an empty text, null or 0 and writes
 * do nothing.
 */
#include "reports/allele/ReportGrid.h"

#include <algorithm>
#include <utility>

void ClReportGrid::Resize(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    m_columns.resize(size_t(cols));
    for (std::vector<St_Cell> &column : m_columns)
        column.resize(size_t(rows));
    // Only added columns get the default width; the remaining ones keep theirs.
    m_widths.resize(size_t(cols), DefaultColWidth);
    m_cols = cols;
    m_rows = rows;
}

void ClReportGrid::ClearCells()
{
    // Objects are merely detached here, since the grid does not own them.
    for (std::vector<St_Cell> &column : m_columns)
        for (St_Cell &cell : column)
            cell = St_Cell();
}

const std::string &ClReportGrid::GetText(int col, int row) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return empty;
    return m_columns[size_t(col)][size_t(row)].Text;
}

void ClReportGrid::SetText(int col, int row, std::string text)
{
    if (col >= 0 && row >= 0 && col < m_cols && row < m_rows)
        m_columns[size_t(col)][size_t(row)].Text = std::move(text);
}

St_AlleleCellData *ClReportGrid::GetObject(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return nullptr;
    return m_columns[size_t(col)][size_t(row)].Object;
}

void ClReportGrid::SetObject(int col, int row, St_AlleleCellData *object)
{
    if (col >= 0 && row >= 0 && col < m_cols && row < m_rows)
        m_columns[size_t(col)][size_t(row)].Object = object;
}

int ClReportGrid::GetColWidth(int col) const
{
    return col >= 0 && col < m_cols ? m_widths[size_t(col)] : 0;
}

void ClReportGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_widths[size_t(col)] = std::max(width, 0);
}

std::string ClReportGrid::CopyText(const St_GridRect &selection, int headerRows, int headerCols) const
{
    std::string text;
    // Clipping to the grid also handles the default selection: its Right and Bottom of -1 leave
    // the data loop without a pass, so only header rows are written.
    const int left = std::max(selection.Left, 0), right = std::min(selection.Right, m_cols - 1);
    const int top = std::max(selection.Top, 0), bottom = std::min(selection.Bottom, m_rows - 1);
    for (int r = 0; r < std::min(headerRows, m_rows); ++r) {
        // Empty cells stand in for the header columns, so headings line up with the data: three
        // header columns give two tabs.
        for (int k = 1; k < headerCols; ++k)
            text += '\t';
        for (int c = left; c <= right; ++c)
            text.append(GetText(c, r)).append(1, '\t');
        text += '\n';
    }
    for (int r = top; r <= bottom; ++r) {
        for (int k = 1; k < std::min(headerCols, m_cols); ++k)
            text.append(GetText(k, r)).append(1, '\t');
        for (int c = left; c <= right; ++c)
            text.append(GetText(c, r)).append(1, '\t');
        text += '\n';
    }
    return text;
}

void SortStringsWithIndex(std::string *keys, int *index, int count, bool ascending)
{
    // Afterwards index[i] tells where the text now at i stood before: b, a, c sorts to a, b, c
    // with index 1, 0, 2.
    if (index)
        for (int i = 0; i < count; ++i)
            index[i] = i;
    // Equal texts are not swapped with each other, but the wider gaps can still change their
    // order.
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; ++i)
            for (int j = i - gap; j >= 0 && keys[j] > keys[j + gap]; j -= gap) {
                std::swap(keys[j], keys[j + gap]);
                if (index)
                    std::swap(index[j], index[j + gap]);
            }
    if (!ascending) {
        std::reverse(keys, keys + count);
        if (index)
            std::reverse(index, index + count);
    }
}

