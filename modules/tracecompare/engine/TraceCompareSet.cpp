/*
 * Compares a set of units with one reference: it picks or takes the reference, builds the site
 * list all units share, and has each unit compare itself on it. SetReference finds the reference
 * unit, takes its sample's panel and rebuilds the sites; Compare then fills the units' data, which
 * UpdateSiteStatistics reads back by site position. Rebuilding the sites therefore calls for a new
 * Compare. The synthetic unit is kept outside the unit list and deleted by hand, so pointers to it
 * in the reference block must be cleared or replaced whenever it goes.
 */
#include "modules/tracecompare/engine/TraceCompareSet.h"

#include "analysis/core/Interpolation.h"
#include "analysis/core/PeakFinding.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

constexpr int SyntheticMemberLimit = 32;
constexpr int AnalysisTypeMLPA = 3;

// What a candidate brings to the reference choice: the heights of its data in the scoring dye.
std::vector<float> ScoringValues(const ClTraceCompareUnit &unit, int dye)
{
    // A datum without a peak adds 0 instead of being skipped, so position k stays comparable
    // between units. PairScore and the deviation sum in SelectReferenceSample depend on that.
    std::vector<float> values;
    for (const St_CompareData *datum : unit.GetCompareDataList().GetVector())
        if (datum->Site->Dye == dye)
            values.push_back(datum->ComparePeak ? datum->ComparePeak->HeightUnits : 0.0f);
    return values;
}

// Scores how steady the ratios b/a are over the positions both lists have. The caller lends
// scratch so that its memory is reused from pair to pair.
float PairScore(const std::vector<float> &a, const std::vector<float> &b, std::vector<float> &scratch)
{
    scratch.clear();
    const size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; ++k)
        scratch.push_back(SafeRatio(a[k], b[k]));
    return ConsistencyScore(scratch);
}

} // namespace

// Gives b / a, so (2, 1) is 0.5. With a nil the result is 999 when b has signal and 0 when both
// are nil, so no division by zero can occur.
float SafeRatio(float a, float b)
{
    if (a >= 1e-6f)
        return b / a;
    return b >= 1e-6f ? 999.0f : 0.0f;
}

ClTraceCompareSet::ClTraceCompareSet(ClSample *reference) { SetReference(reference); }

ClTraceCompareSet::~ClTraceCompareSet()
{
    // The reference may be the unit deleted here, so the pointers to it are cleared as well.
    delete SyntheticUnit;
    SyntheticUnit = nullptr;
    Reference.ReferenceUnit = nullptr;
    Reference.ReferencePeaks = nullptr;
}

void ClTraceCompareSet::OnClear()
{
    // The reference goes first because this deletes the unit built on the synthetic sample before
    // that sample is emptied.
    SetReference(nullptr);
    SyntheticSample.Clear();
}

ClTraceCompareUnit *ClTraceCompareSet::MakeUnit(ClSample *sample)
{
    // The unit is given the addresses of this set's options and reference block, so the set must
    // outlive it. The caller owns the result.
    return new ClTraceCompareUnit(&Option, sample, &Reference);
}

void ClTraceCompareSet::OnAdd(ClTraceCompareUnit *unit)
{
    // Caches are keyed by sample, so a new unit for the same sample finds the former lane traces.
    // The unit gets the address of the map entry, which must stay in place as long as the unit
    // does.
    if (unit && unit->GetSample())
        unit->ShareLaneTraceCache(&LaneTraceCaches[unit->GetSample()]);
}

void ClTraceCompareSet::Compare(ClSample *sample)
{
    if (sample) {
        if (ClTraceCompareUnit *unit = FindUnit(sample))
            unit->Compare();
        return;
    }
    // Drops the caches of samples that no longer have a unit. Entries with a unit must stay, since
    // the unit holds their address. This runs only in the full pass, not for a single sample.
    for (auto it = LaneTraceCaches.begin(); it != LaneTraceCaches.end();)
        it = FindUnit(it->first) ? std::next(it) : LaneTraceCaches.erase(it);
    for (ClTraceCompareUnit *unit : GetVector())
        unit->Compare();
}

ClTraceCompareUnit *ClTraceCompareSet::CreateUnit(ClSample *sample)
{
    ClTraceCompareUnit *unit = MakeUnit(sample);
    unit->BuildComparePeaks();
    AddUnit(unit);
    // Samples beyond the limit, or not sized, still get a unit but do not shape the synthetic
    // sample.
    if (sample && sample->IsSized() && int(SyntheticSample.Members.size()) < SyntheticMemberLimit)
        SyntheticSample.AddSample(sample, false);
    return unit;
}

int ClTraceCompareSet::GetCandidates(std::vector<ClTraceCompareUnit *> &list, int limit)
{
    list.clear();
    for (ClTraceCompareUnit *unit : GetVector()) {
        if (!unit->IsUnnormalised || !unit->IsValidSample)
            continue;
        list.push_back(unit);
        if (int(list.size()) > limit)
            break;
    }
    return int(list.size());
}

ClTraceCompareUnit *ClTraceCompareSet::FindUnit(const ClSample *sample) const
{
    // The synthetic unit is not in the list searched below. The result is null until that unit has
    // been made.
    if (sample && sample == &SyntheticSample)
        return SyntheticUnit;
    for (ClTraceCompareUnit *unit : GetVector())
        if (unit->GetSample() == sample)
            return unit;
    return nullptr;
}

void ClTraceCompareSet::SetReference(ClSample *sample)
{
    // The reference pointers and the sites' peaks may lead into the synthetic unit, so all are
    // cleared before it is deleted.
    Reference.ReferenceUnit = nullptr;
    Reference.ReferencePeaks = nullptr;
    for (St_CompareSite *site : Reference.Sites.GetVector())
        site->ReferencePeak = nullptr;
    delete SyntheticUnit;
    SyntheticUnit = nullptr;
    if (sample && sample == &SyntheticSample) {
        // The unit is made anew each time, and its peaks must exist before BuildCompareSites reads
        // them below.
        SyntheticSample.Build();
        SyntheticUnit = MakeUnit(&SyntheticSample);
        SyntheticUnit->BuildComparePeaks();
    }
    Reference.ReferenceUnit = FindUnit(sample);
    // This points at the unit's own list, so a rebuild of its peaks shows here, but the peaks held
    // by the sites then need BuildCompareSites again.
    Reference.ReferencePeaks = Reference.ReferenceUnit ? &Reference.ReferenceUnit->GetComparePeaks() : nullptr;
    SetPanel(sample ? sample->Panel : nullptr);
    BuildCompareSites();
}

void ClTraceCompareSet::AutoSelectReference()
{
    if (ClSample *sample = SelectReferenceSample())
        SetReference(sample);
}

St_CompareSite *ClTraceCompareSet::NewSiteFromPeak(const St_ComparePeak &peak)
{
    St_CompareSite *site = Reference.Sites.New();
    const double s = peak.GetSize();
    site->Dye = peak.GetDye();
    // Sizes are whole tenths of a bp, rounded. A peak at 150.2 with windows of 1 bp gives 1502,
    // 1492 and 1512.
    site->Size = TruncToInt32(s * 10.0 + 0.5);
    site->Low = TruncToInt32((s - Option.LeftWindow) * 10.0 + 0.5);
    site->High = TruncToInt32((s + Option.RightWindow) * 10.0 + 0.5);
    return site;
}

void ClTraceCompareSet::SortCompareSites()
{
    std::vector<St_CompareSite *> &sites = Reference.Sites.GetVector();
    // The binary search in BuildCompareSites needs ascending size within a dye. The sort is
    // stable, so sites of equal dye and size keep their order.
    std::stable_sort(sites.begin(), sites.end(), [](const St_CompareSite *a, const St_CompareSite *b) {
        return a->Dye != b->Dye ? a->Dye < b->Dye : a->Size < b->Size;
    });
}

void ClTraceCompareSet::BuildCompareSites()
{
    // Data from an earlier comparison refer to the sites dropped here and must be built again
    // before they are read.
    Reference.Sites.Clear();
    std::vector<St_ComparePeak *> unplaced;
    // These types open a window for each peak that no site holds. The MLPA types stay with the
    // panel's bins and leave such peaks out.
    const bool freeSites = Option.CompareType == ctPoissonDifference || Option.CompareType == ctGenoType;
    ClPointerArray<St_ComparePeak> *referencePeaks = Reference.ReferenceUnit ? Reference.ReferencePeaks : nullptr;
    if (Panel) {
        for (ClLocus *locus : Panel->Loci.GetVector())
            for (St_Allele *bin : locus->GetVector())
                Reference.Sites.New()->SetBin(bin);
        if (referencePeaks) {
            std::vector<St_CompareSite *> holding;
            for (St_ComparePeak *p : referencePeaks->GetVector()) {
                const float s = p->GetSize();
                holding.clear();
                for (St_CompareSite *site : Reference.Sites.GetVector())
                    if (site->Dye == p->GetDye() && site->GetLow() <= s && s <= site->GetHigh())
                        holding.push_back(site);
                if (holding.empty()) {
                    unplaced.push_back(p);
                    continue;
                }
                St_CompareSite *taker = nullptr;
                // Where bins overlap, the one whose label equals the peak's allele name wins, even
                // if another is nearer.
                for (St_CompareSite *site : holding)
                    if (site->GetLabel() == p->Peak->AlleleName) {
                        taker = site;
                        break;
                    }
                // Without a name match the nearest centre wins: a peak at 120.4 goes to 120.0
                // rather than 121.0. On a tie the earlier site stays.
                if (!taker)
                    for (St_CompareSite *site : holding)
                        if (!taker || std::fabs(site->GetSize() - s) < std::fabs(taker->GetSize() - s))
                            taker = site;
                // If several reference peaks choose the same site, the last one in the list holds
                // it.
                taker->ReferencePeak = p;
            }
        }
    } else if (referencePeaks) {
        unplaced = referencePeaks->GetVector();
    }
    if (freeSites)
        for (St_ComparePeak *p : unplaced)
            NewSiteFromPeak(*p)->ReferencePeak = p;
    // Per dye, the sites in list order with their bounds (bp); once the list is
    // sorted, the sorted part of each dye is searched by centre, and the sites
    // a unit adds (at the end) one by one.
    struct St_Window {
        St_CompareSite *site;
        float centre, low, high;
    };
    struct St_DyeWindows {
        std::vector<St_Window> list;
        size_t sortedCount = 0;
        float maxLeft = 0.0f, maxRight = 0.0f; // largest extents of a window around its centre
    };
    std::vector<St_DyeWindows> windows;
    bool sorted = false;
    const auto index = [&]() {
        windows.assign(CompareDyeCount, {});
        for (St_CompareSite *site : Reference.Sites.GetVector()) {
            if (site->Dye < 0 || site->Dye >= CompareDyeCount)
                continue;
            St_DyeWindows &w = windows[size_t(site->Dye)];
            const St_Window window{site, float(site->Size) * 0.1f, site->GetLow(), site->GetHigh()};
            w.list.push_back(window);
            w.maxLeft = std::max(w.maxLeft, window.centre - window.low);
            w.maxRight = std::max(w.maxRight, window.high - window.centre);
        }
        // Before the first sort the count is 0, which makes findHolder scan the whole list instead
        // of searching unsorted centres.
        for (St_DyeWindows &w : windows)
            w.sortedCount = sorted ? w.list.size() : 0;
    };
    // Finds the first window around s, with both edges excluded. If the widest extents are 1 bp on
    // each side and s is 150.2, only centres from 149.19 to 151.21 are tried; the 0.01 allows for
    // float rounding.
    const auto findHolder = [&](const St_DyeWindows &w, float s) -> St_CompareSite * {
        size_t from = 0;
        if (w.sortedCount > 0) {
            // A window holding s has its centre within (s - maxRight, s + maxLeft).
            const float first = s - w.maxRight - 0.01f, last = s + w.maxLeft + 0.01f;
            const auto begin = w.list.begin(), end = begin + std::ptrdiff_t(w.sortedCount);
            auto it = std::lower_bound(begin, end, first,
                                       [](const St_Window &a, float value) { return a.centre < value; });
            for (; it != end && it->centre <= last; ++it)
                if (it->low < s && s < it->high)
                    return it->site;
            // Windows appended since the last sort lie behind the sorted part and are scanned
            // singly.
            from = w.sortedCount;
        }
        for (size_t k = from; k < w.list.size(); ++k)
            if (w.list[k].low < s && s < w.list[k].high)
                return w.list[k].site;
        return nullptr;
    };
    index();
    for (ClTraceCompareUnit *unit : GetVector()) {
        bool added = false;
        for (St_ComparePeak *q : unit->GetComparePeaks().GetVector()) {
            const int dye = q->GetDye();
            // Also keeps out the -1 of a compare peak without an allele peak, which would index
            // outside the windows.
            if (dye < 0 || dye >= CompareDyeCount)
                continue;
            const float s = q->GetSize();
            St_CompareSite *holder = findHolder(windows[size_t(dye)], s);
            // The first unheld peak opens a site that later ones join: 150.2 opens 149.2 to 151.2,
            // and a peak at 150.9 in the next unit falls into it.
            if (!holder && freeSites) {
                holder = NewSiteFromPeak(*q);
                // Listed at once, so the unit's next peaks can find the new site before the list
                // is sorted.
                windows[size_t(dye)].list.push_back(
                    {holder, float(holder->Size) * 0.1f, holder->GetLow(), holder->GetHigh()});
                added = true;
            }
            if (holder)
                holder->HasSamplePeak = true;
        }
        // Sorting a sorted list (stable) changes nothing: only new sites need it.
        if (!sorted || added) {
            SortCompareSites();
            sorted = true;
            // The windows were listed in the old order, so they are laid out again after the sort.
            index();
        }
    }
}

ClSample *ClTraceCompareSet::SelectReferenceSample()
{
    // Without a synthetic sample every pair of candidates is scored, which grows with the square
    // of their number. The synthetic sample scores each candidate once, so more are admitted then.
    int limit = 50;
    bool withSynthetic = false;
    if (!SyntheticSample.Members.empty() && AnalysisType == AnalysisTypeMLPA) {
        // Read before Build, which may change the flag.
        const bool rebuilt = SyntheticSample.NeedsRebuild;
        if (SyntheticSample.Build()) {
            limit = 200;
            withSynthetic = true;
            // A rebuilt synthetic reference has new peaks: its unit and the sites follow them.
            if (rebuilt && Reference.ReferenceUnit && Reference.ReferenceUnit == SyntheticUnit)
                SetReference(&SyntheticSample);
        }
    }
    std::vector<ClTraceCompareUnit *> candidates;
    GetCandidates(candidates, limit);
    if (candidates.empty())
        return nullptr;
    if (candidates.size() == 1)
        return candidates.front()->GetSample();
    // Brings all units' data onto the current sites, so that the value lists taken below match by
    // position.
    for (ClTraceCompareUnit *unit : GetVector())
        unit->BuildCompareData();
    const ClPanel *panel = nullptr;
    for (ClTraceCompareUnit *unit : GetVector())
        if (unit->GetSample() && unit->GetSample()->Panel) {
            panel = unit->GetSample()->Panel;
            break;
        }
    if (!panel)
        return nullptr;
    // Only the dye of the panel's first locus takes part in the scoring; a panel without loci uses
    // dye 0.
    const int dye = panel->Loci.GetCount() > 0 ? panel->Loci.GetItem(0)->DyeIndex : 0;
    const size_t n = candidates.size();
    std::vector<std::vector<float>> values(n);
    for (size_t i = 0; i < n; ++i)
        values[i] = ScoringValues(*candidates[i], dye);
    std::vector<float> scores(n, 0.0f), scratch;
    if (withSynthetic) {
        ClTraceCompareUnit *scorer = nullptr;
        std::unique_ptr<ClTraceCompareUnit> temporary;
        if (Reference.ReferenceUnit && Reference.ReferenceUnit == SyntheticUnit) {
            // The synthetic sample is the reference: its unit stays, a scratch unit scores.
            temporary.reset(MakeUnit(&SyntheticSample));
            scorer = temporary.get();
        } else {
            // The synthetic unit is not the reference in this branch, so the reference block holds
            // no pointer to what is deleted.
            delete SyntheticUnit;
            SyntheticUnit = MakeUnit(&SyntheticSample);
            scorer = SyntheticUnit;
        }
        scorer->BuildComparePeaks();
        scorer->BuildCompareData();
        const std::vector<float> f = ScoringValues(*scorer, dye);
        for (size_t r = 0; r < n; ++r)
            scores[r] = PairScore(f, values[r], scratch);
    } else {
        // Each candidate's score is the sum over its pairings with all the others.
        for (size_t r = 0; r < n; ++r)
            for (size_t c = 0; c < n; ++c)
                if (c != r)
                    scores[r] += PairScore(values[r], values[c], scratch);
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Highest score first; equal scores keep the order of the units.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });
    if (Option.IsLuminex)
        return candidates[order.front()]->GetSample();
    // The best 30 percent go on to the deviation test, but at least 10 or all there are: 50
    // candidates give 15, 20 give 10 and 6 give 6.
    size_t m = size_t(TruncToInt32(double(n) * 0.3 + 0.5));
    if (m < 10)
        m = std::min(n, size_t(10));
    double best = 1e17;
    ClSample *result = nullptr;
    for (size_t i = 0; i < m; ++i) {
        const size_t c = order[i];
        double deviation = 0.0;
        for (size_t o = 0; o < n; ++o) {
            if (o == c)
                continue;
            const size_t count = std::min(values[c].size(), values[o].size());
            for (size_t k = 0; k < count; ++k) {
                double q = SafeRatio(values[c][k], values[o][k]);
                // Folds the ratio so that direction does not matter: 2 and 0.5 both add 0.25.
                if (q > 1.0)
                    q = 1.0 / q;
                // Skips the 0 that stands for no signal in the other candidate. Signal missing
                // only in this candidate gives 999, folded to about 0.001001, which just passes
                // and adds nearly 1.
                if (q > 0.001)
                    deviation += (q - 1.0) * (q - 1.0);
            }
        }
        // The strict comparison leaves a tie with the candidate of the higher consistency score,
        // which comes first in the order.
        if (deviation < best) {
            best = deviation;
            result = candidates[c]->GetSample();
        }
    }
    return result;
}

int ClTraceCompareSet::Recompute()
{
    // The order matters: sites are built from the peaks, and the comparison runs on the sites. A
    // synthetic reference unit is outside this list and keeps its peaks.
    for (ClTraceCompareUnit *unit : GetVector())
        unit->BuildComparePeaks();
    BuildCompareSites();
    Compare(nullptr);
    return 1;
}

void ClTraceCompareSet::UpdateSiteStatistics()
{
    std::vector<float> ratios;
    const std::vector<St_CompareSite *> &sites = Reference.Sites.GetVector();
    for (size_t i = 0; i < sites.size(); ++i) {
        St_CompareSite *site = sites[i];
        ratios.clear();
        for (const ClTraceCompareUnit *unit : GetVector()) {
            const ClPointerArray<St_CompareData> &data = unit->GetCompareDataList();
            if (int(i) >= data.GetCount())
                continue;
            const St_CompareData *datum = data.GetItem(int(i));
            // Asking for both peaks keeps out the ratios that only mark a missing peak, which
            // would distort the mean.
            if (datum->ComparePeak && site->ReferencePeak && !IsNoRatioValue(datum->Ratio))
                ratios.push_back(datum->Ratio);
        }
        site->RatioCount = int(ratios.size());
        site->RatioMedian = site->RatioMean = site->RatioSE = 0.0f;
        // With fewer than 3 ratios the statistics stay 0, while RatioCount still tells how many
        // there were.
        if (ratios.size() < 3)
            continue;
        const float variance = MeanAndVariance(ratios.data(), int(ratios.size()), site->RatioMean);
        // Standard error of the mean: a variance of 0.04 over 4 ratios gives 0.1.
        site->RatioSE = std::sqrt(variance / float(ratios.size()));
        site->RatioMedian = GetPercentile(ratios, 50.0f);
    }
}

void ClTraceCompareSet::RebuildSyntheticReference()
{
    // A copy is needed because Clear empties the member list being walked.
    const std::vector<ClSample *> former = SyntheticSample.Members;
    SyntheticSample.Clear();
    for (ClSample *sample : former) {
        const ClTraceCompareUnit *unit = FindUnit(sample);
        // A member whose unit is gone, or whose consistency class is above 0, is not taken back.
        if (unit && unit->ConsistencyClass() <= 0)
            SyntheticSample.AddSample(sample, false);
    }
    // Only the sample is rebuilt; SetReference has to follow for a synthetic unit with the new
    // peaks.
    SyntheticSample.Build();
}

void ClTraceCompareSet::NormalizeToReference(const std::vector<ClTraceCompareUnit *> *units)
{
    // In population mode the units are measured against the reference, so it is normalised on its
    // own curves first; without a reference unit nothing is done. A null list means all units.
    if (Option.NormalizeBy == 1) {
        if (!Reference.ReferenceUnit)
            return;
        Reference.ReferenceUnit->NormalizeOnOwnCurves(false);
    }
    for (ClTraceCompareUnit *unit : units ? *units : GetVector())
        unit->NormalizeToReference();
}

void ClTraceCompareSet::NormalizeEachUnit(const std::vector<ClTraceCompareUnit *> *units)
{
    // The flag is true when the internal control probes are the basis.
    for (ClTraceCompareUnit *unit : units ? *units : GetVector())
        unit->NormalizeOnOwnCurves(Option.NormalizeBy == 0);
}

int ClTraceCompareSet::GetEnabledUnits(std::vector<ClTraceCompareUnit *> &list) const
{
    list.clear();
    for (ClTraceCompareUnit *unit : GetVector())
        if (unit->GetSample() && !unit->GetSample()->Status.Disabled)
            list.push_back(unit);
    return int(list.size());
}

// The base constructor has already run with the default options; the settings replace them here,
// before units are added.
ClMLPACompareSet::ClMLPACompareSet() : ClTraceCompareSet(nullptr) { Option.LoadFromSettings(); }

// Changes made to the options go back to the shared settings when the set ends. If several sets
// are alive, the last one destroyed decides.
ClMLPACompareSet::~ClMLPACompareSet() { Option.StoreToSettings(); }
