#pragma once
// The TILLING report: every unit with its candidate peaks that are not
// deleted, one peak a row, under its own header.

#include "modules/tilling/core/TillingForms.h"
#include "reports/allele/AlleleReport.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ClTilling;
class ClTillingUnit;
struct St_TillingOption;
struct St_TillingPeak;

// The twelve header lines, the date and time from timeStamp (seconds).
void WriteTillingReportHeader(std::ostream &out, const std::string &projectFile, const St_TillingOption &options,
                              int64_t timeStamp);

// The row a report line shows: a unit, and its peak or none.
struct St_TillingCellData {
    ClTillingUnit *Unit = nullptr;
    St_TillingPeak *Peak = nullptr;
};

class ClTillingReport : public ClAlleleReport {
public:
    static constexpr int ColumnCount = 9;

    ClTillingReport() { CrLfLineEnds = true; }

    void SetModel(ClTilling *model) { m_model = model; }
    ClTilling *GetModel() const { return m_model; }

    void BuildReport() override;
    // Orders the data rows by the column's texts ("Sample" as text, the peak
    // columns as numbers, empty cells as 0) from the next build on; the
    // row-number column restores the model order.
    void SortByColumn(int col, bool ascending) override;
    void WriteHeader(std::ostream &out) const override;
    std::string ReportKey() const override { return "TillingReport"; }

    // The row's unit and peak; both null outside the data rows.
    St_TillingCellData RowData(int row) const;
    // The first data row of the peak, or -1.
    int RowOfPeak(const St_TillingPeak *peak) const;
    // The grey text painted in the "Dye" cell of a unit row without a peak:
    // "Low Quality Sample" or "No Peak"; empty on other rows.
    std::string RowNote(int row) const;

    St_TillingReportSettings Settings;
    // Seconds of the header's date and time; 0 takes the clock.
    int64_t HeaderTime = 0;

private:
    void ApplySort();

    ClTilling *m_model = nullptr;
    std::vector<St_TillingCellData> m_rows; // by grid row; index 0 the header row
    int m_sortColumn = 0;                   // 0: model order
    bool m_sortAscending = true;
};
