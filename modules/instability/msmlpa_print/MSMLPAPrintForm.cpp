/*
 * Lays out and fills the printed methylation report, reusing one set of cells and pictures for
 * each page. PrepareReport picks units and dyes from the options, orders the probes and builds the
 * empty cells and images. When pages are generated, the BeforePrint callback rewinds the position
 * and sizes everything for the paper, then MainBandNeedData fills one page per call until it
 * returns false. SetData has to come before PrepareReport, because the set supplies the units, the
 * reference sites and the option texts. m_unitIndex and m_dyeIndex carry the position between
 * pages, and m_probeOrder ties table rows to sites.
 */
#include "modules/instability/msmlpa_print/MSMLPAPrintForm.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/base/PeakRecords.h"
#include "model/base/RunDateTime.h"
#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

const char *const MSMLPAPrintTitle = "MS-MLPA Analysis Report";

namespace {

// The repeat count of page names; each generation of the pages starts it
// again, so that a preview's re-layout names its pages as the first run did.
ClPageNameRepeat &PageRepeat()
{
    // One object serves every form in the program, so the BeforePrint callback must replace it
    // before names are made.
    static ClPageNameRepeat repeat;
    return repeat;
}

// Layout of the landscape page, millimetres within the band.
// The header gives way to the probe table beside it down to MinHeaderWidth,
// which still holds its texts.
constexpr float HeaderWidth = 190, MinHeaderWidth = 177, TableGap = 3, TraceTop = 39;
// Row number, probe name, bin size and ratio: 7 + 24 + 13 + 17 makes a table 61 mm wide.
constexpr float ColumnWidths[4] = {7, 24, 13, 17};
constexpr float TableWidth = ColumnWidths[0] + ColumnWidths[1] + ColumnWidths[2] + ColumnWidths[3];
constexpr float TableRowHeight = 4.2f;
// A trace 190 mm wide is therefore drawn 1140 pixels wide.
constexpr float PixelsPerMm = 6; // about 150 dpi for the pictures

// The ratio column's head: the sample's name.
std::string RatioHead(const ClMSMLPA_Unit &unit)
{
    return unit.GetSample() ? unit.GetSample()->SampleInfo.Name : std::string();
}

} // namespace

// With limits of 0.3 and 0.7 the imprinting text reads "0 Alleles Methylated < 0.30 <= Normal <=
// 0.70 < Others".
std::string MSMLPAClassificationText(const St_MSMLPA_Options &o)
{
    if (o.AnalysisType == matPromoterMethylation)
        return "Normal <= " + FloatToText(o.Prom_MinMetRatio, 2) + " < Methylated";
    if (o.AnalysisType == matGenomicImprinting)
        return "0 Alleles Methylated < " + FloatToText(o.Geno_Max0AlleleRatio, 2) + " <= Normal <= " +
               FloatToText(o.Geno_Min2AlleleRatio, 2) + " < Others";
    return "!!!";
}

// Report must stay declared before MainBand, and MainBand before m_header, because each is
// initialised from the one before it. The option is held by reference and has to outlive the form.
// Both callbacks capture this, so they would point at the wrong object if the form were copied.
ClMSMLPAPrintForm::ClMSMLPAPrintForm(St_MSMLPA_PrintOption &option)
    : MainBand(Report.AddBand(En_BandType::Detail)), m_option(option), m_header(*MainBand)
{
    Report.Title = MSMLPAPrintTitle;
    MainBand->ForceNewPage = true;
    Report.NeedData = [this] { return MainBandNeedData(); };
    // The page is laid out when the pages are made, on the page the report has then.
    Report.BeforePrint = [this] {
        // Pages can be generated repeatedly from one PrepareReport. Position, page number, repeat
        // counter and name list all start again here, otherwise a second run would append to the
        // first run's names.
        m_unitIndex = m_dyeIndex = 0;
        m_page = 0;
        PageRepeat() = ClPageNameRepeat();
        Report.PageNames.clear();
        // The image pointers are null before the first PrepareReport and after Reset, and
        // LayoutPage dereferences them.
        if (m_traceImage)
            LayoutPage();
    };
    // The authorisation block and the four labels are created once and survive Reset; the header
    // cells, probe cells and images are rebuilt by each PrepareReport.
    m_authorisation = std::make_unique<ClAuthorisationBlock>(*MainBand);
    m_sampleName = MainBand->AddLabel("", 0, 0);
    m_machine = MainBand->AddLabel("", 0, 0);
    m_runTime = MainBand->AddLabel("", 0, 0);
    m_fileName = MainBand->AddLabel("", 0, 0);
}

// Reset runs while Report and MainBand still exist, which it needs to take the images off the
// band.
ClMSMLPAPrintForm::~ClMSMLPAPrintForm() { Reset(); }

// Keeps plain pointers without owning them, so the objects must stay alive while the form prints.
// Project and current unit may be null; without a set the result is false and PrepareReport finds
// no units.
bool ClMSMLPAPrintForm::SetData(ClProject *project, ClMSMLPA_Set *set, ClMSMLPA_Unit *current)
{
    m_project = project;
    m_set = set;
    m_current = current;
    return set != nullptr;
}

void ClMSMLPAPrintForm::FillSelections(St_MSMLPA_PrintOption &option, const ClMSMLPA_Set &set,
                                       const ClMSMLPA_Unit *current, const ClProject *project, const char *visibleDyes)
{
    std::vector<ClMSMLPA_Unit *> units;
    set.GetUnits(units, true);
    option.Samples.clear();
    // The entry's place in the list is the unit's place in GetUnits(units, true). PrepareReport
    // matches the two by position, so both must ask for the units in the same way.
    for (size_t k = 0; k < units.size(); ++k)
        option.Samples.push_back({units[k]->GetSample() ? units[k]->GetSample()->GetDisplayName(false) : "",
                                  units[k] == current, int(k)});
    option.Dyes.clear();
    const ClPanel *panel = project ? project->CurrentPanel : nullptr;
    // Without a panel the loop does not run and the dye list stays empty, which later yields no
    // pages. A null visibleDyes lists the dyes with none marked.
    for (int d = 0; d < DyeNameCount && panel; ++d) {
        std::vector<ClLocus *> loci;
        if (panel->GetLociOfDye(d, loci) > 0)
            option.Dyes.push_back({DyeNames[d], visibleDyes && visibleDyes[d] != 0, d});
    }
}

// Fills m_probeOrder with site indexes per dye. Indexes rather than pointers are kept because each
// group has its own site objects, and one order has to serve them all. For example, sites with
// dyes 0, 1, 0 and low ends 200, 150, 120 give {2, 0} for dye 0 and {1} for dye 1 when sorted by
// size.
void ClMSMLPAPrintForm::OrderProbes()
{
    for (std::vector<int> &order : m_probeOrder)
        order.clear();
    // The sites of the first printed unit's group (every group holds the panel's sites).
    const ClMSMLPA_Unit *first = !m_units.empty() ? m_units.front() : m_current;
    const St_CompareReference *reference = first ? first->GetReference() : nullptr;
    // With no unit to ask, or one without a reference, the first group's sites set the order.
    if (!reference && m_set && m_set->GetGroupCount() > 0)
        reference = &m_set->GetGroup(0)->Reference;
    if (!reference)
        return;
    const std::vector<St_CompareSite *> &sites = reference->Sites.GetVector();
    for (int d = 0; d < 5; ++d) {
        std::vector<int> &order = m_probeOrder[size_t(d)];
        for (size_t i = 0; i < sites.size(); ++i)
            if (sites[i]->Dye == d)
                order.push_back(int(i));
        // 1 sorts by label and any other value by the low end of the bin. The stable sort keeps
        // sites with equal keys in their reference order.
        if (m_option.ProbeOrder == 1)
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return sites[size_t(a)]->GetLabel() < sites[size_t(b)]->GetLabel(); });
        else
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return sites[size_t(a)]->GetLow() < sites[size_t(b)]->GetLow(); });
    }
}

// The order of the steps matters: OrderProbes looks at m_units, and BuildProbeTable takes its row
// count from the order. Old cells are cleared first, so the method can be run again after an
// option has changed.
void ClMSMLPAPrintForm::PrepareReport()
{
    m_authorisation->Relabel(DateTimeStyle);
    // Landscape.
    const float longSide = std::max(Report.Page.Width, Report.Page.Length);
    // The longer side is saved before Length is overwritten. A page of 210 by 297 becomes 297 wide
    // and 210 long, and a page that is already landscape stays as it is.
    Report.Page.Length = std::min(Report.Page.Width, Report.Page.Length);
    Report.Page.Width = longSide;
    m_units.clear();
    m_dyes.clear();
    if (m_set) {
        std::vector<ClMSMLPA_Unit *> all;
        m_set->GetUnits(all, true);
        // In the selected mode a unit beyond the end of the option's list counts as not selected.
        for (size_t k = 0; k < all.size(); ++k)
            if (m_option.SamplesMode != 1 || (k < m_option.Samples.size() && m_option.Samples[k].Selected))
                m_units.push_back(all[k]);
    }
    // Even in the mode for all dyes only listed dyes are printed, so FillSelections must have
    // filled the list.
    for (const St_StringSelection &dye : m_option.Dyes)
        if (m_option.DyesMode != 1 || dye.Selected)
            m_dyes.push_back(dye.Index);
    OrderProbes();
    m_header.Clear();
    for (auto &column : m_probe)
        column.Clear();
    BuildHeader();
    BuildProbeTable();
    BuildImages();
    m_unitIndex = m_dyeIndex = 0;
    m_page = 0;
}

// Cells and images have to go together with the pointers to them. The null image pointers also
// tell the BeforePrint callback that there is nothing to lay out.
void ClMSMLPAPrintForm::Reset()
{
    m_project = nullptr;
    m_set = nullptr;
    m_current = nullptr;
    m_header.Clear();
    for (auto &column : m_probe)
        column.Clear();
    for (ClPrintImage **image : {&m_traceImage, &m_ratioImage})
        if (*image) {
            // The band created the images, so they are removed through it and the pointer is
            // cleared at once.
            MainBand->Remove(*image);
            *image = nullptr;
        }
}

// Cells whose pointer is kept in a member get their value on each page from MainBandNeedData. The
// others are the same on every page and are final here. Without a set the option texts stay empty.
void ClMSMLPAPrintForm::BuildHeader()
{
    const St_MSMLPA_Options *o = m_set ? &m_set->Options : nullptr;
    const auto cell = [this](const char *caption, const std::string &value = {}) {
        return m_header.AddCell(caption, value);
    };
    // The report title is only the starting text; MainBandNeedData puts the organisation text in
    // its place.
    m_title = m_header.AddTitle(MSMLPAPrintTitle);
    m_header.AddRow(m_title);
    m_type = cell("Analysis Type:");
    m_header.AddRow(cell("Software:", AnalysisSoftwareText()), m_type);
    const std::string project = m_project && !m_project->FileName.empty()
                                    ? m_project->GetFileName(nullptr, false)
                                    : std::string("Untitled");
    m_header.AddRow(cell("Project:", project), cell("Compare Type:", o ? GetCompareTypeName(o->CompareType) : ""));
    m_normalization = cell("Normalization By:");
    m_header.AddRow(cell("Technician:", AnalysisTechnicianText()), m_normalization);
    m_time = cell("Report Time:");
    // The quantification printed is the one the ratios were computed with.
    m_header.AddRow(m_time, cell("Quantification By:", o ? QuantifyByNames[o->QuantifyBy == 1 ? 1 : 0] : ""));
    const std::string panel = m_project && m_project->CurrentPanel ? m_project->CurrentPanel->GetPanelName() : "";
    m_header.AddRow(cell("Panel:", panel), cell("Classification:", o ? MSMLPAClassificationText(*o) : ""));
    m_control = cell("Control:");
    m_header.AddRow(m_control, cell("Report Value Type:", "Peak Ratio"));
    m_slope = cell("Auto Slope Correction:", "None");
    m_header.AddRow(m_slope);
}

// Makes enough rows for the dye with the most probes. With 12, 30 and 8 probes there are 30 rows
// plus the head, and FillProbeTable disables the surplus rows on the pages of the shorter dyes.
void ClMSMLPAPrintForm::BuildProbeTable()
{
    size_t rows = 0;
    for (const std::vector<int> &order : m_probeOrder)
        rows = std::max(rows, order.size());
    // The sample's name in the ratio column's head and the probe names flow
    // over lines.
    const char *const heads[4] = {"", "Probe Name", "Bin Size", ""};
    for (size_t r = 0; r <= rows; ++r)
        for (int c = 0; c < 4; ++c) {
            if ((r == 0 && c == 3) || (r > 0 && c == 1)) {
                m_probe[size_t(c)].Add(NewFlowingTableCell(*MainBand, "", r == 0, NameBreaks));
                continue;
            }
            auto *cell = new St_QRCell(*MainBand);
            // Row numbers are final here, while bin sizes and ratios stay empty until a page is
            // filled.
            cell->AddLabel(r == 0 ? heads[c] : c == 0 ? std::to_string(r) : "", r == 0);
            m_probe[size_t(c)].Add(cell);
        }
}

// Translates a table row into a site of this unit's own reference. With the order {2, 0}, row 1
// gives site 2 and row 2 gives site 0; row 0 is the head and gives null.
const St_CompareSite *ClMSMLPAPrintForm::RowSite(const ClMSMLPA_Unit &unit, int dye, int r, int *index) const
{
    const std::vector<int> &order = m_probeOrder[size_t(std::clamp(dye, 0, 4))];
    const St_CompareReference *reference = unit.GetReference();
    if (!reference || r < 1 || size_t(r) > order.size())
        return nullptr;
    const int site = order[size_t(r - 1)];
    if (index)
        *index = site;
    // The order was built from one group's reference, so the index is checked against this unit's
    // site count before use.
    return site < reference->Sites.GetCount() ? reference->Sites.GetItem(site) : nullptr;
}

// The result has one height per table row, none below plain. LayoutPage calls this again for each
// scale it tries, after scaling the cells that are measured here.
std::vector<float> ClMSMLPAPrintForm::ProbeRowHeights(float plain)
{
    // Each row is as tall as its longest printed name needs, on every page:
    // the head the samples' names, a probe row the probe names of that row
    // in the printed dyes. The units of a group share their sites.
    std::vector<float> heights(size_t(m_probe[0].GetCount()), plain);
    if (heights.empty())
        return heights;
    // The cast relies on BuildProbeTable having put flowing cells in the ratio head and in the
    // name column below its head; change both places together.
    auto &sampleName = static_cast<St_AltHeightQRCell &>(*m_probe[3].GetItem(0));
    std::set<const St_CompareReference *> measured;
    for (const ClMSMLPA_Unit *unit : m_units) {
        if (!unit->GetSample())
            continue;
        // Measured before the check for a repeated reference, because units that share their sites
        // still have different sample names.
        heights[0] = std::max(heights[0],
                              FlowingRowHeight(sampleName, RatioHead(*unit), true, ColumnWidths[3], plain));
        if (!measured.insert(unit->GetReference()).second)
            continue;
        for (const int dye : m_dyes)
            for (size_t r = 1; r < heights.size(); ++r)
                if (const St_CompareSite *site = RowSite(*unit, dye, int(r))) {
                    auto &probeName = static_cast<St_AltHeightQRCell &>(*m_probe[1].GetItem(int(r)));
                    // Control probes are measured in bold, as FillProbeTable prints them.
                    heights[r] = std::max(heights[r], FlowingRowHeight(probeName, site->GetLabel(),
                                                                       site->IsControlProbe(), ColumnWidths[1],
                                                                       plain));
                }
    }
    return heights;
}

// Replaces the images of an earlier run, so repeated preparation does not pile up pictures on the
// band.
void ClMSMLPAPrintForm::BuildImages()
{
    for (ClPrintImage **image : {&m_traceImage, &m_ratioImage}) {
        if (*image)
            MainBand->Remove(*image);
        *image = MainBand->Add<ClPrintImage>();
    }
}

// Places everything in millimetres from the band's top left corner. The header goes first, because
// its bottom decides where the file name stands and, on narrow paper, where the table starts.
void ClMSMLPAPrintForm::LayoutPage()
{
    const float width = Report.Page.UsableWidth(), height = Report.Page.UsableLength() - 1;
    MainBand->Height = height;
    // The probe table stands right of the header from the band's top; on
    // paper too narrow for both it stands under the header, beside a
    // narrower trace.
    const float room = width - TableGap - TableWidth;
    // The table and gap take 64 mm, so both fit side by side from a width of 241. A width of 250
    // leaves a header of 186; a width of 230 leaves room for only 166, so the table moves below
    // and 166 becomes the trace width.
    const bool beside = room >= MinHeaderWidth;
    const float headerWidth = std::min(HeaderWidth, beside ? room : width);
    m_headerBottom = m_header.LayOut(0, 0, headerWidth);
    m_fileName->Left = 0;
    m_fileName->Top = m_headerBottom + 1;
    const float traceWidth = beside ? headerWidth : room;
    const float tableTop = beside ? 0 : m_headerBottom + 1;
    float left = traceWidth + TableGap;
    // The rows grow to their names. A table taller than the room down the
    // page is printed smaller, rows and texts alike, until it fits.
    const std::vector<float> heights = RowHeightsWithin(height - tableTop, [this](float scale) {
        for (auto &column : m_probe)
            for (St_QRCell *cell : column.GetVector())
                cell->SetScale(scale);
        return ProbeRowHeights(TableRowHeight * scale);
    });
    float tableBottom = tableTop;
    for (int c = 0; c < 4; ++c) {
        float y = tableTop;
        for (int r = 0; r < m_probe[size_t(c)].GetCount(); ++r) {
            // All four columns use the same row heights, which keeps the cells of a row aligned.
            m_probe[size_t(c)].GetItem(r)->SetBounds(left, y, ColumnWidths[c], heights[size_t(r)]);
            y += heights[size_t(r)];
        }
        left += ColumnWidths[c];
        tableBottom = y;
    }
    const float blockHeight = m_authorisation->Height();
    // Leaves space for three label lines of 4 mm and 1 mm of air above the authorisation block.
    // With a height of 190 and a block of 20, the strip starts at 157.
    const float stripTop = height - blockHeight - 3 * 4.0f - 1;
    m_traceImage->Left = 0;
    m_traceImage->Top = TraceTop;
    m_traceImage->Width = traceWidth;
    // At least 10 mm are kept, so the picture never gets a zero or negative height on short paper.
    m_traceImage->Height = std::max(10.0f, stripTop - TraceTop - 1);
    float y = stripTop;
    for (ClPrintLabel *label : {m_sampleName, m_machine, m_runTime}) {
        label->Left = 0;
        label->Top = y;
        y += 4.0f;
    }
    m_authorisation->MoveTo(0, height - blockHeight);
    // The ratio plot from the authorisation block to the header's right edge, under the table.
    m_ratioImage->Left = m_authorisation->Width() + 4;
    // Under the header the table can reach into the strip, so the plot starts 1 mm below whichever
    // ends lower. The cap at the band's height lets the plot shrink to nothing instead of starting
    // off the page.
    m_ratioImage->Top = beside ? stripTop : std::min(height, std::max(stripTop, tableBottom + 1));
    m_ratioImage->Width = headerWidth - m_ratioImage->Left;
    m_ratioImage->Height = std::max(0.0f, height - m_ratioImage->Top);
}

// Out-of-range columns and rows give null, as does any cell before the table is built.
const St_QRCell *ClMSMLPAPrintForm::ProbeCell(int c, int r) const
{
    if (c < 0 || c >= 4 || r < 0 || r >= m_probe[size_t(c)].GetCount())
        return nullptr;
    return m_probe[size_t(c)].GetItem(r);
}

// The cells still hold the previous page's contents, so text, bold and shading are set again for
// each probe that is printed.
void ClMSMLPAPrintForm::FillProbeTable(ClMSMLPA_Unit &unit, int dye)
{
    const std::vector<int> &order = m_probeOrder[size_t(std::clamp(dye, 0, 4))];
    // Read from the settings for each page, not from the print option.
    const bool percent = LoadMSMLPADisplaySettings().ShowPeakRatioInPercentage;
    St_QRCell &head = *m_probe[3].GetItem(0);
    SetCellText(head, RatioHead(unit));
    LayOutInPlace(head);
    for (int r = 1; r < m_probe[0].GetCount(); ++r) {
        // Rows past this dye's last probe are switched off in all columns, and switched on again
        // when a longer dye follows.
        const bool on = size_t(r) <= order.size();
        for (auto &column : m_probe)
            column.GetItem(r)->SetEnabled(on);
        int index = 0;
        const St_CompareSite *site = RowSite(unit, dye, r, &index);
        if (!site)
            continue;
        St_QRCell &name = *m_probe[1].GetItem(r);
        SetCellText(name, site->GetLabel());
        name.SetBold(site->IsControlProbe());
        LayOutInPlace(name);
        m_probe[2].GetItem(r)->SetText(FloatToText(site->GetSize(), 1));
        St_QRCell *ratio = m_probe[3].GetItem(r);
        // An invalid sample, or a site without compare data, still shows its name and size; the
        // ratio is a blank without shading.
        if (!unit.IsValidSample || index >= unit.GetCompareDataList().GetCount()) {
            ratio->SetText(" ");
            ratio->SetShaded(false);
            continue;
        }
        const float value = unit.GetCompareDataList().GetItem(index)->Ratio;
        const int status = unit.GetStatus(index);
        // No data is printed as a question mark, so it cannot be mistaken for a ratio of zero.
        // Otherwise 0.45 appears as "45.0%" or "0.45", depending on the setting.
        if (status == MethylationStatusNoData)
            ratio->SetText("?");
        else
            ratio->SetText(percent ? FloatToText(double(value) * 100.0, 1) + "%" : FloatToText(value, 2));
        ratio->SetShaded(unit.IsAbnormalStatus(status));
    }
}

// Fills the band for the next page and returns true, or returns false when none is left. Dyes are
// the inner loop: two units and three dyes give the first unit's three pages, then the second's.
bool ClMSMLPAPrintForm::MainBandNeedData()
{
    // The check for an empty dye list protects the access to m_dyes below.
    while (m_unitIndex < m_units.size() && !m_dyes.empty()) {
        ClMSMLPA_Unit &unit = *m_units[m_unitIndex];
        const int dye = m_dyes[m_dyeIndex];
        // The position moves on before the page is filled, so the continue for a unit without a
        // sample cannot loop forever. Such a unit uses up no page number.
        if (++m_dyeIndex >= m_dyes.size()) {
            m_dyeIndex = 0;
            ++m_unitIndex;
        }
        ClSample *sample = unit.GetSample();
        if (!sample)
            continue;
        m_current = &unit;
        const St_MSMLPA_Options &o = m_set->Options;
        const ClSample *control = unit.GetReference() ? unit.GetReference()->GetReferenceSample() : nullptr;
        m_header.SetValue(m_control, control ? control->GetDisplayName(false) : "");
        const ClDataFiter *fit = unit.GetSlopeFit(dye);
        m_header.SetValue(m_slope, fit && fit->GetModel() ? fit->GetEquationText() : "None");
        m_header.SetValue(m_type, GetMethylationAnalysisTypeName(o.AnalysisType));
        // The value indexes a table of names, so anything but 0 or 1 prints a question mark
        // instead.
        m_header.SetValue(m_normalization, o.NormalizeBy == 0 || o.NormalizeBy == 1 ? NormalizeByNames[o.NormalizeBy]
                                                                                    : "?");
        m_header.SetValue(m_time, FormatTimeStamp(int64_t(std::time(nullptr))));
        m_header.SetValue(m_title, AnalysisOrganizationText());
        const ITextMeasure &measure = Report.TextMeasure();
        const St_SampleInfo &info = sample->SampleInfo;
        m_sampleName->SetCaption("Sample Name: " + info.Name, measure);
        m_machine->SetCaption("Machine: " + info.Machine, measure);
        m_runTime->SetCaption("Run Time: " + AnalysisRunTimeText(info), measure);
        const bool severalDyes = m_dyes.size() > 1;
        m_fileName->SetCaption(sample->GetDisplayName(false) +
                                   (severalDyes ? std::string("  -- Dye: ") + GetDyeName(dye) : std::string()),
                               measure);
        FillProbeTable(unit, dye);
        const auto picture = [&](ClPrintImage &image, const auto &draw) {
            // Cleared first, so a missing painter leaves a blank and not the previous page's
            // picture. The pixel size comes from the bounds set by LayoutPage, which must have run
            // before.
            image.Picture = QImage();
            if (draw)
                image.Picture = draw(unit, dye,
                                     QSize(int(image.Width * PixelsPerMm), int(image.Height * PixelsPerMm)));
        };
        picture(*m_traceImage, DrawTrace);
        m_ratioImage->Picture = QImage();
        // Other compare types leave the plot blank.
        if (o.CompareType == ctMLPARatio)
            picture(*m_ratioImage, DrawRatioPlot);
        const std::string display = NameWithoutExtension(sample->GetDisplayName(false));
        // The number rises only for pages really produced. The third page of a sample shown as
        // "S1" starts with "MSMLPA__Pg3_S1", followed by the dye when several are printed and by
        // the repeat counter's text.
        std::string name = "MSMLPA__Pg" + std::to_string(++m_page) + "_" + display;
        if (severalDyes)
            name += std::string("_Dye_") + GetDyeName(dye);
        name += PageRepeat().Next(sample->GetDisplayName(false));
        Report.PageNames.push_back(name);
        return true;
    }
    // Rewound at the end as well, so a further pass starts at the first unit.
    m_unitIndex = m_dyeIndex = 0;
    return false;
}
