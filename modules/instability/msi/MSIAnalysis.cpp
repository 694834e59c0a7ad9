/*
 * Scores each sample against the reference sample of its group for microsatellite instability. A
 * set holds the groups and the one options record they share, and a group holds one unit per
 * sample, its reference included. A unit picks peaks from the trace when constructed, the group
 * then has it build compare peaks from them, and classification needs the comparison records that
 * join those to the reference's sites. Sites therefore have to be built after the units exist, and
 * dye ratios are computed from finished records. Results end up as a score and class per record
 * and a status per marker.
 */
#include "modules/instability/msi/MSIAnalysis.h"

#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

// Peak bounds: steepest slope at most this far from the peak, past this margin.
constexpr int PeakBoundMargin = 3;
constexpr int PeakBoundWidth = 30;
constexpr float PeakAreaFraction = 0.2f;
// A stutter lies one repeat unit away: more than 5 and less than 15 points (0.1 bp).
constexpr int StutterMinDistance = 5;
constexpr int StutterMaxDistance = 15;

// Requires a present, enabled and sized sample, because peak positions and bin windows are only
// comparable on the size scale.
bool HasComparablePeaks(const ClSample *sample)
{
    return sample && !sample->Status.Disabled && sample->IsSized();
}

// The title already ends in its colon, so only later labels get a separator: "Gain:" with 12 and
// 13 gives "Gain:12:13".
std::string JoinLabels(const char *title, const std::vector<std::string> &labels)
{
    std::string text = title;
    for (size_t i = 0; i < labels.size(); ++i)
        text += (i ? ":" : "") + labels[i];
    return text;
}

} // namespace

std::string GetMSILocusText(const St_MSILocusData *data, int column)
{
    if (!data)
        return {};
    if (column == 4)
        return data->Status == msUnstable ? "POS" : data->Status == msStable ? "NEG" : "";
    if (column != 0)
        return {};
    std::vector<std::string> gains, losses;
    // A gain is named by the sample's own peak. A loss is named by the reference peak, since the
    // sample may have none there. Records lacking the peak they would be named by are left out.
    for (const St_CompareData *datum : data->Data) {
        if (datum->Class == ccGain && datum->ComparePeak && datum->ComparePeak->Peak)
            gains.push_back(datum->ComparePeak->Peak->GetLabel());
        const St_ComparePeak *reference = datum->Site ? datum->Site->ReferencePeak : nullptr;
        if (datum->Class == ccLoss && reference && reference->Peak)
            losses.push_back(reference->Peak->GetLabel());
    }
    std::string text;
    if (!gains.empty())
        text = JoinLabels("Gain:", gains);
    // Three spaces part the lists when both exist, as in "Gain:14   Loss:12"; a loss list alone
    // starts without them.
    if (!losses.empty())
        text += (text.empty() ? "" : "   ") + JoinLabels("Loss:", losses);
    return text;
}

// ---- ClMSIUnit ----

ClMSIUnit::ClMSIUnit(St_MSIOptions *options, ClSample *sample, St_CompareReference *reference)
    : ClTraceCompareUnit(options, sample, reference), MSIOptions(options)
{
    // The options pointer is already set by the initialiser list, so the intensity threshold
    // applies to this first search.
    FindPeaksInBins();
}

int ClMSIUnit::FindPeaksInBins()
{
    // Histories are kept one per peak of the table, so both are emptied together; old edits would
    // otherwise attach to new peaks.
    PeakTable.Clear();
    PeakHistories.clear();
    if (!Sample)
        return -1;
    const ClAlleleData &layer = Sample->AlleleData;
    const DynMatrix &traces = layer.Traces;
    const int n = traces.GetColCount();
    const ClPanel *panel = Sample->Panel;
    const float minimum = float(MSIOptions ? MSIOptions->MinIntensity : 0);
    std::vector<int> positions, distinct, values, starts, ends;
    std::vector<float> scores, probabilities;
    // Without a panel the loop never runs and the result is an empty table with count 0, distinct
    // from the -1 for no sample.
    for (int dye = 0; dye < traces.GetRowCount() && panel; ++dye) {
        const float *v = traces.GetRow(dye);
        positions.clear();
        for (const ClLocus *locus : panel->Loci.GetVector()) {
            if (locus->DyeIndex != dye)
                continue;
            for (const St_Allele *bin : locus->GetVector()) {
                // Sizes are in base pairs and trace points are 0.1 bp apart. A bin at 120.0 with
                // 0.5 on both sides searches points 1195 up to but not including 1205.
                const int start = std::max(0, TruncToInt32((bin->Size - bin->Left_Binning) * 10.0f));
                const int end = std::min(n, TruncToInt32((bin->Size + bin->Right_Binning) * 10.0f));
                int best = -1;
                // The limits 2 and n - 3 keep the two neighbours read on either side of p inside
                // the trace.
                for (int p = std::max(start, 2); p < end && p <= n - 3; ++p) {
                    // A peak must reach the minimum and fall away on both sides within two points.
                    // A flat top of two or three equal points still qualifies; one of four or more
                    // does not.
                    if (v[p] < minimum || !(v[p] >= v[p - 1] && v[p - 1] > v[p - 2]) ||
                        !(v[p] >= v[p + 1] && v[p + 1] > v[p + 2]))
                        continue;
                    // The strict comparison keeps the leftmost of equally high peaks in a window.
                    if (best < 0 || v[p] > v[best])
                        best = p;
                }
                if (best >= 0)
                    positions.push_back(best);
            }
        }
        if (positions.empty())
            continue;
        values.resize(size_t(n));
        for (int x = 0; x < n; ++x)
            values[size_t(x)] = TruncToInt32(v[x]);
        // The bounds search stops at the neighbouring peaks, so it runs over the
        // distinct points in ascending order (bins of one point share its peak).
        distinct = positions;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        FindPeakBounds(values, distinct, starts, ends, PeakBoundMargin, PeakBoundWidth);
        ScorePeaks(values, layer.DataStart, layer.DataEnd, distinct, scores, probabilities);
        // Walks the undeduplicated list, so each bin with a peak gets its own table entry, even
        // when overlapping bins found the same point. With positions 1205, 1180, 1205 the distinct
        // list is 1180, 1205, and both entries for 1205 read bounds and score at index 1.
        for (const int p : positions) {
            const size_t k = size_t(std::lower_bound(distinct.begin(), distinct.end(), p) - distinct.begin());
            St_AllelePeak *peak = PeakTable.New();
            peak->Dye = dye;
            peak->Position = p;
            peak->Size = float(p) * 0.1f;
            peak->Height = TruncToInt32(v[p]);
            peak->Score = k < scores.size() ? scores[k] : 0.0f;
            peak->QualityClass = 0;
            peak->Start = k < starts.size() ? starts[k] : p;
            peak->End = k < ends.size() ? ends[k] : p;
            peak->Area = TruncToInt32(PeakArea(values, p, peak->Start, peak->End, PeakAreaFraction));
        }
    }
    SortPeaksByDyeAndSize(PeakTable);
    return PeakTable.GetCount();
}

void ClMSIUnit::BuildComparePeaks() { BuildComparePeaksFrom(PeakTable.GetVector()); }

float ClMSIUnit::Quantity(const St_ComparePeak *peak) const
{
    if (!peak || !peak->Peak)
        return 0.0f;
    return float(MSIOptions->QuantifyByMethod == 1 ? peak->Peak->Area : peak->Peak->Height);
}

// Resets the earlier results, groups the records by marker, lets ClassifyLocus decide each marker,
// then derives the valid and gain peak lists. The options must be set. With a comparable sample,
// records that match no marker of the panel keep the score and class they came with.
int ClMSIUnit::Classify()
{
    const std::vector<St_CompareData *> &data = CompareData.GetVector();
    // Both flag lists run parallel to the comparison records, so a record's index finds its flags.
    // Records outside the markers stay unexcluded.
    SampleExcluded.assign(data.size(), false);
    ReferenceExcluded.assign(data.size(), false);
    LocusData.Clear();
    ValidPeaks.clear();
    GainPeaks.clear();
    // A disabled or unsized sample has nothing to compare: no decision rather than loss everywhere.
    const bool comparable = HasComparablePeaks(Sample);
    if (!comparable)
        for (St_CompareData *datum : data) {
            datum->Ratio = RatioNoPeaks;
            datum->Score = 0.0f;
            datum->Class = ccUnknown;
        }
    if (const ClPanel *panel = Sample ? Sample->Panel : nullptr) {
        std::unordered_map<const ClLocus *, int> indexOf;
        for (ClLocus *locus : panel->Loci.GetVector()) {
            // The count is read before the entry is added, so it is the index of the new entry.
            indexOf.emplace(locus, LocusData.GetCount());
            LocusData.New()->Locus = locus;
        }
        std::vector<std::vector<int>> records(size_t(LocusData.GetCount()));
        for (size_t i = 0; i < data.size(); ++i) {
            const St_CompareSite *site = data[i]->Site;
            const auto it = site ? indexOf.find(site->Locus) : indexOf.end();
            // The lookup yields the end iterator for a record without a site, so the dye test
            // never dereferences a null site.
            if (it == indexOf.end() || site->Dye != site->Locus->DyeIndex)
                continue;
            // The index leads to the exclusion flags, the pointer to the record itself; both lists
            // are filled in the same order.
            records[size_t(it->second)].push_back(int(i));
            LocusData.GetItem(it->second)->Data.push_back(data[i]);
        }
        // For a sample that cannot be compared the markers still list their records, but their
        // status stays at no decision.
        if (comparable)
            for (int m = 0; m < LocusData.GetCount(); ++m)
                ClassifyLocus(*LocusData.GetItem(m), records[size_t(m)]);
    }
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i]->ComparePeak && data[i]->ComparePeak->Peak && !SampleExcluded[i])
            ValidPeaks.push_back(data[i]->ComparePeak->Peak);
    // Only the score is flattened to 0. The class stays a loss, so marker status and the loss list
    // are unaffected by this option.
    if (!MSIOptions->ShowLoss)
        for (St_CompareData *datum : data)
            if (!(datum->Score >= 0.0f))
                datum->Score = 0.0f;
    for (St_CompareData *datum : data)
        if (datum->Class == ccGain && datum->ComparePeak)
            GainPeaks.push_back(datum->ComparePeak);
    return int(data.size());
}

// Works in passes: gather quantities and totals, exclude low peaks, exclude stutters, score each
// record, then derive the marker status. The records are indices into the unit's comparison data,
// and each must have a site.
void ClMSIUnit::ClassifyLocus(St_MSILocusData &locus, const std::vector<int> &records)
{
    const std::vector<St_CompareData *> &data = CompareData.GetVector();
    const St_MSIOptions &o = *MSIOptions;
    const size_t count = records.size();
    std::vector<float> sampleValue(count, 0.0f), referenceValue(count, 0.0f);
    std::vector<const St_ComparePeak *> samplePeak(count), referencePeak(count);
    float sampleSum = 0.0f, sampleMax = 0.0f, referenceSum = 0.0f, referenceMax = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        const St_CompareData *datum = data[size_t(records[k])];
        samplePeak[k] = datum->ComparePeak && datum->ComparePeak->Peak ? datum->ComparePeak : nullptr;
        referencePeak[k] = datum->Site->ReferencePeak && datum->Site->ReferencePeak->Peak ? datum->Site->ReferencePeak
                                                                                           : nullptr;
        sampleValue[k] = Quantity(samplePeak[k]);
        referenceValue[k] = Quantity(referencePeak[k]);
        sampleSum += sampleValue[k];
        referenceSum += referenceValue[k];
        sampleMax = std::max(sampleMax, sampleValue[k]);
        referenceMax = std::max(referenceMax, referenceValue[k]);
    }
    // Normalises for different overall signal. Sums of 3000 and 1500 give about 2, so a bin of
    // 1000 against 500 has ratio 1 and score 0. The sums include peaks excluded further down, and
    // the added 1 prevents division by zero.
    const float factor = (sampleSum + 1.0f) / (referenceSum + 1.0f);
    std::vector<bool> sampleOut(count, false), referenceOut(count, false);
    for (size_t k = 0; k < count; ++k) {
        // The intensity test uses height even when quantities are areas, while the local test uses
        // the chosen quantity. With a marker maximum of 2000 and a fraction of 0.15, values below
        // 300 drop out.
        if (samplePeak[k])
            sampleOut[k] = samplePeak[k]->Peak->Height < o.MinIntensity ||
                           sampleMax * o.MinLocalPercent > sampleValue[k];
        if (referencePeak[k])
            referenceOut[k] = referencePeak[k]->Peak->Height < o.MinIntensity ||
                              referenceMax * o.MinLocalPercent > referenceValue[k];
    }
    if (o.DoFilterStutter) {
        // Marks first, so that a stutter still counts as the larger partner of another pair.
        std::vector<bool> sampleStutter(count, false), referenceStutter(count, false);
        for (size_t s = 0; s < count; ++s)
            for (size_t q = 0; q < count; ++q) {
                if (s == q)
                    continue;
                // The distance comes from the sample's peaks when both exist there, otherwise from
                // the reference's. That one distance then serves both tests below.
                const bool bothSample = samplePeak[s] && samplePeak[q];
                const bool bothReference = referencePeak[s] && referencePeak[q];
                int d = 0;
                if (bothSample)
                    d = samplePeak[s]->Peak->Position - samplePeak[q]->Peak->Position;
                else if (bothReference)
                    d = referencePeak[s]->Peak->Position - referencePeak[q]->Peak->Position;
                // Also skips pairs with no peaks on either side and bins sharing one peak, as
                // their distance is 0.
                if (std::abs(d) <= StutterMinDistance || std::abs(d) >= StutterMaxDistance)
                    continue;
                // A positive distance puts s to the right of q. With the default limits, 500
                // beside 1000 is a ratio of about 0.5: kept on the right (0.4), marked as stutter
                // on the left (0.8).
                const float threshold = d > 0 ? o.RightStutterPercent : o.LeftStutterPercent;
                if (bothSample && (sampleValue[s] + 1.0f) / (sampleValue[q] + 1.0f) < threshold)
                    sampleStutter[s] = true;
                if (bothReference && (referenceValue[s] + 1.0f) / (referenceValue[q] + 1.0f) < threshold)
                    referenceStutter[s] = true;
            }
        for (size_t k = 0; k < count; ++k) {
            sampleOut[k] = sampleOut[k] || sampleStutter[k];
            referenceOut[k] = referenceOut[k] || referenceStutter[k];
        }
    }
    for (size_t k = 0; k < count; ++k) {
        St_CompareData &datum = *data[size_t(records[k])];
        SampleExcluded[size_t(records[k])] = sampleOut[k];
        ReferenceExcluded[size_t(records[k])] = referenceOut[k];
        const bool sampleUsable = samplePeak[k] && !sampleOut[k];
        const bool referenceUsable = referencePeak[k] && !referenceOut[k];
        // One usable side is enough to go on. An excluded peak opposite a usable one is still
        // measured in the ratio branch, so it can yield a loss, a gain or an equivalent.
        if (!sampleUsable && !referenceUsable) {
            datum.Ratio = RatioNoPeaks;
            datum.Score = 0.0f;
            datum.Class = ccUnknown;
        } else if (!samplePeak[k]) {
            // Here the reference peak must be usable, since the previous branch took the records
            // with neither side usable.
            datum.Ratio = 0.0f;
            datum.Score = MSILossScore;
            datum.Class = ccLoss;
        } else if (!referencePeak[k] || referenceValue[k] <= 0.0f) {
            // No reference quantity: an unbounded ratio, a gain.
            datum.Ratio = MSISampleOnlyRatio;
            datum.Score = MSIGainScore;
            datum.Class = ccGain;
        } else {
            datum.Ratio = sampleValue[k] / referenceValue[k] / factor;
            if (!(datum.Ratio > 0.0f)) {
                // log2(0): a loss.
                datum.Ratio = 0.0f;
                datum.Score = MSILossScore;
                datum.Class = ccLoss;
            } else {
                // The limits are on the log2 scale. With the defaults of -0.5 and 0.5, ratio 0.5
                // scores -1 and is a loss, 1.2 scores about 0.26 and is equivalent, 1.5 scores
                // about 0.58 and is a gain. A score exactly on a limit is equivalent.
                datum.Score = std::log2(datum.Ratio);
                datum.Class = datum.Score > o.UpperRatio ? ccGain : datum.Score < o.LowerRatio ? ccLoss : ccEquivalent;
            }
        }
    }
    // One loss or gain settles the marker, and the break keeps a later equivalent bin from turning
    // it stable. A marker with no records, or only unknown ones, stays undecided.
    locus.Status = msNoDecision;
    for (const St_CompareData *datum : locus.Data) {
        if (datum->Class == ccLoss || datum->Class == ccGain) {
            locus.Status = msUnstable;
            break;
        }
        if (datum->Class == ccEquivalent)
            locus.Status = msStable;
    }
}

// Takes the median sample-to-reference height ratio of each dye, over records where both peaks
// exist. Dyes without such a pair keep 1, and the dye count is capped to the size of the array.
void ClMSIUnit::ComputeDyeRatios()
{
    std::fill(std::begin(DyeRatios), std::end(DyeRatios), 1.0f);
    const int dyes = Sample ? std::min(Sample->AlleleData.Traces.GetRowCount(), CompareDyeCount) : 0;
    std::vector<float> candidates;
    for (int d = 0; d < dyes; ++d) {
        candidates.clear();
        for (const St_CompareData *datum : CompareData.GetVector()) {
            const St_ComparePeak *reference = datum->Site->ReferencePeak;
            if (datum->Site->Dye == d && datum->ComparePeak && reference)
                candidates.push_back((datum->ComparePeak->Height + 1.0f) / (reference->Height + 1.0f));
        }
        if (!candidates.empty())
            DyeRatios[d] = GetPercentile(candidates, 50.0f);
    }
}

// ---- ClMSIGroup ----

ClMSIGroup::ClMSIGroup(St_MSIOptions *options, ClSample *reference)
    : ClTraceCompareSet(reference), MSIOptions(options)
{
    Option.CompareType = options ? options->CompareType : ctGenoType;
}

// The unit gets a pointer to the group's own reference record, so all units made here share it.
ClMSIUnit *ClMSIGroup::MakeUnit(ClSample *sample) { return new ClMSIUnit(MSIOptions, sample, &Reference); }

ClMSIUnit *ClMSIGroup::CreateUnit(ClSample *sample)
{
    if (!sample)
        return nullptr;
    ClMSIUnit *unit = MakeUnit(sample);
    AddUnit(unit);
    unit->BuildComparePeaks();
    return unit;
}

void ClMSIGroup::ComputeDyeRatios()
{
    for (int i = 0; i < GetUnitCount(); ++i)
        GetMSIUnit(i)->ComputeDyeRatios();
}

// ---- ClMSISet ----

ClMSISet::ClMSISet() { Options.CompareType = ctGenoType; }

// A linear search by reference sample keeps one group per reference. A new group receives the
// address of the set's options, so changing those affects every group made here.
ClMSIGroup *ClMSISet::GetOrCreateGroup(ClSample *reference)
{
    for (ClMSIGroup *group : GetVector())
        if (group->GetReferenceSample() == reference)
            return group;
    ClMSIGroup *group = AddGroup(new ClMSIGroup(&Options, reference));
    group->CreateUnit(reference);
    group->SetReference(reference);
    return group;
}

ClMSIGroup *ClMSISet::FindGroupOfUnit(const ClTraceCompareUnit *unit) const
{
    for (ClMSIGroup *group : GetVector())
        if (group->IndexOf(unit) >= 0)
            return group;
    return nullptr;
}

// A sample may belong to several groups; the first group holding it decides which unit is
// returned.
ClTraceCompareUnit *ClMSISet::FindUnit(const ClSample *sample) const
{
    for (const ClMSIGroup *group : GetVector())
        if (ClTraceCompareUnit *unit = group->FindUnit(sample))
            return unit;
    return nullptr;
}

int ClMSISet::CompareAll()
{
    for (ClMSIGroup *group : GetVector())
        group->Compare(nullptr);
    return 1;
}

// A group that is not in this set matches nothing, yet the result is still 1.
int ClMSISet::Recompute(ClMSIGroup *group)
{
    for (ClMSIGroup *g : GetVector())
        if (!group || g == group) {
            // The dye ratios read the comparison records, so they must follow the rebuild.
            g->Recompute();
            g->ComputeDyeRatios();
        }
    return 1;
}

void ClMSISet::ComputeDyeRatios()
{
    for (ClMSIGroup *group : GetVector())
        group->ComputeDyeRatios();
}

int ApplyMSIGroupRows(ClMSISet &set, const TSampleGroupRows &rows, const std::vector<ClSample *> &samples,
                      ClPanel *panel, bool withPrefixes)
{
    set.Clear();
    if (rows.empty()) {
        const auto first =
            std::find_if(samples.begin(), samples.end(), [](const ClSample *s) { return s && !s->Status.Disabled; });
        if (first == samples.end())
            return 0;
        ClMSIGroup *group = set.GetOrCreateGroup(*first);
        // Null entries are ignored by CreateUnit. Disabled samples after the reference do get a
        // unit here, and classification leaves them undecided.
        for (auto it = first + 1; it != samples.end(); ++it)
            group->CreateUnit(*it);
        group->SetPanel(panel);
        group->BuildCompareSites();
        return 0;
    }
    // Names and enabled samples are filled side by side, so an index found in one is valid in the
    // other.
    std::vector<ClSample *> enabled;
    std::vector<std::string> names;
    for (ClSample *s : samples)
        if (s && !s->Status.Disabled) {
            enabled.push_back(s);
            names.push_back(s->GetDisplayName(withPrefixes));
        }
    int missing = 0;
    for (const std::vector<std::string> &row : rows) {
        // An empty row has no reference and counts as missing too.
        const int reference = row.empty() ? -1 : FindTextIndex(names, row.front());
        if (reference < 0) {
            ++missing;
            continue;
        }
        // Rows naming the same reference extend one group instead of making a second.
        ClMSIGroup *group = set.GetOrCreateGroup(enabled[size_t(reference)]);
        for (size_t f = 1; f < row.size(); ++f) {
            // A sample named again in the group (or the reference named as a
            // member) keeps its one unit.
            const int member = FindTextIndex(names, row[f]);
            // Unknown member names are skipped without being counted; only references add to the
            // returned number.
            if (member >= 0 && !group->FindUnit(enabled[size_t(member)]))
                group->CreateUnit(enabled[size_t(member)]);
        }
    }
    // Sites are built once all rows are read, because a later row can still add units to an
    // earlier group.
    for (ClMSIGroup *group : set.GetVector()) {
        group->SetPanel(panel);
        group->BuildCompareSites();
    }
    return missing;
}
