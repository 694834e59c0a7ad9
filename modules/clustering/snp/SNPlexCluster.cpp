/*
 * Finds the two allele peaks of every SNP in one sample, measures how steep they are and marks the
 * weak ones deleted. BuildLocusPeaks runs the whole chain: peak search, ComputePeakSlopes,
 * ApplyPeakThresholds. The thresholds read the stored slopes, so the slopes have to be current
 * before they are applied. ClSNPPeakMarks stands between the analysis and the peaks' own Deleted
 * flags, and IsPeakPresent reads the result through it.
 */
#include "modules/clustering/snp/SNPlexCluster.h"

#include "model/sample/ProjectHooks.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "security/core/AccessRights.h"

#include <algorithm>

namespace {

constexpr const char *EditCaller = "SNP Analysis";

} // namespace

ClSNPPeakMarks::ClSNPPeakMarks(TRightCheck check) : m_check(std::move(check))
{
    if (!m_check)
        m_check = [](int operation) { return CheckAccessRight(operation, true); };
}

bool ClSNPPeakMarks::IsDeleted(const St_AllelePeak &peak) const
{
    // A private mark overrides the project's flag. The key is the peak's address, so a mark holds
    // just as long as that peak object stays in place.
    const auto mark = m_marks.find(&peak);
    return mark != m_marks.end() ? mark->second : peak.Deleted != 0;
}

bool ClSNPPeakMarks::IsAllowed(int operation)
{
    int &right = operation == OpDeleteAlleles ? m_deleteRight : m_undeleteRight;
    // The answer is kept for the life of this object, a refusal as well as a grant, so a run over
    // many peaks asks once per right.
    if (right < 0)
        right = m_check(operation) ? 1 : 0;
    return right == 1;
}

bool ClSNPPeakMarks::SetDeleted(ClSample &sample, St_AllelePeak &peak, bool deleted)
{
    if (IsDeleted(peak) == deleted)
        return false;
    // The project's flag already has the wanted value, so the difference came from a private mark
    // and dropping that is enough. Example: Deleted is 0 and a refused delete left the mark true;
    // restoring the peak erases the mark without asking for the undelete right.
    if ((peak.Deleted != 0) == deleted) {
        m_marks.erase(&peak);
        return false;
    }
    if (!IsAllowed(deleted ? OpDeleteAlleles : OpUndeleteAlleles)) {
        // Stored just when the wanted state differs from the project's flag, which keeps
        // GetPrivateMarkCount a count of real differences.
        m_marks[&peak] = deleted;
        return false;
    }
    // The history record is added while the peak still carries its old flag.
    ClSample::AddAlleleEditHistory(sample, deleted ? aeDeleteAllele : aeUndeleteAllele, EditCaller, peak);
    peak.Deleted = deleted ? 1 : 0;
    m_marks.erase(&peak);
    MarkProjectModified();
    return true;
}

ClSNPlexCluster::ClSNPlexCluster(ClSample *sample) : Sample(sample), Panel(sample != nullptr ? sample->Panel : nullptr)
{
}

bool ClSNPlexCluster::IsPeakPresent(const St_AllelePeak *peak) const
{
    if (peak == nullptr)
        return false;
    return Marks != nullptr ? !Marks->IsDeleted(*peak) : peak->Deleted == 0;
}

void ClSNPlexCluster::BuildLocusPeaks()
{
    // Cleared before the checks, so a sample without a panel ends with an empty list and not with
    // the peaks of an earlier build.
    SNPs.Clear();
    if (Sample == nullptr || Panel == nullptr)
        return;
    const std::vector<St_AllelePeak *> peaks = Sample->AlleleData.PassingPeaks;
    if (AnalysisType == SNaPshotAnalysisType) {
        if (Pairs != nullptr)
            for (const St_SnapShotLocusPair *pair : Pairs->GetVector()) {
                if (pair->first == nullptr || pair->second == nullptr)
                    continue;
                auto *snp = new ClSnapShotLocusPeaks(pair->first, pair->second);
                // A marker without bins leaves its peak null, but the SNP is still added: the
                // model addresses SNPs by list index, and a gap would shift the ones after it.
                if (pair->first->GetCount() > 0)
                    snp->PeakA = FindPeakInBin(*pair->first->GetItem(0), peaks, pair->first->DyeIndex);
                if (pair->second->GetCount() > 0)
                    snp->PeakB = FindPeakInBin(*pair->second->GetItem(0), peaks, pair->second->DyeIndex);
                SNPs.Add(snp);
            }
    } else {
        for (ClLocus *locus : Panel->Loci.GetVector()) {
            if (locus->GetCount() != 2)
                continue;
            auto *snp = new ClSNPlexLocusPeaks(locus);
            snp->PeakA = FindPeakInBin(*locus->GetItem(0), peaks, locus->DyeIndex);
            snp->PeakB = FindPeakInBin(*locus->GetItem(1), peaks, locus->DyeIndex);
            SNPs.Add(snp);
        }
    }
    ComputePeakSlopes();
    ApplyPeakThresholds();
}

void ClSNPlexCluster::FindLocusPeaks(int index)
{
    if (Sample == nullptr || index < 0 || index >= SNPs.GetCount())
        return;
    ClSNPLocusPeaks &snp = *SNPs.GetItem(index);
    if (snp.LocusA == nullptr || snp.LocusB == nullptr)
        return;
    const std::vector<St_AllelePeak *> &peaks = Sample->AlleleData.PassingPeaks;
    // One marker for both alleles means allele B is its second bin; with two markers, B is the
    // first bin of the second one.
    const bool twoBins = snp.LocusA == snp.LocusB;
    snp.PeakA = snp.LocusA->GetCount() > 0 ? FindPeakInBin(*snp.LocusA->GetItem(0), peaks, snp.LocusA->DyeIndex)
                                           : nullptr;
    const int binB = twoBins ? 1 : 0;
    snp.PeakB = snp.LocusB->GetCount() > binB
                    ? FindPeakInBin(*snp.LocusB->GetItem(binB), peaks, snp.LocusB->DyeIndex)
                    : nullptr;
}

// The mean of the rising and the falling flank slope; a flank of zero width,
// or one reaching outside the trace, adds 0.
float ClSNPlexCluster::PeakSlope(const ClLocus *locus, const St_AllelePeak *peak) const
{
    const DynMatrix &traces = Sample->AlleleData.Traces;
    const int dye = locus->DyeIndex;
    if (dye < 0 || dye >= traces.GetRowCount())
        return 0;
    const int n = traces.GetColCount();
    const int s = peak->Start, p = peak->Position, e = peak->End;
    if (p < 0 || p >= n)
        return 0;
    const float *trace = traces.GetRow(dye);
    float rising = 0, falling = 0;
    // Each flank is height gained per trace point. With 500 at the top, 100 at a start 5 points
    // before and 0 at an end 10 points after, the flanks are 80 and 50 and the mean is 65. If the
    // end lay outside the trace the result would be (80 + 0) / 2 = 40.
    if (s >= 0 && s < p)
        rising = (trace[p] - trace[s]) / float(p - s);
    if (e < n && e > p)
        falling = (trace[p] - trace[e]) / float(e - p);
    return (rising + falling) * 0.5f;
}

void ClSNPlexCluster::ComputePeakSlopes()
{
    if (Sample == nullptr)
        return;
    const int limit = Option != nullptr ? Option->DeviationLimit : 0;
    int counted = 0;
    int sum = 0;
    auto slopeOf = [&](const ClLocus *locus, const St_AllelePeak *peak) {
        if (locus == nullptr || peak == nullptr)
            return 0.0f;
        // Peaks lower than the deviation limit supply the sample's peak width, each with its
        // longer flank, because ComputeIntensities needs the width when both peaks of a SNP are
        // that low.
        if (peak->Height < limit) {
            ++counted;
            sum += std::max(peak->Position - peak->Start, peak->End - peak->Position);
        }
        return PeakSlope(locus, peak);
    };
    for (ClSNPLocusPeaks *snp : SNPs.GetVector()) {
        snp->SlopeA = slopeOf(snp->LocusA, snp->PeakA);
        snp->SlopeB = slopeOf(snp->LocusB, snp->PeakB);
    }
    // The division is between integers: flanks of 4, 5 and 5 points give 14 / 3 = 4. With no low
    // peak PeakWidth keeps its previous value, 3 at the start.
    if (counted > 0)
        PeakWidth = float(sum / counted);
}

void ClSNPlexCluster::ApplyPeakThresholds()
{
    if (Sample == nullptr || Option == nullptr || Marks == nullptr)
        return;
    auto apply = [&](St_AllelePeak *peak, float slope) {
        if (peak == nullptr)
            return;
        // Failing either threshold deletes the peak. A peak that passes both is restored unless it
        // has a comment; then its mark stays as it is.
        if (peak->Height < Option->MinIntensity || slope < float(Option->MinDeviation))
            Marks->SetDeleted(*Sample, *peak, true);
        else if (peak->Comment[0] == '\0')
            Marks->SetDeleted(*Sample, *peak, false);
    };
    for (ClSNPLocusPeaks *snp : SNPs.GetVector()) {
        apply(snp->PeakA, snp->SlopeA);
        apply(snp->PeakB, snp->SlopeB);
    }
    // Regrouped once after all the marks are set, since SetDeleted may have changed the peaks'
    // flags.
    Sample->AlleleData.GroupPeaksByLocus();
}
