/*
 * Builds the TILLING report as a grid, sorts it and writes its text header. BuildReport fills the
 * grid and m_rows in step and finishes with ApplySort, which reorders both by the same
 * permutation. The row queries answer from m_rows alone, so a row added or moved in one must be
 * added or moved in the other. SortByColumn merely stores the choice, and the shown order changes
 * with the next BuildReport. Rows keep plain pointers to units and peaks, so they are valid only
 * as long as those objects live.
 */
#include "modules/tilling/report/TillingReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "model/base/RunDateTime.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/core/TillingForms.h"
#include "reports/allele/ReportGrid.h"
#include "settings/ProgramVersion.h"

#include <ctime>
#include <ostream>

void WriteTillingReportHeader(std::ostream &out, const std::string &projectFile, const St_TillingOption &options,
                              int64_t timeStamp)
{
    St_RunDate date{};
    St_RunTime time{};
    SplitTimeStamp(timeStamp, date, time);
    out << "Software Package: Brindlecorex Plexotrace " << ProgramVersion << '\n';
    out << "Date/Time: " << FormatRunDate(date) << ' ' << FormatRunTime(time) << '\n';
    out << '\n';
    out << "Tilling Analysis Report\n";
    out << '\n';
    // Either kind of slash ends the folder part: "runs/plate7.prj" prints as "plate7.prj", and a
    // name without a slash is printed whole.
    const size_t folder = projectFile.find_last_of("/\\");
    out << "Project: " << (folder == std::string::npos ? projectFile : projectFile.substr(folder + 1)) << '\n';
    out << "Size Standard: " << options.SizeStdFile << '\n';
    out << "Size Dye: " << TillingDyeName(options.SizeStdDye) << '\n';
    out << "Whole Fragment Size (bps): " << options.WholeLength << '\n';
    out << "Min Peak Intensity: " << options.MinPeakHeight << '\n';
    out << "Min Peak S/N Ratio: " << options.MinPeakSNRatio << '\n';
    out << "\n\n";
}

void ClTillingReport::WriteHeader(std::ostream &out) const
{
    // Stands in for the options when no model is set, so the header can still be written.
    static const St_TillingOption defaults;
    const int64_t now = HeaderTime ? HeaderTime : static_cast<int64_t>(std::time(nullptr));
    WriteTillingReportHeader(out, GetProject() ? GetProject()->FileName : std::string(),
                             m_model ? m_model->Options : defaults, now);
}

// One pass over the units in model order. If ClearGrid returns false, the build stops and m_rows
// keeps the rows of the previous build.
void ClTillingReport::BuildReport()
{
    HeaderRows = 1;
    HeaderCols = 2;
    if (!ClearGrid())
        return;
    m_rows.assign(1, {});
    Grid.Resize(ColumnCount, 1);
    Grid.SetText(0, 0, "No.");
    Grid.SetText(1, 0, "Sample");
    Grid.SetColWidth(0, 30);
    Grid.SetColWidth(1, 120);
    for (int c = 0; c < 7; ++c) {
        Grid.SetText(c + 2, 0, TillingPeakColumns[c].Header);
        Grid.SetColWidth(c + 2, TillingPeakColumns[c].Width);
    }
    // Data rows are added through this helper so that m_rows and the grid grow together; the
    // returned index is valid in both.
    const auto addRow = [&](ClTillingUnit *unit, St_TillingPeak *peak) {
        m_rows.push_back({unit, peak});
        Grid.SetRowCount(static_cast<int>(m_rows.size()));
        return static_cast<int>(m_rows.size()) - 1;
    };
    int units = 0;
    if (m_model)
        for (int u = 0; u < m_model->GetCount(); ++u) {
            ClTillingUnit *unit = m_model->GetUnit(u);
            const std::string name = unit->GetSample() ? unit->GetSample()->GetDisplayName(true) : std::string();
            // The row opened for the unit that still waits for its first peak, or -1 when there is
            // none.
            int shared = -1;
            if (Settings.ShowNoPeakSample || unit->Peaks.GetCount() > 0) {
                ++units;
                shared = addRow(unit, nullptr);
                // With names hidden on repeats the number counts units, otherwise rows: if the
                // first unit fills rows 1 to 3, the second starts with 2 or 4 respectively.
                Grid.SetText(0, shared, std::to_string(Settings.HideRepeatSampleName ? units : shared));
                Grid.SetText(1, shared, name);
            }
            for (St_TillingPeak *peak : unit->Peaks.GetVector()) {
                if (peak->Deleted)
                    continue;
                // The first peak not deleted moves into the unit's own row; later ones get new
                // rows. If all are deleted, an opened row stays without a peak, which is what
                // RowNote looks for.
                int row = shared;
                if (row < 0)
                    row = addRow(unit, peak);
                else
                    m_rows[static_cast<size_t>(row)].Peak = peak;
                shared = -1;
                // When repeats are hidden, the further rows of a unit keep their first two cells
                // blank.
                if (!Settings.HideRepeatSampleName) {
                    Grid.SetText(0, row, std::to_string(row));
                    Grid.SetText(1, row, name);
                }
                const std::array<std::string, 7> cells = TillingPeakCells(*peak, m_model->Options);
                for (int c = 0; c < 7; ++c)
                    Grid.SetText(c + 2, row, cells[static_cast<size_t>(c)]);
            }
        }
    // A grid without data rows still shows one empty row.
    if (Grid.GetRowCount() < 2) {
        // The matching m_rows entry has a null unit, so RowNote returns no text for this filler
        // row.
        m_rows.push_back({});
        Grid.SetRowCount(2);
    }
    Grid.FixedRows = 1;
    Grid.FixedCols = 2;
    // Has to come last, because the sort keys are read from the finished cell texts.
    ApplySort();
}

void ClTillingReport::SortByColumn(int col, bool ascending)
{
    // Column 0 and columns out of range both store 0, which makes ApplySort leave the model order.
    m_sortColumn = col > 0 && col < ColumnCount ? col : 0;
    m_sortAscending = ascending;
}

void ClTillingReport::ApplySort()
{
    const int n = static_cast<int>(m_rows.size()) - 1;
    if (m_sortColumn <= 0 || n < 2)
        return;
    std::vector<int> order(static_cast<size_t>(n));
    if (m_sortColumn == 1) {
        std::vector<std::string> keys(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            keys[size_t(k)] = Grid.GetText(m_sortColumn, k + 1);
        SortStringsWithIndex(keys.data(), order.data(), n, m_sortAscending);
    } else {
        // Keys start at 0, so empty cells and texts that fail to convert sort as 0 instead of
        // stopping the build.
        std::vector<float> keys(static_cast<size_t>(n), 0.0f);
        for (int k = 0; k < n; ++k) {
            const std::string &text = Grid.GetText(m_sortColumn, k + 1);
            if (!text.empty())
                try {
                    keys[size_t(k)] = static_cast<float>(TextToFloat(text));
                } catch (const EStringToFloatConvertError &) {
                }
        }
        SortFloatsWithIndex(keys.data(), order.data(), n, m_sortAscending);
    }
    // Texts and records are gathered in full before anything is written back; moving rows directly
    // would overwrite some still to be read. Column 0 travels along, so row numbers keep showing
    // the model order.
    std::vector<std::vector<std::string>> texts(static_cast<size_t>(n), std::vector<std::string>(ColumnCount));
    std::vector<St_TillingCellData> rows(m_rows.size());
    for (int k = 0; k < n; ++k) {
        // order counts data rows from 0 and the grid has a header row, hence the + 1: order 2, 0,
        // 1 puts old row 3 into row 1.
        const int from = order[size_t(k)] + 1;
        rows[size_t(k) + 1] = m_rows[size_t(from)];
        for (int c = 0; c < ColumnCount; ++c)
            texts[size_t(k)][size_t(c)] = Grid.GetText(c, from);
    }
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < ColumnCount; ++c)
            Grid.SetText(c, k + 1, texts[size_t(k)][size_t(c)]);
    m_rows = std::move(rows);
}

St_TillingCellData ClTillingReport::RowData(int row) const
{
    return row > 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : St_TillingCellData{};
}

int ClTillingReport::RowOfPeak(const St_TillingPeak *peak) const
{
    for (size_t r = 1; r < m_rows.size(); ++r)
        if (peak && m_rows[r].Peak == peak)
            return static_cast<int>(r);
    return -1;
}

std::string ClTillingReport::RowNote(int row) const
{
    const St_TillingCellData data = RowData(row);
    if (!data.Unit || data.Peak)
        return {};
    // A score equal to the minimum is enough: with a minimum of 5, a score of 4 reads "Low Quality
    // Sample" and 5 reads "No Peak".
    return data.Unit->QualityScore < data.Unit->GetOptions()->MinSampleScore ? "Low Quality Sample" : "No Peak";
}
