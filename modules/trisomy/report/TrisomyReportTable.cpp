/*
 * Turns the results of a trisomy analysis into a flat grid of text cells that also remember the
 * unit and marker they stand for. Build sets the header sizes, takes the enabled quantities from
 * GetContentList and the line order from UnitOrder, has Resize make an empty grid and then fills
 * one of two layouts. GetTexts and the Find functions only read that grid, so their answers belong
 * to the latest Build.
 */
#include "modules/trisomy/report/TrisomyReportTable.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

bool IsTrisomyType(En_TrisomyType type)
{
    return type == ttTriallelic || type == ttShorterDouble || type == ttLongerDouble;
}

} // namespace

int ClTrisomyReportTable::GetContentList(const St_TrisomyReportSettings &s, std::vector<En_TrisomyReportContent> &contents)
{
    contents.clear();
    // The position in this table is the order of the columns within a marker block, so moving a
    // pair moves its column in both layouts.
    const std::pair<bool, En_TrisomyReportContent> order[] = {
        {s.REP_IsShowPeakNumber, trcAlleleCount}, {s.REP_IsShowTrisomyType, trcTrisomyType},
        {s.REP_IsShowPeakSize, trcAlleleName},    {s.REP_IsShowPeakRatio, trcPeakRatio},
        {s.REP_IsShowPeakHeight, trcPeakHeight},  {s.REP_IsShowPeakArea, trcPeakArea},
        {s.REP_IsShowPeakStartEnd, trcPeakStartEnd}, {s.REP_IsShowOddScore, trcTrisomyScore},
    };
    for (const auto &[shown, content] : order)
        if (shown)
            contents.push_back(content);
    return int(contents.size());
}

// Drops the old cells and relies on the header sizes set just before. A count equal to its header
// size grows by one: a horizontal grid without units asks for 2 rows and gets 3, so a blank data
// row remains.
void ClTrisomyReportTable::Resize(int rows, int cols)
{
    if (rows == m_headerRows)
        ++rows;
    if (cols == m_headerCols)
        ++cols;
    m_rows = rows;
    m_cols = cols;
    m_cells.assign(size_t(rows) * size_t(cols), {});
}

std::vector<int> ClTrisomyReportTable::UnitOrder(const std::vector<int> *order, int count)
{
    std::vector<int> units(size_t(std::max(count, 0)));
    std::iota(units.begin(), units.end(), 0);
    // The size is compared first because this form of is_permutation takes the length of the
    // second range from the first. With a count of 3, {2, 0, 1} is accepted, while {0, 0, 1} falls
    // back to 0, 1, 2.
    if (order && order->size() == units.size() && std::is_permutation(order->begin(), order->end(), units.begin()))
        return *order;
    return units;
}

void ClTrisomyReportTable::Build(ClTrisomy *trisomy, const ClPanel *panel, const St_TrisomyReportSettings &settings,
                                 const std::vector<int> *order)
{
    const bool vertical = settings.Vertical;
    m_headerRows = vertical ? 1 : 2;
    m_headerCols = vertical ? 3 : 2;
    std::vector<En_TrisomyReportContent> contents;
    const int c = GetContentList(settings, contents);
    // With no quantity enabled c is 0 but a marker still takes one column; its cells have no text
    // yet keep their unit and marker.
    const int k = std::max(1, c);
    if (!trisomy) {
        Resize(m_headerRows, m_headerCols);
        return;
    }
    const int units = trisomy->GetCount();
    const std::vector<int> unitOrder = UnitOrder(order, units);
    const int markers = panel ? panel->Loci.GetCount() : 0;
    auto markerName = [&](int m) { return panel->Loci.GetItem(m)->GetMarkerTitle(); };
    // A cell of marker m of unit u, empty under "Show Only Trisomy" unless the
    // marker's type is a trisomy type.
    auto markerCell = [&](ClTrisomyUnit *unit, int m, int content) {
        // Unit and marker are set even when the text stays empty, so FindCellColumn also finds
        // blank cells.
        St_TrisomyCell cell{{}, unit, m};
        if (content >= 0 && (!settings.REP_IsShowOnlyTrisomy || IsTrisomyType(unit->GetType(m))))
            cell.text = unit->GetCellText(content, m);
        return cell;
    };

    if (!vertical) {
        Resize(units + 2, 2 + k * markers);
        for (int m = 0; m < markers; ++m) {
            // Marker blocks are k columns wide after the two sample columns: with k = 3, marker 1
            // starts at column 5.
            const int first = 2 + m * k;
            // The panel may have more markers than there are statistics; the index is checked
            // first, and a marker without one is labelled as failed.
            const bool computed = m < trisomy->GetMarkerStatCount() && trisomy->GetMarkerStat(m).computed;
            Cell(first, 0).text = markerName(m) + (computed ? "" : StatisticFailed);
            for (int j = 0; j < c; ++j)
                Cell(first + j, 1).text = TrisomyContentCaption(contents[size_t(j)]);
        }
        for (int u = 0; u < units; ++u) {
            ClTrisomyUnit *unit = trisomy->GetItem(unitOrder[size_t(u)]);
            const int row = 2 + u;
            Cell(0, row) = {std::to_string(u + 1), unit, -1};
            Cell(1, row) = {unit->GetSample()->GetDisplayName(true), unit, -1};
            for (int m = 0; m < markers; ++m)
                for (int j = 0; j < k; ++j)
                    Cell(2 + m * k + j, row) = markerCell(unit, m, j < c ? contents[size_t(j)] : -1);
        }
        return;
    }

    // One line per unit and marker below a single header row: 2 units and 3 markers give 7 rows.
    Resize(units * markers + 1, 3 + k);
    Cell(1, 0).text = "Sample";
    Cell(2, 0).text = "Marker";
    for (int j = 0; j < c; ++j)
        Cell(3 + j, 0).text = TrisomyContentCaption(contents[size_t(j)]);
    int r = 1;
    for (int u = 0; u < units; ++u) {
        ClTrisomyUnit *unit = trisomy->GetItem(unitOrder[size_t(u)]);
        for (int m = 0; m < markers; ++m, ++r) {
            // With extra names hidden, only the first line of a unit gets a number and name, and
            // the number counts units; otherwise it counts lines. For 3 markers the second unit
            // shows 2 on row 4, or 4, 5 and 6 on its three rows.
            if (m == 0 || !settings.REP_IsHideExtraSampleNames) {
                Cell(0, r) = {std::to_string(settings.REP_IsHideExtraSampleNames ? u + 1 : r), unit, -1};
                Cell(1, r) = {unit->GetSample()->GetDisplayName(true), unit, -1};
            }
            Cell(2, r) = {markerName(m), unit, m};
            for (int j = 0; j < k; ++j)
                Cell(3 + j, r) = markerCell(unit, m, j < c ? contents[size_t(j)] : -1);
        }
    }
}

std::vector<std::vector<std::string>> ClTrisomyReportTable::GetTexts() const
{
    std::vector<std::vector<std::string>> texts(static_cast<size_t>(m_rows),
                                                std::vector<std::string>(static_cast<size_t>(m_cols)));
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            texts[size_t(row)][size_t(col)] = At(col, row).text;
    return texts;
}

int ClTrisomyReportTable::FindUnitRow(const ClTrisomyUnit *unit) const
{
    // Blank cells hold a null unit, so a null argument would otherwise match the first of them.
    if (!unit)
        return -1;
    for (int row = m_headerRows; row < m_rows; ++row)
        if (At(0, row).unit == unit)
            return row;
    return -1;
}

int ClTrisomyReportTable::FindCellColumn(int row, const ClTrisomyUnit *unit, int markerIndex) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    for (int col = m_headerCols; col < m_cols; ++col) {
        const St_TrisomyCell &cell = At(col, row);
        // With a marker index the unit is not compared, because the row already fixes it.
        if (cell.HasObject() && (markerIndex < 0 ? cell.unit == unit : cell.markerIndex == markerIndex))
            return col;
    }
    return -1;
}
