#pragma once
// The LINKAGE parameter file (.dat): the loci of a pedigree for linkage
// programs, an affection-status locus and numbered-alleles loci.

#include "model/base/PointerArray.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct St_LociDescription {
    int8_t type = 3; // 1 affection status, 3 numbered alleles
    int32_t alleleCount = 0;
    std::vector<float> geneFrequencies;
    std::string name;

    virtual ~St_LociDescription() = default;
    virtual St_LociDescription *Clone() const { return new St_LociDescription(*this); }
    // The header and the gene frequencies.
    virtual bool WriteLocus(std::ostream &out) const;
};

struct St_LociDesc_NumAlleles : St_LociDescription {
    St_LociDescription *Clone() const override { return new St_LociDesc_NumAlleles(*this); }
};

struct St_LociDesc_Affection : St_LociDescription {
    int32_t liabilityClasses = 0;
    std::vector<std::vector<float>> penetrances;

    St_LociDesc_Affection() { type = 1; }
    St_LociDescription *Clone() const override { return new St_LociDesc_Affection(*this); }
    bool WriteLocus(std::ostream &out) const override;
};

struct St_Recombination {
    int32_t sexDifference = 0;
    int32_t interference = 0;
    std::vector<float> values;
};

struct St_PedParameter {
    static constexpr std::size_t MaxLastLineLength = 255;
    static constexpr const char *DefaultLastLine = "1 0.1 0.45  << REC VARIED, INCREMENT, FINISHING VALUE";

    int32_t lociCount = 0;
    int32_t riskLocus = 0;
    int32_t sexLinked = 0;
    int32_t program = 0;
    int32_t mutationLocus = 0;
    float mutationRates[2] = {0.0f, 0.0f};
    int32_t haplotypeFrequencies = 0;
    std::vector<int32_t> locusOrder;
    ClPointerArray<St_LociDescription> lociDescriptions;
    St_Recombination recombination;
    std::string lastLine; // empty: the default line
};

class ClPedParameter : public St_PedParameter {
public:
    // The file ends without a line break; lines end in CR LF. It is replaced
    // as a whole: false, keeping the old file, when it cannot be written;
    // error, when given, receives the file and the reason.
    bool WriteLinkageParameterFile(const std::string &path, std::string *error = nullptr);
};
