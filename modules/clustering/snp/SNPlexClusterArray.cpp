/*
 * Runs a SNP analysis over a list of samples and keeps its result up to date after edits. Build
 * collects each sample's peaks, then BuildClusters turns every SNP into one pair of intensities
 * per sample and has the pairs clustered. Two indexes tie the data together: unit q of a cluster
 * belongs to sample q, and SNP i has the same place in Clusters, Descriptions, ClusterPanels and
 * the samples' SNP lists. All samples share one Marks object, so a right is asked once for the
 * whole analysis.
 */
#include "modules/clustering/snp/SNPlexClusterArray.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

ClSNPlexClusterArray::ClSNPlexClusterArray(const std::vector<ClSample *> &samples, St_SNPAnalysisOption *option,
                                           int analysisType, ClSNPPeakMarks::TRightCheck rightCheck)
    : Samples(samples), Option(option), AnalysisType(analysisType), Marks(std::move(rightCheck))
{
}

void ClSNPlexClusterArray::OnAdd(ClSNPlexCluster *cluster)
{
    // These must be set before BuildLocusPeaks runs: it reads the type and the pairs to list the
    // SNPs, and the option and the marks to apply the thresholds.
    cluster->Option = Option;
    cluster->AnalysisType = AnalysisType;
    cluster->Pairs = &Pairs;
    cluster->Marks = &Marks;
}

bool ClSNPlexClusterArray::Build()
{
    Clear();
    if (Samples.empty() || Samples.front() == nullptr)
        return false;
    Panel = Samples.front()->Panel;
    // The pairs are made before the samples are added, because each sample walks this shared list
    // while its own SNPs are built.
    if (AnalysisType == SNaPshotAnalysisType) {
        if (Panel != nullptr)
            BuildSnapShotLocusPairs(*Panel, Pairs);
        else
            Pairs.Clear();
    }
    for (ClSample *sample : Samples) {
        // A null sample further down the list still gets an entry with no SNPs, which keeps the
        // indexes equal to those in Samples; its intensities stay 0.
        ClSNPlexCluster *cluster = Add(new ClSNPlexCluster(sample));
        cluster->BuildLocusPeaks();
    }
    BuildClusters();
    return true;
}

void ClSNPlexClusterArray::ComputeIntensities(int snp, std::vector<float> &a, std::vector<float> &b) const
{
    const int n = GetCount();
    a.assign(size_t(n), 0.0f);
    b.assign(size_t(n), 0.0f);
    const float limit = Option != nullptr ? float(Option->DeviationLimit) : 0.0f;
    for (int q = 0; q < n; ++q) {
        const ClSNPlexCluster &sample = *GetItem(q);
        if (snp >= sample.SNPs.GetCount())
            continue;
        const ClSNPLocusPeaks &peaks = *sample.SNPs.GetItem(snp);
        const bool hasA = sample.IsPeakPresent(peaks.PeakA);
        const bool hasB = sample.IsPeakPresent(peaks.PeakB);
        float x = hasA ? float(peaks.PeakA->Height) : 0.0f;
        float y = hasB ? float(peaks.PeakB->Height) : 0.0f;
        // Heights are used unless both peaks are below the limit; then width times slope stands in
        // for the height. With a limit of 100, heights 80 and 60, width 4 and slopes 15 and 10 the
        // pair becomes 60 and 40. With heights 120 and 60 both heights are kept, so the two values
        // of a pair come from the same measure.
        if (x < limit && y < limit) {
            x = hasA ? sample.PeakWidth * peaks.SlopeA : 0.0f;
            y = hasB ? sample.PeakWidth * peaks.SlopeB : 0.0f;
        }
        a[size_t(q)] = x;
        b[size_t(q)] = y;
    }
}

void ClSNPlexClusterArray::BuildClusters()
{
    // The clusters go first because they point to the descriptions and panels cleared after them.
    Clusters.Clear();
    ClusterPanels.Clear();
    Descriptions.Clear();
    if (Panel == nullptr || GetCount() == 0)
        return;
    const ClSNPlexCluster &first = *GetItem(0);
    std::vector<float> a, b;
    // The first sample's list decides which SNPs exist; a sample with a shorter list gets 0 and 0
    // for the rest.
    for (int i = 0; i < first.SNPs.GetCount(); ++i) {
        ComputeIntensities(i, a, b);
        const ClSNPLocusPeaks &snp = *first.SNPs.GetItem(i);
        ClClusterDescription *description =
            Descriptions.Add(new ClClusterDescription(AnalysisType, snp.LocusA, snp.LocusB));
        auto *cluster = new ClCluster(description, a.data(), b.data(), int(a.size()));
        cluster->panel = ClusterPanels.Add(new ClClusterPanel(ClusterCount));
        cluster->settings = Option;
        Clusters.Add(cluster);
    }
    ClusterAll();
}

void ClSNPlexClusterArray::ApplyPeakThresholds()
{
    for (ClSNPlexCluster *sample : GetVector())
        sample->ApplyPeakThresholds();
}

void ClSNPlexClusterArray::UpdateSNPValues(int snp)
{
    if (snp < 0 || snp >= Clusters.GetCount() || GetCount() == 0)
        return;
    std::vector<float> a, b;
    ComputeIntensities(snp, a, b);
    ClCluster &cluster = *Clusters.GetItem(snp);
    for (int q = 0; q < cluster.GetCount() && q < int(a.size()); ++q)
        cluster.GetItem(q)->SetValues(a[size_t(q)], b[size_t(q)]);
}

void ClSNPlexClusterArray::ClusterAll()
{
    for (ClCluster *cluster : Clusters.GetVector())
        cluster->ClusterUnits();
}

ClCluster *ClSNPlexClusterArray::FindCluster(const ClClusterDescription *description) const
{
    // Compared by address, so a description left from before the last BuildClusters finds nothing.
    for (ClCluster *cluster : Clusters.GetVector())
        if (cluster->description == description)
            return cluster;
    return nullptr;
}

int ClSNPlexClusterArray::FindSNPAtPosition(int position) const
{
    auto holds = [position](ClLocus *locus) {
        if (locus == nullptr)
            return false;
        float lower = 0, upper = 0;
        locus->GetRange(lower, upper);
        // The marker range is multiplied by ten to match the position's unit: a range of 100 to
        // 105 holds positions 1001 to 1049, not 1000 or 1050.
        return lower * 10 < float(position) && float(position) < upper * 10;
    };
    for (int k = 0; k < Descriptions.GetCount(); ++k) {
        const ClClusterDescription &description = *Descriptions.GetItem(k);
        if (holds(description.firstLocus) || holds(description.secondLocus))
            return k;
    }
    return -1;
}

std::vector<int> ClSNPlexClusterArray::ReclusterEditedPeaks(const ClSample *sample,
                                                            const std::vector<const St_AllelePeak *> &peaks)
{
    std::vector<int> clustered;
    int index = -1;
    for (int q = 0; q < GetCount() && index < 0; ++q)
        if (GetItem(q)->Sample == sample)
            index = q;
    if (index < 0)
        return clustered;
    ClSNPlexCluster &data = *GetItem(index);
    for (const St_AllelePeak *peak : peaks) {
        if (peak == nullptr)
            continue;
        const int k = FindSNPAtPosition(peak->Position);
        if (k < 0 || k >= data.SNPs.GetCount())
            continue;
        // The order matters: FindLocusPeaks replaces the peaks but not their slopes, the
        // intensities may use slopes, and the clustering needs the new intensities. The thresholds
        // are not applied here, so the marks just edited stay.
        data.FindLocusPeaks(k);
        data.ComputePeakSlopes();
        UpdateSNPValues(k);
        Clusters.GetItem(k)->ClusterUnits();
        // Two edited peaks in the same SNP put its index in the list twice.
        clustered.push_back(k);
    }
    return clustered;
}
