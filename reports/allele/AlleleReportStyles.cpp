// The table builders of the five styles.
#include "reports/allele/AlleleReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// These are compared with the result of AnalysisType(), so the numbers must stay in step with what
// it returns.
constexpr int AnalysisFragmentAnimal = 0;
constexpr int AnalysisSnapshot = 1;
constexpr int AnalysisAflp = 2;

// The SNaPshot base letter of a dye, empty for dyes without one.
const char *BaseLetter(int dye)
{
    // Dyes 0 to 3 index the letters. Other dyes give an empty string rather than null, so callers
    // can append the result directly.
    static constexpr const char *letters[] = {"G", "A", "C", "T"};
    return dye >= 0 && dye < 4 ? letters[dye] : "";
}

std::string DisabledText(const ClSample &sample) { return "Disabled: " + sample.DisableReason; }

std::string Number(int value) { return std::to_string(value); }

// Width as a multiple of the column unit, truncated.
int UnitWidth(int unit, double factor) { return int(factor * unit); }

} // namespace

// Keeps the panel's order, which becomes the order of rows or columns in the tables. MarkerFilter
// is compared by pointer, so it has to point into this project's panel. The result is empty
// without a project, or when the filtered marker's dye is hidden.
std::vector<ClLocus *> ClAlleleReport::TableMarkers() const
{
    std::vector<ClLocus *> markers;
    if (!Project)
        return markers;
    for (ClLocus *m : Project->Panel.Loci.GetVector())
        if (m->DyeIndex >= 0 && m->DyeIndex < DyeFlagCount && DyeVisible[size_t(m->DyeIndex)] &&
            (!MarkerFilter || MarkerFilter == m))
            markers.push_back(m);
    return markers;
}

// Decides which peaks the allele list and the ungrouped peak table show. The dye is tested against
// its range before it indexes DyeVisible, and peaks of the sample's own standard dye are dropped
// whatever their quality.
bool ClAlleleReport::PassesListFilter(const ClSample &sample, const St_AllelePeak &peak) const
{
    if (peak.Dye < 0 || peak.Dye >= DyeFlagCount || !DyeVisible[size_t(peak.Dye)] ||
        peak.Dye == sample.Status.StandardDye || peak.Deleted)
        return false;
    if (*ReportSettings.ShowUncertainOnly && peak.GetQuality() == qcPass)
        return false;
    return *ReportSettings.ShowRejected || !IsRejectedLowScore(peak);
}

std::vector<St_AllelePeak *> ClAlleleReport::MarkerPeaks(ClSample *sample, const ClLocus &marker) const
{
    std::vector<St_AllelePeak *> peaks;
    // A peak belongs to the marker when both its dye and its marker name match. Dye visibility is
    // not tested here, because the markers passed in by the table builders come from TableMarkers,
    // which has done so.
    const std::string name = marker.GetMarkerTitle();
    for (St_AllelePeak *p : GetSamplePeaks(sample)) {
        if (p->Dye != marker.DyeIndex || p->Deleted || name != p->MarkerName)
            continue;
        if (*ReportSettings.ShowUncertainOnly && p->GetQuality() == qcPass)
            continue;
        if (!*ReportSettings.ShowRejected && IsRejectedLowScore(*p))
            continue;
        peaks.push_back(p);
    }
    // In a diploid panel a lone peak of sufficient quality is listed twice, so that it fills two
    // allele columns. The count is taken after the filters above. Both entries are the same
    // pointer, so the two cells refer to one peak and a change to it concerns both.
    if (ReportSettings.AutoExtendDiploid && Project->Panel.n_Ploidy == 2 && peaks.size() == 1 &&
        peaks[0]->GetQuality() <= qcCheck)
        peaks.push_back(peaks[0]);
    return peaks;
}

// Works in two passes: the first widens the grid to the longest filtered peak list, the second
// writes the cells. Both apply PassesListFilter, so the second pass cannot run beyond the columns
// the first one made.
void ClAlleleReport::BuildAlleleList()
{
    HeaderRows = 1;
    HeaderCols = 2;
    Grid.Resize(HeaderCols, int(RowOrder.size()) + 1);
    size_t most = 0;
    for (int index : RowOrder) {
        ClSample *sample = Samples[size_t(index)];
        if (sample->Status.Disabled)
            continue;
        size_t count = 0;
        for (const St_AllelePeak *p : GetSamplePeaks(sample))
            count += PassesListFilter(*sample, *p);
        if (count > most) {
            Grid.SetColCount(HeaderCols + int(count));
            // Only the columns not yet present are titled. If the widest row so far had 3 peaks
            // and this sample has 5, AL #4 and AL #5 are added.
            for (size_t k = most; k < count; ++k) {
                Grid.SetText(HeaderCols + int(k), 0, "AL #" + Number(int(k) + 1));
                Grid.SetColWidth(HeaderCols + int(k), ColumnUnit);
            }
            most = count;
        }
    }
    Cells.clear();
    for (size_t k = 0; k < RowOrder.size(); ++k) {
        ClSample *sample = Samples[size_t(RowOrder[k])];
        const int row = HeaderRows + int(k);
        St_AlleleCellData *head = SampleCell(sample);
        Grid.Set(0, row, Number(int(k) + 1), head);
        Grid.Set(1, row, sample->GetDisplayName(true), head);
        if (sample->Status.Disabled) {
            // When no sample contributed a peak column, the grid still ends at the header columns,
            // so the message column has to be made here.
            Grid.SetColCount(std::max(Grid.GetColCount(), HeaderCols + 1));
            Grid.Set(2, row, DisabledText(*sample), MessageCell(sample));
            continue;
        }
        int col = HeaderCols;
        for (St_AllelePeak *p : GetSamplePeaks(sample))
            if (PassesListFilter(*sample, *p))
                Grid.Set(col++, row, p->GetLabel(), NewCell(std::make_unique<St_AlleleCellData>(sample, p, true)));
    }
}

namespace {

// The peak-table filters beyond the list filter.
bool InSizeRange(const St_AlleleReportSettings &s, const St_AllelePeak &p)
{
    // Both limits are included: for 100 to 200, a size of 200.0 passes and 200.1 does not. If
    // SizeFrom is above SizeTo, nothing passes.
    return !s.UseSizeRange || (p.Size >= float(s.SizeFrom) && p.Size <= float(s.SizeTo));
}

} // namespace

// Writes one row for each peak that passes. A sample with nothing to show still gets one row
// holding its disable reason or NIL, so it does not vanish from the table.
void ClAlleleReport::BuildPeakTable()
{
    HeaderRows = 1;
    HeaderCols = 2;
    Grid.Resize(HeaderCols, HeaderRows);
    Grid.SetText(1, 0, "Sample");
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    std::vector<int> columns;
    // Stored column numbers without a title are dropped, so the chosen ones can index titles and
    // widths directly. Their stored order is kept and becomes the column order.
    for (int c : *ReportSettings.PeakTableColumns)
        if (c >= 0 && c < int(titles.size()))
            columns.push_back(c);
    // One data column is kept even when no columns are chosen, because the message of a sample
    // without peaks is written to column 2.
    Grid.SetColCount(HeaderCols + std::max<int>(1, int(columns.size())));
    for (size_t i = 0; i < columns.size(); ++i) {
        Grid.SetText(HeaderCols + int(i), 0, titles[size_t(columns[i])]);
        Grid.SetColWidth(HeaderCols + int(i), widths[size_t(columns[i])]);
    }
    const bool hide = *ReportSettings.HideExtraSampleName;
    std::vector<std::string> row;
    for (size_t k = 0; k < RowOrder.size(); ++k) {
        ClSample *sample = Samples[size_t(RowOrder[k])];
        std::vector<St_AllelePeak *> peaks;
        // A disabled sample collects nothing and so takes the same path as one whose peaks were
        // all filtered out. Only the text in column 2 tells them apart.
        if (!sample->Status.Disabled)
            for (St_AllelePeak *p : GetSamplePeaks(sample))
                if (PassesListFilter(*sample, *p) && (!ReportSettings.PTAbideByPanel || p->MarkerName[0]) &&
                    InSizeRange(ReportSettings, *p))
                    peaks.push_back(p);
        if (peaks.empty()) {
            const int r = Grid.GetRowCount();
            Grid.SetRowCount(r + 1);
            St_AlleleCellData *head = SampleCell(sample);
            // The row count before appending includes the header row, so it serves both as the new
            // row's index and as a running number from 1.
            Grid.Set(0, r, Number(r), head);
            Grid.Set(1, r, sample->GetDisplayName(true), head);
            Grid.Set(2, r, sample->Status.Disabled ? sample->DisableReason : "NIL", head);
            continue;
        }
        for (size_t i = 0; i < peaks.size(); ++i) {
            const int r = Grid.GetRowCount();
            Grid.SetRowCount(r + 1);
            // Both cells refer to the same peak and differ only in the last flag. The one with
            // true goes to the first chosen column, the other to the rest of the row, including
            // number and name.
            St_AlleleCellData *iconOn = NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[i], true));
            St_AlleleCellData *iconOff = NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[i], false));
            Grid.SetObject(0, r, iconOff);
            Grid.SetObject(1, r, iconOff);
            // The cell objects are set on every peak row but the texts are not, so a row left
            // blank by the hide option still leads back to its peak.
            if (!hide || i == 0) {
                // With repeated names hidden the number counts samples, otherwise rows. If the
                // first sample has three peaks, the second sample's first peak is numbered 2 in
                // one case and 4 in the other.
                Grid.SetText(0, r, Number(hide ? int(k) + 1 : r));
                Grid.SetText(1, r, sample->GetDisplayName(true));
            }
            peaks[i]->GetTableRow(row);
            for (size_t c = 0; c < columns.size(); ++c)
                Grid.Set(HeaderCols + int(c), r, row[size_t(columns[c])], c == 0 ? iconOn : iconOff);
        }
    }
}

// Writes a row for each sample and marker that has peaks left, with the peaks side by side in
// slots of m columns each. The slots grow to the right as rows with more peaks turn up.
void ClAlleleReport::BuildGroupedPeakTable()
{
    HeaderRows = 1;
    HeaderCols = 3;
    Grid.Resize(HeaderCols, HeaderRows);
    Grid.SetText(1, 0, "Sample");
    Grid.SetText(2, 0, "Marker");
    // Without a panel there are no markers to group by, so the table ends at its headers.
    if (!HasPanel())
        return;
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    std::vector<int> columns;
    for (int c : *ReportSettings.GroupedPeakTableColumns)
        if (c >= 0 && c < int(titles.size()))
            columns.push_back(c);
    const int m = int(columns.size());
    const bool hide = *ReportSettings.HideExtraSampleName;
    int most = 0;
    std::vector<std::string> cells;
    const auto &loci = Project->Panel.Loci.GetVector();
    for (size_t i = 0; i < RowOrder.size(); ++i) {
        ClSample *sample = Samples[size_t(RowOrder[i])];
        // The sample's first row is made before its peaks are looked at, so a disabled sample or
        // one without matching peaks still appears. The first marker with peaks reuses this row,
        // and later markers append their own.
        int r = Grid.GetRowCount();
        Grid.SetRowCount(r + 1);
        St_AlleleCellData *head = SampleCell(sample);
        Grid.Set(0, r, Number(r), head);
        Grid.Set(1, r, sample->GetDisplayName(true), head);
        if (sample->Status.Disabled) {
            Grid.Set(3, r, sample->DisableReason, head);
            continue;
        }
        bool first = true;
        const auto &markerPeaks = sample->AlleleData.MarkerPeaks;
        // The panel's markers and the sample's peak lists run in parallel, so k picks a marker and
        // its peaks. The loop stops at the shorter of the two.
        for (size_t k = 0; k < loci.size() && k < markerPeaks.size(); ++k) {
            ClLocus *marker = loci[k];
            const int dye = marker->DyeIndex;
            if (dye < 0 || dye >= DyeFlagCount || !DyeVisible[size_t(dye)] || dye == sample->Status.StandardDye ||
                (MarkerFilter && MarkerFilter != marker) || markerPeaks[k].empty())
                continue;
            std::vector<St_AllelePeak *> peaks;
            // The dye tests were made once for the whole marker above, so only the tests that
            // differ from peak to peak remain: deleted, unnamed marker, quality, score and size
            // range.
            for (St_AllelePeak *p : markerPeaks[k])
                if (!p->Deleted && p->MarkerName[0] && !(*ReportSettings.ShowUncertainOnly && p->GetQuality() == qcPass) &&
                    (*ReportSettings.ShowRejected || !IsRejectedLowScore(*p)) && InSizeRange(ReportSettings, *p))
                    peaks.push_back(p);
            if (peaks.empty())
                continue;
            if (!first) {
                r = Grid.GetRowCount();
                Grid.SetRowCount(r + 1);
            }
            first = false;
            Grid.Set(2, r, marker->GetMarkerTitle(), NewCell(std::make_unique<St_AlleleCellData>(nullptr, marker)));
            Grid.SetObject(0, r, head);
            Grid.SetObject(1, r, head);
            if (!hide || k == 0) {
                Grid.SetText(0, r, Number(hide ? int(i) + 1 : r));
                Grid.SetText(1, r, sample->GetDisplayName(true));
            }
            const int count = int(peaks.size());
            if (count > most) {
                // Titles are needed only for slots from most onwards. With m = 3, the second
                // peak's slot starts at column 3 + 1 * 3 = 6, and its titles end in #2.
                Grid.SetColCount(std::max(Grid.GetColCount(), HeaderCols + m * count));
                for (int s = most; s < count; ++s)
                    for (int j = 0; j < m; ++j) {
                        const int col = HeaderCols + s * m + j;
                        Grid.SetText(col, 0, titles[size_t(columns[size_t(j)])] + "#" + Number(s + 1));
                        // The first column of a slot gets 16 more, as it is the one that receives
                        // the iconOn cell below.
                        Grid.SetColWidth(col, widths[size_t(columns[size_t(j)])] + (j == 0 ? 16 : 0));
                    }
                most = count;
            }
            for (int s = 0; s < count; ++s) {
                peaks[size_t(s)]->GetTableRow(cells);
                St_AlleleCellData *iconOn = NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[size_t(s)], true));
                St_AlleleCellData *iconOff =
                    NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[size_t(s)], false));
                for (int j = 0; j < m; ++j)
                    Grid.Set(HeaderCols + s * m + j, r, cells[size_t(columns[size_t(j)])], j == 0 ? iconOn : iconOff);
            }
        }
    }
}

// Writes a row for each sample and marker, including markers without peaks, and a column for each
// allele.
void ClAlleleReport::BuildMarkerTableVertical()
{
    HeaderRows = 1;
    HeaderCols = 3;
    Grid.Resize(HeaderCols, HeaderRows);
    Grid.SetText(1, 0, "Sample");
    Grid.SetText(2, 0, "Marker");
    const St_AlleleReportSettings &s = ReportSettings;
    // Each attribute shown adds one column unit to the allele columns. Three attributes at a unit
    // of 60 make them 180 wide.
    const int attributes = int(s.ShowAlleleName) + int(s.ShowAlleleSize) + int(s.ShowAlleleHeight) +
                           int(s.ShowAlleleArea);
    const int width = ColumnUnit * attributes;
    const bool hide = *s.HideExtraSampleName;
    const bool snapshot = AnalysisType() == AnalysisSnapshot;
    const std::vector<ClLocus *> markers = TableMarkers();
    for (size_t j = 0; j < RowOrder.size(); ++j) {
        ClSample *sample = Samples[size_t(RowOrder[j])];
        // Disabled samples and allelic ladders get no rows in this layout, while the horizontal
        // one keeps a row with a message for them.
        if (sample->Status.Disabled || IsAllelicLadder(sample))
            continue;
        St_AlleleCellData *head = SampleCell(sample);
        bool first = true;
        for (ClLocus *marker : markers) {
            const int r = Grid.GetRowCount();
            Grid.SetRowCount(r + 1);
            Grid.SetObject(0, r, head);
            Grid.SetObject(1, r, head);
            Grid.Set(2, r, marker->GetMarkerTitle(), NewCell(std::make_unique<St_AlleleCellData>(sample, marker)));
            if (!hide || first) {
                Grid.SetText(0, r, Number(hide ? int(j) + 1 : r));
                Grid.SetText(1, r, sample->GetDisplayName(true));
            }
            first = false;
            const std::vector<St_AllelePeak *> peaks = MarkerPeaks(sample, *marker);
            // Columns are added when a marker has more peaks than the grid has room for. Their
            // titles wait until the loops are done, when the final count is known.
            for (int c = Grid.GetColCount(); c < HeaderCols + int(peaks.size()); ++c) {
                Grid.SetColCount(c + 1);
                Grid.SetColWidth(c, width);
            }
            for (size_t g = 0; g < peaks.size(); ++g) {
                const St_AllelePeak &p = *peaks[g];
                std::string text;
                bool open = false;
                // The first value opens the bracket and later ones follow a comma, while open
                // remembers that a closing bracket is due. Label X with size 120.5 and height 800
                // becomes X (120.5, 800).
                const auto part = [&](const std::string &value) {
                    text += open ? ", " : " (";
                    text += value;
                    open = true;
                };
                if (s.ShowAlleleName) {
                    text = p.GetLabel();
                    // The base letter opens the bracket itself, so a size shown as well continues
                    // inside it, as in X (G, 120.5).
                    if (snapshot) {
                        text += std::string(" (") + BaseLetter(p.Dye);
                        open = true;
                    }
                }
                if (s.ShowAlleleSize)
                    part(FloatToText(p.Size, 1));
                if (s.ShowAlleleHeight)
                    part(Number(p.Height));
                if (s.ShowAlleleArea)
                    part(Number(p.Area));
                if (open)
                    text += ")";
                Grid.Set(HeaderCols + int(g), r, text,
                         NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[g], true)));
            }
        }
    }
    for (int k = HeaderCols; k < Grid.GetColCount(); ++k)
        Grid.SetText(k, 0, "Allele#" + Number(k - HeaderCols + 1));
}

// The markers form the outer loop because a marker's block is as wide as its longest peak list,
// which is known only after its samples have been read.
void ClAlleleReport::BuildMarkerTableHorizontal()
{
    // The bin columns belong to the Bin Table and survive this style.
    HeaderRows = 1;
    HeaderCols = 2;
    Grid.Resize(HeaderCols, int(RowOrder.size()) + 1);
    for (size_t g = 0; g < RowOrder.size(); ++g) {
        ClSample *sample = Samples[size_t(RowOrder[g])];
        St_AlleleCellData *head = SampleCell(sample);
        Grid.Set(0, 1 + int(g), Number(int(g) + 1), head);
        Grid.Set(1, 1 + int(g), sample->GetDisplayName(true), head);
    }
    // The sample rows are already written, so without a panel the table lists the samples with no
    // marker columns.
    if (!HasPanel())
        return;
    const bool snapshot = AnalysisType() == AnalysisSnapshot;
    const int width = UnitWidth(ColumnUnit, 1.5);
    bool firstMarker = true;
    for (ClLocus *marker : TableMarkers()) {
        // The block starts at column a and has at least one column, so a marker without peaks
        // still shows. With a = 5, a sample with 3 peaks adds columns 6 and 7, and later samples
        // with up to 3 peaks add none.
        const int a = Grid.GetColCount();
        Grid.SetColCount(a + 1);
        St_AlleleCellData *markerCell = NewCell(std::make_unique<St_AlleleCellData>(nullptr, marker));
        Grid.Set(a, 0, marker->GetMarkerTitle(), markerCell);
        Grid.SetColWidth(a, width);
        int columns = 1;
        for (size_t g = 0; g < RowOrder.size(); ++g) {
            ClSample *sample = Samples[size_t(RowOrder[g])];
            const int row = 1 + int(g);
            if (sample->Status.Disabled) {
                Grid.Set(HeaderCols, row, DisabledText(*sample), MessageCell(sample));
                continue;
            }
            if (sample->Status.SampleType == SampleType_Ladder || IsAllelicLadder(sample)) {
                // The message belongs to the row, not to a marker, and goes to the first data
                // column. Writing it once, while the first marker is built, is enough.
                if (firstMarker) {
                    Grid.SetColCount(std::max(Grid.GetColCount(), HeaderCols + 1));
                    Grid.Set(HeaderCols, row, IsAllelicLadder(sample) ? "Ladder" : "Ladder Sample",
                             MessageCell(sample));
                }
                continue;
            }
            const std::vector<St_AllelePeak *> peaks = MarkerPeaks(sample, *marker);
            // The marker's columns are the last ones while it is built.
            for (; columns < int(peaks.size()); ++columns) {
                Grid.SetColCount(a + columns + 1);
                // The further columns share the marker's cell but get no title, so the name
                // appears once while the whole block still leads to the marker.
                Grid.SetObject(a + columns, 0, markerCell);
                Grid.SetColWidth(a + columns, width);
            }
            for (size_t k = 0; k < peaks.size(); ++k) {
                std::string text = peaks[k]->GetLabel();
                if (snapshot)
                    text += std::string("(") + BaseLetter(peaks[k]->Dye) + ")";
                St_AlleleCellData *cell = NewCell(std::make_unique<St_AlleleCellData>(sample, peaks[k], true));
                // Records the marker of the column block next to the peak, so the cell can be
                // traced to both.
                cell->Marker = marker;
                Grid.Set(a + int(k), row, text, cell);
            }
        }
        firstMarker = false;
    }
}

// Builds the same counts in either orientation: the grid is laid out first, and a small mapping
// then places each sample's marker lines and total, so the counting below is written once.
void ClAlleleReport::BuildAlleleCount()
{
    HeaderRows = 1;
    HeaderCols = 2;
    const std::vector<ClLocus *> markers = TableMarkers();
    const int nm = int(markers.size());
    const int ns = int(RowOrder.size());
    const bool extend = ReportSettings.AutoExtendDiploid && Project->Panel.n_Ploidy == 2;
    const int width = UnitWidth(ColumnUnit, 1.5);
    const bool vertical = SamplesInColumns();
    if (vertical) {
        // The two extra columns hold the number and the marker title, and the two extra rows the
        // sample names and the total.
        Grid.Resize(ns + 2, nm + 2);
        Grid.SetText(0, 0, "No.");
        for (int g = 0; g < nm; ++g) {
            Grid.SetText(0, 1 + g, Number(g + 1));
            Grid.SetText(1, 1 + g, markers[size_t(g)]->GetMarkerTitle());
        }
        Grid.SetText(1, nm + 1, "Total Number");
    } else {
        // Besides the markers there are columns for number, name and total. With 4 markers that
        // makes 7 columns, the total being column 6.
        Grid.Resize(nm + 3, ns + 1);
        Grid.SetText(0, 0, "No.");
        Grid.SetText(1, 0, "Samples");
        Grid.SetText(nm + 2, 0, "Total Number");
        for (int g = 0; g < nm; ++g) {
            Grid.SetText(2 + g, 0, markers[size_t(g)]->GetMarkerTitle());
            Grid.SetColWidth(2 + g, width);
        }
        Grid.SetColWidth(nm + 2, width);
    }
    for (int m = 0; m < ns; ++m) {
        ClSample *sample = Samples[size_t(RowOrder[size_t(m)])];
        St_AlleleCellData *head = SampleCell(sample);
        // (column, row) of the sample's k-th line: marker lines, then the total.
        const auto at = [&](int k) { return vertical ? std::pair{2 + m, 1 + k} : std::pair{2 + k, 1 + m}; };
        if (vertical) {
            Grid.Set(2 + m, 0, sample->GetDisplayName(true), head);
            Grid.SetColWidth(2 + m, width);
        } else {
            Grid.Set(0, 1 + m, Number(m + 1), head);
            Grid.Set(1, 1 + m, sample->GetDisplayName(true), head);
        }
        if (sample->Status.Disabled) {
            // The message takes the place of the first marker's count, or of the total when there
            // are no markers.
            const auto [c, r] = at(0);
            Grid.Set(c, r, DisabledText(*sample), MessageCell(sample));
            continue;
        }
        int total = 0;
        for (int g = 0; g < nm; ++g) {
            ClLocus *marker = markers[size_t(g)];
            const std::string name = marker->GetMarkerTitle();
            int count = 0;
            // Each matching peak adds 1. The test reads neither the uncertain-only nor the
            // rejected option, so switching those does not alter what is counted here.
            for (const St_AllelePeak *p : GetSamplePeaks(sample))
                count += p->Dye == marker->DyeIndex && !p->Deleted && p->QualityClass <= qcCheck && name == p->MarkerName;
            // A lone peak counts as two alleles in a diploid panel, and the total takes the raised
            // figure: found peaks 1, 2 and 0 give 2 + 2 + 0 = 4.
            if (count == 1 && extend)
                count = 2;
            total += count;
            const auto [c, r] = at(g);
            Grid.Set(c, r, Number(count), NewCell(std::make_unique<St_AlleleCellData>(sample, marker)));
        }
        const auto [c, r] = at(nm);
        Grid.SetText(c, r, Number(total));
    }
}

// The result is in tenths of a size unit, like the site edges, and applies to each side: 4 means
// 0.4 below and 0.4 above. With a panel it is 0 whatever the analysis type, so a found site covers
// exactly one position.
int ClAlleleReport::BinTolerance() const
{
    if (!Project)
        return 4;
    if (HasPanel())
        return 0;
    return AnalysisType() == AnalysisFragmentAnimal ? 10 : 4;
}

// The limits low and high are in the peaks' own unit, while the returned positions are in tenths,
// rounded: 100.04 gives 1000 and 100.06 gives 1001.
std::vector<int> ClAlleleReport::FindBinPositions(int dye, float low, float high, int tolerance) const
{
    std::vector<int> candidates;
    for (ClSample *sample : Samples) {
        if (sample->Status.Disabled)
            continue;
        for (const St_AllelePeak *p : sample->AlleleData.PassingPeaks)
            if (p->Dye == dye && p->Size >= low && p->Size <= high && p->QualityClass >= qcUndetermined)
                candidates.push_back(int(p->Size * 10.0f + 0.5f));
    }
    // The pass below keeps the first value it meets in a neighbourhood, so sorting makes the
    // result independent of the order of samples.
    std::sort(candidates.begin(), candidates.end());
    std::vector<int> kept;
    // With a tolerance of 4, the candidates 1000, 1003 and 1006 leave 1000 and 1006: 1003 lies
    // within 4 of a kept value, 1006 is 6 away from it. With a tolerance of 0 only equal values
    // are dropped.
    for (int c : candidates)
        if (std::none_of(kept.begin(), kept.end(), [&](int k) { return std::abs(c - k) <= tolerance; }))
            kept.push_back(c);
    return kept;
}

// Sites come from one of three sources: the customised list, the panel's bins, or positions found
// from the samples' peaks, the last two possibly together. At least one sample must be loaded,
// since the panel is taken from the first.
void ClAlleleReport::BuildBinSites()
{
    ClPanel *panel = Samples.front()->Panel;
    if (ReportSettings.CustomBinSites) {
        for (St_BinSite *site : BinSites.GetVector()) {
            // A site without a bin, such as one made by merging, stays that way even when a panel
            // bin lies in its range.
            if (!site->Bin)
                continue;
            // The old pointer may belong to bins that have since been replaced, so it is dropped
            // before the search. A site with no match then simply has no bin.
            site->Bin = nullptr;
            if (!panel)
                continue;
            for (ClLocus *marker : panel->Loci.GetVector())
                if (marker->DyeIndex == site->Dye)
                    for (St_Allele *bin : marker->GetVector()) {
                        const int size = int(bin->Size * 10.0f);
                        // The lower edge is included and the upper one is not, so a bin at 1010
                        // goes to the range 1010 to 1020 rather than 1000 to 1010. If several bins
                        // fit, the last one found stays.
                        if (size >= site->Low && size < site->High)
                            site->Bin = bin;
                    }
        }
        // Customised sites keep their edges and order; nothing is added, removed or sorted.
        return;
    }
    BinSites.Clear();
    std::vector<ClLocus *> remembered;
    const bool hasPanel = panel && panel->Loci.GetCount() > 0;
    if (hasPanel)
        for (ClLocus *marker : panel->Loci.GetVector()) {
            if (marker->DyeIndex < 0 || marker->DyeIndex >= DyeFlagCount || !DyeVisible[size_t(marker->DyeIndex)] ||
                (MarkerFilter && MarkerFilter != marker))
                continue;
            for (St_Allele *bin : marker->GetVector())
                BinSites.New()->SetBin(bin);
            // Remembered even when the marker has no bins, because the marker's range can still
            // claim a found position further down.
            remembered.push_back(marker);
        }
    // Without a panel the found positions are the only sites. With one they join its bins when the
    // report need not abide by the panel.
    if (!hasPanel || !ReportSettings.AbideByPanel) {
        const int tolerance = BinTolerance();
        const auto addSite = [&](int dye, int position, ClLocus *marker) {
            St_BinSite *site = BinSites.New();
            site->Dye = dye;
            site->Locus = marker;
            site->Size = position;
            site->Low = position - tolerance;
            site->High = position + tolerance;
        };
        // The search is limited to the filtered marker's range, so the positions found belong to
        // it and no owner has to be looked up.
        if (MarkerFilter) {
            float lower = 0, upper = 0;
            MarkerFilter->GetRange(lower, upper);
            for (int position : FindBinPositions(MarkerFilter->DyeIndex, lower, upper, tolerance))
                addSite(MarkerFilter->DyeIndex, position, MarkerFilter);
        } else {
            // A dye count of 0 falls back to the full number of flags, and the outer limit keeps
            // dye a valid index into DyeVisible.
            const int dyes = std::min(Project->Samples.DyeCount > 0 ? Project->Samples.DyeCount : DyeFlagCount,
                                      int(DyeFlagCount));
            for (int dye = 0; dye < dyes; ++dye) {
                if (!DyeVisible[size_t(dye)] || dye == Project->StdColor)
                    continue;
                // The upper limit is far beyond real fragment sizes, so in effect the whole dye is
                // searched.
                for (int position : FindBinPositions(dye, 0.0f, 1000000.0f, tolerance)) {
                    ClLocus *owner = nullptr;
                    for (ClLocus *marker : remembered) {
                        if (marker->DyeIndex != dye)
                            continue;
                        float lower = 0, upper = 0;
                        marker->GetRange(lower, upper);
                        // The marker's range is scaled to tenths to match position, and both ends
                        // are excluded. The first marker that contains the position owns it; if
                        // none does, the site has no marker.
                        if (position > int(std::lround(lower * 10.0f)) && position < int(std::lround(upper * 10.0f))) {
                            owner = marker;
                            break;
                        }
                    }
                    addSite(dye, position, owner);
                }
            }
        }
    }
    auto &sites = BinSites.GetVector();
    // The bin table walks each sample's peaks forward once and relies on sites ordered by dye and
    // then size. The stable sort keeps panel bins, which were added first, ahead of found
    // positions of the same size.
    std::stable_sort(sites.begin(), sites.end(), [](const St_BinSite *a, const St_BinSite *b) {
        return a->Dye != b->Dye ? a->Dye < b->Dye : a->Size < b->Size;
    });
}

// The pointers refer to the sites in BinSites and last only until those are built again.
std::vector<St_BinSite *> ClAlleleReport::ShownBinSites() const
{
    std::vector<St_BinSite *> shown;
    for (St_BinSite *site : BinSites.GetVector())
        if (site->IsShown())
            shown.push_back(site);
    return shown;
}

// Crosses the shown sites with the samples. Each cell is classed by the peak found in the site's
// range, then given a text made of the parts switched on in the settings.
void ClAlleleReport::BuildBinTable()
{
    HeaderRows = 2;
    HeaderCols = 2;
    BuildBinSites();
    const std::vector<St_BinSite *> sites = ShownBinSites();
    const int n = int(sites.size());
    const int ns = int(RowOrder.size());
    const bool animal = AnalysisType() == AnalysisFragmentAnimal;
    const bool hasPanel = HasPanel();
    const St_AlleleReportSettings &s = ReportSettings;
    const bool vertical = SamplesInColumns();
    // Indexed by type below: 0 positive, 1 negative, 2 suspected. The pointers refer to
    // FragConfig's own strings, which must not change while the table is built.
    const char *symbols[3] = {FragConfig.PositiveSymbol.c_str(), FragConfig.NegativeSymbol.c_str(),
                              FragConfig.SuspectedSymbol.c_str()};
    const float typical = Project->Options.TypicalAlleleScore;
    if (vertical) {
        // This layout writes no marker titles, so it needs only one of the two header rows set
        // above.
        HeaderRows = 1;
        Grid.Resize(ns + 2, n + 1);
        Grid.SetColWidth(1, UnitWidth(ColumnUnit, animal ? 2.4 : 2.7));
        Grid.SetText(1, 0, "BINs");
        for (int p = 0; p < n; ++p) {
            const St_BinSite &site = *sites[size_t(p)];
            char edges[64];
            std::snprintf(edges, sizeof edges, ": %.1f-%.1f", double(site.GetLow()), double(site.GetHigh()));
            std::string label;
            // A star marks a site without a bin. A size of 123.6 becomes *124 in animal fragment
            // analysis and *123.6 otherwise, and the edges are appended to either.
            if (site.HasBin())
                label = site.Bin->GetLabel();
            else if (animal)
                label = "*" + Number(int(site.GetSize() + 0.5f));
            else {
                char size[32];
                std::snprintf(size, sizeof size, "*%.1f", double(site.GetSize()));
                label = size;
            }
            Grid.SetText(0, 1 + p, Number(p + 1));
            Grid.SetText(1, 1 + p, label + edges);
        }
    } else {
        Grid.Resize(n + 2, ns + 2);
        for (int p = 0; p < n; ++p) {
            const St_BinSite &site = *sites[size_t(p)];
            Grid.SetText(2 + p, 0, site.Locus ? site.Locus->GetMarkerTitle() : "");
            std::string label = site.GetLabel();
            // A site without a label shows its size. Size is in tenths, so 1236 becomes 124 when
            // rounded to a whole number.
            if (label.empty())
                label = animal ? Number(int(site.Size / 10.0 + 0.5)) : FloatToText(site.GetSize(), 1);
            Grid.SetText(2 + p, 1, label);
            Grid.SetColWidth(2 + p, UnitWidth(ColumnUnit, 1.2));
        }
    }
    for (int h = 0; h < ns; ++h) {
        ClSample *sample = Samples[size_t(RowOrder[size_t(h)])];
        St_AlleleCellData *head = SampleCell(sample);
        // Gives the column and row of this sample's k-th site, so the classing below need not know
        // the orientation.
        const auto at = [&](int k) { return vertical ? std::pair{2 + h, 1 + k} : std::pair{2 + k, 2 + h}; };
        if (vertical) {
            Grid.Set(2 + h, 0, sample->GetDisplayName(true), head);
        } else {
            Grid.Set(0, 2 + h, Number(h + 1), head);
            Grid.Set(1, 2 + h, sample->GetDisplayName(true), head);
        }
        if (sample->Status.Disabled) {
            const auto [c, r] = at(0);
            Grid.Set(c, r, DisabledText(*sample), MessageCell(sample));
            continue;
        }
        const std::vector<St_AllelePeak *> &peaks = GetSamplePeaks(sample);
        // Marks the first peak still worth looking at and moves only forward, so the peaks have to
        // be in the same order as the sites, by dye and then size. A peak taken by one site is not
        // offered to the next, even where ranges overlap.
        size_t start = 0;
        for (int p = 0; p < n; ++p) {
            St_BinSite *site = sites[size_t(p)];
            int type = 1, above = 0;
            bool hidden = false, found = false;
            // A cell is made for each site even when no peak is found, so an empty or negative
            // cell still knows its sample, dye and position.
            St_AlleleCellData *cell = NewCell(std::make_unique<St_AlleleCellData>(sample, site->Dye, site->Size));
            cell->Site = site;
            for (size_t i = start; i < peaks.size(); ++i) {
                St_AllelePeak *peak = peaks[i];
                if (peak->Dye < site->Dye)
                    continue;
                // With the peaks ordered by dye, nothing further on can belong to this site.
                if (peak->Dye > site->Dye)
                    break;
                // Rounded in the same way as in FindBinPositions. With a tolerance of 0 a site
                // covers a single value, and a different rounding could miss the very peak it was
                // made from.
                const int size = int(peak->Size * 10.0f + 0.5f);
                if (size < site->Low) {
                    start = i + 1;
                    continue;
                }
                if (size <= site->High && !peak->Deleted) {
                    const uint8_t quality = peak->GetQuality();
                    if (site->HasBin()) {
                        // A peak in range counts for the bin only if it carries the bin's label.
                        // Otherwise the type stays negative, but the peak is still used up and
                        // found is still set.
                        if (site->Bin->GetLabel() == peak->AlleleName) {
                            if (quality == qcPass)
                                type = 0;
                            else if (quality == qcCheck || *s.ShowRejected || !IsRejectedLowScore(*peak))
                                type = 2;
                        }
                    } else {
                        // No bin can confirm this peak, so it is only suspected where a panel
                        // exists. Without a panel the site was derived from peaks, and the peak
                        // counts as positive.
                        type = hasPanel ? 2 : 0;
                    }
                    // With the uncertain-only option a passing peak is kept out of the cell and
                    // its text is blanked, yet the peak still ends the search for this site.
                    if (!*s.ShowUncertainOnly || quality != qcPass)
                        cell->AllelePeak = peak;
                    else
                        hidden = true;
                    start = i + 1;
                    found = true;
                    break;
                }
                // Counts peaks beyond the site in the same dye whose score reaches the typical
                // one. The loop therefore runs on after passing the site, until the dye or the
                // list ends.
                if (size > site->High && !peak->Deleted && size > site->Size && peak->Score >= typical)
                    ++above;
            }
            // An AFLP negative stands only if at least two good peaks lie above the site; with
            // none or one it becomes suspected. A peak taken within the range, whatever its label,
            // rules this step out.
            if (FragConfig.ConfidentNegativeCheck && type == 1 && !found && AnalysisType() == AnalysisAflp &&
                above < 2)
                type = 2;
            std::string text;
            // The uncertain-only option blanks negative cells as well as passing ones, leaving
            // text in the suspected cells.
            if (!hidden && !(*s.ShowUncertainOnly && type == 1)) {
                std::vector<std::string> parts;
                if (s.ShowTypeSymbol)
                    parts.push_back(symbols[type]);
                // A negative cell reports no peak of its own, even if a peak with another label
                // was taken. Its area is then 0, and its intensity comes from GetIntensity or is
                // 0, depending on the raw intensity option.
                const St_AllelePeak *shown = type != 1 ? cell->AllelePeak : nullptr;
                if (s.ShowIntensity)
                    parts.push_back(Number(shown ? shown->Height : s.ShowRawIntensity ? cell->GetIntensity(StageAllele) : 0));
                if (s.ShowPeakArea)
                    parts.push_back(Number(shown ? shown->Area : 0));
                // The order is fixed as symbol, intensity, area, and parts switched off leave no
                // gap. Symbol S with height 850 and area 4200 gives S$850$4200, or 850$4200
                // without the symbol.
                for (size_t k = 0; k < parts.size(); ++k)
                    text += (k ? "$" : "") + parts[k];
            }
            // The cell is stored even when its text is empty, so a blank field still leads to its
            // sample and site.
            const auto [c, r] = at(p);
            Grid.Set(c, r, text, cell);
        }
    }
}
