#pragma once
// The kinship likelihood of a family group: the pedigree likelihood ratio
// with a stepwise mutation model (method 1) and the trio paternity index
// (method 2). The group operations are members of ClFamilyGroupFreq.

#include "modules/pedigree/core/GeneticRecords.h"

#include <cstdint>
#include <string>

// Method 1 refuses a locus that needs more triple evaluations than this
// (untyped genotype combinations x (1 + tested combinations)).
constexpr int64_t MaxKinshipCombinations = 2'000'000;

enum En_LocusLikelihood { llConsistent = 0, llInconsistent = 1, llNotComputable = 2 };

struct St_LocusLikelihood {
    int status = llNotComputable;
    double numerator = 0.0;
    double denominator = 0.0;
    double ratio = 0.0;
};

struct St_StepProbability {
    double probability = 0.0;
    int steps = 0; // mutation steps; -1 an unusable child genotype
};

struct St_TrioIndex {
    bool computed = false;
    bool zeroDenominator = false; // not computed because a frequency or rate is zero
    double index = 1.0;
    double exclusion = 0.0;
};

St_StepProbability GetTransmissionProbability(const St_LocusGeneTypes *parent, const St_AlleleFreq &allele,
                                              bool maternal, const St_KinshipOption *settings);
St_StepProbability GetTripleProbability(const St_LocusGeneTypes *mother, const St_LocusGeneTypes *child,
                                        const St_LocusGeneTypes *father, const St_KinshipOption *settings);
St_TrioIndex ComputeTrioIndex(const St_LocusGeneTypes *mother, const St_LocusGeneTypes *child,
                              const St_LocusGeneTypes *father, float mutationRate, float meanPowerExclusion,
                              bool questioned);
// Over the group's triples for one locus.
St_StepProbability GetTriplesLikelihood(const ClFamilyGroupFreq &group, const std::string &locusName);
St_LocusLikelihood ComputeLocusLikelihoodRatio(ClFamilyGroupFreq &group, const std::string &locusName);
St_TrioIndex ComputeLocusTrioIndex(const ClFamilyGroupFreq &group, const std::string &locusName);
