/*
 * Fills a grid with a block of rows for each MSI group: the reference first, then the compared
 * units, with the group's sites as columns. CollectSamples has to run before BuildReport, which
 * adds no group rows while Units is empty. ListSites chooses a group's columns and MSIStatusText
 * the text of a unit's cells. Filled cells carry a St_MSICellData, from which CellStyle later
 * works out the colours. Sites are listed per group, so one column can stand for different sites
 * in different blocks.
 */
#include "modules/instability/msi/MSIReport.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <ostream>

const char *const MSIReportTitle = "MSI Analysis Report";

namespace {

const TColorValue Grey = MakeColor(128, 128, 128);

// Rounds a positive size to the nearest tenth: 123.46 becomes 1235.
int TenthsOf(float size) { return int(size * 10.0f + 0.5f); }

// A unit without a sample counts as not enabled.
bool IsEnabled(const ClTraceCompareUnit *unit) { return unit->GetSample() && !unit->GetSample()->Status.Disabled; }

} // namespace

St_MSICellData::St_MSICellData(ClTraceCompareUnit *unit, int dye, int point)
    : St_AlleleCellData(unit ? unit->GetSample() : nullptr, dye, point), Unit(unit)
{
}

St_MSICellData::St_MSICellData(ClTraceCompareUnit *unit, St_AllelePeak *peak)
    : St_AlleleCellData(unit ? unit->GetSample() : nullptr, peak, true), Unit(unit)
{
}

// The unit may be null, but record and its Site are read at once and must exist. The -1 passed on
// as the point is replaced in the body.
St_MSICellData::St_MSICellData(ClTraceCompareUnit *unit, St_CompareData *record)
    : St_AlleleCellData(unit ? unit->GetSample() : nullptr, record->Site->Dye, -1), Unit(unit), Record(record)
{
    const St_AllelePeak *peak = record->ComparePeak ? record->ComparePeak->Peak : nullptr;
    AllelePeak = record->ComparePeak ? record->ComparePeak->Peak : nullptr;
    // The peak's own size is preferred; the site's size stands in when the record has no peak.
    Point = peak ? TenthsOf(peak->Size) : TenthsOf(record->Site->GetSize());
}

std::string GetMSIReportFileName(const std::string &projectPath)
{
    return PathWithoutExtension(projectPath) + "_MSI_Report.txt";
}

std::string MSIStatusText(const St_CompareData &record, const St_MSIReportSettings &settings)
{
    // This test comes before the class, so without a live peak the text is empty whatever the
    // settings show.
    if (!IsComparePeakAlive(record.ComparePeak))
        return {};
    switch (record.Class) {
    case ccLoss:
        return settings.ShowLoss ? "-1" : "";
    case ccEquivalent:
        return settings.ShowEquivalent ? "0" : "";
    case ccGain:
        return settings.ShowGain ? "1" : "";
    default:
        return {};
    }
}

ClMSIReport::ClMSIReport()
{
    HeaderRows = 0;
    HeaderCols = 2;
}

int ClMSIReport::CollectSamples()
{
    // Cleared before the set is tested, so a call without a set leaves no units of an earlier one
    // behind.
    Units.clear();
    Samples.clear();
    if (!m_set)
        return 0;
    std::vector<ClTraceCompareUnit *> enabled;
    for (const ClMSIGroup *group : m_set->GetVector()) {
        if (FragConfig.ShowDiabledSamples)
            for (int i = 0; i < group->GetUnitCount(); ++i)
                Units.push_back(group->GetUnit(i));
        else {
            group->GetEnabledUnits(enabled);
            Units.insert(Units.end(), enabled.begin(), enabled.end());
        }
    }
    // Samples runs parallel to Units by index, so a unit without a sample still adds its null
    // entry.
    for (const ClTraceCompareUnit *unit : Units)
        Samples.push_back(unit->GetSample());
    return int(Units.size());
}

std::vector<St_CompareSite *> ClMSIReport::ListSites(const ClMSIGroup &group) const
{
    std::vector<St_CompareSite *> sites;
    const ClLocus *marker = GetMarkerFilter();
    for (St_CompareSite *site : group.Reference.Sites.GetVector()) {
        if (site->Dye < 0 || site->Dye >= DyeFlagCount || !DyeVisible[size_t(site->Dye)])
            continue;
        // Both boundaries belong to the marker: with 100 to 150, sites at exactly 100 and 150
        // stay.
        if (marker && (site->Dye != marker->DyeIndex || site->GetSize() < marker->LowerBoundary ||
                       site->GetSize() > marker->UpperBoundary))
            continue;
        // With AbideByPanel a site needs a bin, peak or not. Otherwise it needs a peak in the
        // reference or in a sample.
        if (Settings.AbideByPanel ? !site->HasBin() : !(site->ReferencePeak || site->HasSamplePeak))
            continue;
        sites.push_back(site);
    }
    return sites;
}

void ClMSIReport::BuildReport()
{
    // ClearGrid stands first in the condition, so it runs even when there are no units to show.
    if (ClearGrid() && !Units.empty() && m_set) {
        Cells.clear();
        Grid.FixedRows = Grid.FixedCols = 0;
        Grid.Resize(2, 0);
        const bool showDisabled = FragConfig.ShowDiabledSamples;
        for (int g = 0; g < m_set->GetGroupCount(); ++g) {
            ClMSIGroup *group = m_set->GetGroup(g);
            ClTraceCompareUnit *reference = group->Reference.ReferenceUnit;
            // The group number starts the row labels: the second group gives "2.C" for its
            // reference, then "2.1", "2.2" and so on.
            const std::string number = std::to_string(g + 1);
            int row = Grid.GetRowCount();
            Grid.SetRowCount(row + 1);
            Grid.Set(0, row, number + ".C", NewCell(std::make_unique<St_MSICellData>(reference, -1, -1)));
            ClSample *refSample = group->GetReferenceSample();
            Grid.Set(1, row, refSample ? refSample->GetDisplayName(true) : std::string(),
                     NewCell(std::make_unique<St_MSICellData>(reference, -1, -1)));
            const std::vector<St_CompareSite *> sites = ListSites(*group);
            // The grid only grows: groups with 5 and 3 sites give 7 columns, and the second block
            // leaves the last two unset.
            if (Grid.GetColCount() < 2 + int(sites.size()))
                Grid.SetColCount(2 + int(sites.size()));
            for (size_t k = 0; k < sites.size(); ++k) {
                St_CompareSite *site = sites[k];
                std::string label = site->GetLabel();
                if (label.empty())
                    label = site->GetSizeText();
                St_AllelePeak *peak = site->ReferencePeak ? site->ReferencePeak->Peak : nullptr;
                St_AlleleCellData *cell =
                    peak ? NewCell(std::make_unique<St_MSICellData>(reference, peak))
                         : NewCell(std::make_unique<St_MSICellData>(reference, site->Dye, site->Size));
                Grid.Set(int(k) + 2, row, std::move(label), cell);
            }
            int index = 0;
            for (int u = 0; u < group->GetUnitCount(); ++u) {
                ClTraceCompareUnit *unit = group->GetUnit(u);
                // The reference already has its row. Units skipped here do not raise index, so the
                // numbers in a block have no gaps.
                if (unit == reference || !(IsEnabled(unit) || showDisabled))
                    continue;
                row = Grid.GetRowCount();
                Grid.SetRowCount(row + 1);
                Grid.Set(0, row, number + "." + std::to_string(++index),
                         NewCell(std::make_unique<St_MSICellData>(unit, -1, -1)));
                Grid.Set(1, row, unit->GetSample() ? unit->GetSample()->GetDisplayName(true) : std::string(),
                         NewCell(std::make_unique<St_MSICellData>(unit, -1, -1)));
                const ClPointerArray<St_CompareData> &records = unit->GetCompareDataList();
                for (size_t k = 0; k < sites.size(); ++k) {
                    St_CompareData *record = nullptr;
                    // Records are matched by the identity of the site object, and the first match
                    // is used. A unit without a record for the site gets neither text nor cell
                    // data there.
                    for (St_CompareData *r : records.GetVector())
                        if (r->Site == sites[k]) {
                            record = r;
                            break;
                        }
                    if (!record)
                        continue;
                    Grid.Set(int(k) + 2, row, MSIStatusText(*record, Settings),
                             NewCell(std::make_unique<St_MSICellData>(unit, record)));
                }
            }
        }
    }
    // An empty report still keeps one row and three columns, so a column remains beside the two
    // fixed ones.
    if (Grid.GetRowCount() < 1)
        Grid.SetRowCount(1);
    if (Grid.GetColCount() < 3)
        Grid.SetColCount(3);
    Grid.FixedRows = 0;
    Grid.FixedCols = 2;
}

const std::vector<St_AllelePeak *> &ClMSIReport::GetSamplePeaks(ClSample *sample) const
{
    // The method returns a reference, so the empty result has to outlive the call.
    static const std::vector<St_AllelePeak *> none;
    auto *unit = m_set ? dynamic_cast<ClMSIUnit *>(m_set->FindUnit(sample)) : nullptr;
    return unit ? unit->GetValidPeaks() : none;
}

void ClMSIReport::WriteHeader(std::ostream &out) const
{
    out << MSIReportTitle << '\n';
    if (Project)
        Project->WriteReportHeader(out);
    out << '\n';
}

std::string ClMSIReport::GetDefaultFileName() const { return GetMSIReportFileName(Project ? Project->FileName : ""); }

St_MSICellStyle ClMSIReport::CellStyle(int col, int row) const
{
    St_MSICellStyle style;
    // A cell without data, such as one BuildReport left unset, gives null here and keeps the
    // default style.
    const auto *cell = dynamic_cast<const St_MSICellData *>(Grid.GetObject(col, row));
    if (!cell || !cell->Unit)
        return style;
    style.Custom = true;
    const ClTraceCompareUnit *unit = cell->Unit;
    const ClTraceCompareUnit *reference = unit->GetReference() ? unit->GetReference()->ReferenceUnit : nullptr;
    const bool isReferenceRow = unit == reference;
    style.Bold = col == 0 && isReferenceRow;
    // A disabled or absent sample overrides the rest: even a reference row then turns grey on
    // ButtonFace. Otherwise a cell with a peak or marker takes its dye's colour, and a site cell
    // without either is grey.
    const bool missing = !IsEnabled(unit);
    if (missing)
        style.Colour = Grey;
    else if (cell->AllelePeak || cell->Marker)
        style.Colour = DyeChartColor(cell->Dye);
    else if (row >= HeaderRows && col >= HeaderCols)
        style.Colour = Grey;
    style.Back = missing ? En_MSICellBack::ButtonFace : isReferenceRow ? En_MSICellBack::SkyBlue : En_MSICellBack::Grid;
    return style;
}
