/*
 * Turns the input of the allele report's dialogs into plain values and strings: which controls
 * apply to a style, whether a size field parses, how bin sites are filtered and merged, and what
 * the peak and help texts say. The bin editor works on copies in Sites and derives its rows from
 * them. The rows hold raw pointers into Sites, so they must be rebuilt after a merge or a change
 * of the dye filter, and row indexes a caller kept from before then no longer apply. The other
 * functions keep no state.
 */
#include "reports/allele/AlleleReportDialogs.h"

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cstdio>
#include <set>

// The style flags and the orientation flags are worked out independently, so the last two follow
// vertical even for a style whose orientation control is disabled.
St_ReportSettingRules GetReportSettingRules(int style, bool vertical)
{
    St_ReportSettingRules rules;
    rules.FragmentOptions = style == arsMarkerTable;
    rules.BinOptions = style == arsBinTable;
    rules.PeakTableOptions = style == arsPeakTable;
    rules.UncertainOnlyEnabled = style != arsAlleleCount;
    rules.OrientationEnabled = style != arsAlleleList && style != arsPeakTable;
    rules.AlleleAttributesEnabled = vertical;
    rules.DisabledSizeEnabled = !vertical;
    return rules;
}

// Only the conversion error becomes an empty result; any other exception passes on to the caller.
// The optional keeps a bad entry apart from a valid 0.
std::optional<int> ParseSizeRangeField(const std::string &text)
{
    try {
        return TextToInt(text);
    } catch (const EStringToIntegerConvertError &) {
        return std::nullopt;
    }
}

void CopyBinSites(const ClPointerArray<St_BinSite> &source, ClPointerArray<St_BinSite> &target)
{
    // Source and target must be different arrays, since clearing a shared one would leave nothing
    // to copy.
    target.Clear();
    for (const St_BinSite *site : source.GetVector())
        target.AddCopy(site);
}

ClBinColumnEditor::ClBinColumnEditor(const ClPointerArray<St_BinSite> &sites, int dyeCount, bool customize)
    : DyeCount(std::clamp(dyeCount, 0, 5)), Customize(customize)
{
    // Check marks and merges act on these copies, so the caller's array stays as it was until the
    // caller copies the result back.
    CopyBinSites(sites, Sites);
    FillRows();
}

void ClBinColumnEditor::ShowDye(int dye, bool shown)
{
    // The clamped dye count is at most 5, so a dye accepted here is a valid index into m_dyeShown.
    // Other dyes are ignored without a rebuild.
    if (IsDyeEnabled(dye)) {
        m_dyeShown[size_t(dye)] = shown;
        FillRows();
    }
}

void ClBinColumnEditor::FillRows()
{
    m_rows.clear();
    for (St_BinSite *site : Sites.GetVector()) {
        // A dye outside 0 to 4 has no filter entry, so its sites are listed whatever the filter
        // says.
        if (site->Dye >= 0 && site->Dye < 5 && !m_dyeShown[size_t(site->Dye)])
            continue;
        // The number is taken before the row is added, so the first row is 1. It counts shown
        // rows, not sites: with dye 0 hidden, the first site of dye 1 becomes number 1.
        m_rows.push_back({site, std::to_string(m_rows.size() + 1), GetDyeName(site->Dye), site->GetSizeText(),
                          site->GetWindowText(), site->Locus ? site->Locus->GetMarkerTitle() : ""});
    }
}

// Indexes out of range are skipped. The mark is kept in the site, not in the row, so it survives a
// rebuild of the rows.
void ClBinColumnEditor::SetChecked(const std::vector<int> &rows, bool checked)
{
    for (int r : rows)
        if (r >= 0 && r < int(m_rows.size()))
            m_rows[size_t(r)].Site->Selected = checked;
}

// Works through the rows, so sites of a hidden dye keep the mark they had.
void ClBinColumnEditor::SetAllChecked(bool checked)
{
    for (St_Row &row : m_rows)
        row.Site->Selected = checked;
}

bool ClBinColumnEditor::CanMerge(const std::vector<int> &rows) const
{
    if (rows.size() < 2)
        return false;
    // Sorting a copy makes the order of selection irrelevant: 4, 2, 3 is accepted as 2, 3, 4. The
    // run test below refuses 2, 4 as a gap and 2, 2 as a duplicate, since both differ from 2 + 1
    // at the second place.
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, testing both ends bounds the indexes between them too, before m_rows is read.
    if (sorted.front() < 0 || sorted.back() >= int(m_rows.size()))
        return false;
    const int dye = m_rows[size_t(sorted.front())].Site->Dye;
    for (size_t k = 0; k < sorted.size(); ++k)
        if (sorted[k] != sorted.front() + int(k) || m_rows[size_t(sorted[k])].Site->Dye != dye)
            return false;
    return true;
}

// Returns -1 and changes nothing when CanMerge refuses. Ranges 1000 to 1010 and 1012 to 1030 merge
// into 1000 to 1030 with size 1015.
int ClBinColumnEditor::Merge(const std::vector<int> &rows)
{
    if (!CanMerge(rows))
        return -1;
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    St_BinSite *keeper = m_rows[size_t(sorted.front())].Site;
    int low = keeper->Low, high = keeper->High;
    for (size_t k = 1; k < sorted.size(); ++k) {
        St_BinSite *other = m_rows[size_t(sorted[k])].Site;
        low = std::min(low, other->Low);
        high = std::max(high, other->High);
        // The row of a removed site keeps its old pointer until FillRows runs below, so its edges
        // are read first. CanMerge has ruled out duplicates, so no site is deleted twice.
        Sites.Delete(other);
    }
    keeper->Low = low;
    keeper->High = high;
    keeper->Size = (low + high) / 2;
    keeper->Bin = nullptr;
    FillRows();
    // The rows ahead of the run are untouched, so the first index still names the kept site after
    // the rebuild.
    return sorted.front();
}

St_AllelePeakInfo GetAllelePeakInfo(const ClSample &sample, const St_AllelePeak &peak)
{
    St_AllelePeakInfo info;
    char text[64];
    info.Sample = sample.GetDisplayName(true);
    info.Dye = GetDyeName(peak.Dye);
    info.DyeIndex = peak.Dye;
    info.Marker = peak.MarkerName;
    info.Allele = peak.AlleleName;
    // Even the largest float takes only about 41 characters with one decimal, so the buffer is
    // long enough.
    std::snprintf(text, sizeof text, "%.1f", double(peak.Size));
    info.Size = text;
    std::snprintf(text, sizeof text, "%.1f", double(peak.Score));
    info.Score = text;
    info.Comments = peak.Comment;
    return info;
}

// The header's extern declaration gives this const table external linkage. A topic too many does
// not compile, while one too few leaves a null title, which HelpTopicsHtml skips.
const St_HelpTopic ReportActionHelp[ReportActionCount] = {
    {"Insert an Allele",
     "<font color='red'>Right-click</font> the cell and select <i>Insert a Peak at this Bin Site</i> (option only "
     "available in Bin Table mode). Hot Key = <B>INS</B>."},
    {"Delete an Allele", "<font color='red'>Right-click</font> the cell and select <i>Delete Peaks</i>. Hot Key = "
                         "<B>DEL</B>."},
    {"Delete Alleles",
     "<font color='red'>Hold left mouse and drag</font> or <font color='red'>hold SHIFT key and left-click</font> "
     "cells to select several peaks. <font color='red'>Right-click</font> and select <i>Delete Peaks</i>. Hot Key = "
     "<B>DEL</B>."},
    {"Edit an Allele", "<font color='red'>Hold CTRL key and left-click</font> the cell to open <i>Edit Allele</i> "
                       "dialog box (this option not available for Allele Count Table mode)."},
    {"Confirm an Allele", "<font color='red'>Right-click</font> the cell and select <i>Confirm Peaks</i>. Hot Key = "
                          "<B>CTRL+M</B>"},
    {"Confirm Alleles",
     "<font color='red'>Hold left mouse and drag</font> or <font color='red'>hold SHIFT key and left-click</font> "
     "cells to select several peaks. <font color='red'>Right-click</font> and select <i>Confirm Peaks</i>. Hot Key = "
     "<B>CTRL+M</B>."},
    {"Sort Alleles",
     "<font color='red'>Right-click</font> in a column or row and select <i>Sort by Marker, Sort by Column,</i> or "
     "<i>Sort by Row</i> depending on the chart orientation (<i>Horizontal or Vertical</i>). Then select "
     "<i>Ascending</i> or <i>Descending</i> order."},
};

// The texts go into the page unescaped, so a literal angle bracket or ampersand in a new entry has
// to be written as an HTML entity.
const St_HelpTopic QualityReasonHelp[QualityReasonHelpCount] = {
    {"LS = Low Score", "Quality Score is based on Signal-to-Noise Ratio and Peak Morphology and the Pass, Fail, Reject "
                       "ranges are set in the <i>Run Wizard Additional Settings</i> box."},
    {"OL = Off Ladder", "Peak is outside of the marker range."},
    {"OB = Out of Bin", "Peak is within the marker range but outside of a bin."},
    {"BC = Bin Conflict", "Peak is within the range overlaped by two or more bins."},
    {"SR = Saturated (Repaired)",
     "Intense peaks with characteristic morphology are identified and \"repaired\" for allele calling."},
    {"SP = Saturated (Pull- up)",
     "Intense peaks may cause \"pull-up\" or additional peaks to appear in other dye colors."},
    {"PL = Beyond Ploidy", "When the number of peaks identified within a marker exceeds the maximum number of peaks "
                           "expected as set in the <i>Panel Editor Edit Panel</i> box"},
    {"LO = Low Intensity", "Single peak called below the Minimum Homozygote Intensity threshold because a second peak "
                           "was detected above N-x percentage value as set in the <i>Edit Marker</i> box"},
    {"HI = High Intensity", "Peak intensity approaches and/or exceeds (HID version only) the maximum peak intensity "
                            "filter as set in the <i>Run Wizard Data Process</i> box"},
};

std::string HelpTopicsHtml(const St_HelpTopic *topics, int count)
{
    std::string html;
    for (int k = 0; k < count; ++k) {
        if (!topics[k].Title || !*topics[k].Title)
            continue;
        // The break goes in front of a topic and only after earlier output, so skipped topics
        // leave no stray empty lines.
        if (!html.empty())
            html += "<br><br>";
        // A topic with a title must also have a text, because appending a null pointer to a string
        // is undefined.
        html += std::string("<b>") + topics[k].Title + ":</b> " + topics[k].Text;
    }
    return html;
}
