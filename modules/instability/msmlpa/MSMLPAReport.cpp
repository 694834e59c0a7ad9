/*
 * Builds the report as a plain table of cells, each carrying its text and pointers to the unit,
 * datum, site and peak behind it. For each group the visible sites are listed once as indexes, and
 * the same index then picks the site in the group's reference and the datum in each of its units,
 * so the two lists must run in parallel. A builder makes the single cells, the two layout
 * functions arrange them in rows or columns, and a last step pads the table to a full rectangle.
 * The cells own none of the objects they point to, so the set has to outlive the table.
 */
#include "modules/instability/msmlpa/MSMLPAReport.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "panels/model/Panel.h"

const char *const MSMLPAReportTitle = "MS-MLPA_ Analysis Report";

St_MSMLPA_ReportSettings MakeMSMLPAReportSettings(const St_MSMLPA_DisplaySettings &display)
{
    // The other switches keep their defaults: normal peaks and ratios shown, status codes hidden.
    St_MSMLPA_ReportSettings s;
    s.Vertical = display.IsReportVertical;
    s.ShowRatioInPercentage = display.ShowPeakRatioInPercentage;
    return s;
}

std::string GetMSMLPAReportFileName(const std::string &projectPath)
{
    // Only the file name's extension goes: a "." in a folder name stays.
    return PathWithoutExtension(projectPath) + "_MS-MLPA__Report.txt";
}

std::string MSMLPAValueText(const ClMSMLPA_Unit &unit, int index, const St_MSMLPA_ReportSettings &settings)
{
    const ClPointerArray<St_CompareData> &data = unit.GetCompareDataList();
    if (index < 0 || index >= data.GetCount())
        return "";
    const St_CompareData &datum = *data.GetItem(index);
    // Only an existing peak marked as deleted blanks the cell. A datum without a compare peak goes
    // on and shows its status and ratio as set.
    if (datum.ComparePeak && datum.ComparePeak->Peak && datum.ComparePeak->Peak->Deleted)
        return "";
    const int status = unit.GetStatus(index);
    if (!settings.ShowNormal && unit.IsNormalStatus(status))
        return "";
    std::string text;
    if (settings.ShowStatus)
        text = unit.GetStatusCode(status);
    if (settings.ShowRatio) {
        if (!text.empty())
            text += "$";
        text += settings.ShowRatioInPercentage ? FloatToText(double(datum.Ratio) * 100.0, 1) + "%"
                                               : FloatToText(datum.Ratio, 2);
    }
    return text;
}

std::string MSMLPASiteLabel(const St_CompareSite &site)
{
    std::string label = site.GetLabel();
    return label.empty() ? site.GetSizeText() : label;
}

std::vector<int> ListMSMLPAReportSites(const ClMSMLPA_Group &group, const std::array<bool, 5> &dyeVisible,
                                       const ClLocus *markerFilter)
{
    std::vector<int> listed;
    const std::vector<St_CompareSite *> &sites = group.Reference.Sites.GetVector();
    for (size_t i = 0; i < sites.size(); ++i) {
        const St_CompareSite &site = *sites[i];
        // The range test has to come before the lookup, because the visibility array holds just
        // five dyes.
        if (site.Dye < 0 || site.Dye >= 5 || !dyeVisible[size_t(site.Dye)] || !site.HasBin())
            continue;
        const float size = site.GetSize();
        // Both boundaries belong to the marker: a site exactly on one of them is listed.
        if (markerFilter && (size < markerFilter->LowerBoundary || size > markerFilter->UpperBoundary))
            continue;
        listed.push_back(int(i));
    }
    return listed;
}

namespace {

// Rounds a positive size to the nearest tenth as an integer: 123.46 becomes 1235.1 after the added
// half and is cut to 1235.
int Tenths(float size) { return TruncToInt32(double(size) * 10.0 + 0.5); }

class ClTableBuilder {
public:
    ClTableBuilder(const St_MSMLPA_ReportSettings &settings, const St_MSMLPA_ReportScope &scope)
        : Settings(settings), Scope(scope)
    {
    }

    // Dye and Point stay at -1 here. The report grid recognises a label cell by its missing datum
    // and negative dye, so a cell for a site must set its dye afterwards.
    St_MSMLPA_ReportCell LabelCell(ClMSMLPA_Unit *unit, std::string text, bool reference) const
    {
        St_MSMLPA_ReportCell cell;
        cell.Text = std::move(text);
        cell.Unit = unit;
        cell.Sample = unit ? unit->GetSample() : nullptr;
        cell.IsReference = reference;
        return cell;
    }

    // The reference's cell of a site: its peak there, or the site's dye and size.
    St_MSMLPA_ReportCell ReferenceSiteCell(ClMSMLPA_Unit *reference, St_CompareSite *site) const
    {
        St_MSMLPA_ReportCell cell = LabelCell(reference, MSMLPASiteLabel(*site), true);
        // Data and Site stay null in a control's cell, even though it stands for a site; the dye
        // is what sets it apart from a label.
        if (site->ReferencePeak && site->ReferencePeak->Peak) {
            cell.Peak = site->ReferencePeak->Peak;
            cell.Dye = cell.Peak->Dye;
            cell.Point = Tenths(cell.Peak->Size);
        } else {
            cell.Dye = site->Dye;
            cell.Point = Tenths(site->GetSize());
        }
        return cell;
    }

    // The index must lie within the unit's compare data, and the datum there must have a site,
    // since the dye is taken from it.
    St_MSMLPA_ReportCell SampleSiteCell(ClMSMLPA_Unit *unit, int index) const
    {
        St_MSMLPA_ReportCell cell = LabelCell(unit, MSMLPAValueText(*unit, index, Settings), false);
        St_CompareData *datum = unit->GetCompareDataList().GetItem(index);
        cell.Data = datum;
        cell.Site = datum->Site;
        cell.Dye = datum->Site->Dye;
        // The point follows the sample's own peak when there is one, so it can differ from the
        // site's size; the site's size is used only in its absence.
        if (datum->ComparePeak && datum->ComparePeak->Peak) {
            cell.Peak = datum->ComparePeak->Peak;
            cell.Point = Tenths(datum->ComparePeak->GetSize());
        } else {
            cell.Point = Tenths(datum->Site->GetSize());
        }
        return cell;
    }

    // The group's units other than its reference that the report lists.
    std::vector<ClMSMLPA_Unit *> SampleUnits(const ClMSMLPA_Group &group) const
    {
        std::vector<ClMSMLPA_Unit *> units;
        for (int u = 0; u < group.GetUnitCount(); ++u) {
            ClMSMLPA_Unit *unit = group.GetMSMLPAUnit(u);
            // The reference is recognised by its unit, not by its sample, and has its own control
            // cells instead.
            if (unit == group.Reference.ReferenceUnit)
                continue;
            if (unit->GetSample() && unit->GetSample()->Status.Disabled && !Scope.ShowDisabledSamples)
                continue;
            units.push_back(unit);
        }
        return units;
    }

    static std::string Name(const ClMSMLPA_Unit *unit)
    {
        return unit && unit->GetSample() ? unit->GetSample()->GetDisplayName(false) : "";
    }

    // Both are references to the caller's objects, so a builder must not outlive the call that
    // made it.
    const St_MSMLPA_ReportSettings &Settings;
    const St_MSMLPA_ReportScope &Scope;
};

void Widen(St_MSMLPA_ReportTable &table, size_t columns)
{
    // Rows only grow. The added cells have no unit, which tells the report grid to give them no
    // object.
    for (auto &row : table.Cells)
        if (row.size() < columns)
            row.resize(columns);
}

void BuildHorizontal(const ClMSMLPA_Set &set, const ClTableBuilder &b, St_MSMLPA_ReportTable &table)
{
    table.HeaderRows = 0;
    table.HeaderCols = 2;
    size_t columns = 2;
    for (int g = 0; g < set.GetGroupCount(); ++g) {
        const ClMSMLPA_Group &group = *set.GetGroup(g);
        ClMSMLPA_Unit *reference = group.GetReferenceUnit();
        const std::string number = std::to_string(g + 1);
        const std::vector<int> listed = ListMSMLPAReportSites(group, b.Scope.DyeVisible, b.Scope.MarkerFilter);
        // Each group lists its own sites, so lines can differ in length. Groups with 10 and 12
        // listed sites give 14 columns, and the first group's lines get two empty cells at the
        // end.
        columns = std::max(columns, 2 + listed.size());
        std::vector<St_MSMLPA_ReportCell> control = {b.LabelCell(reference, number + ".C", true),
                                                     b.LabelCell(reference, b.Name(reference), true)};
        for (int site : listed)
            control.push_back(b.ReferenceSiteCell(reference, group.Reference.Sites.GetItem(site)));
        table.Cells.push_back(std::move(control));
        int n = 0;
        // The counter restarts in each group and counts listed samples only, so a hidden sample
        // leaves no gap: the first group reads 1.C, 1.1, 1.2.
        for (ClMSMLPA_Unit *unit : b.SampleUnits(group)) {
            std::vector<St_MSMLPA_ReportCell> row = {b.LabelCell(unit, number + "." + std::to_string(++n), false),
                                                     b.LabelCell(unit, b.Name(unit), false)};
            for (int site : listed)
                row.push_back(b.SampleSiteCell(unit, site));
            table.Cells.push_back(std::move(row));
        }
    }
    Widen(table, columns);
}

void BuildVertical(const ClMSMLPA_Set &set, const ClTableBuilder &b, St_MSMLPA_ReportTable &table)
{
    // Set before the return for an empty set, because the final padding depends on the header
    // counts.
    table.HeaderRows = 1;
    table.HeaderCols = 1;
    if (set.GetGroupCount() == 0)
        return;
    // Every group carries the panel's sites: the first group's list serves all columns.
    const std::vector<int> listed =
        ListMSMLPAReportSites(*set.GetGroup(0), b.Scope.DyeVisible, b.Scope.MarkerFilter);
    // One header row plus one row per listed site, each starting with a single cell for its
    // number. The corner cell stays empty.
    table.Cells.assign(listed.size() + 1, std::vector<St_MSMLPA_ReportCell>(1));
    for (size_t k = 0; k < listed.size(); ++k)
        table.Cells[k + 1][0].Text = std::to_string(k + 1);
    // Adds exactly one cell to each row, so the rows keep equal lengths. A column that is too
    // short is filled up with empty cells at the bottom.
    const auto addColumn = [&table](std::vector<St_MSMLPA_ReportCell> column) {
        for (size_t r = 0; r < table.Cells.size(); ++r)
            table.Cells[r].push_back(r < column.size() ? std::move(column[r]) : St_MSMLPA_ReportCell());
    };
    for (int g = 0; g < set.GetGroupCount(); ++g) {
        const ClMSMLPA_Group &group = *set.GetGroup(g);
        ClMSMLPA_Unit *reference = group.GetReferenceUnit();
        std::vector<St_MSMLPA_ReportCell> control = {b.LabelCell(reference, b.Name(reference), true)};
        // The listed indexes ascend, so a site beyond the end of this group's list can only be
        // followed by others beyond it. Skipping them shortens the column without shifting the
        // earlier cells out of their rows.
        for (int site : listed)
            if (site < group.Reference.Sites.GetCount())
                control.push_back(b.ReferenceSiteCell(reference, group.Reference.Sites.GetItem(site)));
        addColumn(std::move(control));
        for (ClMSMLPA_Unit *unit : b.SampleUnits(group)) {
            std::vector<St_MSMLPA_ReportCell> column = {b.LabelCell(unit, b.Name(unit), false)};
            for (int site : listed)
                if (site < unit->GetCompareDataList().GetCount())
                    column.push_back(b.SampleSiteCell(unit, site));
            addColumn(std::move(column));
        }
    }
}

} // namespace

St_MSMLPA_ReportTable BuildMSMLPAReportTable(const ClMSMLPA_Set &set, const St_MSMLPA_ReportSettings &settings,
                                             const St_MSMLPA_ReportScope &scope)
{
    St_MSMLPA_ReportTable table;
    const ClTableBuilder builder(settings, scope);
    if (settings.Vertical)
        BuildVertical(set, builder, table);
    else
        BuildHorizontal(set, builder, table);
    // At least one row and one column beyond the headers.
    const size_t rows = size_t(std::max(table.GetRowCount(), table.HeaderRows + 1));
    // The column count is read from the first row, which is enough because both layouts leave rows
    // of equal length. An empty set gives one row of three cells in the horizontal layout and two
    // rows of two in the vertical one.
    const size_t cols = size_t(std::max(table.GetColCount(), table.HeaderCols + 1));
    // Rows added here are still empty, so the widening has to come after this step.
    table.Cells.resize(rows);
    Widen(table, cols);
    return table;
}
