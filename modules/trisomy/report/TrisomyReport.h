#pragma once
// The trisomy report as a report core: the table of ClTrisomyReportTable in
// the report grid, one cell object per cell naming its unit and marker, the
// title line, the file name and the cursor moves of the trisomy window.

#include "modules/trisomy/report/TrisomyReportTable.h"
#include "reports/allele/AlleleReport.h"

#include <functional>
#include <string>

class ClTrisomyUnit;

// A sample cell (marker index -1) or a marker cell of a unit.
struct St_TrisomyCellData : St_AlleleCellData {
    St_TrisomyCellData(ClTrisomyUnit *unit);
    St_TrisomyCellData(ClTrisomyUnit *unit, int markerIndex);

    ClTrisomyUnit *Unit; // not owned
    int MarkerIndex = -1;
};

// How a cell's text is drawn.
enum class En_TrisomyCellColour { Black, Dye, Grey };

class ClTrisomyReport : public ClAlleleReport {
public:
    ClTrisomyReport();

    void SetTrisomy(ClTrisomy *trisomy) { m_trisomy = trisomy; }
    ClTrisomy *GetTrisomy() const { return m_trisomy; }

    // The units' samples, in unit order; 0 without a project or a trisomy.
    int CollectSamples() override;
    // Takes the current trisomy settings' report switches, then lays out the table.
    void BuildReport() override;
    // Orders the units by the column: column 1 by sample name, a content
    // column by its marker's value (the type for "#Allele" and "Trisomy
    // Type", else the number the text begins with; 0 for none); vertically by
    // the value at the marker of the current row. Column 0 and the marker
    // column leave the order.
    void SortByColumn(int col, bool ascending) override;
    void WriteHeader(std::ostream &out) const override;
    std::string ReportKey() const override { return ClTrisomyReportTable::ReportKey; }
    std::string GetDefaultFileName() const override { return ClTrisomyReportTable::DefaultFileName; }

    const St_TrisomyCellData *TrisomyCell(int col, int row) const;
    En_TrisomyCellColour CellColour(int col, int row) const;
    // Moves the cursor to the unit's first cell unless it stands on one; false
    // when the unit has no row.
    bool LocateUnit(const ClTrisomyUnit *unit);
    // Moves the cursor to the marker's first cell of the current row (the first
    // data row from the header); false when it already stood there or there is none.
    bool LocateMarker(const ClLocus *marker);
    // Runs the dialog on a copy of the current trisomy settings' switches: -1
    // cancelled or no trisomy, 0 nothing changed, 1 changed and stored.
    int EditSettings(const std::function<bool(St_TrisomyReportSettings &)> &dialog);

    // The width of a text on the grid canvas, in pixels.
    std::function<int(const std::string &)> TextWidth;
    St_TrisomyReportSettings Settings{0};
    const ClTrisomyReportTable &Table() const { return m_table; }

private:
    ClTrisomy *m_trisomy = nullptr; // not owned
    ClTrisomyReportTable m_table;
};
