#pragma once
// The basic data of a human that a pedigree person and its genetic record
// share, and one marker's genotype entry.

#include <cstdint>
#include <string>
#include <vector>

struct St_Basic_HumanInfo {
    std::string id = "-1";
    std::string name;
    std::string text3;
    std::string text4;
    std::string populationName;
    std::string text6;
    int32_t value = 0;
    uint8_t sex = 0;          // 0 unknown, 1 male, 2 female
    uint8_t livingStatus = 1; // 1 alive, 2 deceased
    uint8_t testMark = 0;     // nonzero: under test in the kinship computation
    std::string text7;
    std::string text8;
    std::string sampleFileName; // without folder
};

// One marker genotype entry: a marker name (empty for a pedigree-file column)
// and the allele texts in order.
struct St_MarkerAlleleType {
    std::string marker;
    std::vector<std::string> alleles;
};
