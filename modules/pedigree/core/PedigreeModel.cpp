/*
 * Holds a family as a list of persons who refer to each other by 1-based number, where 0 means no
 * link, and converts it from and to the rows of a pedigree file. Reading first creates a person
 * per row, then resolves parent names to numbers, drops links that close an ancestor cycle, and
 * last derives mates from shared children. What can't be represented, such as an unknown parent or
 * an odd sex code, is kept beside the person so that writing can put it back. Binding a sample to
 * a person replaces the genotype taken from the previous one.
 */
#include "modules/pedigree/core/PedigreeModel.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/GeneticRecords.h"
#include "modules/pedigree/core/PedFile.h"
#include "panels/model/Panel.h"

#include <unordered_map>

St_PersonInfo::St_PersonInfo()
{
    base.id.clear();
    base.livingStatus = 0;
}

void St_PedPerson::BindSample(ClSample *newSample, int kind)
{
    // A null sample or a negative kind unbinds: the file name and the sample genotype go too,
    // while the sex set by an earlier sample stays.
    if (!newSample || kind < 0) {
        sample = nullptr;
        base.sampleFileName.clear();
        sampleGenotype.clear();
        binding = -1;
        return;
    }
    // Only kind 0 skips a sample that is already bound; a positive kind reads its sex and alleles
    // again.
    if (kind == 0 && newSample == sample)
        return;
    binding = 0;
    sample = newSample;
    base.sampleFileName = newSample->GetDisplayName(false);
    // A result of 0 leaves the person's sex as it was; a positive one overrides it, even if it
    // came from the file.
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
        // A locus beyond the end of the peak lists still gets an entry, with no alleles, so that
        // entry m of the genotype belongs to locus m of the panel.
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
    // The count already includes the new person, so the first gets number 1. Parent links rely on
    // this: number n is the person at index n - 1.
    person->number = persons.GetCount();
    return person;
}

St_PedPerson *ClPedigree::AddPersonCopy(const St_PedPerson &person)
{
    // No number is assigned here, unlike in AddPerson; links inside a copied list hold only if
    // numbers and positions still agree.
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
    // Clearing waits until all copies are made, because the pointers may lead into this very list.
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
    // "0" is the file's word for no parent, so a link of 0, passed as index -1, comes out right
    // without a special case.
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

namespace {

uint8_t SexCode(int32_t number)
{
    return number == 1 || number == 2 ? static_cast<uint8_t>(number) : 0;
}

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

std::string LineText(const St_PedRow &row)
{
    return "Line " + std::to_string(row.line) + ": ";
}

} // namespace

// Replaces all persons by those of the rows; null rows are skipped. Problems never stop the build:
// each is reported as text, if a list is given, and the result is true. The family name in the
// messages is the one already set, as none is taken from the rows.
bool ClPedigree::BuildFromRows(const std::vector<const St_PedRow *> &rows, std::vector<std::string> *problems)
{
    const auto report = [problems](std::string text) {
        if (problems)
            problems->push_back(std::move(text));
    };
    persons.Clear();
    // Runs parallel to persons, so used[k] is the row of the person at index k even when null rows
    // were skipped.
    std::vector<const St_PedRow *> used;
    // Name -> 0-based indices of the persons of that name, in order.
    std::unordered_map<std::string, std::vector<int>> byName;
    for (const St_PedRow *row : rows) {
        if (!row)
            continue;
        St_PedPerson *person = AddPerson();
        person->base.name = row->personName;
        person->base.sex = SexCode(row->sex);
        // The raw code is kept because SexCode turns anything but 1 and 2 into 0; WriteToRows
        // needs it to give back the original value.
        person->sexAsRead = row->sex;
        person->base.sampleFileName = row->sampleName;
        person->affection = row->affection;
        // Each token becomes an entry of its own with no marker name; WriteToRows joins them again
        // in the same order.
        for (const std::string &token : row->tokens)
            person->fileGenotype.push_back({"", {token}});
        std::vector<int> &same = byName[row->personName];
        if (!same.empty())
            report(LineText(*row) + "person " + Quoted(row->personName) + " of family " + Quoted(m_name) +
                   " is listed again (first on line " + std::to_string(used[std::size_t(same.front())]->line) + ").");
        same.push_back(static_cast<int>(used.size()));
        if (row->holdsNul)
            report(LineText(*row) + "the line holds a NUL byte, kept in its field as read.");
        if (row->sex != SexCode(row->sex))
            report(LineText(*row) + "sex " + std::to_string(row->sex) + " of person " + Quoted(row->personName) +
                   " is neither 1 nor 2; the person is taken as of unknown sex.");
        used.push_back(row);
    }
    const int count = persons.GetCount();
    // The number of the last other person of the name; 0 when none.
    const auto resolve = [&](const std::string &name, int self, bool &isSelf) {
        isSelf = false;
        const auto it = byName.find(name);
        if (it == byName.end())
            return 0;
        for (auto at = it->second.rbegin(); at != it->second.rend(); ++at) {
            if (*at != self)
                return *at + 1;
            isSelf = true;
        }
        return 0;
    };
    // Parents are resolved in a second pass because a parent may be listed after the child, and
    // the choice among equal names needs them all.
    for (int k = 0; k < count; ++k) {
        St_PedPerson *child = persons.GetItem(k);
        const St_PedRow &row = *used[static_cast<std::size_t>(k)];
        const auto link = [&](const std::string &name, const char *role, int32_t &number, std::string &unresolved) {
            // "0" is no parent, even beside a person of that name; so is an empty name.
            if (name == "0" || name.empty())
                return;
            bool isSelf = false;
            number = resolve(name, k, isSelf);
            if (number > 0)
                return;
            unresolved = name;
            report(LineText(row) + "person " + Quoted(row.personName) +
                   (isSelf ? " is named as its own " + std::string(role) + "."
                           : " has the " + std::string(role) + " " + Quoted(name) + ", who is not in family " +
                                 Quoted(m_name) + "."));
        };
        link(row.fatherName, "father", child->father, child->unresolvedFather);
        link(row.motherName, "mother", child->mother, child->unresolvedMother);
        if (child->father > 0 && child->father == child->mother) {
            child->mother = 0;
            // The name is kept, so the row is written back with the mother it was read with.
            child->unresolvedMother = row.motherName;
            report(LineText(row) + "person " + Quoted(row.personName) + " has " + Quoted(row.motherName) +
                   " as both father and mother; the mother is left out.");
        }
    }
    // Must come before the mates are set, or a parent link dropped here would still have made a
    // couple.
    BreakAncestorCycles(used, report);
    for (int k = 0; k < count; ++k) {
        const St_PedPerson *child = persons.GetItem(k);
        if (child->father > 0 && child->mother > 0) {
            // Later children overwrite earlier ones. If person 1 has a child with 2 and then one
            // with 3, person 1 ends with mate 3, while 2 and 3 both have mate 1.
            persons.GetItem(child->father - 1)->mate = child->mother;
            persons.GetItem(child->mother - 1)->mate = child->father;
        }
    }
    return true;
}

// Walks with an explicit stack instead of recursion, so a long line of ancestors can't exhaust the
// call stack. rows must run parallel to persons, and every parent number must lie between 0 and
// the person count. Example: 1 has father 2 and 2 has father 1. The walk goes from 1 to 2, finds 1
// still on the path and drops the father of 2; the father of 1 stays.
void ClPedigree::BreakAncestorCycles(const std::vector<const St_PedRow *> &rows,
                                     const std::function<void(std::string)> &report)
{
    // Depth-first over the parent links; a link to a person still on the
    // path closes a cycle and is dropped.
    const int count = persons.GetCount();
    // OnPath marks exactly the persons now in path. A link to a Done person needs no second walk,
    // since all ancestors of that person have been followed without leading back to the current
    // path.
    enum : uint8_t { Unseen, OnPath, Done };
    std::vector<uint8_t> state(static_cast<std::size_t>(count), Unseen);
    struct St_Step {
        int person;
        int next; // 0 the father, 1 the mother, 2 finished
    };
    std::vector<St_Step> path;
    for (int start = 0; start < count; ++start) {
        if (state[std::size_t(start)] != Unseen)
            continue;
        path.push_back({start, 0});
        state[std::size_t(start)] = OnPath;
        while (!path.empty()) {
            St_Step &step = path.back();
            if (step.next == 2) {
                state[std::size_t(step.person)] = Done;
                path.pop_back();
                continue;
            }
            St_PedPerson *person = persons.GetItem(step.person);
            // The step moves on before the parent is pushed, so when the walk returns here it
            // takes the mother next and does not repeat the father.
            const bool father = step.next++ == 0;
            // A reference into the person, so that setting it to 0 below removes the link itself.
            int32_t &number = father ? person->father : person->mother;
            if (number <= 0)
                continue;
            const int parent = number - 1;
            if (state[std::size_t(parent)] == OnPath) {
                const St_PedRow &row = *rows[std::size_t(step.person)];
                const std::string &name = father ? row.fatherName : row.motherName;
                (father ? person->unresolvedFather : person->unresolvedMother) = name;
                number = 0;
                report(LineText(row) + "person " + Quoted(row.personName) + " has the " +
                       (father ? "father " : "mother ") + Quoted(name) + ", who descends from " +
                       Quoted(row.personName) + "; the link is left out.");
            } else if (state[std::size_t(parent)] == Unseen) {
                state[std::size_t(parent)] = OnPath;
                // This may reallocate the path and leave step dangling; nothing may use step after
                // this line.
                path.push_back({parent, 0});
            }
        }
    }
}

bool ClPedigree::WriteToRows(ClPointerArray<St_PedRow> &rows)
{
    // Has to run first and changes the family itself: a nameless person would otherwise be written
    // as "0", which reads back as no parent.
    FillDefaultNames();
    rows.Clear();
    for (int i = 0; i < persons.GetCount(); ++i) {
        const St_PedPerson *person = persons.GetItem(i);
        St_PedRow *row = rows.New();
        row->familyName = m_name;
        // The name is looked up through the number, so number - 1 must be the person's own index.
        row->personName = GetPersonName(person->number - 1);
        // A resolved link wins and is written with the parent's current name, so renaming a parent
        // carries over to the children. The name kept from reading is used only while there is no
        // link; with neither, "0" is written.
        row->fatherName = person->father > 0 || person->unresolvedFather.empty() ? GetPersonName(person->father - 1)
                                                                                 : person->unresolvedFather;
        row->motherName = person->mother > 0 || person->unresolvedMother.empty() ? GetPersonName(person->mother - 1)
                                                                                 : person->unresolvedMother;
        // The code as read is written only while it still matches the person's sex. A 3 was read
        // as sex 0 and goes out as 3 again; once the sex is set to 1, 1 is written.
        row->sex = SexCode(person->sexAsRead) == person->base.sex ? person->sexAsRead : person->base.sex;
        row->affection = person->affection;
        row->sampleName = person->base.sampleFileName;
        for (const St_MarkerAlleleType &entry : person->fileGenotype)
            for (const std::string &allele : entry.alleles)
                row->tokens.push_back(allele);
    }
    return true;
}
