/*
 * Lays the trisomy units out in a report grid and lets the user sort it and move through it.
 * BuildReport reads the shared settings, builds the table in the order held by RowOrder and
 * attaches to the cells objects that name their unit and marker. CellColour, LocateUnit and
 * LocateMarker read these objects back through TrisomyCell. SortByColumn only rearranges RowOrder,
 * so a new order shows after the next BuildReport. The samples must be collected before the grid
 * is filled, since an empty list ends BuildReport early.
 */
#include "modules/trisomy/report/TrisomyReport.h"

#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>

namespace {

// Null for a unit without a sample, a sample without a panel, or an index outside that panel's
// loci. The panel is the sample's own, not the project's.
ClLocus *MarkerOf(ClTrisomyUnit *unit, int m)
{
    ClSample *sample = unit ? unit->GetSample() : nullptr;
    if (!sample || !sample->Panel || m < 0 || m >= sample->Panel->Loci.GetCount())
        return nullptr;
    return sample->Panel->Loci.GetItem(m);
}

bool IsTrisomyType(En_TrisomyType type)
{
    return type == ttTriallelic || type == ttShorterDouble || type == ttLongerDouble;
}

// The number a text begins with ("1200" of "1200:1350"), 0 without one.
float LeadingNumber(const std::string &text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // It stops at the first character that does not fit, which leaves 1200 for "1200:1350".
    const char *begin = text.data(), *end = text.data() + text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    float value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Texts such as "inf" or "nan" parse without an error, so the finite check turns them into 0
    // and keeps NaN out of the sort keys.
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

} // namespace

St_TrisomyCellData::St_TrisomyCellData(ClTrisomyUnit *unit)
    : St_AlleleCellData(unit ? unit->GetSample() : nullptr, -1, -1), Unit(unit)
{
}

// The dye index goes to the base class, or -1 when the marker cannot be found. MarkerIndex keeps
// the given number even then, while Marker is null.
St_TrisomyCellData::St_TrisomyCellData(ClTrisomyUnit *unit, int markerIndex)
    : St_AlleleCellData(unit ? unit->GetSample() : nullptr, MarkerOf(unit, markerIndex) ? MarkerOf(unit, markerIndex)->DyeIndex : -1,
                        0),
      Unit(unit), MarkerIndex(markerIndex)
{
    Marker = MarkerOf(unit, markerIndex);
}

ClTrisomyReport::ClTrisomyReport()
{
    // A stand-by estimate of 7 pixels per character, so BuildReport can size columns before a real
    // measure is assigned.
    TextWidth = [](const std::string &text) { return int(text.size()) * 7; };
}

int ClTrisomyReport::CollectSamples()
{
    Samples.clear();
    if (!Project || !m_trisomy)
        return 0;
    for (ClTrisomyUnit *unit : m_trisomy->GetVector())
        Samples.push_back(unit->GetSample());
    return int(Samples.size());
}

void ClTrisomyReport::SortByColumn(int col, bool ascending)
{
    if (!Project || !m_trisomy || col <= 0)
        return;
    const int units = m_trisomy->GetCount();
    const int markers = Project->Panel.Loci.GetCount();
    std::vector<En_TrisomyReportContent> contents;
    const int c = ClTrisomyReportTable::GetContentList(Settings, contents);
    // At least 1, because k divides below even when no content is switched on.
    const int k = std::max(1, c);
    int m = -1, j = -1; // the column's marker and content
    // In the vertical layout the markers of a unit take successive rows, so the marker comes from
    // the current row. With 1 header row and 5 markers, row 7 gives marker 1.
    if (Settings.Vertical) {
        j = col - 3;
        m = markers > 0 && CurrentRow >= HeaderRows ? (CurrentRow - HeaderRows) % markers : 0;
    } else if (col >= 2) {
        // Here each marker takes k adjacent columns from column 2 on. With 3 contents, column 9
        // gives marker 2 and content 1.
        m = (col - 2) / k;
        j = (col - 2) % k;
    }
    if (col != 1 && (m < 0 || m >= markers || j < 0 || j >= c))
        return;
    SortColumn = col;
    // Sorting starts from the present order, so keys are stored by position in RowOrder and not by
    // unit number.
    RowOrder = ClTrisomyReportTable::UnitOrder(&RowOrder, units);
    std::vector<int> p(static_cast<size_t>(units));
    if (col == 1) {
        std::vector<std::string> keys(static_cast<size_t>(units));
        for (int u = 0; u < units; ++u)
            keys[size_t(u)] = m_trisomy->GetItem(RowOrder[size_t(u)])->GetSample()->GetDisplayName(true);
        SortStringsWithIndex(keys.data(), p.data(), units, ascending);
    } else {
        const En_TrisomyReportContent content = contents[size_t(j)];
        std::vector<float> keys(static_cast<size_t>(units), 0.0f);
        for (int u = 0; u < units; ++u) {
            const ClTrisomyUnit *unit = m_trisomy->GetItem(RowOrder[size_t(u)]);
            // A value hidden under "Show Only Trisomy" sorts as none.
            if (Settings.REP_IsShowOnlyTrisomy && !IsTrisomyType(unit->GetType(m)))
                continue;
            // Types compare by their enum value; other contents compare as numbers, so "90" comes
            // before "1200".
            keys[size_t(u)] = content == trcAlleleCount || content == trcTrisomyType
                                  ? float(unit->GetType(m))
                                  : LeadingNumber(unit->GetCellText(content, m));
        }
        SortFloatsWithIndex(keys.data(), p.data(), units, ascending);
    }
    // p holds positions in the old order and has to be translated back to unit numbers. With
    // RowOrder {2, 0, 1} and p {1, 2, 0} the new order is {0, 1, 2}.
    std::vector<int> order(static_cast<size_t>(units));
    for (int u = 0; u < units; ++u)
        order[size_t(u)] = RowOrder[size_t(p[size_t(u)])];
    RowOrder = std::move(order);
}

void ClTrisomyReport::WriteHeader(std::ostream &out) const { out << ClTrisomyReportTable::HeaderLine << "\n"; }

void ClTrisomyReport::BuildReport()
{
    Settings = GetTrisomySettings().Report;
    ReportSettings.Vertical = Settings.Vertical;
    if (!ClearGrid() || Samples.empty())
        return;
    // The order is fitted to the present number of units before the table is built from it.
    RowOrder = ClTrisomyReportTable::UnitOrder(&RowOrder, m_trisomy ? m_trisomy->GetCount() : 0);
    m_table.Build(m_trisomy, &Project->Panel, Settings, &RowOrder);
    const int rows = m_table.GetRowCount(), cols = m_table.GetColCount();
    HeaderRows = m_table.GetHeaderRows();
    HeaderCols = m_table.GetHeaderCols();
    Grid.Resize(cols, rows);
    Grid.FixedRows = HeaderRows;
    Grid.FixedCols = HeaderCols;
    // One object per unit for its sample cells, one per unit and marker.
    std::vector<St_AlleleCellData *> sampleCells;
    std::vector<std::vector<St_AlleleCellData *>> markerCells;
    const int units = m_trisomy ? m_trisomy->GetCount() : 0;
    const int markers = Project->Panel.Loci.GetCount();
    for (int u = 0; u < units; ++u) {
        ClTrisomyUnit *unit = m_trisomy->GetItem(u);
        // NewCell takes over the object, and the plain pointer kept here serves only to place it
        // in the grid. Both lists are indexed by unit number, not by display row.
        sampleCells.push_back(NewCell(std::make_unique<St_TrisomyCellData>(unit)));
        markerCells.emplace_back();
        for (int m = 0; m < markers; ++m)
            markerCells.back().push_back(NewCell(std::make_unique<St_TrisomyCellData>(unit, m)));
    }
    std::vector<int> widths(size_t(cols), 30);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const St_TrisomyCell &cell = m_table.At(col, row);
            St_AlleleCellData *object = nullptr;
            if (cell.unit) {
                // Display rows follow RowOrder, so the unit's number is looked up again to find
                // its objects. Cells with the same unit and marker share one object, and a cell
                // without a unit gets none.
                const int u = m_trisomy->IndexOfUnit(cell.unit);
                object = cell.markerIndex < 0 ? sampleCells[size_t(u)]
                                              : markerCells[size_t(u)][size_t(cell.markerIndex)];
            }
            Grid.Set(col, row, cell.text, object);
            if (!cell.text.empty())
                widths[size_t(col)] = std::max(widths[size_t(col)], TextWidth(cell.text) + 8);
        }
    // Column 0 and the other header columns have fixed widths. A data column fits its widest text
    // plus 8 pixels and is never below 30; ten characters at the default estimate give 78.
    for (int col = 0; col < cols; ++col)
        Grid.SetColWidth(col, col == 0 ? 30 : col < HeaderCols ? 100 : widths[size_t(col)]);
    Grid.Row = std::clamp(Grid.Row, HeaderRows, rows - 1);
    Grid.Col = std::clamp(Grid.Col, HeaderCols, cols - 1);
}

const St_TrisomyCellData *ClTrisomyReport::TrisomyCell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= Grid.GetColCount() || row >= Grid.GetRowCount())
        return nullptr;
    // The cast gives null for a cell without an object and for an object of another type, so
    // callers must test the result.
    return dynamic_cast<const St_TrisomyCellData *>(Grid.GetObject(col, row));
}

En_TrisomyCellColour ClTrisomyReport::CellColour(int col, int row) const
{
    const St_TrisomyCellData *cell = TrisomyCell(col, row);
    if (!cell || cell->MarkerIndex < 0)
        return En_TrisomyCellColour::Black;
    // In the vertical layout column 2 takes the dye colour whatever the unit's type. Elsewhere
    // only the three trisomy types do, and the remaining marker cells are grey.
    if (IsTrisomyType(cell->Unit->GetType(cell->MarkerIndex)) || (Settings.Vertical && col == 2))
        return En_TrisomyCellColour::Dye;
    return En_TrisomyCellColour::Grey;
}

bool ClTrisomyReport::LocateUnit(const ClTrisomyUnit *unit)
{
    if (!unit)
        return false;
    // Any cell of the unit counts as standing on it, so the cursor keeps its column and marker.
    if (const St_TrisomyCellData *cell = TrisomyCell(Grid.Col, Grid.Row); cell && cell->Unit == unit)
        return true;
    const int row = m_table.FindUnitRow(unit);
    if (row < 0)
        return false;
    const int col = m_table.FindCellColumn(row, unit, -1);
    SelectCell(col >= 0 ? col : HeaderCols, row);
    return true;
}

bool ClTrisomyReport::LocateMarker(const ClLocus *marker)
{
    // The filter is set before any test, so it changes even when the result is false, and a null
    // marker clears it.
    MarkerFilter = const_cast<ClLocus *>(marker);
    if (!marker || Grid.GetRowCount() <= HeaderRows)
        return false;
    const int row = Grid.Row < HeaderRows ? HeaderRows : Grid.Row;
    const int at = Grid.Col < HeaderCols ? 0 : Grid.Col;
    if (const St_TrisomyCellData *cell = TrisomyCell(at, row); cell && cell->Marker == marker)
        return false;
    for (int col = HeaderCols; col < Grid.GetColCount(); ++col)
        if (const St_TrisomyCellData *cell = TrisomyCell(col, row); cell && cell->Marker == marker) {
            SelectCell(col, row);
            return true;
        }
    return false;
}

int ClTrisomyReport::EditSettings(const std::function<bool(St_TrisomyReportSettings &)> &dialog)
{
    if (!m_trisomy)
        return -1;
    // A reference to the shared settings: they change only when the dialog is accepted with a real
    // difference. The grid is not rebuilt here, so the caller runs BuildReport after a result of
    // 1.
    St_TrisomyReportSettings &current = GetTrisomySettings().Report;
    Settings = current;
    if (!dialog(Settings))
        return -1;
    if (Settings == current)
        return 0;
    current = Settings;
    return 1;
}
