#pragma once
// One pedigree file in memory: its families, its pedigree-file state and its
// LINKAGE parameters.

#include "modules/pedigree/core/PedFile.h"
#include "modules/pedigree/core/PedParameter.h"
#include "modules/pedigree/core/PedigreeModel.h"

class ClSample;

// The genotype columns to save: two per numbered-alleles locus description,
// matched by name to a marker of the first sample's panel. A person with a
// bound sample gets the 1-based bin numbers of its calls there (one call
// written twice); every other column keeps what the person held, "0" where
// it held nothing. Without a first sample or without such a locus the
// persons keep their columns.
void FillGenotypesFromSamples(ClPedigree &family, const ClPedParameter &parameters, const ClSample *firstSample);

class ClPedManager {
public:
    ClPointerArray<ClPedigree> families;
    ClPedFile file;
    ClPedParameter parameters;
    St_KinshipOption *kinshipSettings = nullptr; // not owned; handed to every family built from a file
    // What the last load built around: repeated names, sexes other than 1 or
    // 2, unknown or invalid parents, each with its line.
    std::vector<std::string> loadProblems;

    int GetFamilyCount() const { return families.GetCount(); }
    ClPedigree *GetFamily(int index) const { return families.GetItem(index); }
    ClPedigree *AddFamily() { return families.New(); }
    // Deletes every family; the file name becomes "newfile".
    void NewFile();

    // Families of consecutive rows with equal family names; 0 without rows
    // (the families stay). Fills loadProblems.
    int BuildFamilies();
    void BuildRows();
    // The number of families built, or the non-positive result of the read
    // (the families stay).
    int32_t LoadPedigreeFiles(const std::optional<std::string> &path, const std::string &mapPath);
    // Pedigree file, then the sample map and the parameter file when their
    // paths are not empty; false when any requested write failed (error, when
    // given, receives the first failed file and its reason).
    bool SavePedigreeFiles(const std::optional<std::string> &path, const std::string &mapPath,
                           const std::string &parameterPath, std::string *error = nullptr);
};
