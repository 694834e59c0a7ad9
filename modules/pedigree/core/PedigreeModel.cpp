#include "modules/pedigree/core/PedigreeModel.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/GeneticRecords.h"
#include "modules/pedigree/core/PedFile.h"
#include "panels/model/Panel.h"

St_PersonInfo::St_PersonInfo()
{
    base.id.clear();
    base.livingStatus = 0;
}

void St_PedPerson::BindSample(ClSample *newSample, int kind)
{
    if (!newSample || kind < 0) {
        sample = nullptr;
        base.sampleFileName.clear();
        sampleGenotype.clear();
        binding = -1;
        return;
    }
    if (kind == 0 && newSample == sample)
        return;
    binding = 0;
    sample = newSample;
    base.sampleFileName = newSample->GetDisplayName(false);
    const uint8_t sex = CallAmelogenin(newSample);
    if (sex > 0)
        base.sex = sex;
    sampleGenotype.clear();
    if (!newSample->Panel)
        return;
    const ClPanel &panel = *newSample->Panel;
    const auto &lists = newSample->AlleleData.ActiveMarkerPeaks;
    sampleGenotype.reserve(static_cast<std::size_t>(panel.Loci.GetCount()));
    for (int m = 0; m < panel.Loci.GetCount(); ++m) {
        St_MarkerAlleleType entry;
        entry.marker = panel.Loci.GetItem(m)->GetMarkerTitle();
        if (static_cast<std::size_t>(m) < lists.size())
            for (const St_AllelePeak *peak : lists[static_cast<std::size_t>(m)])
                entry.alleles.emplace_back(peak->AlleleName);
        sampleGenotype.push_back(std::move(entry));
    }
}

void ClPedigree::SetName(const std::string &name)
{
    m_name = name.substr(0, MaxNameLength);
}

St_PedPerson *ClPedigree::AppendPerson()
{
    return persons.New();
}

St_PedPerson *ClPedigree::AddPerson()
{
    St_PedPerson *person = AppendPerson();
    person->number = persons.GetCount();
    return person;
}

St_PedPerson *ClPedigree::AddPersonCopy(const St_PedPerson &person)
{
    return persons.AddCopy(&person);
}

void ClPedigree::CopyPersons(const std::vector<St_PedPerson *> &list)
{
    // The list may hold this family's own persons.
    std::vector<St_PedPerson> copies;
    copies.reserve(list.size());
    for (const St_PedPerson *person : list)
        if (person)
            copies.push_back(*person);
    persons.Clear();
    for (const St_PedPerson &person : copies)
        AddPersonCopy(person);
}

void ClPedigree::CopyPersons(const ClPointerArray<St_PedPerson> &list)
{
    std::vector<St_PedPerson *> pointers;
    for (int i = 0; i < list.GetCount(); ++i)
        pointers.push_back(list.GetItem(i));
    CopyPersons(pointers);
}

std::string ClPedigree::GetPersonName(int index) const
{
    if (index < 0 || index >= persons.GetCount())
        return "0";
    const std::string &name = persons.GetItem(index)->base.name;
    return name.empty() ? "0" : name;
}

std::string ClPedigree::GetTitle() const
{
    std::string title = "Family " + std::to_string(number);
    if (!m_name.empty())
        title += " - " + m_name;
    return title;
}

void ClPedigree::FillDefaultNames()
{
    if (m_name.empty())
        SetName(std::to_string(number));
    for (int i = 0; i < persons.GetCount(); ++i) {
        St_PedPerson *person = persons.GetItem(i);
        if (person->base.name.empty())
            person->base.name = std::to_string(person->number);
    }
}

bool ClPedigree::BuildFromRows(const std::vector<const St_PedRow *> &rows)
{
    persons.Clear();
    std::vector<const St_PedRow *> used;
    for (const St_PedRow *row : rows) {
        if (!row)
            continue;
        St_PedPerson *person = AddPerson();
        person->base.name = row->personName;
        person->base.sex = static_cast<uint8_t>(row->sex);
        person->base.sampleFileName = row->sampleName;
        person->affection = row->affection;
        for (const std::string &token : row->tokens)
            person->fileGenotype.push_back({"", {token}});
        used.push_back(row);
    }
    const int count = persons.GetCount();
    for (int k = 0; k < count; ++k) {
        St_PedPerson *child = persons.GetItem(k);
        const St_PedRow *row = used[static_cast<std::size_t>(k)];
        for (int l = 0; l < count; ++l) {
            if (l == k)
                continue;
            const St_PedPerson *other = persons.GetItem(l);
            // "0" is no parent, even beside a person of that name.
            if (row->fatherName == other->base.name && row->fatherName != "0")
                child->father = other->number;
            else if (row->motherName == other->base.name && row->motherName != "0")
                child->mother = other->number;
        }
    }
    for (int k = 0; k < count; ++k) {
        const St_PedPerson *child = persons.GetItem(k);
        if (child->father > 0 && child->mother > 0) {
            persons.GetItem(child->father - 1)->mate = child->mother;
            persons.GetItem(child->mother - 1)->mate = child->father;
        }
    }
    return true;
}

bool ClPedigree::WriteToRows(ClPointerArray<St_PedRow> &rows)
{
    FillDefaultNames();
    rows.Clear();
    for (int i = 0; i < persons.GetCount(); ++i) {
        const St_PedPerson *person = persons.GetItem(i);
        St_PedRow *row = rows.New();
        row->familyName = m_name;
        row->personName = GetPersonName(person->number - 1);
        row->fatherName = GetPersonName(person->father - 1);
        row->motherName = GetPersonName(person->mother - 1);
        row->sex = static_cast<int8_t>(person->base.sex);
        row->affection = person->affection;
        row->sampleName = person->base.sampleFileName;
        for (const St_MarkerAlleleType &entry : person->fileGenotype)
            for (const std::string &allele : entry.alleles)
                row->tokens.push_back(allele);
    }
    return true;
}
