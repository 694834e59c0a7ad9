#pragma once
// Small panels and allele-called samples for the pedigree tests.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <memory>
#include <string>
#include <vector>

struct St_TestCall {
    std::string allele;
    int position = -1; // tenths of a base pair; -1: the allele's number x 10
    uint8_t quality = 0;
};

std::unique_ptr<ClPanel> MakeTestPanel(const std::vector<std::string> &markers);

// A sample of the panel whose per-marker lists hold the calls, marker by
// marker in panel order.
std::unique_ptr<ClSample> MakeCalledSample(const std::string &path, ClPanel *panel,
                                           const std::vector<std::vector<St_TestCall>> &calls);
// The same from allele names alone ("12", "OL", ...); an empty text is no call.
std::unique_ptr<ClSample> MakeCalledSample(const std::string &path, ClPanel *panel,
                                           const std::vector<std::vector<std::string>> &alleles);

#include "modules/pedigree/core/PedigreeModel.h"

struct St_TestPerson {
    const char *name;
    uint8_t sex;
    int father; // 1-based number; 0 none
    int mother;
    int mate = 0;
};

// A family numbered 1 of the listed persons.
std::unique_ptr<ClPedigree> MakeTestFamily(const std::vector<St_TestPerson> &persons);

// A line of generations: each person the child of the one before, men and
// women in turn, starting with a man.
std::unique_ptr<ClPedigree> MakeLineFamily(int generations);
