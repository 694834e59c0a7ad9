#pragma once
// The model of one SNP analysis: the SNP data of every enabled sample, and per
// SNP the intensity pairs of the samples with their three-cluster genotype call.

#include "analysis/core/BinAssignment.h"
#include "analysis/core/Cluster.h"
#include "model/base/PointerArray.h"
#include "modules/clustering/snp/SNPlexCluster.h"

#include <cstdint>
#include <vector>

class ClPanel;
class ClSample;
struct St_AllelePeak;

class ClSNPlexClusterArray : public ClPointerArray<ClSNPlexCluster> {
public:
    // Keeps the samples, the option and the type; builds nothing. The check
    // decides the delete and undelete rights of the thresholds.
    ClSNPlexClusterArray(const std::vector<ClSample *> &samples, St_SNPAnalysisOption *option, int analysisType,
                         ClSNPPeakMarks::TRightCheck rightCheck = {});
    ~ClSNPlexClusterArray() override = default;
    ClSNPlexClusterArray(const ClSNPlexClusterArray &) = delete;
    ClSNPlexClusterArray &operator=(const ClSNPlexClusterArray &) = delete;

    // The whole analysis from the current peaks. False, building nothing,
    // without a sample: the panel comes from the first one.
    bool Build();
    // Intensity pairs and genotype calls of every SNP from the SNP lists.
    void BuildClusters();
    void ApplyPeakThresholds();
    // The intensity pairs of one SNP again; its units lose their calls.
    void UpdateSNPValues(int snp);
    void ClusterAll();
    ClCluster *FindCluster(const ClClusterDescription *description) const;
    // After peaks of a sample were edited: each peak's SNP (the first whose
    // marker range holds its position) is searched and clustered again.
    // Returns the SNPs clustered again, in order of the peaks.
    std::vector<int> ReclusterEditedPeaks(const ClSample *sample, const std::vector<const St_AllelePeak *> &peaks);

    int GetSNPCount() const { return Clusters.GetCount(); }
    // The SNP whose marker A or B range holds the position (tenths of a base
    // pair) strictly; -1 when none does.
    int FindSNPAtPosition(int position) const;

    std::vector<ClSample *> Samples;        // not owned
    St_SNPAnalysisOption *Option = nullptr; // not owned
    int32_t AnalysisType = 0;
    ClPointerArray<St_SnapShotLocusPair> Pairs;
    ClPointerArray<ClCluster> Clusters;
    ClPointerArray<ClClusterDescription> Descriptions;
    ClPointerArray<ClClusterPanel> ClusterPanels;
    ClPanel *Panel = nullptr; // not owned
    int32_t ClusterCount = 3;
    ClSNPPeakMarks Marks;

protected:
    void OnAdd(ClSNPlexCluster *cluster) override;

private:
    void ComputeIntensities(int snp, std::vector<float> &a, std::vector<float> &b) const;
};
