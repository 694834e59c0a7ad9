/*
 * Collects a project's samples, puts them in order and fills the grid from them, then sorts,
 * rebuilds and saves that table. RefreshReport chooses the style, collects Samples, resets
 * RowOrder and builds; UpdateReport sorts on request and builds again from the same samples.
 * Sorting changes RowOrder and not the grid, so it shows only after the next BuildReport. Cells
 * owns the cell objects and the grid points to them; each build destroys the old ones, so no cell
 * pointer may be kept across a build. AttachProject builds nothing by itself.
 */
#include "reports/allele/AlleleReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "platform/files/AtomicWrite.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <sstream>

// A later field counts only when the earlier ones are equal, so Checks of -3 against -1 decides
// only under equal Doubtful. Equal scores give false, which ends the inner loop in SortByMarker.
bool St_MarkerScore::operator>(const St_MarkerScore &o) const
{
    if (Doubtful != o.Doubtful)
        return Doubtful > o.Doubtful;
    if (Checks != o.Checks)
        return Checks > o.Checks;
    return LowestScore > o.LowestScore;
}

ClAlleleReport::ClAlleleReport() { DetachProject(); }

void ClAlleleReport::AttachProject(ClProject *project, ClLocus *viewerMarker)
{
    // Detaching sets the style back to arsAlleleList, which ChooseStyle treats as no choice, so
    // the next RefreshReport takes the style that fits the new project's analysis type.
    DetachProject();
    Project = project;
    MarkerFilter = viewerMarker;
    Selecting = false;
    SortMarker = nullptr;
}

void ClAlleleReport::DetachProject()
{
    Project = nullptr;
    CurrentRow = CurrentCol = -1;
    Samples.clear();
    // The grid lets go of its plain pointers before Cells destroys the objects they point to.
    Grid.ClearCells();
    Cells.clear();
    ChooseStyle();
}

int ClAlleleReport::CollectSamples()
{
    Samples.clear();
    if (!Project)
        return 0;
    std::vector<ClSample *> samples;
    if (FragConfig.ShowDiabledSamples)
        samples = Project->Samples.GetVector();
    else
        Project->Samples.GetEnabledSamples(samples);
    // The filters erase from a copy of the pointers, so the project's own list keeps its samples.
    const auto drop = [&](auto predicate) { std::erase_if(samples, predicate); };
    if (!FragConfig.isShowLadderSamples)
        drop([](const ClSample *s) { return s->Status.SampleType == SampleType_Ladder; });
    if (!FragConfig.isShowControlSamples)
        drop([](const ClSample *s) {
            return s->Status.SampleType == SampleType_PositiveControl ||
                   s->Status.SampleType == SampleType_NegativeControl;
        });
    Samples = std::move(samples);
    return int(Samples.size());
}

bool ClAlleleReport::HasPanel() const { return Project && Project->Panel.Loci.GetCount() > 0; }

int ClAlleleReport::AnalysisType() const { return Project ? int(Project->AnalysisType) : -1; }

bool ClAlleleReport::IsAllelicLadder(const ClSample *sample) const
{
    return sample && sample->ReferenceSample == sample;
}

// A previous style survives only if it is not the allele list and the project has a panel.
// Otherwise the analysis type decides: 1 to 3 take the bin table even without a panel, 0, 4 and 6
// take the marker table only with one, and other values stay with the allele list.
void ClAlleleReport::ChooseStyle()
{
    const int previous = ReportSettings.Style;
    ReportSettings.Style = arsAlleleList;
    if (!Project)
        return;
    if (previous != arsAlleleList && HasPanel()) {
        ReportSettings.Style = previous;
        return;
    }
    switch (AnalysisType()) {
    case 1:
    case 2:
    case 3: ReportSettings.Style = arsBinTable; break;
    case 0:
    case 4:
    case 6:
        if (HasPanel())
            ReportSettings.Style = arsMarkerTable;
        break;
    default: break;
    }
}

void ClAlleleReport::RefreshReport()
{
    ChooseStyle();
    const int n = CollectSamples();
    // A refresh drops an earlier sort: three samples start again as 0, 1, 2.
    RowOrder.resize(size_t(n));
    for (int k = 0; k < n; ++k)
        RowOrder[size_t(k)] = k;
    BuildReport();
}

bool ClAlleleReport::ClearGrid()
{
    // The current cell is looked up while Cells still holds it. Selecting is set during the call
    // so that LocateCell and LocateSiteCell return at once if the viewer calls them back.
    if (const St_AlleleCellData *current = GetCellObject(CurrentRow, CurrentCol);
        current && current->Sample && OnClearPeakSelection) {
        Selecting = true;
        OnClearPeakSelection();
        Selecting = false;
    }
    Grid.ClearCells();
    // BuildReport sets the fixed counts again once the table is filled; without samples they stay
    // 0.
    Grid.FixedCols = Grid.FixedRows = 0;
    Grid.Resize(HeaderCols, HeaderRows);
    Cells.clear();
    if (!Project)
        return false;
    static constexpr int widths[] = {35, 110, 55, 50};
    for (int c = 0; c < 4; ++c)
        Grid.SetColWidth(c, widths[c]);
    return true;
}

void ClAlleleReport::BuildReport()
{
    if (!ClearGrid() || Samples.empty())
        return;
    // Samples collected again without a refresh: the display order starts over.
    const bool order = RowOrder.size() == Samples.size() &&
                       std::all_of(RowOrder.begin(), RowOrder.end(), [&](int k) { return k >= 0 && size_t(k) < Samples.size(); });
    // With 3 samples, an order of 5 entries or one that holds index 4 is replaced by 0, 1, 2.
    if (!order) {
        RowOrder.resize(Samples.size());
        for (size_t k = 0; k < RowOrder.size(); ++k)
            RowOrder[k] = int(k);
    }
    switch (ReportSettings.Style) {
    case arsAlleleList: BuildAlleleList(); break;
    case arsMarkerTable:
        if (ReportSettings.Vertical)
            BuildMarkerTableVertical();
        else
            BuildMarkerTableHorizontal();
        break;
    case arsBinTable: BuildBinTable(); break;
    case arsPeakTable:
        if (ReportSettings.PTGroupByMarker)
            BuildGroupedPeakTable();
        else
            BuildPeakTable();
        break;
    case arsAlleleCount: BuildAlleleCount(); break;
    default: return;
    }
    // A table without data still gets one free row and column, so the fixed part does not cover
    // the whole grid: with HeaderRows 1, a single row becomes two.
    if (Grid.GetRowCount() <= HeaderRows)
        Grid.SetRowCount(HeaderRows + 1);
    if (Grid.GetColCount() <= HeaderCols)
        Grid.SetColCount(HeaderCols + 1);
    Grid.FixedRows = HeaderRows;
    Grid.FixedCols = HeaderCols;
}

void ClAlleleReport::UpdateReport(bool resort, bool keepPosition)
{
    if (resort)
        SortReport();
    // The position is read before the rebuild, which clears and resizes the grid.
    const int top = Grid.TopRow, left = Grid.LeftCol;
    St_GridRect sel = Grid.Selection;
    const int row = Grid.Row, col = Grid.Col;
    BuildReport();
    if (!resort && !keepPosition)
        return;
    const int rows = Grid.GetRowCount(), cols = Grid.GetColCount();
    // An index outside the new table goes to the first free row, not to the last one: with 10 rows
    // and 1 fixed, row 12 becomes 1 while row 9 stays.
    const auto clampRow = [&](int r) { return r < Grid.FixedRows || r > rows - 1 ? Grid.FixedRows : r; };
    const auto clampCol = [&](int c) { return c < Grid.FixedCols || c > cols - 1 ? Grid.FixedCols : c; };
    sel = {clampCol(sel.Left), clampRow(sel.Top), clampCol(sel.Right), clampRow(sel.Bottom)};
    Grid.Selection = sel;
    Grid.Row = clampRow(row);
    Grid.Col = clampCol(col);
    Grid.TopRow = clampRow(top);
    Grid.LeftCol = clampCol(left);
}

void ClAlleleReport::SortReport()
{
    if (SortMode == 0) {
        SortMarker = nullptr;
        SortByColumn(CurrentCol, SortAscending);
    } else if (SortMode == 2) {
        std::vector<int> order;
        if (SortByMarker(MarkerSortAscending, order))
            RowOrder = std::move(order);
    }
}

void ClAlleleReport::SortByColumn(int col, bool ascending)
{
    // Column 0 and an unset current column of -1 leave the order as it is.
    if (!Project || col <= 0)
        return;
    SortColumn = col;
    const int n = std::min(int(Samples.size()), int(RowOrder.size()));
    std::vector<int> p(static_cast<size_t>(n));
    // The keys are the texts now in the grid, so the grid must still match RowOrder: row
    // HeaderRows + k has to show the sample of RowOrder[k].
    if (col == 1) {
        std::vector<std::string> keys(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            keys[size_t(k)] = Grid.GetText(col, HeaderRows + k);
        SortStringsWithIndex(keys.data(), p.data(), n, ascending);
    } else {
        std::vector<float> keys(static_cast<size_t>(n), 0.0f);
        for (int k = 0; k < n; ++k) {
            const std::string &text = Grid.GetText(col, HeaderRows + k);
            // Empty or unreadable text keeps the key 0 and sorts among the zeros.
            if (!text.empty())
                try {
                    keys[size_t(k)] = float(TextToFloat(text));
                } catch (const EStringToFloatConvertError &) {
                }
        }
        SortFloatsWithIndex(keys.data(), p.data(), n, ascending);
    }
    std::vector<int> order(static_cast<size_t>(n));
    // The sorted indexes are places in the shown order, not samples, so they go through the old
    // RowOrder: with RowOrder 2, 0, 1 and p 1, 2, 0 the new order is 0, 1, 2.
    for (int k = 0; k < n; ++k)
        order[size_t(k)] = RowOrder[size_t(p[size_t(k)])];
    std::copy(order.begin(), order.end(), RowOrder.begin());
}

bool ClAlleleReport::SortByMarker(bool ascending, std::vector<int> &rowOrder)
{
    if (!Project || !SortMarker)
        return false;
    const int n = int(Samples.size());
    std::vector<St_MarkerScore> scores(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ClSample *sample = Samples[size_t(i)];
        St_MarkerScore &score = scores[size_t(i)];
        // A ladder keeps the default Doubtful of 0 while the other samples get a negative one, so
        // ladders come last in ascending order and first in descending order.
        if (sample->Status.SampleType == SampleType_Ladder)
            continue;
        int doubtful = 0, checks = 0;
        for (const St_AllelePeak *p : GetSamplePeaks(sample)) {
            if (p->Dye != SortMarker->DyeIndex || p->Deleted || SortMarker->GetMarkerTitle() != p->MarkerName)
                continue;
            const uint8_t quality = p->GetQuality();
            // A confirmed peak does not count as doubtful, whatever its quality. Doubtful peaks
            // skip the rest of the loop, so they do not lower LowestScore, which stays 10000 when
            // no peak is accepted.
            if (!p->Confirmed && (quality == qcUndetermined || quality == qcUnknown)) {
                ++doubtful;
                continue;
            }
            if (quality == qcCheck)
                ++checks;
            score.LowestScore = std::min(score.LowestScore, p->Score);
        }
        score.Doubtful = doubtful ? -doubtful : -5;
        score.Checks = -checks;
    }
    rowOrder.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        rowOrder[size_t(i)] = i;
    // Sorts with shrinking gaps, 5, 2 and 1 for 10 samples. Scores and indexes are swapped
    // together so that they keep matching; samples with equal scores may change places.
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0 && scores[size_t(j)] > scores[size_t(j + gap)]; j -= gap) {
                std::swap(scores[size_t(j)], scores[size_t(j + gap)]);
                std::swap(rowOrder[size_t(j)], rowOrder[size_t(j + gap)]);
            }
    if (!ascending)
        std::reverse(rowOrder.begin(), rowOrder.end());
    return true;
}

void ClAlleleReport::UpdateDyeVisibility(const std::array<bool, DyeFlagCount> &flags)
{
    MarkerFilter = nullptr;
    DyeVisible = flags;
    BuildReport();
}

void ClAlleleReport::SetMarkerFilter(ClLocus *marker)
{
    MarkerFilter = marker;
    SortMarker = marker;
    if (OnOpenCell) {
        St_ReportCursor cursor;
        cursor.Marker = marker;
        cursor.Dye = marker ? int(marker->DyeIndex) : -1;
        // Selecting keeps the locate methods from moving the cursor while the viewer follows the
        // marker; the table is rebuilt only afterwards.
        Selecting = true;
        OnOpenCell(cursor);
        Selecting = false;
    }
    UpdateReport(FragConfig.AutoSort, false);
}

bool ClAlleleReport::SamplesInColumns() const
{
    return ReportSettings.Vertical &&
           (ReportSettings.Style == arsBinTable || ReportSettings.Style == arsAlleleCount);
}

const std::vector<St_AllelePeak *> &ClAlleleReport::GetSamplePeaks(ClSample *sample) const
{
    return sample->AlleleData.PassingPeaks;
}

bool ClAlleleReport::IsRejectedLowScore(const St_AllelePeak &peak) const
{
    return Project && peak.Score < Project->Options.RejectScore;
}

void ClAlleleReport::WriteHeader(std::ostream &out) const
{
    out << "Allele Report\n";
    if (Project)
        Project->WriteReportHeader(out);
    out << "Report Style: " << ReportSettings.GetStyleName() << '\n';
    if (*ReportSettings.ShowUncertainOnly)
        out << "Data Type: Show Uncertains Only\n";
    out << '\n';
}

std::string ClAlleleReport::GetReportText() const
{
    std::ostringstream out;
    WriteHeader(out);
    const St_GridRect all{HeaderCols, HeaderRows, Grid.GetColCount() - 1, Grid.GetRowCount() - 1};
    out << Grid.CopyText(all, HeaderRows, HeaderCols);
    return out.str();
}

std::string ClAlleleReport::CopySelection() const { return Grid.CopyText(Grid.Selection, HeaderRows, HeaderCols); }

std::string ClAlleleReport::GetDefaultFileName() const
{
    std::string name = Project ? Project->FileName : std::string();
    // Only a dot of the file-name part starts an extension; either separator ends a folder.
    const size_t folder = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // The dot must not be the first character after the folder: "a/case.x" loses its extension,
    // while "a.b/case" and "a/.x" stay whole.
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder + 1))
        name.erase(dot);
    return name + "_" + ReportKey();
}

bool ClAlleleReport::SaveReport(const std::string &path, std::string &error) const
{
    if (path.empty()) {
        error = "No file name was given.";
        return false;
    }
    std::string text = GetReportText();
    if (CrLfLineEnds) {
        std::string lines;
        lines.reserve(text.size() + text.size() / 16);
        // Each line feed gets a carriage return before it, so the text must not hold such pairs
        // yet, or they would get a second one.
        for (const char c : text) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        text = std::move(lines);
    }
    return WriteFileAtomically(path, text, &error);
}

St_AlleleCellData *ClAlleleReport::GetCellObject(int row, int col) const
{
    if (!Project || row < 0 || col < 0)
        return nullptr;
    // The grid takes the column first, this method the row.
    return Grid.GetObject(col, row);
}

// Growth of the vector moves the owning pointers and not the objects, so the returned pointer
// stays valid until ClearGrid or DetachProject empties Cells.
St_AlleleCellData *ClAlleleReport::NewCell(std::unique_ptr<St_AlleleCellData> cell)
{
    Cells.push_back(std::move(cell));
    return Cells.back().get();
}

St_AlleleCellData *ClAlleleReport::SampleCell(ClSample *sample)
{
    return NewCell(std::make_unique<St_AlleleCellData>(sample, -1, -1));
}

St_AlleleCellData *ClAlleleReport::MessageCell(ClSample *sample)
{
    St_AlleleCellData *cell = SampleCell(sample);
    cell->IsMessage = true;
    return cell;
}
