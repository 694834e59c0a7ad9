/*
 * Compares the peaks of one sample with the sites of a shared reference. Allele peaks are first
 * wrapped as compare peaks. Compare then gives each site at most one of them, derives a ratio or a
 * Poisson difference, fits a regression per dye where that type is chosen, and ends with classes
 * and statistics. Compare does not build the peaks itself, so they must be built beforehand and
 * again after the allele peaks change. Data, sites and peaks refer to one another by pointer, and
 * the per-dye index lists link the regression points back to the data.
 */
#include "modules/tracecompare/engine/TraceCompareUnit.h"

#include "analysis/core/Interpolation.h"
#include "analysis/core/PeakFinding.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"

#include <algorithm>
#include <cmath>

// AdjustByControl is read from the parameter, not from the member Option, which is declared later
// and so not yet set at that point. A null option is accepted here, but Compare, Classify and
// ComputeDyeStatistics dereference it.
ClTraceCompareUnit::ClTraceCompareUnit(St_TraceCompareOption *option, ClSample *sample,
                                       St_CompareReference *reference)
    : AdjustByControl(option && option->AdjustByControl), Sample(sample), Reference(reference), Option(option)
{
}

ClTraceCompareUnit::~ClTraceCompareUnit() = default;

// Answers true when there is nothing to compare: no sample, no reference sample or a dye out of
// range. Only a proven mismatch therefore costs a dye its ratios.
bool ClTraceCompareUnit::DyeOnReferenceScale(int dye) const
{
    const ClSample *reference = Reference ? Reference->GetReferenceSample() : nullptr;
    if (!Sample || !reference || dye < 0 || dye >= CompareDyeCount)
        return true;
    // The flags are compared as set or not set, so two different nonzero values count as the same
    // scale.
    return (Sample->Status.DyeFlags[dye] != 0) == (reference->Status.DyeFlags[dye] != 0);
}

// Capped at CompareDyeCount because the per-dye arrays have that fixed size: a trace matrix of six
// rows gives 5.
int ClTraceCompareUnit::ChannelCount() const
{
    return Sample ? std::min(Sample->AlleleData.Traces.GetRowCount(), CompareDyeCount) : 0;
}

namespace {

// ScorePeaks is given an integer trace, so the float row is converted point by point. A matrix
// without columns gives an empty vector, which the caller skips.
std::vector<int> IntegerRow(const DynMatrix &traces, int row)
{
    const int n = traces.GetColCount();
    std::vector<int> out(size_t(std::max(n, 0)));
    const float *r = traces.GetRow(row);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = TruncToInt32(r[i]);
    return out;
}

} // namespace

void ClTraceCompareUnit::BuildComparePeaks()
{
    if (!Sample) {
        ComparePeaks.Clear();
        AllelePeakStamp = 0;
        return;
    }
    // This call resets the stamp to 0, so the stamp can only be taken after it. A derived unit
    // that passes its own list straight to BuildComparePeaksFrom keeps stamp 0, and
    // HasCurrentPeaks then answers false.
    BuildComparePeaksFrom(Sample->AlleleData.AllelePeaks.GetVector());
    AllelePeakStamp = Sample->AlleleData.AllelePeaks.Stamp();
}

// Stamp 0 means that no table was recorded. A disabled sample still counts as current after
// BuildComparePeaks, with an empty peak list.
bool ClTraceCompareUnit::HasCurrentPeaks() const
{
    return Sample && AllelePeakStamp != 0 && AllelePeakStamp == Sample->AlleleData.AllelePeaks.Stamp();
}

// CompareData and GainPeaks still refer to the former peak records after this, so Compare has to
// run before either is read again. Clearing the scored flag makes the next Poisson comparison
// score the new peaks.
void ClTraceCompareUnit::BuildComparePeaksFrom(const std::vector<St_AllelePeak *> &allelePeaks)
{
    ComparePeaks.Clear();
    PeakProbabilitiesScored = false;
    AllelePeakStamp = 0;
    if (!Sample || Sample->Status.Disabled)
        return;
    // This count is not capped: a peak of a dye beyond CompareDyeCount gets a record too, but
    // BuildCompareData leaves it out of the matching.
    const int channels = Sample->AlleleData.Traces.GetRowCount();
    std::vector<St_ComparePeak *> dyePeaks;
    for (int d = 0; d < channels; ++d) {
        dyePeaks.clear();
        double areaSum = 0.0;
        for (St_AllelePeak *p : allelePeaks) {
            if (p->Dye != d || p->Deleted)
                continue;
            // This changes the sample's own allele peak, not just the copy. It also keeps a
            // negative height out of the square root below, which would give NaN.
            if (p->Height <= 0)
                p->Height = 0;
            St_ComparePeak *c = ComparePeaks.New();
            c->Peak = p;
            c->Height = float(p->Height);
            c->Area = float(p->Area);
            c->HeightUnits = c->Height / CompareIntensityUnit;
            // The regression works on this root when it quantifies by height; the plain ratio uses
            // HeightUnits.
            c->RootHeight = std::sqrt(c->HeightUnits);
            areaSum += c->Area;
            dyePeaks.push_back(c);
        }
        // A second pass is needed because the dye's total is known only now. Areas 300 and 100
        // give fractions 0.75 and 0.25; a total of 0 or less gives 0 for the whole dye.
        for (St_ComparePeak *c : dyePeaks)
            c->AreaFraction = areaSum > 0.0 ? float(c->Area / areaSum) : 0.0f;
    }
}

void ClTraceCompareUnit::ScorePeakProbabilities()
{
    if (PeakProbabilitiesScored)
        return;
    // Set before the work, so a unit without a sample or with an empty trace is not tried again
    // until its peaks are rebuilt.
    PeakProbabilitiesScored = true;
    if (!Sample)
        return;
    const ClAlleleData &layer = Sample->AlleleData;
    const int channels = layer.Traces.GetRowCount();
    // The peaks of a dye together, in list order, as they were built.
    std::vector<St_ComparePeak *> dyePeaks;
    // Positions, probabilities and dyePeaks run in parallel: entry k of each belongs to the same
    // peak, which is how the results find their way back.
    std::vector<int> positions;
    std::vector<float> scores, probabilities;
    for (int d = 0; d < channels; ++d) {
        dyePeaks.clear();
        positions.clear();
        for (St_ComparePeak *c : ComparePeaks.GetVector())
            if (c->Peak && c->Peak->Dye == d) {
                dyePeaks.push_back(c);
                positions.push_back(c->Peak->Position);
            }
        if (dyePeaks.empty())
            continue;
        const std::vector<int> trace = IntegerRow(layer.Traces, d);
        if (trace.empty())
            continue;
        probabilities.assign(positions.size(), 0.0f);
        ScorePeaks(trace, layer.DataStart, layer.DataEnd, positions, scores, probabilities);
        for (size_t k = 0; k < dyePeaks.size(); ++k)
            dyePeaks[k]->Probability = probabilities[k];
    }
}

void ClTraceCompareUnit::BuildCompareData()
{
    if (!Reference) {
        CompareData.Clear();
        return;
    }
    // The records are reused: one per site, each reset to a new datum.
    const std::vector<St_CompareSite *> &sites = Reference->Sites.GetVector();
    // Datum i belongs to site i, so the list is brought to the length of the site list before the
    // matching loop.
    while (CompareData.GetCount() > int(sites.size()))
        CompareData.DeleteAt(CompareData.GetCount() - 1);
    while (CompareData.GetCount() < int(sites.size()))
        CompareData.New();
    struct St_Candidate {
        float size;
        int index;
    };
    std::vector<St_Candidate> byDye[CompareDyeCount];
    const std::vector<St_ComparePeak *> &peaks = ComparePeaks.GetVector();
    for (size_t k = 0; k < peaks.size(); ++k) {
        // Peaks outlive a comparison, so the mark left by the previous one must be cleared.
        peaks[k]->Matched = false;
        const int d = peaks[k]->GetDye();
        if (d >= 0 && d < CompareDyeCount)
            byDye[d].push_back({peaks[k]->GetSize(), int(k)});
    }
    // By size, so that a site looks only at the peaks of its window.
    for (auto &list : byDye)
        std::stable_sort(list.begin(), list.end(),
                         [](const St_Candidate &a, const St_Candidate &b) { return a.size < b.size; });
    // For each peak, the datum that holds it so far and how far that site's centre lies from it; a
    // later, nearer site can then take the peak over.
    struct St_Hold {
        St_CompareData *datum = nullptr;
        float distance = 0.0f;
    };
    std::vector<St_Hold> holds(peaks.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        St_CompareSite *site = sites[i];
        St_CompareData *datum = CompareData.GetItem(int(i));
        *datum = St_CompareData();
        datum->Site = site;
        // A site of an unknown dye keeps its empty datum, so that the indexes still agree with the
        // site list.
        if (site->Dye < 0 || site->Dye >= CompareDyeCount)
            continue;
        const float low = site->GetLow(), high = site->GetHigh(), centre = site->GetSize();
        int best = -1;
        float bestDistance = 0.0f;
        const std::vector<St_Candidate> &candidates = byDye[site->Dye];
        // Both ends of the window are exclusive: the search starts above low and the loop stops at
        // high. With a window of 100 to 102, centre 101 and peaks at 100, 100.8, 101.5 and 102,
        // only the middle two are looked at and 100.8 wins with distance 0.2.
        auto it = std::upper_bound(candidates.begin(), candidates.end(), low,
                                   [](float value, const St_Candidate &c) { return value < c.size; });
        for (; it != candidates.end() && it->size < high; ++it) {
            // The nearest peak; of equal distances the first in list order.
            const float distance = std::fabs(it->size - centre);
            // Candidates are sorted by size, so the index has to be compared to settle a tie by
            // list order.
            if (best < 0 || distance < bestDistance || (distance == bestDistance && it->index < best)) {
                best = it->index;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue;
        St_Hold &hold = holds[size_t(best)];
        // The strict comparison leaves the peak with the earlier site on a tie. Take sites at 100
        // and 101 whose windows both hold a peak at 100.7: the first takes it at distance 0.7, the
        // second takes it over at 0.3. The first is then left without a peak; it does not go back
        // to its second-nearest candidate.
        if (!hold.datum || hold.distance > bestDistance) {
            if (hold.datum)
                hold.datum->ComparePeak = nullptr;
            hold.datum = datum;
            hold.distance = bestDistance;
            datum->ComparePeak = peaks[size_t(best)];
            peaks[size_t(best)]->Matched = true;
        }
    }
    // Cleared first, so that a request left by an earlier MLPA comparison does not survive a
    // change to another compare type.
    LaneScoresPending = false;
    if (Option && IsMLPACompareType(Option->CompareType)) {
        if (DefersLaneScores()) {
            LaneScoresPending = true;
        } else {
            ComputeLaneScores();
            UpdateValidity();
        }
    }
}

// Swapping the two peaks only changes the sign. Probabilities 0.8 and 0.4 give 0.16 / 0.80 = 0.2,
// and -0.2 the other way round. With one peak missing, the other's probability is the value,
// negative when the sample's peak is the missing one.
float PoissonDifference(const St_ComparePeak *sample, const St_ComparePeak *reference)
{
    if (!sample && !reference)
        return 0.0f;
    if (!sample)
        return -reference->Probability;
    if (!reference)
        return sample->Probability;
    const float s = sample->Probability, r = reference->Probability;
    const float sum = s * s + r * r;
    // Leaving here on a zero sum avoids a division by zero when both probabilities are 0.
    if (s == r || sum <= 0.0f)
        return 0.0f;
    const float v = (s - r) * (s - r) / sum;
    return s > r ? v : -v;
}

// The missing-peak cases come first, so the arithmetic below can rely on both peaks. CompareMethod
// 1 looks only at presence and gives 1 for a matched pair.
float PeakRatio(const St_TraceCompareOption &option, const St_ComparePeak *sample, const St_ComparePeak *reference)
{
    if (!sample && !reference)
        return RatioNoPeaks;
    if (!sample)
        return RatioReferenceOnly;
    if (!reference)
        return RatioSampleOnly;
    if (option.CompareMethod == 1)
        return 1.0f;
    float ratio;
    if (option.QuantifyBy == 1) {
        // A reference too small to divide by is treated as if it were absent. Otherwise a sample
        // area of 1500 against 1000 gives 1.5.
        if (reference->Area < 1.0f)
            return RatioSampleOnly;
        ratio = sample->Area / reference->Area;
    } else {
        if (reference->HeightUnits < 1e-6f)
            return RatioSampleOnly;
        ratio = sample->HeightUnits / reference->HeightUnits;
    }
    return std::isfinite(ratio) ? ratio : RatioNoValue;
}

// Writes only the value that the compare type uses; the genotype comparison needs none, as its
// class follows from which peaks are present.
void ComputeCompareDatum(St_CompareData &datum, const St_TraceCompareOption &option)
{
    const St_ComparePeak *reference = datum.Site ? datum.Site->ReferencePeak : nullptr;
    if (IsMLPACompareType(option.CompareType))
        datum.Ratio = PeakRatio(option, datum.ComparePeak, reference);
    else if (option.CompareType == ctPoissonDifference)
        datum.PoissonDiff = PoissonDifference(datum.ComparePeak, reference);
}

// The class is decided afresh from the datum's own values, whatever it was before. Limits are
// exclusive: a ratio exactly equal to MaxRatio or MinRatio stays ccEquivalent.
uint8_t ClassifyCompareDatum(St_CompareData &datum, const St_TraceCompareOption &option)
{
    datum.Class = ccEquivalent;
    if (IsMLPACompareType(option.CompareType)) {
        // Tested before the limits, so that a marker standing for a missing ratio is not measured
        // against them as a number.
        if (IsNoRatioValue(datum.Ratio))
            datum.Class = ccUnknown;
        else if (datum.Ratio > option.MaxRatio)
            datum.Class = ccGain;
        else if (datum.Ratio < option.MinRatio)
            datum.Class = ccLoss;
    } else if (option.CompareType == ctPoissonDifference) {
        if (datum.PoissonDiff > option.PoissonUpper)
            datum.Class = ccGain;
        else if (datum.PoissonDiff < option.PoissonLower)
            datum.Class = ccLoss;
    } else if (option.CompareType == ctGenoType) {
        // A site with neither peak, or with both, stays ccEquivalent.
        const bool hasReference = datum.Site && datum.Site->ReferencePeak;
        if (datum.ComparePeak && !hasReference)
            datum.Class = ccGain;
        else if (hasReference && !datum.ComparePeak)
            datum.Class = ccLoss;
    }
    return datum.Class;
}

int ClTraceCompareUnit::Classify()
{
    GainPeaks.clear();
    for (St_CompareData *datum : CompareData.GetVector()) {
        ClassifyCompareDatum(*datum, *Option);
        // A gain can be classed without a peak to show for it, so the pointer is checked before it
        // is listed.
        if (datum->Class == ccGain && datum->ComparePeak)
            GainPeaks.push_back(datum->ComparePeak);
    }
    return CompareData.GetCount();
}

void ClTraceCompareUnit::Compare()
{
    // Must come before the values are computed, because PoissonDifference reads the probabilities
    // of both sides. Peaks already scored are not scored again.
    if (Option->CompareType == ctPoissonDifference) {
        ScorePeakProbabilities();
        if (Reference && Reference->ReferenceUnit)
            Reference->ReferenceUnit->ScorePeakProbabilities();
    }
    BuildCompareData();
    bool onScale[CompareDyeCount];
    for (int d = 0; d < CompareDyeCount; ++d)
        onScale[d] = !IsMLPACompareType(Option->CompareType) || DyeOnReferenceScale(d);
    for (St_CompareData *datum : CompareData.GetVector()) {
        ComputeCompareDatum(*datum, *Option);
        const int d = datum->Site->Dye;
        // Replaces the ratio just computed, since intensities on different scales give a
        // meaningless quotient. It must happen before Classify reads the ratio.
        if (d >= 0 && d < CompareDyeCount && !onScale[d])
            datum->Ratio = RatioNoValue;
    }
    const std::vector<St_CompareData *> &data = CompareData.GetVector();
    if (Option->CompareType == ctMLPARatio) {
        for (auto &list : DyeDataIndex)
            list.clear();
        for (size_t i = 0; i < data.size(); ++i) {
            const int d = data[i]->Site->Dye;
            if (d >= 0 && d < CompareDyeCount)
                DyeDataIndex[d].push_back(int(i));
        }
    } else if (Option->CompareType == ctMLPARegression) {
        std::vector<float> xs[CompareDyeCount], ys[CompareDyeCount];
        std::vector<int> controls[CompareDyeCount];
        for (auto &list : DyeDataIndex)
            list.clear();
        // A missing peak counts as 0, so the site still contributes a point and the lists stay
        // parallel.
        const auto quantity = [this](const St_ComparePeak *c) {
            return c ? (Option->QuantifyBy == 1 ? c->Area : c->RootHeight) : 0.0f;
        };
        // For a dye, entry k of xs, ys, controls and DyeDataIndex describes one site.
        // ApplyRegressionStatus uses this to carry the result of point k back to its datum.
        for (size_t i = 0; i < data.size(); ++i) {
            const St_CompareSite *site = data[i]->Site;
            const int d = site->Dye;
            if (d < 0 || d >= CompareDyeCount)
                continue;
            xs[d].push_back(quantity(site->ReferencePeak));
            ys[d].push_back(quantity(data[i]->ComparePeak));
            DyeDataIndex[d].push_back(int(i));
            controls[d].push_back(site->IsControlProbe() ? 1 : 0);
        }
        // Heights enter the fit as square roots, so the ratio limits are rooted too: a height
        // ratio of 1.44 becomes 1.2 between roots. The lower bound of 0 keeps a negative limit
        // from giving NaN.
        const float low = std::sqrt(std::max(Option->MinRatio, 0.0f));
        const float high = std::sqrt(std::max(Option->MaxRatio, 0.0f));
        for (int d = 0; d < CompareDyeCount; ++d) {
            // Both fits are replaced before the checks below, so a dye that is skipped does not
            // keep the fit of an earlier comparison.
            Regressions[d] = ClIterativeRegression_Increment();
            OutlierRegressions[d] = ClIterativeRegression_Decrement();
            const int n = int(xs[d].size());
            // A line passes exactly through two points and leaves no residual to judge by, so a
            // fit needs at least three.
            if (n <= 2 || !onScale[d]) {
                for (int i : DyeDataIndex[d]) {
                    data[size_t(i)]->PValue = 0.0f;
                    data[size_t(i)]->Class = ccUnknown;
                }
                continue;
            }
            if (!Regressions[d].Calculate(xs[d].data(), ys[d].data(), controls[d].data(), n,
                                          Option->ConfidenceLimit, false, Option->UsePopulation,
                                          Option->PopulationStartRatio, Option->MinTDistance, low, high,
                                          Option->UseDosageRange, true))
                continue;
            if (Option->UseOutlierFilter && (Regressions[d].useAll || !Option->UsePopulation))
                OutlierRegressions[d].CalculateAll(xs[d].data(), ys[d].data(), n, Option->OutlierConfidence,
                                                   Option->OutlierProbeFraction, false, Option->MinTDistance,
                                                   low, high, Option->UseDosageRange);
            ApplyRegressionStatus(d);
        }
    }
    // The hook runs before the classes and statistics, so a derived unit that changes ratios here
    // has them taken into account.
    OnCompared();
    Classify();
    ComputeConsistencyScores();
    ComputeDyeStatistics();
    AdjustByControl = Option->AdjustByControl;
    // The ratios were just computed anew from the peaks, so no dye carries a control adjustment
    // any more.
    std::fill(std::begin(DyeAdjusted), std::end(DyeAdjusted), false);
    ResultsChanged = true;
}

void ClTraceCompareUnit::ApplyRegressionStatus(int d)
{
    if (d < 0 || d >= CompareDyeCount)
        return;
    const ClIterativeRegression &reg = Regressions[d];
    const ClIterativeRegression &outlier = OutlierRegressions[d];
    const std::vector<int> &index = DyeDataIndex[d];
    const bool onScale = DyeOnReferenceScale(d);
    for (size_t k = 0; k < index.size(); ++k) {
        // The method can be called outside Compare, when the stored indexes may no longer fit the
        // data list.
        if (index[k] < 0 || index[k] >= CompareData.GetCount())
            continue;
        St_CompareData *datum = CompareData.GetItem(index[k]);
        if (!onScale) {
            datum->PValue = 0.0f;
            datum->Class = ccUnknown;
            continue;
        }
        datum->PValue = k < reg.probability.size() ? reg.probability[k] : 0.0f;
        // The point status is stored as the class number unchanged, so the two numberings depend
        // on each other.
        datum->Class = uint8_t(reg.GetPointStatus(int(k)));
        if (Option->UseOutlierFilter && outlier.IsCalculated()) {
            const int s = outlier.GetPointStatus(int(k));
            // The outlier fit replaces the class only for these two statuses; with another one,
            // the result of the first fit stays.
            if (s == 1 || s == 3)
                datum->Class = uint8_t(s);
        }
    }
}

// The control fit is asked first, so a point it used as reference keeps role 1 even if the outlier
// fit puts it outside. A point without a stored status counts as invalid and gets role 3.
int ClTraceCompareUnit::RegressionPointRole(int d, int k) const
{
    if (d < 0 || d >= CompareDyeCount || k < 0)
        return 3;
    const ClIterativeRegression &reg = Regressions[d];
    const int status = size_t(k) < reg.status.size() ? reg.status[size_t(k)] : ClIterativeRegression::StatusInvalid;
    if (status == ClIterativeRegression::StatusReference)
        return 1;
    if (status == ClIterativeRegression::StatusOutside || status == ClIterativeRegression::StatusInvalid)
        return 3;
    const ClIterativeRegression &outlier = OutlierRegressions[d];
    if (outlier.IsCalculated() && size_t(k) < outlier.status.size() &&
        outlier.status[size_t(k)] == ClIterativeRegression::StatusOutside)
        return 3;
    return 2;
}

namespace {

struct St_Group {
    std::vector<float> values;
    // With no values only the count is written, so mean and error keep what the caller had. The
    // standard error is the root of variance over count: variance 0.04 over four values gives 0.1.
    void Store(float &mean, float &se, int &count) const
    {
        count = int(values.size());
        if (values.empty())
            return;
        const float variance = MeanAndVariance(values.data(), count, mean);
        se = std::sqrt(variance / float(count));
    }
};

} // namespace

void ClTraceCompareUnit::ComputeDyeStatistics()
{
    const int type = Option->CompareType;
    for (int d = 0; d < CompareDyeCount; ++d) {
        St_DyeStatistics &s = DyeStats[d];
        s = St_DyeStatistics();
        s.CompareType = type;
        St_Group all, control, test, normal;
        if (type == ctMLPARatio) {
            s.Slope = 0.0f;
            // Ratios have no fitted line, so a flat one midway between the limits stands in: 0.7
            // and 1.3 give 1.0.
            s.Intercept = (Option->MinRatio + Option->MaxRatio) / 2.0f;
            for (const St_CompareData *datum : CompareData.GetVector()) {
                if (datum->Site->Dye != d)
                    continue;
                ++s.CountAll;
                const float r = datum->Ratio;
                // Written as a negated range so that NaN is skipped as well, since comparisons
                // with NaN are false.
                if (!(r >= 0.001f && r <= 999.0f))
                    continue;
                all.values.push_back(r);
                if (datum->Site->IsControlProbe()) {
                    control.values.push_back(r);
                } else {
                    test.values.push_back(r);
                    if (Option->MinRatio < r && r < Option->MaxRatio)
                        normal.values.push_back(r);
                }
            }
        } else if (type == ctMLPARegression) {
            const ClIterativeRegression &reg = Regressions[d];
            s.Slope = reg.a;
            s.Intercept = reg.b;
            s.ResidualSD = reg.sd;
            s.CountAll = int(reg.x.size());
            for (size_t k = 0; k < reg.x.size() && k < reg.y.size(); ++k) {
                const float x = reg.x[k], y = reg.y[k];
                // Missing peaks entered the fit as 0; their distance from the line would distort
                // the means.
                if (x < 1e-6f || y < 1e-6f)
                    continue;
                // Vertical distance from the fitted line: slope 1, intercept 0.1 and the point (2,
                // 2.4) give 0.3.
                const float residual = std::fabs(y - s.Slope * x - s.Intercept);
                all.values.push_back(residual);
                const int role = RegressionPointRole(d, int(k));
                if (role == 1) {
                    control.values.push_back(residual);
                } else {
                    test.values.push_back(residual);
                    // Points of role 3 count among the test values but not among the normal ones.
                    if (role == 2)
                        normal.values.push_back(residual);
                }
            }
        } else {
            // Other compare types keep zeros in everything but CompareType.
            continue;
        }
        // Store overwrites its count with the number of values used. The copy takes that, so
        // CountAll still includes the sites or points left out above.
        int countAll = s.CountAll;
        all.Store(s.MeanAll, s.SEAll, countAll);
        if (!all.values.empty()) {
            std::vector<float> copy = all.values;
            s.MedianAll = GetPercentile(copy, 50.0f);
        }
        control.Store(s.MeanControl, s.SEControl, s.CountControl);
        test.Store(s.MeanTest, s.SETest, s.CountTest);
        normal.Store(s.MeanNormal, s.SENormal, s.CountNormal);
    }
}

// Without a matched peak in the dye the results stay 99999 and 0, so a minimum above the maximum
// means there is no range.
void ClTraceCompareUnit::GetPeakPositionRange(int d, int &minimum, int &maximum) const
{
    minimum = 99999;
    maximum = 0;
    for (const St_CompareData *datum : CompareData.GetVector()) {
        if (!datum->ComparePeak || !datum->ComparePeak->Peak || datum->Site->Dye != d)
            continue;
        const int p = datum->ComparePeak->Peak->Position;
        minimum = std::min(minimum, p);
        maximum = std::max(maximum, p);
    }
}

bool ClTraceCompareUnit::IsSuspectPeak(const St_AllelePeak &peak) const
{
    return Option && Option->IsLuminex && peak.GetQuality() >= 1;
}
