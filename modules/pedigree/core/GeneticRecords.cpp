/*
 * Turns the marker entries of pedigree persons into per-locus allele lists with population
 * frequencies, and supplies the lookups and genotype probabilities that the kinship computation
 * reads. CopyFromPerson fills a record from a person, and CollectAlleleFrequencies builds its loci
 * from the chosen population table. AssignParentalOrigin then compares a record with its parents,
 * so the parents must be linked and filled before it runs. Records refer to each other, to the
 * settings and to the tables by plain pointers, so these must stay in place while the records are
 * in use.
 */
#include "modules/pedigree/core/GeneticRecords.h"

#include "analysis/text/TextCase.h"
#include "model/sample/Sample.h"
#include "modules/pedigree/core/PedigreeModel.h"
#include "panels/model/Panel.h"

#include <algorithm>

namespace {

// Null means that the sample has no list at this index, which differs from an empty list; callers
// must test for it before they look at peaks.
const std::vector<St_AllelePeak *> *MarkerPeaksOf(const ClSample &sample, int marker)
{
    const auto &lists = sample.AlleleData.ActiveMarkerPeaks;
    if (marker < 0 || static_cast<std::size_t>(marker) >= lists.size())
        return nullptr;
    return &lists[static_cast<std::size_t>(marker)];
}

// Allele names of a locus, a single name doubled.
std::vector<std::string> DoubledNames(const St_LocusGeneTypes *locus)
{
    std::vector<std::string> names;
    if (!locus)
        return names;
    for (const St_AlleleFreq &allele : locus->alleles)
        names.push_back(allele.name);
    // A homozygote may be stored as one name; doubled, it offers one position for each parent.
    // Empty lists stay empty.
    if (names.size() == 1)
        names.push_back(names.front());
    return names;
}

// Names of loci, alleles and populations, ASCII case ignored, without
// copies: the kinship loops ask often.
bool SameLocusName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// The comparison is exact, unlike in SameLocusName: names that differ in case count as different
// here.
int FindTextIndex(const std::vector<std::string> &list, const std::string &text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

St_AlleleFreq::St_AlleleFreq(std::string alleleName, float alleleFrequency)
    : name(std::move(alleleName)), frequency(static_cast<double>(alleleFrequency))
{
}

St_LocusGeneTypes *ClGeneticSample::FindLocus(const std::string &locusName)
{
    // The first match wins when several loci have the same name.
    for (St_LocusGeneTypes &locus : loci)
        if (SameLocusName(locus.name, locusName))
            return &locus;
    return nullptr;
}

const St_LocusGeneTypes *ClGeneticSample::FindLocus(const std::string &locusName) const
{
    return const_cast<ClGeneticSample *>(this)->FindLocus(locusName);
}

// Links both ways, since the relevance walks go up through father and mother and down through
// children. The father set before is not touched; RemoveChild on that record takes its back link
// out.
void ClSampleFreq::SetFather(ClSampleFreq *record)
{
    father = record;
    if (record)
        record->AddChild(this);
}

void ClSampleFreq::SetMother(ClSampleFreq *record)
{
    mother = record;
    if (record)
        record->AddChild(this);
}

void ClSampleFreq::AddChild(ClSampleFreq *record)
{
    // Entering a child once keeps repeated calls from making it count twice in loops over the
    // children.
    if (record && std::find(children.begin(), children.end(), record) == children.end())
        children.push_back(record);
}

void ClSampleFreq::RemoveChild(ClSampleFreq *record)
{
    if (!record)
        return;
    const auto it = std::find(children.begin(), children.end(), record);
    if (it != children.end())
        children.erase(it);
}

void ClSampleFreq::SelectPopulation()
{
    if (!settings)
        return;
    // The default table stands unless a table of the settings has the person's population name.
    // The pointer leads into the settings, so their population list must not be changed while
    // records hold it.
    const St_PopulationFreq *choice = &settings->defaultPopulation;
    for (const St_PopulationFreq &table : settings->populations)
        if (SameLocusName(table.name, human.populationName)) {
            choice = &table;
            break;
        }
    population = choice;
}

void ClSampleFreq::CollectAlleleFrequencies(const std::vector<St_MarkerAlleleType> &markers)
{
    // The population decides which loci exist: a table locus without a marker entry stays with no
    // alleles, and a marker unknown to the table is dropped. Without a population the record ends
    // with no loci and untyped.
    loci.clear();
    alleleCount = 0;
    typed = 0;
    if (population)
        for (const St_LocusFreq &table : population->loci) {
            St_LocusGeneTypes locus;
            locus.name = table.name;
            locus.frequencyLocus = &table;
            loci.push_back(std::move(locus));
        }
    for (St_LocusGeneTypes &locus : loci)
        for (const St_MarkerAlleleType &entry : markers) {
            if (!SameLocusName(entry.marker, locus.name))
                continue;
            const St_LocusFreq *table = FindLocusFreq(population, locus.name);
            for (const std::string &allele : entry.alleles) {
                // An allele missing from the table stays in the genotype with the default
                // frequency of the locus; dropping it would make a heterozygote look homozygous.
                if (const St_AlleleFreq *known = FindAllele(table, allele))
                    locus.alleles.push_back(*known);
                else
                    locus.alleles.emplace_back(allele, table ? table->defaultFrequency : 0.0f);
            }
            alleleCount += static_cast<int32_t>(locus.alleles.size());
        }
    typed = alleleCount > 0 ? 1 : 0;
}

void ClSampleFreq::AssignParentalOrigin()
{
    for (St_LocusGeneTypes &locus : loci) {
        const std::vector<std::string> names = DoubledNames(&locus);
        const std::size_t n = names.size();
        // Sized by the doubled names, so a locus stored with one allele has two origins.
        locus.origins.assign(n, 0);
        if (n == 0)
            continue;
        if (!father && !mother) {
            // A founder has nobody to compare with, so its alleles are numbered by position: two
            // alleles get 1 and 2.
            for (std::size_t k = 0; k < n; ++k)
                locus.origins[k] = static_cast<int32_t>(k) + 1;
            continue;
        }
        const std::vector<std::string> maternal = DoubledNames(mother ? mother->FindLocus(locus.name) : nullptr);
        const std::vector<std::string> paternal = DoubledNames(father ? father->FindLocus(locus.name) : nullptr);
        std::vector<int> inMother(n), inFather(n);
        for (std::size_t k = 0; k < n; ++k) {
            inMother[k] = FindTextIndex(maternal, names[k]);
            inFather[k] = FindTextIndex(paternal, names[k]);
        }
        bool paired = false;
        // Looks for two different positions, one found in the mother and the other in the father;
        // the first fit wins. Child 12, 14 with mother 12, 13 and father 14, 15 fits at d = 0, e =
        // 1 and gets origins 1, 2.
        for (std::size_t d = 0; d < n && !paired; ++d) {
            if (inMother[d] < 0 && inFather[d] < 0)
                continue;
            for (std::size_t e = 0; e < n && !paired; ++e) {
                if (e == d)
                    continue;
                if (inMother[d] >= 0 && inFather[e] >= 0) {
                    locus.origins[d] = 1;
                    locus.origins[e] = 2;
                    paired = true;
                } else if (inFather[d] >= 0 && inMother[e] >= 0) {
                    locus.origins[d] = 2;
                    locus.origins[e] = 1;
                    paired = true;
                }
            }
        }
        // Without such a pair each allele is judged alone, the mother first. Child 12, 14 with
        // mother 12, 13 and no father gets 1, 0.
        if (!paired)
            for (std::size_t k = 0; k < n; ++k)
                locus.origins[k] = inMother[k] >= 0 ? 1 : inFather[k] >= 0 ? 2 : 0;
    }
}

void ClSampleFreq::CopyFromPerson(const St_PedPerson *person, const ClFamilyGroupFreq &group)
{
    if (!person)
        return;
    settings = group.settings;
    SelectPopulation();
    human = person->base;
    sample = person->sample;
    // Alternates matter only for a person under test, whose place they take in turn in
    // ComputeKinship.
    if (person->base.testMark == 0)
        alternates.Clear();
    CollectAlleleFrequencies(person->sampleGenotype);
}

// The pointer lists are emptied along with the persons they refer to. The settings stay, so the
// group can be filled again.
void ClFamilyGroupFreq::Clear()
{
    persons.Clear();
    tested.clear();
    untyped.clear();
    triples.clear();
    combinedIndex = 0.0;
    relationshipProbability = 0.0;
    exclusionPower = 0.0;
}

ClSampleFreq *ClFamilyGroupFreq::FindById(int recordId) const
{
    for (int i = 0; i < persons.GetCount(); ++i)
        if (persons.GetItem(i)->id == recordId)
            return persons.GetItem(i);
    return nullptr;
}

const St_LocusFreq *FindLocusFreq(const St_PopulationFreq *population, const std::string &locusName)
{
    if (!population)
        return nullptr;
    for (const St_LocusFreq &locus : population->loci)
        if (SameLocusName(locus.name, locusName))
            return &locus;
    return nullptr;
}

const St_AlleleFreq *FindAllele(const St_LocusFreq *locus, const std::string &alleleName)
{
    if (!locus)
        return nullptr;
    for (const St_AlleleFreq &allele : locus->alleles)
        if (SameLocusName(allele.name, alleleName))
            return &allele;
    return nullptr;
}

float GetMeanMutationRate(const St_PopulationFreq *population, const std::string &locusName)
{
    const St_LocusFreq *locus = FindLocusFreq(population, locusName);
    return locus ? static_cast<float>(locus->meanMutationRate) : 0.0f;
}

float GetMeanPowerExclusion(const St_PopulationFreq *population, const std::string &locusName)
{
    const St_LocusFreq *locus = FindLocusFreq(population, locusName);
    // ComputeTrioIndex may divide by this value; the 0 of an unknown locus is then reported there
    // as a zero denominator.
    return locus ? static_cast<float>(locus->meanPowerExclusion) : 0.0f;
}

// Frequencies 0.1 and 0.2 give 2 x 0.1 x 0.2 = 0.04 for the heterozygote, and 0.1 twice gives
// 0.01. The 0 for any other allele count makes a whole product of genotype probabilities 0.
double GetGenotypeProbability(const std::vector<St_AlleleFreq> &alleles)
{
    if (alleles.size() == 1)
        return alleles[0].frequency * alleles[0].frequency;
    if (alleles.size() != 2)
        return 0.0;
    if (alleles[0].name == alleles[1].name)
        return alleles[0].frequency * alleles[0].frequency;
    return 2.0 * alleles[0].frequency * alleles[1].frequency;
}

double GetGenotypeProbability(const St_LocusGeneTypes &locus)
{
    return GetGenotypeProbability(locus.alleles);
}

// Puts the frequency that the list leaves over into one extra allele: 0.1, 0.25 and 0.3 leave
// 0.35.
St_AlleleFreq MakeResidualAllele(const std::vector<St_AlleleFreq> &alleles, double floor)
{
    double r = 1.0;
    for (const St_AlleleFreq &allele : alleles)
        r -= allele.frequency;
    // Negated so that a NaN also ends at the floor; the plain test r < floor would let it through.
    if (!(r >= floor))
        r = floor;
    St_AlleleFreq residual;
    residual.name = "Residual";
    residual.frequency = r;
    return residual;
}

void SaveAlleles(St_LocusGeneTypes &locus)
{
    locus.savedAlleles = locus.alleles;
}

// The saved copy stays, so one SaveAlleles serves many restores; a second save replaces it.
void RestoreAlleles(St_LocusGeneTypes &locus)
{
    locus.alleles = locus.savedAlleles;
}

uint8_t CallAmelogenin(const ClSample *sample)
{
    if (!sample || !sample->Panel)
        return 0;
    uint8_t result = 0;
    const ClPanel &panel = *sample->Panel;
    // The index m serves both the panel and the peak lists of the sample, so both must have the
    // same marker order.
    for (int m = 0; m < panel.Loci.GetCount(); ++m) {
        if (!EqualsIgnoreAsciiCase(panel.Loci.GetItem(m)->GetMarkerTitle(), "AMEL"))
            continue;
        const auto *peaks = MarkerPeaksOf(*sample, m);
        // Peaks without a Y mean female and no peaks mean no call. Each AMEL marker starts afresh,
        // so a later one without peaks turns an earlier call back to 0.
        result = peaks && !peaks->empty() ? 2 : 0;
        if (peaks)
            for (const St_AllelePeak *peak : *peaks)
                if (EqualsIgnoreAsciiCase(peak->AlleleName, "Y"))
                    result = 1;
    }
    return result;
}
