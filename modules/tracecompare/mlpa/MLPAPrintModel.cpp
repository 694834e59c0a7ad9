/*
 * Turns a compare set and the chosen print options into page descriptions and cell texts, without
 * drawing anything. Prepare must run first: it stores the units, the dyes and five sorted lists of
 * site indexes, which Pages, ProbeRows and the page naming then read. Ratio and statistics texts
 * are looked up in the compare set by site index at call time, so those indexes hold only while
 * the set's site list keeps its order. Page naming also advances a repeat counter shared by the
 * whole process, so generating names has an effect beyond the model.
 */
#include "modules/tracecompare/mlpa/MLPAPrintModel.h"

#include "model/sample/Sample.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "panels/model/Panel.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PrintOptions.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {


std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FileNameOf(const ClSample &sample) { return sample.GetDisplayName(false); }

// Drops only the last extension, so "run.a.fsa" becomes "run.a".
std::string StemOf(const std::string &fileName) { return std::filesystem::path(fileName).stem().string(); }

// The repeat suffix of sample pages, kept from one printout to the next. A
// page repeats when it shows the same sample object as the page before.
ClPageNameRepeat &PageNameRepeat()
{
    static ClPageNameRepeat repeat;
    return repeat;
}

std::string SampleKey(const ClSample *sample)
{
    // The key is the object's address, not its file name, so two samples with equal names do not
    // count as a repeat. A null sample gets a key too.
    return std::to_string(reinterpret_cast<std::uintptr_t>(sample));
}

// Shell sort of an index array, gaps n/2, n/4, ... 1.
template <class Less> void ShellSortIndexes(std::vector<int> &index, Less less)
{
    // With five entries the gaps are 2 and then 1; with none or one the loop never starts. Equal
    // entries are not swapped with each other, but the wider gaps can still change their relative
    // order, so ties have no guaranteed sequence.
    const int n = int(index.size());
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0 && less(index[size_t(j + gap)], index[size_t(j)]); j -= gap)
                std::swap(index[size_t(j)], index[size_t(j + gap)]);
}

// Matches by site address, so the caller must pass a site object from the same set the unit was
// compared in. The result still belongs to the unit; null means the unit has no datum there.
const St_CompareData *DatumAt(const ClTraceCompareUnit &unit, const St_CompareSite *site)
{
    for (const St_CompareData *datum : unit.GetCompareDataList().GetVector())
        if (datum->Site == site)
            return datum;
    return nullptr;
}

} // namespace

void ResetMLPAPageNames() { PageNameRepeat() = ClPageNameRepeat(); }

void FillMLPAPrintOptions(St_MLPAPrintOption &option, ClTraceCompareSet &set, const ClTraceCompareUnit *current,
                          const ClPanel *panel, const bool shownDyes[5])
{
    option.SyntheticReference = set.GetReferenceSample() == &set.SyntheticSample;
    option.Samples.Resize(set.GetUnitCount());
    for (int i = 0; i < set.GetUnitCount(); ++i) {
        const ClTraceCompareUnit *unit = set.GetUnit(i);
        // A unit without a sample keeps its row with an empty text, because Prepare pairs option
        // rows with units by position.
        option.Samples[i].Text = unit->GetSample() ? FileNameOf(*unit->GetSample()) : std::string();
        option.Samples[i].Selected = unit == current;
        option.Samples[i].Index = i;
    }
    // Only dyes with a locus in the panel are offered. With loci in dyes 0 and 3 and only dye 0
    // shown, the list gets two entries and the first is selected. Without a panel the list stays
    // empty, and Prepare then returns false.
    bool marked[5] = {};
    if (panel)
        for (const ClLocus *locus : panel->Loci.GetVector())
            if (locus->DyeIndex >= 0 && locus->DyeIndex < 5)
                marked[locus->DyeIndex] = true;
    option.Dyes.Clear();
    for (int d = 0; d < 5; ++d)
        if (marked[d])
            option.Dyes.Append({DyeNames[d], shownDyes && shownDyes[d], d});
}

std::string MLPACompareTypeText(int compareType)
{
    switch (compareType) {
    case 0: return "Poisson Difference";
    case 1: return "MLPA Ratio";
    case 2: return "MLPA Regression T-Dist";
    case 3: return "GenoType";
    default: return "";
    }
}

std::string MLPAClassificationText(const St_TraceCompareOption &o)
{
    if (o.CompareType == ctMLPARatio)
        return "Loss < " + Fixed(o.MinRatio, 2) + " <= Equivalent <= " + Fixed(o.MaxRatio, 2) + " < Gain";
    // The stored limit is the error share, so 0.05 prints as "95.00".
    if (o.CompareType == ctMLPARegression)
        return "Confidence Limit: " + Fixed((1.0 - o.ConfidenceLimit) * 100.0, 2) +
               (o.NormalizeBy == 1 ? " (Population)" : " (Control)");
    return "Loss < 0.80 <= Equivalent <= 1.2 < Gain";
}

std::string MLPANormalizationText(const St_TraceCompareOption &o, bool adjusted)
{
    return std::string(o.NormalizeBy == 1 ? "Population Normalization" : "Internal Control Probe Normalization") +
           (adjusted ? " (Adjusted)" : "");
}

ClMLPAPrintModel::ClMLPAPrintModel(ClTraceCompareSet &set, ClTraceCompareUnit *current)
    : m_set(set), m_current(current)
{
}

bool ClMLPAPrintModel::Prepare(const St_MLPAPrintOption &option)
{
    m_units.clear();
    m_dyes.clear();
    const auto qualifies = [&](const ClTraceCompareUnit *unit) {
        return option.PrintLowQuality || unit->IsValidSample;
    };
    if (option.SampleMode == 1) {
        // Row j of the options stands for unit j of the set; the double bound keeps the loop
        // inside both lists if their lengths differ.
        for (int j = 0; j < option.Samples.Count() && j < m_set.GetUnitCount(); ++j)
            if (option.Samples[j].Selected && qualifies(m_set.GetUnit(j)))
                m_units.push_back(m_set.GetUnit(j));
    } else {
        for (int j = 0; j < m_set.GetUnitCount(); ++j)
            if (qualifies(m_set.GetUnit(j)))
                m_units.push_back(m_set.GetUnit(j));
    }
    for (int k = 0; k < option.Dyes.Count(); ++k)
        if (option.DyeMode != 1 || option.Dyes[k].Selected)
            if (option.Dyes[k].Index >= 0 && option.Dyes[k].Index < 5)
                m_dyes.push_back(option.Dyes[k].Index);
    const auto &sites = m_set.Reference.Sites;
    for (int d = 0; d < 5; ++d) {
        std::vector<int> &probes = m_probes[d];
        probes.clear();
        std::vector<std::string> labels;
        std::vector<float> edges;
        for (int s = 0; s < sites.GetCount(); ++s) {
            const St_CompareSite *site = sites.GetItem(s);
            if (site->Dye != d)
                continue;
            probes.push_back(s);
        }
        // Sorts positions within probes rather than site indexes. The label and edge lookups go
        // through probes, so that list must stay unchanged until the sorted copy is complete.
        std::vector<int> order(probes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        const auto label = [&](int i) { return sites.GetItem(probes[size_t(i)])->GetLabel(); };
        const auto edge = [&](int i) { return sites.GetItem(probes[size_t(i)])->GetLow(); };
        if (option.ProbeOrder == 1)
            ShellSortIndexes(order, [&](int a, int b) { return label(a) < label(b); });
        else
            ShellSortIndexes(order, [&](int a, int b) { return edge(a) < edge(b); });
        std::vector<int> sorted;
        for (const int i : order)
            sorted.push_back(probes[size_t(i)]);
        probes = std::move(sorted);
    }
    // A selection without a sample or a dye prints nothing.
    return !m_units.empty() && !m_dyes.empty();
}

// Ten units in two dyes give 20 sample pages; with eight columns per page, each dye then adds a
// summary page of eight columns and one of two, numbered 21 to 24. Summary pages are named even
// when withNames is false, since their names do not touch the repeat counter.
std::vector<St_MLPAPrintPage> ClMLPAPrintModel::Pages(bool summary, int columnsPerPage, bool withNames) const
{
    std::vector<St_MLPAPrintPage> pages;
    for (ClTraceCompareUnit *unit : m_units)
        for (const int dye : m_dyes) {
            St_MLPAPrintPage page;
            page.Unit = unit;
            page.Dye = dye;
            if (withNames)
                page.Name = SamplePageName(int(pages.size()) + 1, unit->GetSample(), dye);
            pages.push_back(std::move(page));
        }
    // A column count below one would keep the summary loop from ever advancing.
    if (!summary || columnsPerPage < 1)
        return pages;
    const int units = int(m_units.size());
    for (const int dye : m_dyes)
        for (int first = 0; first < units; first += columnsPerPage) {
            St_MLPAPrintPage page;
            page.Summary = true;
            page.Dye = dye;
            page.FirstColumn = first;
            page.Columns = std::min(columnsPerPage, units - first);
            page.Name = "MLPA_Pg" + std::to_string(pages.size() + 1) + "_Stat";
            pages.push_back(std::move(page));
        }
    return pages;
}

std::string ClMLPAPrintModel::SamplePageName(int pageNumber, const ClSample *sample, int dye) const
{
    std::string name = "MLPA_Pg" + std::to_string(pageNumber) + "_" + (sample ? StemOf(FileNameOf(*sample)) : "");
    if (m_dyes.size() > 1 && dye >= 0 && dye < 5)
        name += std::string("_Dye_") + DyeNames[dye];
    // Next changes the shared counter, so call this once per page and in page order; an extra call
    // can alter the following suffixes.
    return name + PageNameRepeat().Next(SampleKey(sample));
}

std::vector<St_MLPAProbeRow> ClMLPAPrintModel::ProbeRows(int dye) const
{
    std::vector<St_MLPAProbeRow> rows;
    if (dye < 0 || dye >= 5)
        return rows;
    for (const int s : m_probes[dye]) {
        const St_CompareSite *site = m_set.Reference.Sites.GetItem(s);
        // The site index travels with the row so that the caller can pass it to RatioText and
        // SiteStatisticsText.
        rows.push_back({s, site->GetLabel(), Fixed(site->GetSize(), 1), site->IsControlProbe()});
    }
    return rows;
}

std::string ClMLPAPrintModel::RatioText(const ClTraceCompareUnit &unit, int site, bool &shaded,
                                        const char *invalid) const
{
    // Cleared before the early returns, so a cell showing the invalid text never keeps the shading
    // of the cell before it.
    shaded = false;
    if (!unit.IsValidSample)
        return invalid;
    const St_CompareData *datum = DatumAt(unit, m_set.Reference.Sites.GetItem(site));
    if (!datum)
        return invalid;
    shaded = datum->Class == ccLoss || datum->Class == ccGain;
    return FormatCompareRatio(*datum);
}

std::string ClMLPAPrintModel::SiteStatisticsText(int site) const
{
    const St_CompareSite *s = m_set.Reference.Sites.GetItem(site);
    // A count of 12, a mean of 1.013 and an error of 0.04 print as "12 / 1.01 / 0.04".
    return std::to_string(s->RatioCount) + " / " + Fixed(s->RatioMean, 2) + " / " + Fixed(s->RatioSE, 2);
}

St_MLPASummaryGeometry MLPASummaryGeometry(float bandWidth, float bandHeight, float titleTop, float titleHeight)
{
    float fixed = 0;
    for (const float w : MLPASummaryFixedWidths)
        fixed += w;
    St_MLPASummaryGeometry g;
    // Both divisions round down to whole cells, after 2 mm is left below the title. A band of 260
    // by 190 mm with a 5 mm title at the top gives 183 / 3.8, so 48 rows, and (260 - 58.8) / 25,
    // so 8 sample columns.
    g.Rows = int((bandHeight - (titleTop + titleHeight + 2.0f)) / MLPASummaryRowHeight);
    g.Columns = int((bandWidth - fixed) / MLPASummarySampleWidth);
    return g;
}
