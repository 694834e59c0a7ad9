#pragma once
// The table of a report: texts, cell objects (not owned), column widths, the
// header size, the selection and the current cell. Cells are (column, row).

#include "reports/allele/ReportCells.h"

#include <string>
#include <vector>

struct St_GridRect {
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

class ClReportGrid {
public:
    static constexpr int DefaultColWidth = 64;

    int GetRowCount() const { return m_rows; }
    int GetColCount() const { return m_cols; }
    // Keeps what lies inside the new size.
    void SetRowCount(int rows) { Resize(m_cols, rows); }
    void SetColCount(int cols) { Resize(cols, m_rows); }
    void Resize(int cols, int rows);
    // Empties every text and object, keeping the size.
    void ClearCells();

    const std::string &GetText(int col, int row) const;
    void SetText(int col, int row, std::string text);
    St_AlleleCellData *GetObject(int col, int row) const;
    void SetObject(int col, int row, St_AlleleCellData *object);
    void Set(int col, int row, std::string text, St_AlleleCellData *object)
    {
        SetText(col, row, std::move(text));
        SetObject(col, row, object);
    }

    int GetColWidth(int col) const;
    void SetColWidth(int col, int width);

    // Lines of tab-separated cells: the header rows, then the rows of the
    // selection; column 0 is never written, header columns 1 on lead each data
    // row, every cell is followed by a tab, lines end with "\n".
    std::string CopyText(const St_GridRect &selection, int headerRows, int headerCols) const;

    int FixedRows = 0, FixedCols = 0;
    int Row = 0, Col = 0; // the current cell
    int TopRow = 0, LeftCol = 0;
    St_GridRect Selection;

private:
    struct St_Cell {
        std::string Text;
        St_AlleleCellData *Object = nullptr;
    };
    // Column by column, so that the builders' growing by columns and by rows is cheap.
    int m_rows = 1, m_cols = 1;
    std::vector<std::vector<St_Cell>> m_columns = std::vector<std::vector<St_Cell>>(1, std::vector<St_Cell>(1));
    std::vector<int> m_widths = std::vector<int>(1, DefaultColWidth);
};

// Shell sort of the texts (byte-wise), with gaps count/2 down to 1, permuting
// index alike (filled with 0..count-1 first, when given); descending reverses
// the ascending result.
void SortStringsWithIndex(std::string *texts, int *index, int count, bool ascending);
