/*
 * Fills the LOH report's grid from the compare group and answers questions about its cells.
 * CollectSamples gathers the units first; BuildReport only checks that list for being empty and
 * then walks the group's sets itself, so the two must apply the same rule for disabled samples.
 * Each marker or sample cell carries a St_LOHCellData object, from which CellColor takes the LOH
 * state and LocateMarker the marker.
 */
#include "modules/instability/loh/LOHReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <ostream>

// The index is the content number that Contents() returns and GetLOHLocusText takes, so the order
// here must match the flags listed there.
const char *const LOHReportContentCaptions[5] = {"Allele Name", "Peak Height", "Peak Area", "Peak Start & End",
                                                 "LOH Ratio"};

// With only the names and the ratio switched on the result is {0, 4}.
std::vector<int> St_LOHReportSettings::Contents() const
{
    std::vector<int> contents;
    const bool shown[5] = {ShowAlleleName, ShowPeakHeight, ShowPeakArea, ShowPeakStartEnd, ShowLOHRatio};
    for (int t = 0; t < 5; ++t)
        if (shown[t])
            contents.push_back(t);
    return contents;
}

// The order differs from that of Contents(): here the ratio comes before start and end.
std::array<bool, 6> St_LOHReportSettings::Flags() const
{
    return {ShowAlleleName, ShowPeakHeight, ShowPeakArea, ShowLOHRatio, ShowPeakStartEnd, ShowOnlyLOH};
}

St_LOHCellData::St_LOHCellData(ClSample *sample, St_LOHLocusData *locus)
    : St_AlleleCellData(sample, -1, -1), Locus(locus)
{
    // The marker is copied from the record so that LocateMarker finds data cells by the same field
    // as header cells.
    if (locus)
        Marker = locus->Locus;
}

namespace {

// Text width as the grid measures it: the report's font is fixed-pitch.
int TextWidth(const std::string &text) { return int(text.size()) * 8; }

} // namespace

ClLOHReport::ClLOHReport()
{
    HeaderRows = 2;
    HeaderCols = 2;
}

// Units and Samples are filled in step, so an index means the same row in both. Without a group
// both end up empty.
int ClLOHReport::CollectSamples()
{
    Units.clear();
    Samples.clear();
    if (!m_group)
        return 0;
    std::vector<ClTraceCompareUnit *> units;
    for (ClLOHCompareSet *set : m_group->GetVector()) {
        if (FragConfig.ShowDiabledSamples)
            units = set->GetVector();
        else
            set->GetEnabledUnits(units);
        for (ClTraceCompareUnit *unit : units) {
            // The sets hand out their units by the base type; the cast relies on an LOH set
            // holding nothing but LOH units.
            Units.push_back(static_cast<ClLOHCompareUnit *>(unit));
            Samples.push_back(unit->GetSample());
        }
    }
    return int(Units.size());
}

void ClLOHReport::BuildReport()
{
    HeaderRows = 2;
    HeaderCols = 2;
    // ClearGrid is called before the units are tested, so an empty collection still asks for the
    // grid to be cleared.
    if (!ClearGrid() || Units.empty())
        return;
    const std::vector<int> contents = Settings.Contents();
    // At least one column per marker, even with no content chosen, so that the marker title keeps
    // a place. Three contents and ten markers give 2 + 3 * 10 = 32 columns.
    const int k = std::max<int>(1, int(contents.size()));
    const ClPanel *panel = m_group ? m_group->Panel : nullptr;
    if (panel) {
        const std::vector<ClLocus *> &markers = panel->Loci.GetVector();
        const int cols = 2 + k * int(markers.size());
        Grid.Resize(cols, 2);
        std::vector<int> widths(size_t(cols), 30);
        const auto grow = [&](int col, const std::string &text) {
            // A column is as wide as its longest text plus 8, but at least 30: "LOH Ratio" has 9
            // characters and needs 9 * 8 + 8 = 80.
            widths[size_t(col)] = std::max(widths[size_t(col)], TextWidth(text) + 8);
        };
        for (size_t i = 0; i < markers.size(); ++i) {
            const int c = 2 + int(i) * k;
            // One object serves the title and all captions of the marker, so each of its header
            // columns leads back to the same marker.
            St_AlleleCellData *cell = NewCell(std::make_unique<St_LOHCellData>(markers[i]));
            const std::string name = markers[i]->GetMarkerTitle();
            Grid.Set(c, 0, name, cell);
            grow(c, name);
            for (size_t t = 0; t < contents.size(); ++t) {
                const std::string caption = LOHReportContentCaptions[contents[t]];
                Grid.Set(c + int(t), 1, caption, cell);
                grow(c + int(t), caption);
            }
        }
        int row = 2;
        for (int s = 0; s < m_group->GetSetCount(); ++s) {
            const ClLOHCompareSet *set = m_group->GetSet(s);
            const ClSample *reference = set->GetReferenceSample();
            int written = 0;
            for (int u = 0; u < set->GetUnitCount(); ++u) {
                ClLOHCompareUnit *unit = set->GetLOHUnit(u);
                ClSample *sample = unit->GetSample();
                if (!sample || (sample->Status.Disabled && !FragConfig.ShowDiabledSamples))
                    continue;
                Grid.SetRowCount(row + 1);
                // Set and sample are numbered from 1, and skipped samples use up no number: the
                // third row written for the second set is "2.3", or "2.3-R" if it is the
                // reference.
                std::string number = std::to_string(s + 1) + "." + std::to_string(++written);
                if (sample == reference)
                    number += "-R";
                St_AlleleCellData *label = NewCell(std::make_unique<St_LOHCellData>(sample));
                Grid.Set(0, row, number, label);
                Grid.Set(1, row, sample->GetDisplayName(false), label);
                // Records are paired with markers by position alone, so the unit's records must be
                // in panel order; the shorter of the two ends the row.
                for (size_t i = 0; i < markers.size() && int(i) < unit->GetLocusDataCount(); ++i) {
                    St_LOHLocusData *record = unit->GetLocusData(int(i));
                    St_AlleleCellData *cell = NewCell(std::make_unique<St_LOHCellData>(sample, record));
                    const int c = 2 + int(i) * k;
                    for (int t = 0; t < k; ++t) {
                        std::string text;
                        // The test of t covers the lone column kept when no content is chosen. A
                        // cell left blank still gets its object, so it can be located and
                        // coloured.
                        if (t < int(contents.size()) && (!Settings.ShowOnlyLOH || record->LOHState == lsLOH))
                            text = GetLOHLocusText(record, contents[size_t(t)]);
                        // Measured first, because the next line moves the text away.
                        grow(c + t, text);
                        Grid.Set(c + t, row, std::move(text), cell);
                    }
                }
                ++row;
            }
        }
        for (int c = 2; c < cols; ++c)
            Grid.SetColWidth(c, widths[size_t(c)]);
    }
    // At least one row and one column remain beyond the fixed ones, also without a panel or with
    // every sample skipped.
    if (Grid.GetRowCount() <= HeaderRows)
        Grid.SetRowCount(HeaderRows + 1);
    if (Grid.GetColCount() <= HeaderCols)
        Grid.SetColCount(HeaderCols + 1);
    Grid.SetColWidth(0, 45);
    Grid.SetColWidth(1, 100);
    Grid.FixedRows = 2;
    Grid.FixedCols = 2;
}

void ClLOHReport::WriteHeader(std::ostream &out) const
{
    out << "LOH Analysis Report\n";
    if (Project)
        Project->WriteReportHeader(out);
    out << '\n';
}

std::string ClLOHReport::GetDefaultFileName() const
{
    return PathWithoutExtension(Project ? Project->GetFileName(nullptr, true) : std::string()) + "_LOH_Report.txt";
}

TColorValue ClLOHReport::CellColor(int col, int row) const
{
    if (row < HeaderRows || col < HeaderCols)
        return MakeColor(0, 0, 0);
    // GetCellObject takes the row first, unlike Grid.GetObject. A cell without an object, or with
    // one of another type, yields null here and falls through to grey.
    const auto *cell = dynamic_cast<const St_LOHCellData *>(GetCellObject(row, col));
    if (cell && cell->Locus && cell->Locus->LOHState == lsLOH && cell->Locus->Locus)
        return DyeChartColor(cell->Locus->Locus->DyeIndex);
    return MakeColor(128, 128, 128);
}

void ClLOHReport::SetCurrentMarker(ClLocus *marker)
{
    MarkerFilter = marker;
    SortMarker = marker;
}

void ClLOHReport::LocateMarker(ClLocus *marker)
{
    SetCurrentMarker(marker);
    // A current row inside the header is moved to the first data row. If the marker is not found
    // there, the column stays as it was, or becomes 0 when it was no further right than the first
    // data column.
    int row = Grid.Row <= HeaderRows ? HeaderRows : Grid.Row;
    int col = Grid.Col <= HeaderCols ? 0 : Grid.Col;
    for (int c = HeaderCols; c < Grid.GetColCount(); ++c) {
        const St_AlleleCellData *cell = Grid.GetObject(c, row);
        if (cell && cell->Marker == marker) {
            col = c;
            break;
        }
    }
    row = std::min(row, Grid.GetRowCount() - 1);
    Grid.Row = row;
    Grid.Col = col;
    // The report's own current cell and the one-cell selection are kept equal to the grid's.
    CurrentRow = row;
    CurrentCol = col;
    Grid.Selection = {col, row, col, row};
}
