/*
 * Fills the report grid from the table built for an MS-MLPA set and attaches to its cells the
 * objects that lead back to unit, datum, site and peak. The collected samples act as a gate: with
 * none collected, or without a set, the build leaves the grid cleared. Collecting and building
 * both ask the same preference about disabled samples, so the gate and the table's contents follow
 * one rule.
 */
#include "modules/instability/msmlpa/MSMLPAReportCore.h"

#include "app/project/Project.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "settings/FragConfig.h"

#include <ostream>

ClMSMLPAReport::ClMSMLPAReport() : Settings(MakeMSMLPAReportSettings(LoadMSMLPADisplaySettings())) {}

bool ClMSMLPAReport::ShowDisabledSamples() const { return FragConfig.ShowDiabledSamples; }

int ClMSMLPAReport::CollectSamples()
{
    // Cleared before the set is tested, so that no samples of an earlier set remain when there is
    // none.
    Samples.clear();
    if (!Set)
        return 0;
    const bool all = ShowDisabledSamples();
    for (const ClMSMLPA_Group *group : Set->GetVector()) {
        std::vector<ClTraceCompareUnit *> units;
        if (all)
            units = group->GetVector();
        else
            group->GetEnabledUnits(units);
        for (ClTraceCompareUnit *unit : units)
            Samples.push_back(unit->GetSample());
    }
    return int(Samples.size());
}

void ClMSMLPAReport::BuildReport()
{
    const St_MSMLPA_ReportScope scope{DyeVisible, MarkerFilter, ShowDisabledSamples()};
    // Set before the early return, so the header counts fit the chosen layout even when no table
    // is built.
    HeaderRows = Settings.Vertical ? 1 : 0;
    HeaderCols = Settings.Vertical ? 1 : 2;
    if (!ClearGrid() || Samples.empty() || !Set)
        return;
    const St_MSMLPA_ReportTable table = BuildMSMLPAReportTable(*Set, Settings, scope);
    // The grid takes the column first, the table the row first; the calls below swap the order
    // accordingly.
    Grid.Resize(table.GetColCount(), table.GetRowCount());
    // Label cells of a line share one object, as the site cells of a sample have their own.
    for (int r = 0; r < table.GetRowCount(); ++r) {
        St_MSMLPA_CellData *label = nullptr;
        for (int c = 0; c < table.GetColCount(); ++c) {
            const St_MSMLPA_ReportCell &cell = table.At(r, c);
            Grid.SetText(c, r, cell.Text);
            if (!cell.Unit)
                continue;
            St_MSMLPA_CellData *object = nullptr;
            // A control's site cell has no datum either, but it has a dye and so gets an object of
            // its own.
            const bool isLabel = !cell.Data && cell.Dye < 0;
            // The unit has to match too: in the vertical layout the header row holds labels of
            // many units, and each needs its own object.
            if (isLabel && label && label->Unit == cell.Unit) {
                object = label;
            } else {
                auto made = std::make_unique<St_MSMLPA_CellData>(cell.Sample, cell.Dye, cell.Point);
                made->Unit = cell.Unit;
                made->Data = cell.Data;
                made->IsReference = cell.IsReference;
                made->AllelePeak = cell.Peak;
                made->Peak = cell.Peak;
                made->Site = cell.Site;
                // The pointer is moved away here, so only the returned object may be used from now
                // on.
                object = static_cast<St_MSMLPA_CellData *>(NewCell(std::move(made)));
                if (isLabel)
                    label = object;
            }
            Grid.SetObject(c, r, object);
        }
    }
    Grid.FixedRows = HeaderRows;
    Grid.FixedCols = HeaderCols;
}

const St_MSMLPA_CellData *ClMSMLPAReport::MSMLPACell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= Grid.GetColCount() || row >= Grid.GetRowCount())
        return nullptr;
    // Gives null for a cell without an object as well as for one of another cell type.
    return dynamic_cast<const St_MSMLPA_CellData *>(Grid.GetObject(col, row));
}

void ClMSMLPAReport::WriteHeader(std::ostream &out) const
{
    out << MSMLPAReportTitle << '\n';
    if (Project)
        Project->WriteReportHeader(out);
    out << '\n';
}

std::string ClMSMLPAReport::GetDefaultFileName() const
{
    return Project && !Project->FileName.empty() ? GetMSMLPAReportFileName(Project->FileName)
                                                  : GetMSMLPAReportFileName("");
}
