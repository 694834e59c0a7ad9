#pragma once
// The genetic records of pedigree persons, the kinship settings they read and
// the amelogenin sex call.

#include "model/base/PointerArray.h"
#include "modules/pedigree/core/HumanInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ClSample;
struct St_PedPerson;

struct St_AlleleFreq {
    std::string name;
    double frequency = 0.0;
    std::string text2;

    St_AlleleFreq() = default;
    St_AlleleFreq(std::string alleleName, float alleleFrequency);
};

struct St_LocusFreq {
    std::string name;
    std::vector<St_AlleleFreq> alleles;
    float defaultFrequency = 0.0f;
    double meanMutationRate = 0.0;
    double maternalMutationRate = 0.0;
    double paternalMutationRate = 0.0;
    double stepMutationRate = 0.0;
    double meanPowerExclusion = 0.0;
};

struct St_PopulationFreq {
    std::string name;
    std::vector<St_LocusFreq> loci;
};

// The kinship settings; whoever starts a computation fills them.
struct St_KinshipOption {
    St_PopulationFreq defaultPopulation;
    std::vector<St_PopulationFreq> populations;
    int32_t MaxMutationLocus = 0;
    bool IfConsiderMutation = false;
    bool IfConsiderGenderDiff = false;
    bool IfConsiderSTRStepDiff = false;
    bool showGenotypes = false;
    float nodeScale = 1.0f;
    uint8_t calculationMethod = 0; // 1 pedigree likelihood ratio, 2 trio paternity index
};

struct St_LocusGeneTypes {
    std::string name;
    std::vector<St_AlleleFreq> alleles;
    std::vector<int32_t> origins; // 0 unknown, 1 maternal, 2 paternal
    const St_LocusFreq *frequencyLocus = nullptr;
    std::vector<St_AlleleFreq> candidateAlleles;
    std::vector<std::array<St_AlleleFreq, 2>> candidateGenotypes;
    std::vector<St_AlleleFreq> savedAlleles;
};

class ClGeneticSample {
public:
    St_Basic_HumanInfo human;
    ClSample *sample = nullptr; // not owned
    std::vector<St_LocusGeneTypes> loci;
    int32_t alleleCount = 0;
    St_KinshipOption *settings = nullptr;             // not owned
    const St_PopulationFreq *population = nullptr;    // not owned

    virtual ~ClGeneticSample() = default;
    // The locus of that name (ASCII case ignored), or null.
    St_LocusGeneTypes *FindLocus(const std::string &locusName);
    const St_LocusGeneTypes *FindLocus(const std::string &locusName) const;
};

class ClFamilyGroupFreq;

class ClSampleFreq : public ClGeneticSample {
public:
    ClSampleFreq *father = nullptr;
    ClSampleFreq *mother = nullptr;
    std::vector<ClSampleFreq *> children;
    int32_t id = 0;
    uint8_t typed = 0;
    uint8_t relevant = 0;
    uint8_t visited = 0;
    ClPointerArray<ClSampleFreq> alternates;
    std::vector<float> likelihoodRatios;
    std::vector<float> exclusionPowers;
    std::vector<float> numerators;
    std::vector<float> denominators;
    double combinedIndex = 0.0;
    double relationshipProbability = 0.0;
    double exclusionPower = 0.0;

    ClSampleFreq() = default;
    ClSampleFreq(const ClSampleFreq &) = delete;
    ClSampleFreq &operator=(const ClSampleFreq &) = delete;

    void SetFather(ClSampleFreq *record);
    void SetMother(ClSampleFreq *record);
    void AddChild(ClSampleFreq *record);
    void RemoveChild(ClSampleFreq *record);
    void SelectPopulation();
    void CollectAlleleFrequencies(const std::vector<St_MarkerAlleleType> &markers);
    void AssignParentalOrigin();
    // Nothing without a person.
    void CopyFromPerson(const St_PedPerson *person, const ClFamilyGroupFreq &group);
};

class ClFamilyGroupFreq {
public:
    ClPointerArray<ClSampleFreq> persons;
    std::vector<ClSampleFreq *> tested;
    std::vector<ClSampleFreq *> untyped;
    std::vector<std::array<ClSampleFreq *, 3>> triples; // child, mother, father
    St_KinshipOption *settings = nullptr;               // not owned
    std::vector<float> likelihoodRatios;
    std::vector<float> exclusionPowers;
    std::vector<float> numerators;
    std::vector<float> denominators;
    double combinedIndex = 0.0;
    double relationshipProbability = 0.0;
    double exclusionPower = 0.0;
    // Loci of the last computation that could not be computed: a zero
    // frequency or weight, or more genotype combinations than the limit.
    std::vector<std::string> notComputableLoci;

    void Clear();
    ClSampleFreq *FindById(int recordId) const;
    ClSampleFreq *AddSampleFreq() { return persons.New(); }
    ClSampleFreq *GetSampleFreq(int index) const { return persons.GetItem(index); }

    // The kinship computation (see Kinship.cpp).
    int ComputeKinship();
    int ComputeForTested();
    void PrepareFamilyGroup();
    void CollectTested();
    void MarkRelevant();
    void CollectTriples();
    void SubstituteTested(ClSampleFreq *record);
    void PrepareCandidates();
    int PrepareLocusCandidates(const std::string &locusName);
    std::vector<std::string> CollectRelativeAlleles(const ClSampleFreq *record, const std::string &locusName) const;
    void BuildCandidateGenotypes(ClSampleFreq *record, const std::string &locusName,
                                 const std::vector<std::string> &names) const;
    int ComputePedigreeLikelihood();
    int ComputeTrioCombinedIndex();

private:
    ClSampleFreq *m_testedPerson = nullptr;
};

const St_LocusFreq *FindLocusFreq(const St_PopulationFreq *population, const std::string &locusName);
const St_AlleleFreq *FindAllele(const St_LocusFreq *locus, const std::string &alleleName);
float GetMeanMutationRate(const St_PopulationFreq *population, const std::string &locusName);
float GetMeanPowerExclusion(const St_PopulationFreq *population, const std::string &locusName);
// 2pq for two different alleles, p squared for one or two equal ones, else 0.
double GetGenotypeProbability(const St_LocusGeneTypes &locus);
double GetGenotypeProbability(const std::vector<St_AlleleFreq> &alleles);
St_AlleleFreq MakeResidualAllele(const std::vector<St_AlleleFreq> &alleles, double floor);
void SaveAlleles(St_LocusGeneTypes &locus);
void RestoreAlleles(St_LocusGeneTypes &locus);

// 0 no call, 1 male, 2 female; the last "AMEL" marker of the panel decides.
uint8_t CallAmelogenin(const ClSample *sample);
