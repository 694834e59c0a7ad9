#pragma once
// The in-memory pedigree: persons, families and the manager of one pedigree
// file with its LINKAGE parameters.

#include "model/base/PointerArray.h"
#include "modules/pedigree/core/HumanInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClSample;
struct St_KinshipOption;
struct St_PedRow;

struct St_PersonInfo {
    St_Basic_HumanInfo base;
    int32_t number = 0; // 1-based position in the family
    int32_t father = 0; // number of the father; 0 none
    int32_t mother = 0;
    int32_t mate = 0;
    uint8_t affection = 0; // 0 "Unknown", 1 "Unaffected", 2 "Affected"

    // Every field zero or empty.
    St_PersonInfo();
};

struct St_PedPerson : St_PersonInfo {
    std::vector<St_MarkerAlleleType> fileGenotype;   // one single-allele entry per file column
    std::vector<St_MarkerAlleleType> sampleGenotype; // one entry per panel marker of the bound sample
    ClSample *sample = nullptr;                      // not owned
    int32_t binding = -1;                            // -1 none, 0 bound
    // As read from the file, written back while the person keeps them: the
    // sex number, and parent names that name no valid parent (unknown, the
    // person itself, the other parent or a descendant).
    int32_t sexAsRead = 0;
    std::string unresolvedFather;
    std::string unresolvedMother;

    // Null sample or negative kind unbinds; binding the bound sample again
    // changes nothing. A bound sample gives the file name, the amelogenin sex
    // (when called) and the sample genotype.
    void BindSample(ClSample *newSample, int kind);
};

class ClPedigree {
public:
    static constexpr std::size_t MaxNameLength = 63;

    ClPointerArray<St_PedPerson> persons;
    int32_t number = 0;
    uint8_t modified = 0;
    St_KinshipOption *kinshipSettings = nullptr; // not owned

    const std::string &GetName() const { return m_name; }
    // Cut to 63 characters.
    void SetName(const std::string &name);

    int GetPersonCount() const { return persons.GetCount(); }
    St_PedPerson *GetPerson(int index) const { return persons.GetItem(index); }
    St_PedPerson *AppendPerson();
    St_PedPerson *AddPerson();
    St_PedPerson *AddPersonCopy(const St_PedPerson &person);
    void CopyPersons(const std::vector<St_PedPerson *> &list);
    void CopyPersons(const ClPointerArray<St_PedPerson> &list);
    // "0" outside the list or for an empty name.
    std::string GetPersonName(int index) const;
    std::string GetTitle() const;
    void FillDefaultNames();

    // Persons from file rows: names, sex, affection, sample name and tokens;
    // parents by exact name (the last other person of a name wins); parents
    // of a child become mates. A sex other than 1 or 2 is unknown; an
    // unknown or invalid parent is none. Each such line, and each repeated
    // name, adds a message to problems when given.
    bool BuildFromRows(const std::vector<const St_PedRow *> &rows, std::vector<std::string> *problems = nullptr);
    // One row per person, after FillDefaultNames; the sex and parent names
    // read from the file while the person keeps them.
    bool WriteToRows(ClPointerArray<St_PedRow> &rows);

private:
    std::string m_name;

    void BreakAncestorCycles(const std::vector<const St_PedRow *> &rows,
                             const std::function<void(std::string)> &report);
};
