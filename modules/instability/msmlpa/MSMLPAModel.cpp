/*
 * Compares samples with the reference of their group, corrects the ratios of a dye for their trend
 * over fragment size and turns each ratio into a methylation status. The set holds the one options
 * object that its groups and units point to. Statuses are stored by the index of CompareData, so a
 * change of ratios must be followed by Classify.
 */
#include "modules/instability/msmlpa/MSMLPAModel.h"

#include "model/sample/Sample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

const char *const MethylationAnalysisTypeNames[2] = {"Promoter Methylation", "Genomic Imprinting"};

// A type other than genomic imprinting gets the promoter name, so the index stays inside the
// table.
const char *GetMethylationAnalysisTypeName(int type)
{
    return MethylationAnalysisTypeNames[type == matGenomicImprinting ? 1 : 0];
}

// The object's lifetime drives the settings: construction loads them and destruction stores them.
St_MSMLPA_Options::St_MSMLPA_Options() { LoadFromSettings(); }

St_MSMLPA_Options::~St_MSMLPA_Options() { StoreToSettings(); }

// Sorts a copy and takes the value at the rounded-down index, without interpolation. For 10
// values, p = 50 gives index 5, the sixth smallest, and p = 85 gives 8; p = 100 gives 10 and
// throws, as an empty input does.
float PercentileValue(const float *values, int n, int p)
{
    if (n <= 0)
        throw std::out_of_range("PercentileValue: no values");
    std::vector<float> sorted(values, values + n);
    std::sort(sorted.begin(), sorted.end());
    const double index = std::floor(double(p) * 0.01 * double(n));
    if (index < 0.0 || index >= double(n))
        throw std::out_of_range("PercentileValue: percentile outside the values");
    return sorted[size_t(index)];
}

// Unit.

ClMSMLPA_Unit::ClMSMLPA_Unit(St_MSMLPA_Options *options, ClSample *sample, St_CompareReference *reference)
    : ClTraceCompareUnit(options, sample, reference), Options(options)
{
    AdjustByControl = options && options->IsAdjustByControl;
    BuildComparePeaks();
}

ClMSMLPA_Unit::~ClMSMLPA_Unit() = default;

void ClMSMLPA_Unit::Compare()
{
    // Set ahead of the base comparison. The options are shared through the pointer, so the other
    // units of the set see these values too.
    Options->CompareType = ctMLPARatio;
    Options->QuantifyBy = Options->QuantifyByMethod;
    ClTraceCompareUnit::Compare();
    AdjustByControl = Options->IsAdjustByControl;
    IsValidSample = true;
}

int ClMSMLPA_Unit::Classify()
{
    const int count = ClTraceCompareUnit::Classify();
    const std::vector<St_CompareData *> &data = CompareData.GetVector();
    // Sized to the compare data on each run, so entry i belongs to datum i; the count returned is
    // the base class's.
    StatusList.resize(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        StatusList[i] = ClassifyDatum(*data[i]);
    return count;
}

// The sample's standard dye is left out, as are dyes beyond its channels.
bool ClMSMLPA_Unit::IsSlopeCorrectedDye(int dye) const
{
    return Options->DoSlopeCorrection && Sample && dye >= 0 && dye < ChannelCount() &&
           dye != int(Sample->Status.StandardDye);
}

void ClMSMLPA_Unit::AdjustRatios()
{
    if (!Options->DoSlopeCorrection)
        return;
    for (int d = 0; d < CompareDyeCount; ++d)
        if (IsSlopeCorrectedDye(d))
            NormalizeDyeRatios(d);
}

void ClMSMLPA_Unit::OnDyeRatiosAdjusted(int /*dye*/) { Classify(); }

void ClMSMLPA_Unit::OnDyeRatiosReset(int dye)
{
    // The other dyes keep their corrections: only this dye's fresh ratios are corrected.
    if (IsSlopeCorrectedDye(dye))
        NormalizeDyeRatios(dye);
    // Runs even when no correction was made, because the old statuses belong to the ratios just
    // replaced.
    Classify();
}

namespace {

// Removes, from the end, the pairs the test rejects.
template <class Reject>
void RemovePairs(std::vector<float> &x, std::vector<float> &y, Reject reject)
{
    // Going backwards, an erase does not shift the entries still to be tested. Both vectors lose
    // the same index, so sizes and ratios stay paired.
    for (size_t k = y.size(); k-- > 0;)
        if (reject(y[k])) {
            x.erase(x.begin() + std::ptrdiff_t(k));
            y.erase(y.begin() + std::ptrdiff_t(k));
        }
}

float Median(const std::vector<float> &values) { return PercentileValue(values.data(), int(values.size()), 50); }

} // namespace

// Fits a straight line of ratio over size through two points, the medians of the shorter and of
// the longer fragments, and divides the dye's ratios by it. Returns false, with the ratios
// unchanged, when too few points remain or the line is unusable.
bool ClMSMLPA_Unit::NormalizeDyeRatios(int dye)
{
    if (dye < 0 || dye >= CompareDyeCount)
        return false;
    ClDataFiter &fit = NormFits[dye];
    fit.Reset();
    std::vector<St_CompareData *> collected;
    std::vector<float> x, y;
    for (St_CompareData *datum : CompareData.GetVector())
        if (datum->Site && datum->Site->Dye == dye) {
            collected.push_back(datum);
            // Without a reference peak the ratio is the engine's mark for missing
            // data (1000, -1), not a measurement: it takes no part in the fit.
            if (!datum->Site->ReferencePeak)
                continue;
            x.push_back(datum->Site->GetSize());
            y.push_back(datum->Ratio);
        }
    if (y.size() < 2)
        return false;
    std::vector<float> order = y;
    std::sort(order.begin(), order.end(), std::greater<float>());
    // A tenth of the fourth highest ratio, or of the highest when there are fewer than four. Up to
    // three outliers therefore cannot raise it: 9, 8, 7, 1 and 0.05 give 0.1, which drops only
    // 0.05.
    const float threshold = 0.1f * (order.size() > 3 ? order[3] : order[0]);
    RemovePairs(x, y, [threshold](float v) { return v < threshold; });
    if (y.size() < 2)
        return false;
    const float p = PercentileValue(y.data(), int(y.size()), 85);
    // The second pass keeps a band around the 85th percentile: with p = 1.0, ratios from 0.2 to
    // 3.0 stay.
    RemovePairs(x, y, [p](float v) { return v < 0.2f * p || v > 3.0f * p; });
    if (y.size() < 2)
        return false;
    // The middle size itself goes to the upper half. Sizes 100, 200, 300 and 400 have the median
    // 300, so the halves are 100, 200 and 300, 400. If the sizes are equal, the lower half is
    // empty and no line is fitted.
    const float middle = Median(x);
    std::vector<float> lowX, lowY, highX, highY;
    for (size_t k = 0; k < x.size(); ++k) {
        (x[k] < middle ? lowX : highX).push_back(x[k]);
        (x[k] < middle ? lowY : highY).push_back(y[k]);
    }
    if (lowX.empty() || highX.empty())
        return false;
    // Size and ratio medians are taken separately, so a point need not be a measured pair. In the
    // example above the sizes are 200 and 400.
    const double px[2] = {Median(lowX), Median(highX)};
    const double py[2] = {Median(lowY), Median(highY)};
    if (!fit.Fit(FitType_Linear, px, py, 2) || !fit.GetModel())
        return false;
    // The line is checked at each collected site before a ratio is touched, so a dye is corrected
    // as a whole or not at all. The negated comparison also rejects a NaN.
    for (const St_CompareData *datum : collected)
        if (!(fit.Evaluate(datum->Site->GetSize()) > SlopeFitMinimum)) {
            fit.Reset();
            return false;
        }
    // Where the line reads 1.25, a ratio of 1.0 becomes 0.8. Data without a reference peak are
    // divided too, although they took no part in the fit.
    for (St_CompareData *datum : collected)
        datum->Ratio = float(datum->Ratio / fit.Evaluate(datum->Site->GetSize()));
    return true;
}

// For imprinting both limits belong to status 1: with 0.3 and 0.7, the ratios 0.3 and 0.7 give 1,
// 0.29 gives 0 and 0.71 gives 2. In the promoter case a ratio equal to the limit is still 0.
int ClMSMLPA_Unit::ClassifyMethylationRatio(float r) const
{
    if (Options->AnalysisType == matGenomicImprinting) {
        if (r < Options->Geno_Max0AlleleRatio)
            return 0;
        return r <= Options->Geno_Min2AlleleRatio ? 1 : 2;
    }
    return r > Options->Prom_MinMetRatio ? 1 : 0;
}

int ClMSMLPA_Unit::ClassifyDatum(const St_CompareData &datum) const
{
    // Found by the peaks: a slope-corrected sentinel no longer has its value.
    if (!datum.Site || !datum.Site->ReferencePeak || IsNoRatioValue(datum.Ratio))
        return MethylationStatusNoData;
    return ClassifyMethylationRatio(datum.Ratio);
}

// The normal status depends on the analysis type: 1 for imprinting, 0 for promoter, so a bare
// number must not be compared with zero.
bool ClMSMLPA_Unit::IsNormalStatus(int status) const
{
    return status == (Options->AnalysisType == matGenomicImprinting ? 1 : 0);
}

// The codes depend on the current analysis type; a status outside their table gives a question
// mark.
std::string ClMSMLPA_Unit::GetStatusCode(int status) const
{
    if (Options->AnalysisType == matGenomicImprinting) {
        static const char *const codes[3] = {"0", "1", "2"};
        return status >= 0 && status < 3 ? codes[status] : "?";
    }
    static const char *const codes[2] = {"-", "+"};
    return status >= 0 && status < 2 ? codes[status] : "?";
}

std::string ClMSMLPA_Unit::GetStatusName(int status) const
{
    if (Options->AnalysisType == matGenomicImprinting) {
        static const char *const names[3] = {"0 Alleles Methylated", "Normal", "Others"};
        return status >= 0 && status < 3 ? names[status] : "?";
    }
    static const char *const names[2] = {"Normal", "Methylated"};
    return status >= 0 && status < 2 ? names[status] : "?";
}

ClDataFiter *ClMSMLPA_Unit::GetSlopeFit(int dye)
{
    return dye >= 0 && dye < CompareDyeCount ? &NormFits[dye] : nullptr;
}

// An index outside the list, as before the first Classify, reads as no data.
int ClMSMLPA_Unit::GetStatus(int index) const
{
    return index >= 0 && size_t(index) < StatusList.size() ? StatusList[size_t(index)] : MethylationStatusNoData;
}

// Group.

ClMSMLPA_Group::ClMSMLPA_Group(St_MSMLPA_Options *options, ClSample *reference)
    : ClTraceCompareSet(reference), Options(options)
{
    if (options)
        Option.CompareType = options->CompareType;
}

ClMSMLPA_Group::~ClMSMLPA_Group() = default;

ClTraceCompareUnit *ClMSMLPA_Group::CreateUnit(ClSample *sample)
{
    if (!sample)
        return nullptr;
    // The unit receives the address of this group's Reference, so the group must stay in place
    // while its units exist.
    return AddUnit(new ClMSMLPA_Unit(Options, sample, &Reference));
}

ClMSMLPA_Unit *ClMSMLPA_Group::GetMSMLPAUnit(int index) const { return static_cast<ClMSMLPA_Unit *>(GetUnit(index)); }

ClMSMLPA_Unit *ClMSMLPA_Group::GetReferenceUnit() const
{
    // Every unit of the group is an MS-MLPA unit; the synthetic sample is never the reference.
    return Reference.ReferenceUnit == SyntheticUnit ? nullptr : static_cast<ClMSMLPA_Unit *>(Reference.ReferenceUnit);
}

// Set.

ClMSMLPA_Set::ClMSMLPA_Set() { Options.CompareType = ctMLPARatio; }

ClMSMLPA_Set::~ClMSMLPA_Set()
{
    // The units point at the options: they go first.
    Clear();
}

ClMSMLPA_Group *ClMSMLPA_Set::AddGroup(ClMSMLPA_Group *group) { return group ? Add(group) : nullptr; }

// Asking again with the same reference returns the existing group. A new one gets the reference's
// own unit before SetReference names that sample.
ClMSMLPA_Group *ClMSMLPA_Set::GetOrCreateGroup(ClSample *reference)
{
    for (ClMSMLPA_Group *group : GetVector())
        if (group->GetReferenceSample() == reference)
            return group;
    ClMSMLPA_Group *group = AddGroup(new ClMSMLPA_Group(&Options, reference));
    group->CreateUnit(reference);
    group->SetReference(reference);
    return group;
}

// Compares addresses without reading the unit passed in.
ClMSMLPA_Group *ClMSMLPA_Set::FindGroupOfUnit(const ClTraceCompareUnit *unit) const
{
    if (!unit)
        return nullptr;
    for (ClMSMLPA_Group *group : GetVector())
        for (const ClTraceCompareUnit *u : group->GetVector())
            if (u == unit)
                return group;
    return nullptr;
}

// A sample may be in several groups; the first group in order wins, and a synthetic unit is passed
// over.
ClMSMLPA_Unit *ClMSMLPA_Set::FindUnit(const ClSample *sample) const
{
    if (!sample)
        return nullptr;
    for (ClMSMLPA_Group *group : GetVector())
        if (ClTraceCompareUnit *unit = group->FindUnit(sample); unit && unit != group->SyntheticUnit)
            return static_cast<ClMSMLPA_Unit *>(unit);
    return nullptr;
}

// The count returned can be below the number of entries: those without a reference are skipped,
// and those with the same reference share a group.
int ClMSMLPA_Set::BuildGroups(const std::vector<St_MSMLPA_SampleGroup> &groups)
{
    Clear();
    for (const St_MSMLPA_SampleGroup &entry : groups) {
        if (!entry.Reference)
            continue;
        ClMSMLPA_Group *group = GetOrCreateGroup(entry.Reference);
        for (ClSample *member : entry.Members)
            if (member && !member->Status.Disabled && !group->FindUnit(member))
                group->CreateUnit(member);
    }
    return GetGroupCount();
}

int ClMSMLPA_Set::CompareAll()
{
    for (ClMSMLPA_Group *group : GetVector())
        group->Compare(nullptr);
    return 1;
}

int ClMSMLPA_Set::Recompute(ClMSMLPA_Group *group)
{
    // A null group stands for the whole set.
    if (group) {
        group->Recompute();
        return 1;
    }
    for (ClMSMLPA_Group *g : GetVector())
        g->Recompute();
    return 1;
}

// Gives one entry per unit, so a sample compared in two groups appears twice. The order follows
// the groups, then their units.
int ClMSMLPA_Set::GetUnits(std::vector<ClMSMLPA_Unit *> &units, bool excludeReferences) const
{
    units.clear();
    for (ClMSMLPA_Group *group : GetVector())
        for (ClTraceCompareUnit *unit : group->GetVector()) {
            if (excludeReferences && unit == group->Reference.ReferenceUnit)
                continue;
            units.push_back(static_cast<ClMSMLPA_Unit *>(unit));
        }
    return int(units.size());
}
