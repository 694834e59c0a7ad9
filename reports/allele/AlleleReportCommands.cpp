// Navigation of the allele report and its peak and bin-column commands.
#include "reports/allele/AlleleReport.h"

#include "app/project/Project.h"
#include "platform/messages/Messages.h"
#include "views/alleleedit/AlleleEditCommands.h"

#include <algorithm>
#include <set>

// The position is kept twice and both copies are set here: the locate methods and the peak
// insertion read Grid.Col and Grid.Row, while ClearGrid, SortReport and OpenCurrentCell read
// CurrentCol and CurrentRow.
void ClAlleleReport::SetCurrentCell(int col, int row)
{
    Grid.Col = col;
    Grid.Row = row;
    CurrentCol = col;
    CurrentRow = row;
}

ClLocus *ClAlleleReport::MarkerAt(int col, int row) const
{
    if (const St_AlleleCellData *cell = Grid.GetObject(col, row); cell && cell->Marker)
        return cell->Marker;
    // A cell without a marker of its own takes the one of the cell in row 0 of its column; the
    // result is null when that has none either.
    const St_AlleleCellData *head = Grid.GetObject(col, 0);
    return head ? head->Marker : nullptr;
}

void ClAlleleReport::OpenCurrentCell(bool newChart)
{
    if (!Project)
        return;
    const St_AlleleCellData *cell = GetCellObject(CurrentRow, CurrentCol);
    // A place without a cell object still opens its sample, through the heading cell: row 0 of the
    // column when samples stand in columns, else column 0 of the row.
    if (!cell)
        cell = SamplesInColumns() ? GetCellObject(0, CurrentCol) : GetCellObject(CurrentRow, 0);
    if (!cell)
        return;
    St_ReportCursor cursor;
    cursor.Sample = cell->Sample;
    // Peak and site are passed on only together with a sample, and the peak wins: a cell with both
    // reports the peak and leaves Site null.
    cursor.Peak = cell->Sample ? cell->AllelePeak : nullptr;
    cursor.Site = cell->Sample && !cursor.Peak ? cell->Site : nullptr;
    cursor.Marker = cell->Marker;
    cursor.Dye = cell->Dye;
    cursor.OpenMode = newChart ? 2 : 0;
    if (!cursor.Sample && !cursor.Marker)
        return;
    // While Selecting is set, LocateCell and LocateSiteCell return at once, so a viewer that
    // answers by reporting its new selection does not move the cursor again.
    Selecting = true;
    if (OnOpenCell)
        OnOpenCell(cursor);
    if (cursor.Peak && OnPeakSelected)
        OnPeakSelected(cursor.Peak);
    Selecting = false;
}

// At an edge the position stays the same, but the cell is still selected and opened again. The
// left and upper limits are the fixed columns and rows, so the arrows do not enter the headings.
void ClAlleleReport::MoveCurrentCell(int direction)
{
    int col = Grid.Col, row = Grid.Row;
    switch (direction) {
    case 1: col = col > Grid.FixedCols ? col - 1 : col; break;
    case 2: col = col < Grid.GetColCount() - 1 ? col + 1 : col; break;
    case 3: row = row > Grid.FixedRows ? row - 1 : row; break;
    case 4: row = row < Grid.GetRowCount() - 1 ? row + 1 : row; break;
    default: break;
    }
    SelectCell(col, row);
    OpenCurrentCell(false);
}

void ClAlleleReport::SelectCell(int col, int row)
{
    SetCurrentCell(col, row);
    Grid.Selection = {col, row, col, row};
    ScrollIntoView();
}

// The selection covers the data cells of the row or column without its headings. Only the matching
// grid coordinate moves; the other one keeps its value, so the view scrolls from there.
void ClAlleleReport::SelectWhole(bool column, int index)
{
    if (column)
        Grid.Selection = {index, HeaderRows, index, Grid.GetRowCount() - 1};
    else
        Grid.Selection = {HeaderCols, index, Grid.GetColCount() - 1, index};
    if (column)
        Grid.Col = index;
    else
        Grid.Row = index;
    ScrollIntoView();
}

void ClAlleleReport::ScrollIntoView()
{
    // Scrolls by the least amount that shows the row: with 30 visible rows, TopRow 1 and row 40,
    // TopRow becomes 11 and rows 11 to 40 show.
    if (Grid.Row < Grid.TopRow)
        Grid.TopRow = Grid.Row;
    else if (Grid.Row >= Grid.TopRow + VisibleRows)
        Grid.TopRow = Grid.Row - VisibleRows + 1;
    Grid.TopRow = std::max(Grid.TopRow, Grid.FixedRows);
    Grid.LeftCol = std::max(Grid.LeftCol, Grid.FixedCols);
    // The fixed columns show at any scroll position, so a cursor in them needs no sideways
    // scrolling.
    if (Grid.Col < Grid.FixedCols)
        return;
    if (Grid.Col < Grid.LeftCol) {
        Grid.LeftCol = Grid.Col;
        return;
    }
    // The current column lies whole right of the fixed columns; when it is
    // wider than that room, it starts there.
    int width = 0;
    for (int c = 0; c < Grid.FixedCols; ++c)
        width += Grid.GetColWidth(c);
    for (int c = Grid.LeftCol; c <= Grid.Col; ++c)
        width += Grid.GetColWidth(c);
    // Drops columns at the left until the rest fits. With 145 pixels of fixed columns, 50 for each
    // other one and a width of 500, columns 2 to 10 need 595; dropping two leaves 495 and LeftCol
    // 4.
    while (Grid.LeftCol < Grid.Col && width > VisibleWidth)
        width -= Grid.GetColWidth(Grid.LeftCol++);
}

// Finds the cell for what the viewer selected. How it searches depends on where the style keeps
// samples and peaks: in the heading cell of a row, in rows that may repeat a sample, in one column
// per sample or in one row per sample.
void ClAlleleReport::LocateCell(ClSample *sample, St_AllelePeak *peak)
{
    if (!sample || Selecting)
        return;
    // When the cursor is already on this peak of this sample, nothing moves and OnPeakSelected is
    // not called.
    if (const St_AlleleCellData *current = Grid.GetObject(Grid.Col, Grid.Row);
        current && current->Sample == sample && current->AllelePeak == peak)
        return;
    if (peak && OnPeakSelected)
        OnPeakSelected(peak);
    const int rows = Grid.GetRowCount(), cols = Grid.GetColCount();
    // A deleted peak is handled like no peak in the searches by sample, where at most the sample's
    // row or column is selected.
    const bool live = peak && !peak->Deleted;
    const auto sampleOfRow = [&](int r) {
        const St_AlleleCellData *c = Grid.GetObject(0, r);
        return c && c->Sample == sample;
    };
    const auto holdsPeak = [&](int c, int r) {
        const St_AlleleCellData *o = Grid.GetObject(c, r);
        return o && o->AllelePeak == peak;
    };
    const int style = ReportSettings.Style;
    // Here the cell in column 0 carries the row's peak, so the heading alone identifies the row.
    // The cursor keeps its column unless that lies in the headings, and a null peak matches a row
    // whose heading holds none.
    if (style == arsPeakTable && !ReportSettings.PTGroupByMarker) {
        for (int r = HeaderRows; r < rows; ++r)
            if (sampleOfRow(r) && Grid.GetObject(0, r)->AllelePeak == peak) {
                SelectCell(std::max(Grid.Col, HeaderCols), r);
                return;
            }
        return;
    }
    // The search goes on through all rows of the sample, because the peak may stand in a later
    // one. Without a live peak no row is preferred and the cursor stays.
    if ((style == arsMarkerTable && ReportSettings.Vertical) || style == arsPeakTable) {
        if (!live)
            return;
        for (int r = HeaderRows; r < rows; ++r)
            if (sampleOfRow(r))
                for (int c = HeaderCols; c < cols; ++c)
                    if (holdsPeak(c, r)) {
                        SelectCell(c, r);
                        return;
                    }
        return;
    }
    const St_AlleleCellData *current = Grid.GetObject(Grid.Col, Grid.Row);
    // A cursor already in a cell of this sample is left alone when there is no live peak to go to;
    // otherwise the whole row or column would replace the user's cell.
    const bool currentIsSample = current && current->Sample == sample;
    if (SamplesInColumns()) {
        for (int c = HeaderCols; c < cols; ++c) {
            const St_AlleleCellData *head = Grid.GetObject(c, 0);
            if (!head || head->Sample != sample)
                continue;
            if (!live) {
                if (!currentIsSample)
                    SelectWhole(true, c);
                return;
            }
            for (int r = HeaderRows; r < rows; ++r)
                if (holdsPeak(c, r)) {
                    SelectCell(c, r);
                    return;
                }
        }
        return;
    }
    for (int r = HeaderRows; r < rows; ++r) {
        if (!sampleOfRow(r))
            continue;
        if (!live) {
            if (!currentIsSample)
                SelectWhole(false, r);
            return;
        }
        for (int c = HeaderCols; c < cols; ++c)
            if (holdsPeak(c, r)) {
                SelectCell(c, r);
                return;
            }
        // Only the first row of the sample is searched; if the peak is not shown there, the cursor
        // stays.
        return;
    }
}

// Unlike LocateCell, this has no fallback to a whole row or column: a site that the table does not
// show leaves the cursor where it is.
void ClAlleleReport::LocateSiteCell(ClSample *sample, St_PeakSite *site)
{
    if (!sample || !site || Selecting)
        return;
    const int rows = Grid.GetRowCount(), cols = Grid.GetColCount();
    if (SamplesInColumns()) {
        for (int c = HeaderCols; c < cols; ++c) {
            const St_AlleleCellData *head = Grid.GetObject(c, 0);
            if (head && head->Sample == sample)
                for (int r = HeaderRows; r < rows; ++r)
                    if (const St_AlleleCellData *o = Grid.GetObject(c, r); o && o->Site == site) {
                        SelectCell(c, r);
                        return;
                    }
        }
        return;
    }
    for (int r = HeaderRows; r < rows; ++r) {
        const St_AlleleCellData *head = Grid.GetObject(0, r);
        if (head && head->Sample == sample)
            for (int c = 0; c < cols; ++c)
                if (const St_AlleleCellData *o = Grid.GetObject(c, r); o && o->Site == site) {
                    SelectCell(c, r);
                    return;
                }
    }
}

bool ClAlleleReport::ApplyToSelection(uint8_t kind, const char *question)
{
    // Permission is checked before the question, so a user who may not edit is not asked to
    // confirm.
    if (!Project || !MayEditAlleles(kind))
        return false;
    if (ShowMessage(question, "Plexotrace", En_MsgIcon::Question, En_MsgButtons::YesNo) != En_MsgResult::Yes)
        return false;
    const St_GridRect sel = Grid.Selection;
    bool changed = false;
    // The selection is cut to the grid, so a range that reaches past an edge is harmless. Cells
    // without a peak or a sample are passed over and do not count as a change.
    for (int r = std::max(sel.Top, 0); r <= std::min(sel.Bottom, Grid.GetRowCount() - 1); ++r)
        for (int c = std::max(sel.Left, 0); c <= std::min(sel.Right, Grid.GetColCount() - 1); ++c) {
            const St_AlleleCellData *cell = Grid.GetObject(c, r);
            if (!cell || !cell->AllelePeak || !cell->Sample)
                continue;
            if (kind == aeDeleteAllele)
                DeleteAllelePeak(*cell->Sample, *cell->AllelePeak, CallerText);
            else
                ConfirmAllelePeak(*cell->Sample, *cell->AllelePeak, CallerText);
            changed = true;
        }
    // The viewer is told first, then the table is rebuilt. The rebuild must wait until the loop is
    // done, since it destroys the cells the loop reads; it keeps row order and scroll position.
    if (OnPeaksChanged)
        OnPeaksChanged();
    UpdateReport(false, true);
    return changed;
}

bool ClAlleleReport::DeletePeaks()
{
    return ApplyToSelection(aeDeleteAllele, "You are going to delete the selected allele peaks, continue?");
}

bool ClAlleleReport::ConfirmPeaks()
{
    return ApplyToSelection(aeConfirmAllele, "You are going to confirm the selected allele peaks, continue?");
}

bool ClAlleleReport::CanInsertPeak() const
{
    // The result is null without a project, so InsertPeak may rely on a sample and a site once
    // this test has passed.
    const St_AlleleCellData *cell = GetCellObject(Grid.Row, Grid.Col);
    return ReportSettings.Style == arsBinTable && cell && cell->Sample && cell->Site && !cell->AllelePeak;
}

bool ClAlleleReport::InsertPeak()
{
    if (!CanInsertPeak() || !MayEditAlleles(aeInsertAllele))
        return false;
    const St_AlleleCellData *cell = GetCellObject(Grid.Row, Grid.Col);
    ClSample &sample = *cell->Sample;
    const St_PeakSite &site = *cell->Site;
    St_AllelePeak peak;
    peak.Dye = site.Dye;
    peak.Position = site.Size;
    peak.Size = site.GetSize();
    // A site may lack a locus or a bin; the peak then gets no such name here, and the question
    // below leaves out that part.
    if (site.Locus)
        peak.SetMarkerName(site.Locus->GetMarkerTitle().c_str());
    if (site.Bin)
        peak.SetAlleleName(site.Bin->GetLabel().c_str());
    std::string question = "A new allele peak will be inserted in sample " + sample.GetDisplayName(false) +
                           " at  dye(" + GetDyeName(peak.Dye) + "), size(" + peak.GetSizeText() + "), ";
    if (site.Locus)
        question += "marker(" + site.Locus->GetMarkerTitle() + "), ";
    if (site.Bin)
        question += "allele(" + site.Bin->GetLabel() + "), ";
    question += "continue?";
    if (ShowMessage(question, "Confirm", En_MsgIcon::Question, En_MsgButtons::YesNo) != En_MsgResult::Yes)
        return false;
    // Both failures return before the viewer is told and the table rebuilt, so the report stays as
    // it was.
    const St_InsertOutcome outcome = InsertAllelePeak(sample, peak, CallerText);
    if (outcome.Result == En_InsertResult::OutOfRange) {
        ShowError(OutOfDataRangeText);
        return false;
    }
    if (outcome.Result == En_InsertResult::MeasureFailed) {
        ShowMessage("Failed to insert the allele peak!", "Error", En_MsgIcon::Warning);
        return false;
    }
    if (OnPeaksChanged)
        OnPeaksChanged();
    UpdateReport(false, true);
    return true;
}

bool ClAlleleReport::DeleteBinSites()
{
    if (ReportSettings.Style != arsBinTable)
        return false;
    // The list is taken before anything is deleted, because the selection counts places in the
    // table as it is shown now.
    const std::vector<St_BinSite *> shown = ShownBinSites();
    const bool vertical = SamplesInColumns();
    const St_GridRect sel = Grid.Selection;
    std::set<St_BinSite *> doomed;
    // Turns grid positions into places in the shown list: with HeaderCols 2, selected columns 4 to
    // 5 are sites 2 to 3. Headings give negative values, which the range test below skips.
    const int from = vertical ? sel.Top - HeaderRows : sel.Left - HeaderCols;
    const int to = vertical ? sel.Bottom - HeaderRows : sel.Right - HeaderCols;
    for (int k = to; k >= from; --k)
        if (k >= 0 && k < int(shown.size()))
            doomed.insert(shown[size_t(k)]);
    for (St_BinSite *site : doomed)
        BinSites.Delete(site);
    ReportSettings.CustomBinSites = true;
    UpdateReport(false, false);
    return !doomed.empty();
}

void ClAlleleReport::ReplaceBinSites(const ClPointerArray<St_BinSite> &sites, bool custom)
{
    // The old sites go first, so the argument must be another array than BinSites itself.
    BinSites.Clear();
    for (const St_BinSite *site : sites.GetVector())
        BinSites.AddCopy(site);
    ReportSettings.CustomBinSites = custom;
}
