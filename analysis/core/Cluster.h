#pragma once
// One-dimensional clustering: k-means on one axis, and the three-genotype
// clustering of SNP intensity pairs on the angle atan(x / y).

#include "model/base/PointerArray.h"

#include <cstdint>
#include <string>
#include <vector>

class ClLocus;

// One cluster on the axis.
struct ClClusterLocus {
    int count = 0;
    float seed = 0;
    float centre = 0;
    float median = 0;
    float sd = 0;
    int fixed = 0; // 1 keeps the centre in place during KMeans

    ClClusterLocus() = default;
    ClClusterLocus(float seedValue, int fixedFlag) : seed(seedValue), centre(seedValue), median(seedValue), fixed(fixedFlag) {}
};

class ClClusterPanel {
public:
    explicit ClClusterPanel(int k = 0);
    ClClusterPanel(const float *seeds, const int *fixed, int k);

    int GetClusterCount() const { return clusters.GetCount(); }
    ClClusterLocus *GetCluster(int i) const { return clusters.GetItem(i); }

    // Assigns every value to its nearest centre and moves the free centres to
    // their members' means until the assignment settles; then the statistics.
    // False on empty input or when 9999 passes do not settle.
    bool KMeans(const float *values, int count, std::vector<int> &assignment);
    // Count, centre (mean), median and sd per cluster; an empty cluster
    // returns to its seed. Nothing happens when the input is inconsistent.
    void UpdateClusterStats(const float *values, int count, const std::vector<int> &assignment);
    // The three-genotype clustering of angles in [0, pi/2]. Flags: in, > 0
    // places the centres, 0 is not clustered; out, 1 called, -1 uncertain.
    // Needs three clusters.
    bool ClusterGenotypes(const float *values, int *flags, int count, std::vector<int> &assignment,
                          std::vector<float> &probability);

    ClPointerArray<ClClusterLocus> clusters;
    float sdFactor = 0;
    float midpoint[2] = {};
    float upperEdge[2] = {};
    float lowerEdge[2] = {};
    float zoneHigh[2] = {};
    float zoneLow[2] = {};
    float boundary[3] = {}; // [1]: clusters 0 and 1, [2]: clusters 1 and 2
};

// What a SNP cluster stands for.
class ClClusterDescription {
public:
    ClClusterDescription(int analysisType, ClLocus *first, ClLocus *second);

    int type = 0;
    std::string title;
    std::string firstAllele;
    std::string secondAllele;
    ClLocus *firstLocus = nullptr; // not owned
    ClLocus *secondLocus = nullptr;
};

// One sample of one SNP.
class ClClusterUnit {
public:
    ClClusterUnit(float xValue = 0, float yValue = 0);
    // Sets x, y and the ratio x / y; resets probability and genotype.
    void SetValues(float xValue, float yValue);

    float x = 0;
    float y = 0;
    float ratio = 0;
    std::vector<float> values; // kept for the SNP module
    float probability = 0;
    int genotype = -1;
    int status = 0;
    ClClusterDescription *description = nullptr; // not owned
};

// Option record of a SNP analysis window.
struct St_SNPAnalysisOption {
    uint8_t DataSource = 0; // 0: arctangent of the ratio, 1: its base-10 logarithm
    int32_t MinIntensity = 0;
    int32_t DeviationLimit = 0;
    int32_t MinDeviation = 5;
    bool ShowClusteringInfo = false;
    bool PolarCoordinates = true;
    uint8_t ReportContent = 1;
};

// The units of one SNP.
class ClCluster : public ClPointerArray<ClClusterUnit> {
public:
    ClCluster(ClClusterDescription *desc, const float *xs, const float *ys, int n);
    ~ClCluster() override = default;
    ClCluster(const ClCluster &) = delete;
    ClCluster &operator=(const ClCluster &) = delete;

    // Clusters the units' angles into three genotypes; each unit takes its
    // genotype, status and probability. False without a panel.
    bool ClusterUnits();

    ClClusterPanel *panel = nullptr;           // not owned
    St_SNPAnalysisOption *settings = nullptr;  // not owned
    std::vector<std::vector<float>> valueSets; // kept for the SNP module
    std::vector<int> assignment;
    ClClusterDescription *description = nullptr; // not owned

protected:
    void OnAdd(ClClusterUnit *unit) override;
};
