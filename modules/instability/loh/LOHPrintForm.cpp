/*
 * Prints one report page per compared unit, with a header, trace and ratio pictures and a marker
 * table that may run on to further pages. SetData takes the group, and PrepareReport then picks
 * units and markers, builds the cells and lays out the page. After that the report engine pulls
 * pages through NextPage, which sizes the pictures around the table and fills in the unit. The
 * table calls back into FillColumn for its texts, so m_pageUnit, the unit being printed, links the
 * two paths.
 */
#include "modules/instability/loh/LOHPrintForm.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "reports/allele/ReportGrid.h"
#include "settings/FragConfig.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>

#include <QPainter>

namespace {

constexpr float TableRowHeight = 4, CaptionWidth = 20, MarkerWidth = 18;

ClPageNameRepeat &PageNames()
{
    // Made at first use and shared by all forms, so whatever Next remembers outlasts a single
    // report.
    static ClPageNameRepeat repeat;
    return repeat;
}

QColor ToColour(TColorValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

} // namespace

std::string LOHClassificationText(const St_LOHOption &option)
{
    return "LOH < " + FloatToText(option.MinLOHRatio, 2) + " or " + "LOH > " + FloatToText(option.MaxLOHRatio, 2);
}

std::string LOHReportTypeText(const St_LOHOption &option)
{
    // Any value other than 1 reads as height.
    return option.QuantifyBy == 1 ? "Peak Area Ratio" : "Peak Height Ratio";
}

void FillLOHPrintLists(const ClLOHCompareGroup &group, const ClLOHCompareUnit *current, St_LOHPrintOption &option)
{
    option.GroupList.Clear();
    // Without a current unit holding is null, so no group starts out selected, while the markers
    // all do. The last value of each entry is its position in the group or panel.
    const ClLOHCompareSet *holding = current ? group.FindSetOfUnit(current) : nullptr;
    for (int s = 0; s < group.GetSetCount(); ++s)
        option.GroupList.Append({"Group " + std::to_string(s + 1), group.GetSet(s) == holding, s});
    option.MarkerList.Clear();
    if (group.Panel)
        for (int m = 0; m < group.Panel->Loci.GetCount(); ++m)
            option.MarkerList.Append({group.Panel->Loci.GetItem(m)->GetMarkerTitle(), true, m});
}

ClLOHPrintForm::ClLOHPrintForm(ILOHPrintCharts &charts, const ITextMeasure *measure)
    : m_charts(charts), m_band(m_report.AddBand(En_BandType::Detail)),
      m_table(m_report, CaptionWidth, MarkerWidth, TableRowHeight)
{
    m_report.Measure = measure;
    m_report.Title = "LOH_Report";
    m_band->ForceNewPage = true;
    // The callbacks capture this, so the form must stay at its address for as long as the report
    // and table can call them.
    m_report.NeedData = [this] { return NextPage(); };
    m_table.FillColumn = [this](size_t column, size_t marker) { FillColumn(column, marker); };
    // A table that runs on adds a page, and that page needs its own entry in PageNames, just as
    // FillPage adds one for the unit's first page.
    m_table.OnContinuedPage = [this] {
        if (m_pageUnit)
            AddPageName(*m_pageUnit);
    };
    m_authorisation = std::make_unique<ClAuthorisationBlock>(*m_band);
}

ClLOHPrintForm::~ClLOHPrintForm() { ReleaseData(); }

// Only stores the pointers; nothing is built until PrepareReport. The objects stay the caller's
// and must outlive their use here. False means there is no group to print.
bool ClLOHPrintForm::SetData(ClProject *project, ClLOHCompareGroup *group, ClLOHCompareUnit *current)
{
    m_project = project;
    m_group = group;
    m_current = current;
    return group != nullptr;
}

void ClLOHPrintForm::ReleaseData()
{
    m_group = nullptr;
    m_current = nullptr;
    m_pageUnit = nullptr;
    // The rows hold plain pointers to the cells in m_tableCells, so they are emptied first and
    // never point at cleared cells.
    m_table.Rows.clear();
    m_tableCells.Clear();
    if (m_header)
        m_header->Clear();
    m_header.reset();
    for (ClPrintImage *image : {m_traceImage, m_ratioImage})
        if (image)
            m_band->Remove(image);
    // Nulled because the band no longer has the images; a second release or a later BuildCells
    // then skips them.
    m_traceImage = m_ratioImage = nullptr;
}

std::vector<int> ClLOHPrintForm::PrintedDyes() const
{
    std::vector<int> dyes;
    // Lists a dye once however many markers carry it, in ascending order: markers with dyes 2, 0,
    // 2 give 0, 2. FillPage draws one strip per entry.
    for (int d = 0; d < CompareDyeCount; ++d)
        if (std::any_of(m_markers.begin(), m_markers.end(), [d](const ClLocus *m) { return m->DyeIndex == d; }))
            dyes.push_back(d);
    return dyes;
}

void ClLOHPrintForm::PrepareReport(const St_LOHPrintOption &option, const St_PageSetup &page)
{
    // Copied field by field: the switches that m_option holds through pointers, such as
    // ShowAlleleName and CurrentSizeRange, are left as they are.
    m_option.Groups = option.Groups;
    m_option.Markers = option.Markers;
    m_option.PrintReference = option.PrintReference;
    m_option.GroupList = option.GroupList;
    m_option.MarkerList = option.MarkerList;
    m_option.XMin = option.XMin;
    m_option.XMax = option.XMax;
    m_authorisation->Relabel(DateTimeStyle);
    m_report.Page = page;
    // Each preparation names the pages it makes, also when the preview prepares again.
    m_report.PageNames.clear();

    m_units.clear();
    if (m_group)
        for (int s = 0; s < m_group->GetSetCount(); ++s) {
            // With Groups at 1 the list decides by position, and a set beyond the end of the list
            // is left out.
            if (option.Groups == 1 && (s >= option.GroupList.Count() || !option.GroupList[s].Selected))
                continue;
            const ClLOHCompareSet *set = m_group->GetSet(s);
            for (int u = 0; u < set->GetUnitCount(); ++u)
                if (option.PrintReference || set->GetUnit(u)->GetSample() != set->GetReferenceSample())
                    m_units.push_back(set->GetLOHUnit(u));
        }
    m_markers.clear();
    // Runs parallel to m_markers and keeps each marker's panel position, which FillColumn needs to
    // find the unit's record once the markers are sorted.
    m_markerIndex.clear();
    if (m_group && m_group->Panel)
        for (int m = 0; m < m_group->Panel->Loci.GetCount(); ++m)
            if (option.Markers == 0 || (m < option.MarkerList.Count() && option.MarkerList[m].Selected)) {
                m_markers.push_back(m_group->Panel->Loci.GetItem(m));
                m_markerIndex.push_back(m);
            }
    if (m_markers.size() > 1) {
        std::vector<std::string> names;
        for (const ClLocus *m : m_markers)
            names.push_back(m->GetMarkerTitle());
        std::vector<int> order(names.size());
        // order receives the former place of each sorted title. If the last of three markers sorts
        // first, order begins with 2, and so does m_markerIndex. Both lists are rearranged by it,
        // or results would appear under the wrong marker.
        SortStringsWithIndex(names.data(), order.data(), int(names.size()), true);
        std::vector<ClLocus *> markers;
        std::vector<int> index;
        for (int k : order) {
            markers.push_back(m_markers[size_t(k)]);
            index.push_back(m_markerIndex[size_t(k)]);
        }
        m_markers = std::move(markers);
        m_markerIndex = std::move(index);
    }
    // LayOut measures the cells and places the images that BuildCells creates, so the order is
    // fixed.
    BuildCells();
    LayOut();
    m_page = 0;
}

void ClLOHPrintForm::BuildCells()
{
    m_table.Rows.clear();
    m_tableCells.Clear();
    if (m_header)
        m_header->Clear();
    m_header = std::make_unique<ClAnalysisHeader>(*m_band);
    m_cells = AddControlHeader(*m_header, "LOH Analysis Report", "LOH");

    // -1 stands for the marker title row, which is present whatever the switches say.
    // m_rowTypes[r] describes m_table.Rows[r], so the two must grow together.
    m_rowTypes = {-1};
    const std::pair<bool *, int> rows[] = {{m_option.ShowAlleleName, lrcAlleleName},
                                           {m_option.ShowAlleleHeight, lrcHeight},
                                           {m_option.ShowAlleleArea, lrcArea},
                                           {m_option.ShowLOHScore, lrcLOHRatio}};
    for (const auto &[shown, type2] : rows)
        if (*shown)
            m_rowTypes.push_back(type2);
    static const std::map<int, const char *> captions = {
        {-1, "Marker"}, {lrcAlleleName, "Allele Name"}, {lrcHeight, "Heights"}, {lrcArea, "Area"},
        {lrcLOHRatio, "LOH Scores"}};
    for (int type2 : m_rowTypes) {
        std::vector<St_QRCell *> row;
        St_QRCell *caption = m_tableCells.Add(new St_QRCell(m_table.Band()));
        caption->AddLabel(captions.at(type2), false);
        // The caption takes place 0 of the row, and the marker cells follow in the order of
        // m_markers.
        row.push_back(caption);
        // The values flow over lines; the table's rows grow to them.
        for (const ClLocus *marker : m_markers) {
            St_QRCell *cell = m_tableCells.Add(
                NewFlowingTableCell(m_table.Band(), type2 < 0 ? marker->GetMarkerTitle() : std::string(), false));
            cell->Labels.GetItem(0)->Font.Color = ToColour(DyeChartColor(marker->DyeIndex));
            row.push_back(cell);
        }
        m_table.Rows.push_back(std::move(row));
    }
    // The report can be prepared repeatedly; without this the images of the previous run would
    // stay in the band.
    for (ClPrintImage *image : {m_traceImage, m_ratioImage})
        if (image)
            m_band->Remove(image);
    m_traceImage = m_band->Add<ClPrintImage>();
    m_ratioImage = m_band->Add<ClPrintImage>();
}

void ClLOHPrintForm::LayOut()
{
    const float width = m_report.Page.UsableWidth();
    m_authorisation->MoveTo(width - m_authorisation->Width(), 0);
    // The header gets the width left of the authorisation block less a gap of 10, and the pictures
    // start 3 below whichever of the two reaches lower.
    m_headerWidth = m_authorisation->Left() - 10;
    const float headerBottom = m_header->LayOut(0, 0, m_headerWidth);
    m_picturesTop = std::max(headerBottom, m_authorisation->Top() + m_authorisation->Height()) + 3;
    // Measured while the value cells are still empty, so this is the table's least height, the
    // yardstick NextPage uses.
    m_leastTableHeight = m_table.LayOut(width);
    PlacePictures(m_leastTableHeight);
}

float ClLOHPrintForm::PicturesHeight(float tableHeight) const
{
    // With a usable length of 277, a table of 40 and m_picturesTop at 50, 181.99 remains. A table
    // too tall for the page gives 0 rather than a negative height.
    return std::max(0.0f, m_report.Page.UsableLength() - tableHeight - 0.01f - 5 - m_picturesTop);
}

void ClLOHPrintForm::PlacePictures(float tableHeight)
{
    // The table's first part closes the page; the main band takes the rest.
    m_band->Height = m_report.Page.UsableLength() - tableHeight - 0.01f;
    m_traceImage->Left = 0;
    m_traceImage->Top = m_picturesTop;
    m_traceImage->Width = m_headerWidth - 5;
    m_traceImage->Height = PicturesHeight(tableHeight);
    // The trace picture ends 5 before m_headerWidth, so this one starts exactly at m_headerWidth
    // and runs to the right edge, below the authorisation block.
    m_ratioImage->Left = m_traceImage->Right() + 5;
    m_ratioImage->Top = m_picturesTop;
    m_ratioImage->Width = std::max(0.0f, m_report.Page.UsableWidth() - m_ratioImage->Left);
    m_ratioImage->Height = m_traceImage->Height;
}

bool ClLOHPrintForm::NextPage()
{
    if (m_page >= m_units.size())
        return false;
    // Set before the table prepares its part, because FillColumn reads the unit from here and does
    // nothing while it is null.
    m_pageUnit = m_units[m_page];
    m_table.Restart();
    // The pictures end above the unit's first table part, its rows grown to
    // their texts, while they keep half the height they have over the
    // table's least rows; a taller part starts a page of its own.
    const float part = m_table.PreparePart();
    // If the least table leaves 182 for the pictures, a part leaving 102 is accepted, since 204 is
    // at least 182; one leaving 82 is not, and the pictures keep their full height. This must come
    // before FillPage, which takes its pixel sizes from the placed pictures.
    PlacePictures(2 * PicturesHeight(part) >= PicturesHeight(m_leastTableHeight) ? part : m_leastTableHeight);
    FillPage(*m_pageUnit);
    ++m_page;
    return true;
}

void ClLOHPrintForm::FillPage(ClLOHCompareUnit &unit)
{
    ClSample *sample = unit.GetSample();
    const ClLOHCompareSet *set = m_group ? m_group->FindSetOfUnit(&unit) : nullptr;
    const ClSample *reference = set ? set->GetReferenceSample() : nullptr;
    St_ControlHeaderValues values;
    values.Project = m_project ? std::filesystem::path(m_project->FileName).filename().string() : "";
    values.ReportTime = int64_t(std::time(nullptr));
    values.Classification = LOHClassificationText(m_group->Option);
    values.ReportType = LOHReportTypeText(m_group->Option);
    if (sample) {
        values.Panel = sample->Panel ? sample->Panel->GetPanelName() : std::string();
        values.Sample = sample->GetDisplayName(false);
        values.Run = &sample->SampleInfo;
    }
    values.Control = reference ? reference->GetDisplayName(false) : std::string();
    FillControlHeader(*m_header, m_cells, values);

    // The strips: one per dye that carries printed markers.
    const std::vector<int> dyes = PrintedDyes();
    const int n = int(dyes.size());
    const QSize traceSize(int(m_traceImage->Width * ImageResolution), int(m_traceImage->Height * ImageResolution));
    const QSize ratioSize(int(m_ratioImage->Width * ImageResolution), int(m_ratioImage->Height * ImageResolution));
    // At least one pixel each way, since an image of zero size is null and cannot be painted on.
    QImage trace(traceSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QImage ratio(ratioSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    trace.fill(Qt::white);
    ratio.fill(Qt::white);
    if (n > 0) {
        // Both painters end with this block, before the images are handed to the pictures below.
        QPainter traceP(&trace), ratioP(&ratio);
        for (int j = 0; j < n; ++j) {
            const int d = dyes[size_t(j)];
            float xMin = m_option.XMin, xMax = m_option.XMax;
            // Without the fixed range each dye spans its own printed markers plus 3 on both sides:
            // ranges 100 to 130 and 150 to 180 give 97 to 183. PrintedDyes lists only dyes with a
            // marker, so the starting extremes get replaced.
            if (!*m_option.CurrentSizeRange) {
                xMin = 1e9f;
                xMax = -1e9f;
                for (ClLocus *m : m_markers)
                    if (m->DyeIndex == d) {
                        float lower = 0, upper = 0;
                        m->GetRange(lower, upper);
                        xMin = std::min(xMin, lower);
                        xMax = std::max(xMax, upper);
                    }
                xMin -= 3;
                xMax += 3;
            }
            // Taking both edges from the full height leaves no gap or overlap: 100 pixels for 3
            // dyes split at 33 and 66 into strips of 33, 33 and 34.
            const int top = traceSize.height() * j / n, next = traceSize.height() * (j + 1) / n;
            const QImage strip = m_charts.TraceStrip(unit, d, xMin, xMax, QSize(traceSize.width(), next - top));
            traceP.drawImage(QPoint(0, top), strip);
            const int rTop = ratioSize.height() * j / n, rNext = ratioSize.height() * (j + 1) / n;
            const QImage rStrip = m_charts.RatioStrip(unit, d, m_markers, QSize(ratioSize.width(), rNext - rTop));
            ratioP.drawImage(QPoint(0, rTop), rStrip);
        }
    }
    m_traceImage->Picture = trace;
    m_ratioImage->Picture = ratio;

    m_table.SetHeading("LOH Analysis Report" + ClAnalysisHeader::Value(m_cells.Title), values.Sample);
    AddPageName(unit);
}

void ClLOHPrintForm::FillColumn(size_t column, size_t marker)
{
    if (!m_pageUnit)
        return;
    const ClLOHCompareUnit &unit = *m_pageUnit;
    const ClLocus *locus = m_markers[marker];
    const int index = m_markerIndex[marker];
    // GetLocusData throws for a bad index, so a marker beyond the unit's records gets empty texts
    // and no shading instead.
    const St_LOHLocusData *record = index < unit.GetLocusDataCount() ? unit.GetLocusData(index) : nullptr;
    const bool shaded = record && record->LOHState == lsLOH;
    for (size_t r = 0; r < m_table.Rows.size(); ++r) {
        St_QRCell *cell = m_table.Rows[r][column];
        SetCellText(*cell, m_rowTypes[r] < 0 ? locus->GetMarkerTitle()
                           : record          ? GetLOHLocusText(record, m_rowTypes[r])
                                             : std::string());
        // Coloured after the text is set, and on all labels of the cell, not just the first as in
        // BuildCells.
        for (ClPrintLabel *label : cell->Labels.GetVector())
            label->Font.Color = ToColour(DyeChartColor(locus->DyeIndex));
        // The cells are reused from unit to unit, so false has to be set as well to clear the
        // previous unit's shading. A marker with LOH is shaded down its whole column, title
        // included.
        cell->SetShaded(shaded);
    }
}

void ClLOHPrintForm::AddPageName(const ClLOHCompareUnit &unit)
{
    const ClSample *sample = unit.GetSample();
    const std::string name = sample ? NameWithoutExtension(sample->GetDisplayName(false)) : std::string();
    // The visible part drops the extension, but Next receives the full display name. Call this
    // once per page, as each call adds an entry.
    m_report.PageNames.push_back("LOH_" + name + PageNames().Next(sample ? sample->GetDisplayName(false) : ""));
}

// Reads the cells as they stand, so the values are those of the unit filled last; the title row
// and the caption column are included.
std::vector<std::vector<std::string>> ClLOHPrintForm::TableTexts() const
{
    std::vector<std::vector<std::string>> texts;
    for (const auto &row : m_table.Rows) {
        std::vector<std::string> line;
        for (const St_QRCell *cell : row)
            line.push_back(CellText(*cell));
        texts.push_back(std::move(line));
    }
    return texts;
}

std::vector<std::vector<bool>> ClLOHPrintForm::TableShading() const
{
    std::vector<std::vector<bool>> shading;
    for (const auto &row : m_table.Rows) {
        std::vector<bool> line;
        // A cell without a shape counts as unshaded, and any brush other than white as shaded.
        for (const St_QRCell *cell : row)
            line.push_back(cell->Shape && cell->Shape->Brush != QColor(Qt::white));
        shading.push_back(std::move(line));
    }
    return shading;
}
