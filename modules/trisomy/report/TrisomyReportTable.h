#pragma once
// The trisomy report grid without its widgets: per sample (horizontal, a
// block of columns per marker) or per sample and marker (vertical), the
// chosen quantities of every unit of a ClTrisomy with the cell objects.

#include "modules/trisomy/model/Trisomy.h"
#include "modules/trisomy/settings/TrisomySettings.h"

#include <string>
#include <vector>

class ClPanel;

// What a grid cell refers to: a sample cell (marker index -1), a marker cell
// or, without a unit, nothing.
struct St_TrisomyCell {
    std::string text;
    ClTrisomyUnit *unit = nullptr; // not owned
    int markerIndex = -1;

    bool HasObject() const { return unit != nullptr; }
};

class ClTrisomyReportTable {
public:
    static constexpr const char *HeaderLine = "Trisomy Analysis";
    static constexpr const char *DefaultFileName = "Trisomy";
    static constexpr const char *ReportKey = "Trisomy";
    static constexpr const char *StatisticFailed = "(Statistic Failed)";

    // The contents whose switch is set, in report order: #Allele, Trisomy
    // Type, Allele Name, Peak Ratio, Peak Height, Peak Area, Peak Start & End,
    // Trisomy Score. Returns their number.
    static int GetContentList(const St_TrisomyReportSettings &settings, std::vector<En_TrisomyReportContent> &contents);

    // Lays out the units of the trisomy over the markers of the panel, in the
    // order of the unit indices given (analysis order without one or when it
    // is not an order of all units); a unit's lines stay together. Without a
    // trisomy only the header sizes are set; the grid always keeps one data
    // row and one data column.
    void Build(ClTrisomy *trisomy, const ClPanel *panel, const St_TrisomyReportSettings &settings,
               const std::vector<int> *order = nullptr);
    // The unit indices of an order fit for Build: the order itself, or 0 to count - 1.
    static std::vector<int> UnitOrder(const std::vector<int> *order, int count);

    int GetRowCount() const { return m_rows; }
    int GetColCount() const { return m_cols; }
    int GetHeaderRows() const { return m_headerRows; }
    int GetHeaderCols() const { return m_headerCols; }
    const St_TrisomyCell &At(int col, int row) const { return m_cells.at(size_t(row) * size_t(m_cols) + size_t(col)); }
    // The cell texts, row by row.
    std::vector<std::vector<std::string>> GetTexts() const;

    // The first data row whose column-0 cell belongs to the unit, or -1.
    int FindUnitRow(const ClTrisomyUnit *unit) const;
    // The first data column of the row whose cell belongs to the marker
    // (or, with marker -1, to the unit), or -1.
    int FindCellColumn(int row, const ClTrisomyUnit *unit, int markerIndex) const;

private:
    St_TrisomyCell &Cell(int col, int row) { return m_cells[size_t(row) * size_t(m_cols) + size_t(col)]; }
    void Resize(int rows, int cols);

    std::vector<St_TrisomyCell> m_cells;
    int m_rows = 0;
    int m_cols = 0;
    int m_headerRows = 0;
    int m_headerCols = 0;
};
