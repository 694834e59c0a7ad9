/*
 * Lays out the comparison of samples with a reference as a grid, with samples as rows or, in
 * vertical mode, as columns. CollectSamples picks the units, BuildReport sets the header sizes and
 * line order, and BuildCompareTable fills the cells from the sites that CollectSites selects.
 * Lines go through RowOrder to Units, and a site's Candidate index leads to the matching entry in
 * each unit's data, so these indexes have to stay in step. Cells carry their sample, peak and
 * site, from which CurrentCellCursor tells a viewer what to show.
 */
#include "modules/tracecompare/report/TraceCompareReport.h"

#include "app/project/Project.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

// Adding 0.5 before the cut rounds to the nearest tenth for sizes from 0 up: 123.46 becomes 1235.
int RoundedTenths(float size) { return int(size * 10.0f + 0.5f); }

std::string Format(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string IntText(int value) { return std::to_string(value); }

// "*" before the name of an internal control probe.
std::string ControlMark(const St_Allele &bin) { return IsControlProbeBin(bin) ? "*" : ""; }

} // namespace

// Kinds count from 1, hence the shift; any other number gives an empty string rather than a read
// past the table.
const char *GetTCValueKindName(int kind)
{
    static const char *const names[] = {"Peak Ratio", "Peak Height", "Peak Area", "Probability"};
    return kind >= 1 && kind <= 4 ? names[kind - 1] : "";
}

St_TraceCompCellData::St_TraceCompCellData(ClSample *sample, St_CompareData *datum)
    : St_AlleleCellData(sample, -1, -1), CompareData(datum)
{
    // Without a datum or site the cell keeps what the base constructor set. Otherwise the position
    // comes from the sample's own peak if there is one, else from the site, so a cell without a
    // peak still has a place on the trace.
    if (!datum || !datum->Site)
        return;
    Dye = datum->Site->Dye;
    if (datum->ComparePeak && datum->ComparePeak->Peak) {
        AllelePeak = datum->ComparePeak->Peak;
        Point = RoundedTenths(datum->ComparePeak->Peak->Size);
    } else {
        Point = RoundedTenths(datum->Site->GetSize());
    }
}

std::string CompareCellText(const St_CompareData &datum, int compareType, const St_TCReportSettings &settings,
                            const St_CellData &cell)
{
    // This test comes before every other use of the compare peak, since its Peak is read further
    // down. A peak no longer alive leaves the cell blank.
    if (datum.ComparePeak && !IsComparePeakAlive(datum.ComparePeak))
        return {};
    switch (datum.Class) {
    case ccGain:
        if (!settings.ShowGain)
            return {};
        break;
    case ccLoss:
        if (!settings.ShowLoss)
            return {};
        break;
    // An equivalent result also needs a compare peak of its own; without one the cell stays blank
    // even when equivalents are shown.
    case ccEquivalent:
        if (!settings.ShowEquivalent || !datum.ComparePeak)
            return {};
        break;
    default: break;
    }
    std::string text;
    if (settings.ShowStatus)
        text = GetCompareClassCode(datum.Class);
    if (!settings.ShowValue)
        return text;
    // The "$" separates the class code from the value when both are shown; a value alone has none.
    if (settings.ShowStatus)
        text += "$";
    const St_AllelePeak *peak = datum.ComparePeak ? datum.ComparePeak->Peak : nullptr;
    // The Poisson comparison shows its difference whatever the value kind; the kind matters for
    // the two MLPA types.
    switch (compareType) {
    case ctPoissonDifference: return text + Format("%.3f", datum.PoissonDiff);
    case ctMLPARatio:
    case ctMLPARegression:
        switch (settings.ValueKind) {
        // Without a peak the height is read from the cell's intensity instead, while an area has
        // no such substitute and shows 0.
        case tvkHeight: return text + (peak ? IntText(peak->Height) : IntText(cell.GetIntensity(2)));
        case tvkArea: return text + (peak ? IntText(peak->Area) : "0");
        case tvkProbability: return text + Format("%.3f", datum.PValue);
        default: return text + FormatCompareRatio(datum);
        }
    default: return text;
    }
}

// Blank without a reference peak. Where the settings ask for no value, or for a kind not handled
// here, the peak's size is shown with one decimal; the probability of the reference is a fixed 1.
std::string ReferenceCellText(const St_CompareSite &site, const St_TCReportSettings &settings)
{
    const St_AllelePeak *peak = site.ReferencePeak ? site.ReferencePeak->Peak : nullptr;
    if (!peak)
        return {};
    if (settings.ShowValue)
        switch (settings.ValueKind) {
        case tvkHeight: return IntText(peak->Height);
        case tvkArea: return IntText(peak->Area);
        case tvkProbability: return "1";
        default: break;
        }
    return Format("%.1f", peak->Size);
}

ClTraceCompareReport::ClTraceCompareReport()
{
    ColumnUnit = 90;
    ReportSettings.Vertical = TCSettings.Vertical;
}

void ClTraceCompareReport::AttachCompareProject(ClProject *project)
{
    AttachProject(project);
    // The collected units belong to the previous project's set, so they are dropped together with
    // the remembered reference.
    Units.clear();
    CollectedReference = nullptr;
    CompareSet = project ? &GetTraceCompareSet(project->Samples) : nullptr;
}

int ClTraceCompareReport::CollectSamples()
{
    Samples.clear();
    Units.clear();
    CollectedReference = nullptr;
    if (!Project || !CompareSet)
        return 0;
    std::vector<ClTraceCompareUnit *> units;
    if (FragConfig.ShowDiabledSamples)
        units = CompareSet->GetVector();
    else
        CompareSet->GetEnabledUnits(units);
    const ClSample *reference = CompareSet->GetReferenceSample();
    // Units and Samples are filled in the same step, so one index means the same line in both. The
    // reference is left out because it has a header line of its own.
    for (ClTraceCompareUnit *unit : units) {
        // A unit whose signal failed the MLPA checks has no line.
        if (!unit->GetSample() || unit->GetSample() == reference || !unit->IsValidSample)
            continue;
        Units.push_back(unit);
        Samples.push_back(unit->GetSample());
    }
    // BuildReport compares this with the set's current reference to notice that the collection is
    // out of date.
    CollectedReference = reference;
    return int(Units.size());
}

bool ClTraceCompareReport::IsAbideByPanel() const { return HasPanel() && TCSettings.AbideByPanel; }

void ClTraceCompareReport::BuildReport()
{
    ReportSettings.Vertical = TCSettings.Vertical;
    // A reference chosen after the units were collected: collect them again.
    if (CompareSet && CompareSet->GetReferenceSample() != CollectedReference) {
        CollectSamples();
        // The old order indexes the previous units and would be meaningless for the new list.
        RowOrder.clear();
    }
    if (TCSettings.Vertical) {
        HeaderCols = 3;
        HeaderRows = 1;
    } else {
        // Across the page, a report by panel needs three header rows, for marker titles, bins and
        // the reference; otherwise the title row is dropped.
        HeaderCols = 2;
        HeaderRows = IsAbideByPanel() ? 3 : 2;
    }
    if (!ClearGrid() || Samples.empty())
        return;
    // A stored order is used just when it has one entry per unit and each entry is a valid index;
    // otherwise the units appear in collected order.
    const bool order = RowOrder.size() == Units.size() && std::all_of(RowOrder.begin(), RowOrder.end(), [&](int k) {
                           return k >= 0 && size_t(k) < Units.size();
                       });
    if (!order) {
        RowOrder.resize(Units.size());
        for (size_t k = 0; k < RowOrder.size(); ++k)
            RowOrder[k] = int(k);
    }
    BuildCompareTable();
    // At least one row and column beyond the headers remain, even when no site was selected.
    if (Grid.GetRowCount() <= HeaderRows)
        Grid.SetRowCount(HeaderRows + 1);
    if (Grid.GetColCount() <= HeaderCols)
        Grid.SetColCount(HeaderCols + 1);
    Grid.FixedRows = HeaderRows;
    Grid.FixedCols = HeaderCols;
}

ClTraceCompareUnit *ClTraceCompareReport::UnitAt(int line) const
{
    // The line is a column in vertical mode and a row otherwise, so the matching header count is
    // taken off. With three header rows, row 4 gives k = 1, the second entry of RowOrder. Header
    // lines give null.
    const int k = line - (TCSettings.Vertical ? HeaderCols : HeaderRows);
    if (k < 0 || k >= int(RowOrder.size()))
        return nullptr;
    const int unit = RowOrder[size_t(k)];
    return unit >= 0 && unit < int(Units.size()) ? Units[size_t(unit)] : nullptr;
}

void ClTraceCompareReport::CollectSites(std::vector<St_ReportSite> &sites, std::vector<St_ReportLocus> &loci) const
{
    const std::vector<St_CompareSite *> &candidates = CompareSet->Reference.Sites.GetVector();
    const auto dyeShown = [&](int dye) { return dye >= 0 && dye < DyeFlagCount && DyeVisible[size_t(dye)]; };
    if (!IsAbideByPanel()) {
        for (size_t i = 0; i < candidates.size(); ++i)
            if (dyeShown(candidates[i]->Dye))
                sites.push_back({candidates[i], int(i), nullptr});
        return;
    }
    for (ClLocus *locus : Project->Panel.Loci.GetVector()) {
        if (!dyeShown(locus->DyeIndex) || (MarkerFilter && MarkerFilter != locus))
            continue;
        // The start is noted before the marker's sites are added. A marker without sites thus
        // shares its start with the next one, whose title then overwrites it.
        loci.push_back({locus, int(sites.size())});
        for (St_Allele *bin : locus->GetVector())
            for (size_t i = 0; i < candidates.size(); ++i) {
                St_CompareSite *site = candidates[i];
                const float s = site->GetSize();
                // Both limits are exclusive: a bin at 150 with 0.5 on each side takes sites
                // between 149.5 and 150.5. A site lying in two overlapping bins is listed once for
                // each.
                if (site->Dye == locus->DyeIndex && s > bin->Size - bin->Left_Binning &&
                    s < bin->Size + bin->Right_Binning)
                    sites.push_back({site, int(i), bin});
            }
    }
}

St_AlleleCellData *ClTraceCompareReport::ReferenceCell(St_ReportSite &site)
{
    ClSample *reference = CompareSet->GetReferenceSample();
    St_AlleleCellData *cell;
    St_ComparePeak *peak = site.Site->ReferencePeak;
    // With a reference peak the cell is built from it; otherwise the site's dye and rounded size
    // give the position.
    if (peak && peak->Peak)
        cell = NewCell(std::make_unique<St_TraceCompCellData>(reference, peak->Peak, true));
    else
        cell = NewCell(std::make_unique<St_TraceCompCellData>(reference, site.Site->Dye,
                                                              RoundedTenths(site.Site->GetSize())));
    cell->Site = site.Site;
    return cell;
}

St_AlleleCellData *ClTraceCompareReport::DataCell(ClTraceCompareUnit &unit, const St_ReportSite &site,
                                                  std::string &text)
{
    text.clear();
    ClPointerArray<St_CompareData> &data = unit.GetCompareDataList();
    // A unit with fewer compare data than there are sites yields no cell, and the callers leave
    // that place empty.
    if (site.Candidate >= data.GetCount())
        return nullptr;
    St_CompareData *datum = data.GetItem(site.Candidate);
    auto *cell = static_cast<St_TraceCompCellData *>(
        NewCell(std::make_unique<St_TraceCompCellData>(unit.GetSample(), datum)));
    cell->Site = datum->Site;
    // The text is made after the cell, since a height without a peak is read from the cell itself.
    text = CompareCellText(*datum, CompareSet->Option.CompareType, TCSettings, *cell);
    return cell;
}

void ClTraceCompareReport::BuildCompareTable()
{
    if (!CompareSet || !CompareSet->GetReferenceSample())
        return;
    std::vector<St_ReportSite> sites;
    std::vector<St_ReportLocus> loci;
    CollectSites(sites, loci);
    ClSample *reference = CompareSet->GetReferenceSample();
    const std::string referenceName = reference->GetDisplayName(false);
    const int lines = int(RowOrder.size());
    const auto siteText = [](const St_ReportSite &site) {
        // A site inside a bin shows its label, or its size if the label is empty, with the control
        // probe mark in front; without a bin the size alone is shown.
        if (site.Bin) {
            const std::string label = site.Site->GetLabel();
            return ControlMark(*site.Bin) + (label.empty() ? Format("%.1f", site.Site->GetSize()) : label);
        }
        return Format("%.1f", site.Site->GetSize());
    };
    std::string text;
    // Vertical layout: one row per site, with number, site text and reference in the first three
    // columns and a column for each unit after them. Grid calls take the column first, then the
    // row.
    if (TCSettings.Vertical) {
        Grid.Resize(lines + HeaderCols, int(sites.size()) + HeaderRows);
        Grid.SetColWidth(1, 60);
        for (size_t i = 0; i < sites.size(); ++i) {
            const int row = HeaderRows + int(i);
            Grid.SetText(0, row, std::to_string(i + 1));
            Grid.SetText(1, row, siteText(sites[i]));
            St_AlleleCellData *cell = ReferenceCell(sites[i]);
            Grid.Set(2, row, ReferenceCellText(*sites[i].Site, TCSettings), cell);
        }
        Grid.Set(2, 0, "REF - " + referenceName, SampleCell(reference));
        for (int k = 0; k < lines; ++k) {
            const int col = HeaderCols + k;
            ClTraceCompareUnit &unit = *Units[size_t(RowOrder[size_t(k)])];
            ClSample *sample = unit.GetSample();
            Grid.SetColWidth(col, ColumnUnit);
            Grid.Set(col, 0, sample->GetDisplayName(false), SampleCell(sample));
            // A disabled sample gets a single message cell in place of its values. The row for it
            // is created if there are no sites.
            if (sample->Status.Disabled) {
                if (Grid.GetRowCount() <= HeaderRows)
                    Grid.SetRowCount(HeaderRows + 1);
                Grid.Set(col, HeaderRows, "Disabled: " + sample->DisableReason, MessageCell(sample));
                continue;
            }
            for (size_t i = 0; i < sites.size(); ++i)
                if (St_AlleleCellData *cell = DataCell(unit, sites[i], text))
                    Grid.Set(col, HeaderRows + int(i), text, cell);
        }
        return;
    }
    Grid.Resize(int(sites.size()) + HeaderCols, lines + HeaderRows);
    for (size_t i = 0; i < sites.size(); ++i)
        Grid.SetColWidth(HeaderCols + int(i), ColumnUnit);
    // Each title stands over the first site of its marker. The bounds test skips trailing markers
    // without sites, whose start lies past the last column.
    if (IsAbideByPanel())
        for (const St_ReportLocus &locus : loci)
            if (locus.FirstSite < int(sites.size()))
                Grid.SetText(HeaderCols + locus.FirstSite, 0, locus.Locus->GetMarkerTitle());
    // Counted back from the end of the header, these rows fit both layouts: 1 and 2 with three
    // header rows, 0 and 1 with two.
    const int binRow = HeaderRows - 2, referenceRow = HeaderRows - 1;
    for (size_t i = 0; i < sites.size(); ++i) {
        const int col = HeaderCols + int(i);
        if (sites[i].Bin)
            Grid.SetText(col, binRow, ControlMark(*sites[i].Bin) + sites[i].Bin->GetLabel());
        St_AlleleCellData *cell = ReferenceCell(sites[i]);
        Grid.Set(col, referenceRow, ReferenceCellText(*sites[i].Site, TCSettings), cell);
    }
    Grid.Set(0, referenceRow, "REF.", SampleCell(reference));
    Grid.Set(1, referenceRow, referenceName, SampleCell(reference));
    for (int k = 0; k < lines; ++k) {
        const int row = HeaderRows + k;
        ClTraceCompareUnit &unit = *Units[size_t(RowOrder[size_t(k)])];
        ClSample *sample = unit.GetSample();
        Grid.Set(0, row, std::to_string(k + 1), SampleCell(sample));
        Grid.Set(1, row, sample->GetDisplayName(false), SampleCell(sample));
        // The message takes the first data column, which is added when the grid has none, and the
        // values are skipped.
        if (sample->Status.Disabled) {
            if (Grid.GetColCount() <= HeaderCols)
                Grid.SetColCount(HeaderCols + 1);
            Grid.Set(HeaderCols, row, "Disabled: " + sample->DisableReason, MessageCell(sample));
            continue;
        }
        for (size_t i = 0; i < sites.size(); ++i)
            if (St_AlleleCellData *cell = DataCell(unit, sites[i], text))
                Grid.Set(HeaderCols + int(i), row, text, cell);
    }
}

void ClTraceCompareReport::WriteHeader(std::ostream &out) const
{
    out << "Trace Compare Report\n";
    if (Project)
        Project->WriteReportHeader(out);
    if (CompareSet) {
        CompareSet->Option.WriteOptionSummary(out);
        // The value kind is written for the MLPA types alone, the ones where CompareCellText makes
        // use of it.
        if (IsMLPACompareType(CompareSet->Option.CompareType))
            out << "Report Value Type: " << GetTCValueKindName(TCSettings.ValueKind) << '\n';
    }
    out << '\n';
}

std::string ClTraceCompareReport::GetDefaultFileName() const { return ClAlleleReport::GetDefaultFileName() + ".txt"; }

bool ClTraceCompareReport::CurrentCellCursor(St_ReportCursor &cursor, bool newChart) const
{
    const St_AlleleCellData *cell = GetCellObject(CurrentRow, CurrentCol);
    if (!cell)
        return false;
    // The cursor is reset first, so nothing from an earlier cell survives in fields not set below.
    // An empty grid cell returns before this and leaves it as it was.
    cursor = St_ReportCursor();
    cursor.Sample = cell->Sample;
    cursor.Marker = cell->Marker;
    cursor.Dye = cell->Dye;
    cursor.OpenMode = newChart ? 2 : 0;
    if (cell->Sample) {
        cursor.Peak = cell->AllelePeak;
        const auto *compare = dynamic_cast<const St_TraceCompCellData *>(cell);
        // The site serves as the target just when the cell has no peak, so a missing peak can
        // still be located on the trace.
        if (!cursor.Peak && compare && compare->CompareData)
            cursor.Site = compare->CompareData->Site;
    }
    // A cell with neither sample nor marker gives the viewer nothing to open, and the result is
    // false.
    return cursor.Sample || cursor.Marker;
}
