#pragma once
// One pedigree file in memory: its families, its pedigree-file state and its
// LINKAGE parameters.

#include "modules/pedigree/core/PedigreeModel.h"

class ClPedManager {
public:
    ClPointerArray<ClPedigree> families;
    St_KinshipOption *kinshipSettings = nullptr; // not owned; handed to every family built from a file

    int GetFamilyCount() const { return families.GetCount(); }
    ClPedigree *GetFamily(int index) const { return families.GetItem(index); }
    ClPedigree *AddFamily() { return families.New(); }
    // Deletes every family; the file name becomes "newfile".
    void NewFile();
};
