#pragma once
// AFLP clustering: presence/absence band profiles over the bins of the chosen
// markers, three pairwise measures, and a binary hierarchy of clusters joined
// bottom-up under three linkage rules and cut to a block count or a similarity.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <vector>

class ClPanel;
class ClSample;

// Measure codes: 0 percentage of same genotypes, 1 correlation coefficient
// (both similarities), 2 Euclidean distance.
constexpr int AFLPMeasureCount = 3;
constexpr int AFLPDistanceMeasure = 2;
constexpr int AFLPDyeCount = 5;

// The names shown for the measure and linkage codes; empty for another code.
const char *AFLPMeasureName(int measure);
const char *AFLPLinkageName(int linkage);

struct St_AFLPClusterOption {
    uint8_t byBlockNumber = 1; // 1: cut to blockNumber, 0: cut at minSimilarity
    int32_t blockNumber = 2;
    float minSimilarity = 0;   // a maximum distance for the distance measure
    int32_t linkage = 0;       // 0 "Single" (farthest pair), 1 "Complete" (nearest pair), 2 "Average"
    int32_t isDissimilarity = 1;
    int32_t measure = 2;
    int32_t reportMeasure = 2;
    uint8_t bySimilarity = 1;
    uint8_t dyeShown[AFLPDyeCount] = {};
    std::vector<bool> markerSelected; // per locus of the panel
    ClPanel *panel = nullptr;         // not owned

    // Stores the panel with every marker selected and the dyes of its markers shown.
    void SetPanel(ClPanel *newPanel);
};

using TAFLPProfile = std::vector<int32_t>;

// One profile per sample: 1 per bin of the selected markers (panel order,
// bin order) when a passing, not deleted peak of the marker's dye lies
// strictly inside the bin's window, else 0.
void BuildAFLPProfiles(const St_AFLPClusterOption &option, const std::vector<ClSample *> &samples,
                       std::vector<TAFLPProfile> &profiles);

// The measure between two profiles; -1 for different or zero lengths and an
// unknown code. Weights of another length than the profiles count as all 1.
float ComputeProfileMeasure(const TAFLPProfile &a, const TAFLPProfile &b, std::vector<float> weights, int measure);

// One sample: its profile and its row in the measure matrices.
struct ClsAFLPClusterBasicUnit {
    TAFLPProfile profile;
    ClSample *sample = nullptr; // not owned
    int32_t index = 0;
};

class ClsAFLPClusterSet;

// One cluster: a leaf holds one sample, a joined unit exactly two children.
class ClsAFLPClusterUnit {
public:
    ClsAFLPClusterUnit() = default;
    ClsAFLPClusterUnit(const ClsAFLPClusterUnit &) = delete;
    ClsAFLPClusterUnit &operator=(const ClsAFLPClusterUnit &) = delete;
    // Frees the units below; the basic units belong to the set.
    ~ClsAFLPClusterUnit();

    // On the set: joins or splits top-level clusters until the option's rule
    // is met or a step changes nothing, then computes the levels.
    bool Cluster();
    float PairValue(const ClsAFLPClusterBasicUnit *p, const ClsAFLPClusterBasicUnit *q, int measure) const;
    // The option's linkage over every sample pair of the two units.
    float LinkValue(const ClsAFLPClusterUnit *a, const ClsAFLPClusterUnit *b, int measure) const;
    // The closest (or farthest) pair of children in values; -1, -1 without one.
    float FindExtremePair(bool closest, int &row, int &column) const;
    bool IsSimilarity(bool flag) const;
    void CollectPostOrder(std::vector<ClsAFLPClusterUnit *> &list);
    // Frees every basic unit of the members and every unit below.
    void DeleteAll();
    // values over the children from LinkValue.
    void UpdateValues();

    std::vector<ClsAFLPClusterUnit *> children; // owned
    ClsAFLPClusterUnit *parent = nullptr;
    ClsAFLPClusterSet *root = nullptr;
    std::vector<ClsAFLPClusterBasicUnit *> members; // owned by the set only
    ClMatrix<float> values;
    int32_t level = -1;
    int32_t topCount = 0;
    St_AFLPClusterOption *option = nullptr; // not owned

private:
    enum class En_Step { Stop, Join, Split };
    En_Step NextStep() const;
    bool JoinClosestPair();
    bool SplitTightestCluster();
    void ComputeLevels();
    void DeleteChildren();
};

// The root of the hierarchy: every sample and the three measure matrices.
class ClsAFLPClusterSet : public ClsAFLPClusterUnit {
public:
    ClsAFLPClusterSet();
    ~ClsAFLPClusterSet() { DeleteAll(); }

    // One leaf per profile; samples pairs with profiles by position.
    void Build(const std::vector<TAFLPProfile> &profiles, const std::vector<ClSample *> &samples,
               St_AFLPClusterOption *clusterOption);

    std::vector<ClMatrix<float>> measureMatrices;
};
