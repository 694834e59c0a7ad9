/*
 * Compares samples with a reference and makes an LOH call for each locus of the panel. A group
 * holds sets, a set holds one unit per sample, and a unit keeps one record per locus. A set's
 * Compare runs the base comparison first and then sorts its results into the locus records, from
 * which both the displayed texts and the peak normalization are taken, so those need a comparison
 * beforehand. Sets and units read the group's LOH options through a shared pointer, but each set
 * has its own copy of QuantifyBy.
 */
#include "modules/instability/loh/LOHCompare.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr int MaxLocusTextItems = 6;
constexpr float LOHRatioCap = 100.0f;
constexpr double RatioOffset = 0.000001;

// An allele labelled "OL" is shown by its size instead. Range ends are divided by ten for display,
// so 1234 reads "123.4".
std::string LocusItemText(const St_AllelePeak &peak, int type)
{
    switch (type) {
    case lrcAlleleName: {
        const std::string label = peak.GetLabel();
        return label == "OL" ? peak.GetSizeText() : label;
    }
    case lrcHeight:
        return std::to_string(peak.Height);
    case lrcArea:
        return std::to_string(peak.Area);
    case lrcPeakRange:
        return FloatToText(peak.Start / 10.0, 1) + "-" + FloatToText(peak.End / 10.0, 1);
    default:
        return {};
    }
}

bool HasComparablePeaks(const ClSample *sample)
{
    return sample && !sample->Status.Disabled && sample->IsSized();
}

} // namespace

std::string GetLOHLocusText(const St_LOHLocusData *data, int type)
{
    if (!data)
        return {};
    // A locus without a call gives an empty text, so its stored ratio can't be mistaken for a
    // result.
    if (type == lrcLOHRatio)
        return data->LOHState != lsNotInformative ? FloatToText(data->LOHRatio, 2) : std::string();
    // This range check relies on the peak text types lying between lrcAlleleName and lrcPeakRange
    // in the enumeration.
    if (type < lrcAlleleName || type > lrcPeakRange)
        return {};
    const char *separator = type == lrcPeakRange ? " : " : ":";
    std::string text;
    int items = 0;
    for (const St_CompareData *datum : data->Data) {
        if (!datum->ComparePeak || !datum->ComparePeak->Peak)
            continue;
        if (items > 0)
            text += separator;
        text += LocusItemText(*datum->ComparePeak->Peak, type);
        if (++items == MaxLocusTextItems) {
            text += "...";
            break;
        }
    }
    return text;
}

// Divides the second ratio by the first. The small offset keeps a zero first ratio from dividing
// by zero: 0 and 0 give 1, while 0 and 0.5 give about 500000, which the cap brings down to 100.
float ComputeLOHRatio(float ratio1, float ratio2)
{
    const float numerator = float(double(ratio2) + RatioOffset);
    const float denominator = float(double(ratio1) + RatioOffset);
    const float ratio = numerator / denominator;
    return ratio > LOHRatioCap ? LOHRatioCap : ratio;
}

uint8_t ClassifyLOHRatio(float ratio, const St_LOHOption &option)
{
    // NaN fails both comparisons below and would otherwise pass as retained.
    if (!std::isfinite(ratio))
        return lsNotInformative;
    // The limits themselves count as retained: with limits of 0.5 and 1.5, a ratio of 0.5 is
    // retained and 0.4 is LOH.
    return ratio < option.MinLOHRatio || ratio > option.MaxLOHRatio ? lsLOH : lsRetained;
}

// ---- ClLOHCompareUnit ----

ClLOHCompareUnit::ClLOHCompareUnit(St_TraceCompareOption *compareOption, St_LOHOption *option, ClSample *sample,
                                   St_CompareReference *reference)
    : ClTraceCompareUnit(compareOption, sample, reference), LOHOption(option)
{
}

// Rebuilds the locus records from CompareData. The records point at its entries instead of copying
// them, so this must run again whenever those entries are replaced.
void ClLOHCompareUnit::ComputeLocusLOH()
{
    LocusData.Clear();
    const ClPanel *panel = Sample ? Sample->Panel : nullptr;
    if (!panel)
        return;
    std::unordered_map<const ClLocus *, St_LOHLocusData *> byLocus;
    // Every locus of the panel gets a record, with or without data, and a new record is the "no
    // call" state that the early exits below leave in place.
    for (ClLocus *locus : panel->Loci.GetVector()) {
        St_LOHLocusData *record = LocusData.New();
        record->Locus = locus;
        byLocus.emplace(locus, record);
    }
    for (St_CompareData *datum : CompareData.GetVector()) {
        if (!datum->Site || !datum->Site->Locus)
            continue;
        const auto it = byLocus.find(datum->Site->Locus);
        if (it != byLocus.end())
            it->second->Data.push_back(datum);
    }
    // A disabled or unsized sample has no peaks to compare: no call rather than LOH everywhere.
    if (!HasComparablePeaks(Sample))
        return;
    // Both lists hold positions in the record's Data, so the two can be compared directly.
    std::vector<int> withReference, withSample;
    for (St_LOHLocusData *record : LocusData.GetVector()) {
        withReference.clear();
        withSample.clear();
        for (size_t k = 0; k < record->Data.size(); ++k) {
            const St_CompareData *datum = record->Data[k];
            if (datum->Site->ReferencePeak)
                withReference.push_back(int(k));
            if (datum->ComparePeak)
                withSample.push_back(int(k));
        }
        // A call needs exactly two reference peaks, since the ratio is taken between them. The
        // sample may have lost one or both, but more than two peaks rule the locus out.
        if (withReference.size() != 2 || withSample.size() > 2)
            continue;
        // A sample peak at a site where the reference has none means that the genotypes don't
        // match, so the locus gets no call.
        const bool sampleInControl = std::all_of(withSample.begin(), withSample.end(), [&](int k) {
            return std::find(withReference.begin(), withReference.end(), k) != withReference.end();
        });
        if (!sampleInControl)
            continue;
        // With both peaks gone there is nothing to divide, and 0 stands for complete loss; the
        // offsets in ComputeLOHRatio could otherwise turn two zeros into 1. With peaks present,
        // site ratios of 0.8 and 0.4 give 0.5.
        const float ratio = withSample.empty()
                                ? 0.0f
                                : ComputeLOHRatio(record->Data[size_t(withReference[0])]->Ratio,
                                                  record->Data[size_t(withReference[1])]->Ratio);
        const uint8_t state = ClassifyLOHRatio(ratio, *LOHOption);
        if (state != lsNotInformative) {
            record->LOHRatio = ratio;
            record->LOHState = state;
        }
    }
}

// Sets one factor per dye: the median, over the dye's loci, of the tallest sample peak divided by
// the tallest reference peak. Only sites where both have a peak count. Sample heights 500 and 800
// against 1000 and 400 give 800 / 1000 = 0.8 for that locus. Dyes without a usable locus keep 1.
void ClLOHCompareUnit::ComputePeakNormalization()
{
    std::fill(std::begin(PeakNormalization), std::end(PeakNormalization), 1.0f);
    const int dyes = Sample ? std::min(Sample->AlleleData.Traces.GetRowCount(), CompareDyeCount) : 0;
    std::vector<float> quotients;
    for (int d = 0; d < dyes; ++d) {
        quotients.clear();
        for (const St_LOHLocusData *record : LocusData.GetVector()) {
            if (!record->Locus || record->Locus->DyeIndex != d)
                continue;
            // Starting at 1 keeps the divisor from being zero and marks a locus without shared
            // peaks, which the check after the loop leaves out.
            float sampleHeight = 1.0f, referenceHeight = 1.0f;
            for (const St_CompareData *datum : record->Data) {
                const St_ComparePeak *reference = datum->Site->ReferencePeak;
                if (!datum->ComparePeak || !reference)
                    continue;
                referenceHeight = std::max(referenceHeight, reference->Height);
                sampleHeight = std::max(sampleHeight, datum->ComparePeak->Height);
            }
            if (sampleHeight > 1.0f)
                quotients.push_back(sampleHeight / referenceHeight);
        }
        if (!quotients.empty())
            PeakNormalization[d] = GetPercentile(quotients, 50.0f);
    }
}

// ---- ClLOHCompareSet ----

ClLOHCompareSet::ClLOHCompareSet(ClSample *reference, St_LOHOption *option)
    : ClTraceCompareSet(reference), LOHOption(option)
{
    Option.CompareType = ctMLPARatio;
    Option.QuantifyBy = option ? option->QuantifyBy : 0;
}

// The unit is handed pointers to this set's own Option and Reference, so it must not outlive the
// set.
ClLOHCompareUnit *ClLOHCompareSet::MakeUnit(ClSample *sample)
{
    return new ClLOHCompareUnit(&Option, LOHOption, sample, &Reference);
}

// The LOH step covers all units of the set, whatever sample is passed.
void ClLOHCompareSet::Compare(ClSample *sample)
{
    ClTraceCompareSet::Compare(sample);
    ComputeLOH();
}

// Only prepares the peaks; the new unit has no locus records until the set is compared.
ClLOHCompareUnit *ClLOHCompareSet::CreateUnit(ClSample *sample)
{
    ClLOHCompareUnit *unit = MakeUnit(sample);
    unit->BuildComparePeaks();
    AddUnit(unit);
    return unit;
}

// Lists the units that may serve as reference: controls if any qualify, otherwise any qualifying
// unit. The cast holds because units of this set come from MakeUnit.
int ClLOHCompareSet::GetCandidates(std::vector<ClTraceCompareUnit *> &list, int limit)
{
    list.clear();
    for (ClTraceCompareUnit *unit : GetVector())
        unit->ScorePendingLanes();
    for (const bool controlsOnly : {true, false}) {
        for (ClTraceCompareUnit *unit : GetVector()) {
            if (!unit->IsUnnormalised || !unit->IsValidSample)
                continue;
            if (controlsOnly && !static_cast<ClLOHCompareUnit *>(unit)->IsControl)
                continue;
            list.push_back(unit);
            // Stops one past the limit, so that a caller can tell "more than the limit" from
            // "exactly the limit": with a limit of 3, a result of 4 means there were too many.
            if (int(list.size()) > limit)
                break;
        }
        if (!list.empty())
            break;
    }
    return int(list.size());
}

// Falls back to the base selection when the synthetic control is switched off or can't be built.
// The synthetic sample belongs to the set, so callers must not delete it.
ClSample *ClLOHCompareSet::SelectReferenceSample()
{
    if (LOHOption && LOHOption->UseSynControl && SyntheticSample.Build())
        return &SyntheticSample;
    return ClTraceCompareSet::SelectReferenceSample();
}

int ClLOHCompareSet::ComputeLOH()
{
    for (int i = 0; i < GetUnitCount(); ++i)
        GetLOHUnit(i)->ComputeLocusLOH();
    return GetUnitCount();
}

// Gathers the control units' samples, or those of all units when none is marked. The IsControl
// flags must therefore be set before this call.
void ClLOHCompareSet::RebuildSyntheticControl()
{
    SyntheticSample.Clear();
    bool anyControl = false;
    for (int i = 0; i < GetUnitCount(); ++i)
        if (GetLOHUnit(i)->IsControl) {
            SyntheticSample.AddSample(GetLOHUnit(i)->GetSample(), false);
            anyControl = true;
        }
    if (!anyControl)
        for (ClTraceCompareUnit *unit : GetVector())
            SyntheticSample.AddSample(unit->GetSample(), false);
}

void ClLOHCompareSet::ComputePeakNormalization()
{
    // Without a reference the units keep the factors they already had.
    if (!GetReferenceSample())
        return;
    for (int i = 0; i < GetUnitCount(); ++i)
        GetLOHUnit(i)->ComputePeakNormalization();
}

// ---- ClLOHCompareGroup ----

ClLOHCompareGroup::ClLOHCompareGroup() { Option.LoadLastUsed(); }

ClLOHCompareGroup::~ClLOHCompareGroup()
{
    Option.StoreLastUsed();
    Clear();
}

// Reuses the set whose controls are the same samples in any order, or creates one; controls A and
// B match a set holding B and A, but not one that also holds C. Without controls a new set is made
// each time. The group owns the result, which is null for an empty sample list.
ClLOHCompareSet *ClLOHCompareGroup::FindOrCreateCompareSet(std::vector<ClSample *> samples,
                                                           std::vector<bool> controls)
{
    if (samples.empty())
        return nullptr;
    // Samples without a flag count as non-controls, and surplus flags are dropped.
    controls.resize(samples.size(), false);
    std::vector<ClSample *> wanted;
    for (size_t i = 0; i < samples.size(); ++i)
        if (controls[i])
            wanted.push_back(samples[i]);
    ClLOHCompareSet *result = nullptr;
    if (!wanted.empty()) {
        std::vector<ClSample *> held;
        for (ClLOHCompareSet *set : GetVector()) {
            held.clear();
            for (int i = 0; i < set->GetUnitCount(); ++i)
                if (set->GetLOHUnit(i)->IsControl)
                    held.push_back(set->GetUnit(i)->GetSample());
            // Equal counts plus every wanted control being found mean equal lists, provided no
            // sample is listed twice.
            if (held.size() != wanted.size())
                continue;
            if (std::all_of(wanted.begin(), wanted.end(), [&](ClSample *s) {
                    return std::find(held.begin(), held.end(), s) != held.end();
                })) {
                result = set;
                break;
            }
        }
    }
    const bool created = !result;
    if (created) {
        result = new ClLOHCompareSet(nullptr, &Option);
        // Controls go in and are flagged before the synthetic control is built, so the samples
        // under test, added further down, don't enter it.
        for (ClSample *control : wanted)
            result->CreateUnit(control)->SetControl(true);
        result->RebuildSyntheticControl();
    }
    for (size_t i = 0; i < samples.size(); ++i)
        if (!controls[i])
            result->CreateUnit(samples[i])->SetControl(false);
    if (created)
        Add(result);
    return result;
}

// Reaches only sets already in the group. Each gets the panel before its compare sites are built.
void ClLOHCompareGroup::SetPanel(ClPanel *panel)
{
    Panel = panel;
    for (ClLOHCompareSet *set : GetVector()) {
        set->SetPanel(panel);
        set->BuildCompareSites();
    }
}

void ClLOHCompareGroup::AutoSelectReferences()
{
    for (ClLOHCompareSet *set : GetVector())
        set->AutoSelectReference();
}

// Needed after a change of QuantifyBy because each set copied it when constructed; the ratio
// limits are read through the shared pointer and need no such step. Results follow at the next
// comparison.
void ClLOHCompareGroup::ApplyQuantification()
{
    for (ClLOHCompareSet *set : GetVector())
        set->Option.QuantifyBy = Option.QuantifyBy;
}

void ClLOHCompareGroup::CompareAll()
{
    for (ClLOHCompareSet *set : GetVector())
        set->Compare(nullptr);
}

void ClLOHCompareGroup::ComputePeakNormalization()
{
    for (ClLOHCompareSet *set : GetVector())
        set->ComputePeakNormalization();
}

// A sample can sit in several sets; the unit from the first set holding it is returned.
ClLOHCompareUnit *ClLOHCompareGroup::FindUnit(const ClSample *sample) const
{
    for (const ClLOHCompareSet *set : GetVector())
        for (int i = 0; i < set->GetUnitCount(); ++i)
            if (set->GetUnit(i)->GetSample() == sample)
                return set->GetLOHUnit(i);
    return nullptr;
}

ClLOHCompareSet *ClLOHCompareGroup::FindSetOfUnit(const ClLOHCompareUnit *unit) const
{
    for (ClLOHCompareSet *set : GetVector())
        if (set->IndexOf(unit) >= 0)
            return set;
    return nullptr;
}
