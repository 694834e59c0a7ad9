#pragma once
// Kinship settings and genetic records built by hand for the kinship tests.

#include "modules/pedigree/core/GeneticRecords.h"

#include <string>
#include <vector>

// One locus of the given name whose alleles 12..18 have the frequencies
// 0.1, 0.1, 0.2, 0.1, 0.1, 0.1, 0.1 (p12 = 0.1, p14 = 0.2).
St_LocusFreq MakeTestLocus(const std::string &name);
// A default table of the named loci, no further populations, method as given.
St_KinshipOption MakeTestSettings(const std::vector<std::string> &loci, uint8_t method);

// A record of the group with the settings' default table and the genotype
// ("12/14", "14", "" for untyped) at every locus of the table.
ClSampleFreq *AddTestRecord(ClFamilyGroupFreq &group, int id, const std::string &genotype, uint8_t testMark = 0);
