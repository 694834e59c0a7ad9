/*
 * Computes how well a pedigree explains the genotypes of the persons under test, either as a
 * likelihood ratio over enumerated genotypes or as a trio paternity index. ComputeKinship collects
 * the tested persons, marks the relatives that matter and lists the child, mother and father
 * triples; ComputeForTested then builds candidate genotypes and runs the method chosen in the
 * settings. Results are multiplied over the loci into the combined index. The enumeration writes
 * trial genotypes into the records' own loci and puts the old ones back at the end, so two
 * computations must not run on the same group at once.
 */
#include "modules/pedigree/core/Kinship.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"

#include <algorithm>
#include <cmath>

namespace {

// Starting value of a minimal step count; a sum that still has it at the end has received no
// terms.
constexpr int NoSteps = 9999;
// Steps beyond this count as this many; keeps float-to-int conversions defined.
constexpr int MaxMutationSteps = 1000;

// Exact allele-name equality, inline: the likelihood loops compare often.
bool SameName(const std::string &a, const std::string &b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    // Goes backwards because allele names such as 11 and 12 differ in their last character.
    for (std::size_t i = n; i-- > 0;)
        if (a[i] != b[i])
            return false;
    return true;
}

bool Contains(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A missing locus and one without alleles both give an empty list. A single name is not doubled,
// so callers must treat one name as a homozygote.
std::vector<std::string> NamesOf(const St_LocusGeneTypes *locus)
{
    std::vector<std::string> names;
    if (locus)
        for (const St_AlleleFreq &allele : locus->alleles)
            names.push_back(allele.name);
    return names;
}

// Depth guard of the relevance walks: files may hold ancestor cycles.
struct St_Walk {
    // Counts the nested calls of both walks together. Each way out of a walk takes its own call
    // off again, so one deep branch leaves the full budget to the next.
    int depth = 0;
    int limit = 0;
};

void MarkAncestors(ClSampleFreq *p, St_Walk &walk);

// Tells whether a typed person was met below p; MarkAncestors needs this to decide on an untyped
// parent. The search does not go below a typed child, but it does climb from there, because the
// child's other parent bears on its genotype.
bool MarkDescendants(ClSampleFreq *p, St_Walk &walk)
{
    bool found = false;
    if (++walk.depth > walk.limit) {
        --walk.depth;
        return false;
    }
    for (ClSampleFreq *child : p->children) {
        if (child->visited)
            continue;
        if (child->typed) {
            child->relevant = 1;
            MarkAncestors(child, walk);
            found = true;
        } else if (!found) {
            found = MarkDescendants(child, walk);
        }
        child->visited = 1;
    }
    --walk.depth;
    return found;
}

// A typed parent is relevant and ends the climb, since its genotype is already known. An untyped
// parent is climbed through, and becomes relevant here only if MarkDescendants meets a typed
// person below it.
void MarkAncestors(ClSampleFreq *p, St_Walk &walk)
{
    if (++walk.depth > walk.limit) {
        --walk.depth;
        return;
    }
    p->visited = 1;
    for (ClSampleFreq *parent : {p->father, p->mother}) {
        if (!parent || parent->visited)
            continue;
        // Set before the recursion, so that a parent reached again by another path is not walked a
        // second time.
        parent->visited = 1;
        if (parent->typed) {
            parent->relevant = 1;
        } else {
            MarkAncestors(parent, walk);
            if (MarkDescendants(parent, walk))
                parent->relevant = 1;
        }
    }
    --walk.depth;
}

// Writes two entries even for a homozygote, which is then known by its equal names.
void SetGenotype(St_LocusGeneTypes &locus, const std::array<St_AlleleFreq, 2> &genotype)
{
    locus.alleles.assign(genotype.begin(), genotype.end());
}

// a x b, or -1 when it exceeds the limit.
int64_t LimitedProduct(int64_t a, int64_t b)
{
    // A -1 from an earlier step is passed on, so a chain of products needs one check at its end.
    if (a < 0 || b < 0)
        return -1;
    // Dividing the limit keeps the test itself from overflowing. With a limit of 100, 30 x 4 is
    // refused because 30 exceeds 100 / 4 = 25.
    if (b != 0 && a > MaxKinshipCombinations / b)
        return -1;
    return a * b;
}

// The minimal step count and the sum of the weights that need it.
struct St_MinimalSum {
    int minimum = NoSteps;
    double sum = 0.0;
    // Only the explanations with the fewest mutation steps count. Weight 0.2 with 1 step, then 0.3
    // and 0.1 with 0 steps, end as minimum 0 and sum 0.4: the 0.3 discards the 0.2. Negative step
    // counts are skipped.
    void Add(int steps, float weight)
    {
        if (steps < 0)
            return;
        if (steps < minimum) {
            minimum = steps;
            sum = 0.0;
        }
        if (steps == minimum)
            sum += static_cast<double>(weight);
    }
};

} // namespace

// Probability that the parent hands down the allele, with the mutation steps this takes. A parent
// 12, 14 gives 12 with 1 / 2 = 0.5, and a parent 12, 12 or a single 12 gives it with 1.
St_StepProbability GetTransmissionProbability(const St_LocusGeneTypes *parent, const St_AlleleFreq &allele,
                                              bool maternal, const St_KinshipOption *settings)
{
    St_StepProbability result;
    // Nothing is known of this parent's genotype, so the allele counts as drawn from the
    // population.
    if (!parent || parent->alleles.empty()) {
        result.probability = allele.frequency;
        return result;
    }
    int same = 0;
    for (const St_AlleleFreq &own : parent->alleles)
        if (SameName(own.name, allele.name))
            ++same;
    // Mutation is tried only for an allele that the parent lacks. If the settings leave mutation
    // out, such an allele falls through to the last division and gets 0.
    if (same == 0 && settings && settings->IfConsiderMutation) {
        int steps = 1;
        try {
            const float value = static_cast<float>(TextToFloat(allele.name));
            // Negative until the first distance is known. The closest parental allele decides: 15
            // from a parent 12, 13 is a distance of 2.
            float nearest = -1.0f;
            for (const St_AlleleFreq &own : parent->alleles) {
                const float distance = std::fabs(value - static_cast<float>(TextToFloat(own.name)));
                if (nearest < 0.0f || distance < nearest)
                    nearest = distance;
            }
            // Rounds to whole steps: 10 from 9.3 gives 0.7 + 0.5 = 1.2, so 1 step. 9 from 9.3
            // would round to 0 and is raised to 1, because a different name needs at least one
            // step. The cap is applied before the conversion to int, which is undefined for values
            // out of range.
            const float rounded = nearest + 0.5f;
            steps = rounded >= static_cast<float>(MaxMutationSteps) ? MaxMutationSteps : static_cast<int>(rounded);
            steps = std::max(steps, 1);
        } catch (const EConvertError &) {
            // One name that cannot be converted, the child's or a parent's, makes it a single
            // step, whatever distances were found before.
            steps = 1;
        }
        const St_LocusFreq *table = parent->frequencyLocus;
        // Without a frequency table there is no rate, and the mutation gets probability 0.
        float rate = 0.0f;
        if (table)
            rate = static_cast<float>(settings->IfConsiderGenderDiff
                                          ? (maternal ? table->maternalMutationRate : table->paternalMutationRate)
                                          : table->meanMutationRate);
        double probability = rate;
        // Each step beyond the first multiplies by the step rate once more: rate 0.002, step rate
        // 0.1 and 3 steps give 0.002 x 0.01 = 0.00002.
        if (settings->IfConsiderSTRStepDiff && table)
            probability = rate * std::pow(table->stepMutationRate, steps - 1);
        result.probability = probability;
        result.steps = steps;
        return result;
    }
    result.probability = static_cast<double>(same) / static_cast<double>(parent->alleles.size());
    return result;
}

// Probability of the child's genotype given its parents, where either parent may be null. With
// neither, the genotype is weighed by its population frequency alone.
St_StepProbability GetTripleProbability(const St_LocusGeneTypes *mother, const St_LocusGeneTypes *child,
                                        const St_LocusGeneTypes *father, const St_KinshipOption *settings)
{
    St_StepProbability result;
    if (!mother && !father) {
        result.probability = child ? GetGenotypeProbability(*child) : 0.0;
        return result;
    }
    if (!child || child->alleles.empty() || child->alleles.size() > 2) {
        result.steps = -1;
        return result;
    }
    const St_AlleleFreq &c0 = child->alleles[0];
    if (child->alleles.size() == 2 && !SameName(child->alleles[1].name, c0.name)) {
        const St_AlleleFreq &c1 = child->alleles[1];
        const St_StepProbability m0 = GetTransmissionProbability(mother, c0, true, settings);
        const St_StepProbability f1 = GetTransmissionProbability(father, c1, false, settings);
        const St_StepProbability f0 = GetTransmissionProbability(father, c0, false, settings);
        const St_StepProbability m1 = GetTransmissionProbability(mother, c1, true, settings);
        // A heterozygous child can arise in two ways: c0 from the mother and c1 from the father,
        // or the reverse. The way with fewer steps counts alone, and equal ones add up. Child 12,
        // 14 with mother 12, 13 and father 14, 15 takes the first way with 0.5 x 0.5 = 0.25; with
        // mutation considered, the reverse needs 1 + 2 steps and is left out.
        const int e = m0.steps + f1.steps;
        const int f = m1.steps + f0.steps;
        if (e == f)
            result.probability = m0.probability * f1.probability + m1.probability * f0.probability;
        else if (e < f)
            result.probability = m0.probability * f1.probability;
        else
            result.probability = m1.probability * f0.probability;
        result.steps = std::min(e, f);
        return result;
    }
    // A homozygous child, stored with one name or two, has a single way: both parents give c0.
    // Adding a reverse way would count it twice.
    const St_StepProbability m0 = GetTransmissionProbability(mother, c0, true, settings);
    const St_StepProbability f0 = GetTransmissionProbability(father, c0, false, settings);
    result.probability = m0.probability * f0.probability;
    result.steps = m0.steps + f0.steps;
    return result;
}

// Paternity index and exclusion chance of one trio at one locus. The flag questioned says that the
// child is the person under test and selects another set of formulas. The result counts only if
// computed is set.
St_TrioIndex ComputeTrioIndex(const St_LocusGeneTypes *mother, const St_LocusGeneTypes *child,
                              const St_LocusGeneTypes *father, float mutationRate, float meanPowerExclusion,
                              bool questioned)
{
    St_TrioIndex result;
    const std::vector<std::string> ma = NamesOf(mother);
    const std::vector<std::string> fa = NamesOf(father);
    std::vector<St_AlleleFreq> ca = child ? child->alleles : std::vector<St_AlleleFreq>{};
    // Doubled so that c0 and c1 below both exist for a homozygote stored with one allele.
    if (ca.size() == 1)
        ca.push_back(ca.front());
    // Child and father need one or two alleles each; a mother without any is allowed.
    if (ma.size() > 2 || fa.size() > 2 || ca.size() > 2 || (ma.empty() && fa.empty() && ca.empty()) || ca.empty() ||
        fa.empty())
        return result;
    const std::string &c0 = ca[0].name, &c1 = ca[1].name;
    const double p0 = ca[0].frequency, p1 = ca[1].frequency;
    const bool motherHom = ma.size() == 1 || (ma.size() == 2 && ma[0] == ma[1]);
    const bool fatherHom = fa.size() == 1 || (fa.size() == 2 && fa[0] == fa[1]);
    const bool childHom = c0 == c1;
    const bool c0InM = Contains(ma, c0), c1InM = Contains(ma, c1);
    const bool c0InF = Contains(fa, c0), c1InF = Contains(fa, c1);
    // The chance that a parent hands down this allele: 1 from a homozygote, 0.5 from a
    // heterozygote, 0 if it lacks the allele.
    const double tM0 = c0InM ? (motherHom ? 1.0 : 0.5) : 0.0;
    const double tM1 = c1InM ? (motherHom ? 1.0 : 0.5) : 0.0;
    const double tF0 = c0InF ? (fatherHom ? 1.0 : 0.5) : 0.0;
    const double tF1 = c1InF ? (fatherHom ? 1.0 : 0.5) : 0.0;
    const bool consistent = (c0InM && c1InF) || (c0InF && c1InM);
    const bool withMother = mother != nullptr;

    // A zero denominator, for example from a zero frequency, is flagged instead of divided by. The
    // check after all cases then leaves the trio uncomputed, so the 0 returned here never becomes
    // an index.
    auto divide = [&](double numerator, double denominator) {
        if (denominator == 0.0) {
            result.zeroDenominator = true;
            return 0.0;
        }
        return numerator / denominator;
    };
    double index = 1.0;
    if (!questioned) {
        // Compares the father with a random man, given the mother. Child 12, 14 with frequencies
        // 0.1 and 0.2, mother 12, 13 and father 14, 15: numerator 0.5 x 0.5 = 0.25, denominator
        // 0.2 x 0.5 = 0.1, index 2.5. Without a mother, a father 12, 15 gives (0.2 x 0.5) / (2 x
        // 0.1 x 0.2) = 2.5. A mismatch put down to mutation gets the mutation rate over the mean
        // power of exclusion, 0.002 / 0.5 = 0.004, which lowers the combined index without making
        // it 0.
        if (consistent)
            index = divide(tM0 * tF1 + tM1 * tF0, p1 * tM0 + p0 * tM1);
        else if (!withMother)
            index = !c0InF && !c1InF ? divide(mutationRate, meanPowerExclusion)
                                     : divide(p0 * tF1 + p1 * tF0, 2.0 * p0 * p1);
        else
            index = !c0InM && !c1InM && !c0InF && !c1InF ? -1.0 : divide(mutationRate, meanPowerExclusion);
    } else {
        if (consistent)
            index = divide(tM0 * tF1 + tM1 * tF0, childHom ? p0 * p1 : 2.0 * p0 * p1);
        else if (withMother && !c0InM && !c1InM && !c0InF && !c1InF)
            index = -1.0;
    }
    if (result.zeroDenominator)
        return result;
    result.index = index;
    // Chance that a random man is excluded, because neither of his two alleles fits. If the mother
    // has only c0, the father must have given c1: a frequency of 0.2 gives 0.8 x 0.8 = 0.64. If
    // she has both, a man with either allele fits: 0.1 and 0.2 give 0.7 x 0.7 = 0.49. If she has
    // neither, nobody is excluded and the value is 0.
    if (childHom)
        result.exclusion = (1.0 - p0) * (1.0 - p0);
    else if (c0InM && c1InM)
        result.exclusion = (1.0 - p0 - p1) * (1.0 - p0 - p1);
    else if (!c0InM && !c1InM)
        result.exclusion = 0.0;
    else if (c1InM)
        result.exclusion = (1.0 - p0) * (1.0 - p0);
    else
        result.exclusion = (1.0 - p1) * (1.0 - p1);
    result.computed = true;
    return result;
}

namespace {

// One triple's loci at a locus.
struct St_TripleLoci {
    const St_LocusGeneTypes *child;
    const St_LocusGeneTypes *mother;
    const St_LocusGeneTypes *father;
    const St_KinshipOption *settings;
};

// Looks the loci up by name once, ahead of the enumeration, which evaluates the triples for every
// combination. The pointers stay valid because trial genotypes replace only the alleles inside a
// locus. The order is that of group.triples, on which the split into fixed and varying relies.
std::vector<St_TripleLoci> TripleLoci(const ClFamilyGroupFreq &group, const std::string &locusName)
{
    std::vector<St_TripleLoci> loci;
    loci.reserve(group.triples.size());
    for (const auto &triple : group.triples)
        loci.push_back({triple[0]->FindLocus(locusName), triple[1] ? triple[1]->FindLocus(locusName) : nullptr,
                        triple[2] ? triple[2]->FindLocus(locusName) : nullptr, triple[0]->settings});
    return loci;
}

// Probabilities multiply and steps add up over the triples. An empty list gives probability 1, so
// a group whose triples are all fixed or all varying needs no special case.
St_StepProbability TriplesLikelihood(const std::vector<St_TripleLoci> &triples)
{
    St_StepProbability result;
    result.probability = 1.0;
    for (const St_TripleLoci &triple : triples) {
        const St_StepProbability one = GetTripleProbability(triple.mother, triple.child, triple.father, triple.settings);
        result.probability *= one.probability;
        result.steps += one.steps;
    }
    return result;
}

} // namespace

St_StepProbability GetTriplesLikelihood(const ClFamilyGroupFreq &group, const std::string &locusName)
{
    return TriplesLikelihood(TripleLoci(group, locusName));
}

// Likelihood of the observed genotypes under the pedigree, divided by that of unrelated tested
// persons. Genotypes of the untyped persons are summed over on both sides; the denominator also
// sums over those of the tested persons. PrepareLocusCandidates must have built the candidate
// genotypes first.
St_LocusLikelihood ComputeLocusLikelihoodRatio(ClFamilyGroupFreq &group, const std::string &locusName)
{
    St_LocusLikelihood result;
    std::vector<St_LocusGeneTypes *> u, t;
    std::vector<bool> uFounder, tFounder;
    for (ClSampleFreq *record : group.untyped) {
        u.push_back(record->FindLocus(locusName));
        uFounder.push_back(!record->father && !record->mother);
    }
    for (ClSampleFreq *record : group.tested) {
        t.push_back(record->FindLocus(locusName));
        tFounder.push_back(!record->father && !record->mother);
    }
    // A person without this locus leaves it without a ratio. The test comes before any genotype is
    // overwritten, so there is nothing to put back.
    if (std::find(u.begin(), u.end(), nullptr) != u.end() || std::find(t.begin(), t.end(), nullptr) != t.end())
        return result;
    for (St_LocusGeneTypes *locus : t)
        SaveAlleles(*locus);
    std::vector<std::vector<St_AlleleFreq>> untypedAlleles;
    for (St_LocusGeneTypes *locus : u)
        untypedAlleles.push_back(locus->alleles);

    // Gives each combination of genotypes one number, with one digit per person. For 3 and 6
    // candidates the radixes are 1 and 3 and the count is 18; number 7 means genotype 7 / 3 = 2
    // for the second person and 7 % 3 = 1 for the first.
    std::vector<int64_t> radixU(u.size()), radixT(t.size());
    int64_t countU = 1, countT = 1;
    for (std::size_t i = 0; i < u.size(); ++i) {
        radixU[i] = countU;
        countU = LimitedProduct(countU, static_cast<int64_t>(u[i]->candidateGenotypes.size()));
    }
    for (std::size_t j = 0; j < t.size(); ++j) {
        radixT[j] = countT;
        countT = LimitedProduct(countT, static_cast<int64_t>(t[j]->candidateGenotypes.size()));
    }
    // Each round over the untyped persons costs one evaluation for the numerator and countT for
    // the denominator. Without untyped persons countU stays 1, so the loop still runs once.
    const int64_t evaluations = countT < 0 ? -1 : LimitedProduct(countU, countT + 1);
    if (countU <= 0 || countT <= 0 || evaluations < 0)
        return result;

    // Must be taken before the enumeration, while the tested loci still hold the observed
    // genotypes.
    double observed = 1.0, observedFounders = 1.0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const double probability = GetGenotypeProbability(*t[j]);
        observed *= probability;
        if (tFounder[j])
            observedFounders *= probability;
    }
    // Triples without a tested person do not change while the tested
    // genotypes are enumerated.
    std::vector<St_TripleLoci> fixed, varying;
    {
        const std::vector<St_TripleLoci> all = TripleLoci(group, locusName);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto &triple = group.triples[i];
            const bool withTested = std::any_of(triple.begin(), triple.end(), [&](const ClSampleFreq *member) {
                return member && std::find(group.tested.begin(), group.tested.end(), member) != group.tested.end();
            });
            (withTested ? varying : fixed).push_back(all[i]);
        }
    }
    St_MinimalSum numerator, denominator;
    for (int64_t c = 0; c < countU; ++c) {
        // The inner loop leaves its last trial genotypes in the tested loci; the numerator needs
        // the observed ones.
        for (St_LocusGeneTypes *locus : t)
            RestoreAlleles(*locus);
        double fu = 1.0;
        int64_t r = c;
        // Takes the digits from the highest radix down and leaves the remainder to the lower ones.
        for (std::size_t i = u.size(); i-- > 0;) {
            const int64_t g = r / radixU[i];
            r %= radixU[i];
            SetGenotype(*u[i], u[i]->candidateGenotypes[static_cast<std::size_t>(g)]);
            // A founder is the child of no triple, so its genotype has to be weighed by population
            // frequency. The others get their weight from their own triple.
            if (uFounder[i])
                fu *= GetGenotypeProbability(*u[i]);
        }
        // These triples still depend on the untyped genotypes just set, so they are evaluated once
        // in each round, after those.
        const St_StepProbability constant = TriplesLikelihood(fixed);
        St_StepProbability pedigree = TriplesLikelihood(varying);
        pedigree.probability *= constant.probability;
        pedigree.steps += constant.steps;
        // The tested founders' observed genotypes weigh on both sides.
        numerator.Add(pedigree.steps, static_cast<float>(pedigree.probability * fu * observedFounders));
        for (int64_t d = 0; d < countT; ++d) {
            double ft = 1.0;
            int64_t s = d;
            for (std::size_t j = t.size(); j-- > 0;) {
                const int64_t g = s / radixT[j];
                s %= radixT[j];
                SetGenotype(*t[j], t[j]->candidateGenotypes[static_cast<std::size_t>(g)]);
                if (tFounder[j])
                    ft *= GetGenotypeProbability(*t[j]);
            }
            St_StepProbability unrelated = TriplesLikelihood(varying);
            unrelated.probability *= constant.probability;
            unrelated.steps += constant.steps;
            // The pedigree here runs over all genotypes the tested persons could have, while
            // observed weighs their real ones as unrelated people. Take one tested child 12, 14
            // with frequencies 0.1 and 0.2 and typed parents 12, 13 and 14, 15. The pedigree terms
            // sum to 1, so the denominator is 0.04; the numerator is 0.25 and the ratio 6.25.
            denominator.Add(unrelated.steps, static_cast<float>(unrelated.probability * ft * fu * observed));
        }
    }
    // Puts back the genotypes overwritten above, since later steps and other loci's relatives read
    // the same records.
    for (St_LocusGeneTypes *locus : t)
        RestoreAlleles(*locus);
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i]->alleles = untypedAlleles[i];

    result.numerator = numerator.minimum == NoSteps ? 0.0 : numerator.sum;
    result.denominator = denominator.minimum == NoSteps ? 0.0 : denominator.sum;
    if (result.denominator == 0.0)
        return result;
    result.ratio = result.numerator / result.denominator;
    // The numerator alone decides: its best explanation must need no mutation step.
    result.status = numerator.minimum == 0 ? llConsistent : llInconsistent;
    return result;
}

// Multiplies index and exclusion over all triples. One triple that cannot be computed ends the
// locus, and its zero-denominator flag is passed on so that the caller can tell a zero frequency
// from missing alleles.
St_TrioIndex ComputeLocusTrioIndex(const ClFamilyGroupFreq &group, const std::string &locusName)
{
    St_TrioIndex result;
    result.index = 1.0;
    result.exclusion = 1.0;
    result.computed = true;
    for (const auto &triple : group.triples) {
        const ClSampleFreq *child = triple[0];
        const St_TrioIndex trio = ComputeTrioIndex(
            triple[1] ? triple[1]->FindLocus(locusName) : nullptr, child->FindLocus(locusName),
            triple[2] ? triple[2]->FindLocus(locusName) : nullptr, GetMeanMutationRate(child->population, locusName),
            GetMeanPowerExclusion(child->population, locusName), child->human.testMark != 0);
        if (!trio.computed) {
            result.computed = false;
            result.zeroDenominator = trio.zeroDenominator;
            break;
        }
        result.index *= trio.index;
        result.exclusion *= trio.exclusion;
    }
    return result;
}

int ClFamilyGroupFreq::ComputeKinship()
{
    likelihoodRatios.clear();
    exclusionPowers.clear();
    numerators.clear();
    denominators.clear();
    notComputableLoci.clear();
    // Neutral values for the early returns: an index of 1 corresponds to a probability of 1 / (1 +
    // 1) = 0.5.
    combinedIndex = 1.0;
    relationshipProbability = 0.5;
    exclusionPower = 0.0;
    if (persons.GetCount() == 0)
        return 0;
    for (int i = 0; i < persons.GetCount(); ++i)
        persons.GetItem(i)->AssignParentalOrigin();
    PrepareFamilyGroup();
    if (tested.empty())
        return 0;
    ClSampleFreq *first = tested.front();
    // Kept while alternates stand in its place, because SubstituteTested finds the relatives
    // through this person's links.
    m_testedPerson = first;
    for (int i = 0; i < first->alternates.GetCount(); ++i) {
        SubstituteTested(first->alternates.GetItem(i));
        ComputeForTested();
    }
    // The person itself comes last. This puts the family links back, and the group's totals end up
    // as those of the person, not of an alternate.
    SubstituteTested(first);
    const int result = ComputeForTested();
    m_testedPerson = nullptr;
    return result;
}

// The order is fixed: the marking starts from the tested persons, and the triples are chosen by
// the marks.
void ClFamilyGroupFreq::PrepareFamilyGroup()
{
    CollectTested();
    MarkRelevant();
    CollectTriples();
}

void ClFamilyGroupFreq::CollectTested()
{
    tested.clear();
    for (int i = 0; i < persons.GetCount(); ++i) {
        ClSampleFreq *record = persons.GetItem(i);
        // A marked person without alleles is not tested; if it is relevant, CollectTriples lists
        // it as untyped and its genotypes are enumerated.
        if (record->typed && record->human.testMark)
            tested.push_back(record);
    }
}

void ClFamilyGroupFreq::MarkRelevant()
{
    for (int i = 0; i < persons.GetCount(); ++i) {
        persons.GetItem(i)->relevant = 0;
        persons.GetItem(i)->visited = 0;
    }
    St_Walk walk;
    // Grows with the group: ten persons allow 4 x 10 + 16 = 56 nested calls.
    walk.limit = 4 * persons.GetCount() + 16;
    for (ClSampleFreq *person : tested) {
        person->relevant = 1;
        MarkAncestors(person, walk);
        MarkDescendants(person, walk);
    }
    // If one parent of a child counts, so does the other. Otherwise a triple could name an untyped
    // parent that is not in the untyped list, and its genotypes would not be enumerated.
    for (int i = 0; i < persons.GetCount(); ++i) {
        ClSampleFreq *record = persons.GetItem(i);
        if (record->father && record->mother && (record->father->relevant || record->mother->relevant)) {
            record->father->relevant = 1;
            record->mother->relevant = 1;
        }
    }
}

void ClFamilyGroupFreq::CollectTriples()
{
    untyped.clear();
    triples.clear();
    if (tested.empty())
        return;
    for (int i = 0; i < persons.GetCount(); ++i) {
        ClSampleFreq *record = persons.GetItem(i);
        if (!record->relevant)
            continue;
        // One known parent is enough for a triple; the other entry stays null. Founders make no
        // triple of their own.
        if (record->father || record->mother)
            triples.push_back({record, record->mother, record->father});
        if (!record->typed)
            untyped.push_back(record);
    }
}

// Puts record in the place of the first tested person everywhere the computation reaches it: the
// triples, the parents' child lists, the children's parent links and the tested list. The one now
// in place may be an alternate, so the relatives are found through m_testedPerson. If record is
// already in place, nothing changes.
void ClFamilyGroupFreq::SubstituteTested(ClSampleFreq *record)
{
    if (tested.empty() || !record)
        return;
    ClSampleFreq *current = tested.front();
    ClSampleFreq *person = m_testedPerson ? m_testedPerson : current;
    for (auto &triple : triples)
        for (ClSampleFreq *&entry : triple)
            if (entry == current)
                entry = record;
    for (ClSampleFreq *parent : {person->father, person->mother})
        if (parent)
            for (ClSampleFreq *&child : parent->children)
                if (child == current)
                    child = record;
    for (ClSampleFreq *child : person->children) {
        if (child->father == current)
            child->father = record;
        if (child->mother == current)
            child->mother = record;
    }
    tested.front() = record;
}

// Works on whoever is now at the front of tested and copies the totals into that record, so
// SubstituteTested must come first. A method other than 1 or 2 computes nothing and returns 0.
int ClFamilyGroupFreq::ComputeForTested()
{
    combinedIndex = 1.0;
    relationshipProbability = 0.5;
    exclusionPower = 1.0;
    // Built anew for each alternate, since the candidates hang on the records in the tested list.
    PrepareCandidates();
    int result = 0;
    const uint8_t method = settings ? settings->calculationMethod : 0;
    if (method == 1)
        result = ComputePedigreeLikelihood();
    else if (method == 2)
        result = ComputeTrioCombinedIndex();
    if (!tested.empty()) {
        ClSampleFreq *first = tested.front();
        first->combinedIndex = combinedIndex;
        first->relationshipProbability = relationshipProbability;
        first->exclusionPower = exclusionPower;
        first->likelihoodRatios = likelihoodRatios;
        first->exclusionPowers = exclusionPowers;
        first->numerators = numerators;
        first->denominators = denominators;
    }
    return result;
}

void ClFamilyGroupFreq::PrepareCandidates()
{
    if (!settings)
        return;
    // The default population decides which loci are prepared; the frequencies come from each
    // record's own population.
    for (const St_LocusFreq &locus : settings->defaultPopulation.loci)
        PrepareLocusCandidates(locus.name);
}

// Gathers the names from all tested and untyped persons before building any genotypes, so that
// every record gets the same set of alleles at the locus.
int ClFamilyGroupFreq::PrepareLocusCandidates(const std::string &locusName)
{
    std::vector<std::string> names;
    auto collect = [&](const std::vector<ClSampleFreq *> &list) {
        for (const ClSampleFreq *record : list)
            for (const std::string &name : CollectRelativeAlleles(record, locusName))
                if (!Contains(names, name))
                    names.push_back(name);
    };
    collect(tested);
    collect(untyped);
    for (ClSampleFreq *record : tested)
        BuildCandidateGenotypes(record, locusName, names);
    for (ClSampleFreq *record : untyped)
        BuildCandidateGenotypes(record, locusName, names);
    return static_cast<int>(names.size());
}

std::vector<std::string> ClFamilyGroupFreq::CollectRelativeAlleles(const ClSampleFreq *record,
                                                                   const std::string &locusName) const
{
    std::vector<std::string> gathered;
    auto gather = [&](const ClSampleFreq *relative) {
        if (!relative || !relative->typed)
            return;
        for (const std::string &name : NamesOf(relative->FindLocus(locusName)))
            gathered.push_back(name);
    };
    gather(record->father);
    gather(record->mother);
    for (const ClSampleFreq *child : record->children)
        gather(child);
    // Without alleles from typed parents or children there is nothing to narrow the choice, so all
    // alleles of the population table are taken.
    if (gathered.empty()) {
        if (const St_LocusFreq *table = FindLocusFreq(record->population, locusName))
            for (const St_AlleleFreq &allele : table->alleles)
                gathered.push_back(allele.name);
        return gathered;
    }
    std::vector<std::string> distinct;
    for (const std::string &name : gathered)
        if (!Contains(distinct, name))
            distinct.push_back(name);
    return distinct;
}

void ClFamilyGroupFreq::BuildCandidateGenotypes(ClSampleFreq *record, const std::string &locusName,
                                                const std::vector<std::string> &names) const
{
    St_LocusGeneTypes *locus = record->FindLocus(locusName);
    if (!locus)
        return;
    const St_LocusFreq *table = FindLocusFreq(record->population, locusName);
    const float defaultFrequency = table ? table->defaultFrequency : 0.0f;
    locus->candidateAlleles.clear();
    for (const std::string &name : names) {
        if (const St_AlleleFreq *known = FindAllele(table, name))
            locus->candidateAlleles.push_back(*known);
        else
            locus->candidateAlleles.emplace_back(name, defaultFrequency);
    }
    // One more allele takes up the frequency the names leave over: 0.1 and 0.2 leave 0.7. It must
    // come after the loop, which supplies the frequencies to subtract. AMEL goes without it.
    if (!EqualsIgnoreAsciiCase(locusName, "AMEL"))
        locus->candidateAlleles.push_back(
            MakeResidualAllele(locus->candidateAlleles, static_cast<double>(defaultFrequency)));
    locus->candidateGenotypes.clear();
    const std::size_t n = locus->candidateAlleles.size();
    // Starting k at j gives each unordered pair once: four names and the residual make 5 x 6 / 2 =
    // 15 genotypes. The number of combinations multiplies this per person.
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = j; k < n; ++k)
            locus->candidateGenotypes.push_back({locus->candidateAlleles[j], locus->candidateAlleles[k]});
}

// Multiplies the ratios of the default population's loci and returns how many loci failed, or -1
// without settings or triples. The four result lists get one entry per locus in table order, so an
// index means the same locus in each.
int ClFamilyGroupFreq::ComputePedigreeLikelihood()
{
    likelihoodRatios.clear();
    exclusionPowers.clear();
    numerators.clear();
    denominators.clear();
    if (!settings)
        return -1;
    relationshipProbability = 0.0;
    exclusionPower = 1.0;
    int failing = 0;
    double cpi = 1.0;
    if (triples.empty())
        return -1;
    for (const St_LocusFreq &table : settings->defaultPopulation.loci) {
        const St_LocusLikelihood locus = ComputeLocusLikelihoodRatio(*this, table.name);
        if (locus.status != llConsistent)
            ++failing;
        // A locus that cannot be computed counts as failing but stays out of the product; its -1
        // only marks the place in the list.
        if (locus.status == llNotComputable) {
            notComputableLoci.push_back(table.name);
            likelihoodRatios.push_back(-1.0f);
        } else {
            cpi *= locus.ratio;
            likelihoodRatios.push_back(static_cast<float>(locus.ratio));
        }
        exclusionPowers.push_back(0.0f);
        numerators.push_back(static_cast<float>(locus.numerator));
        denominators.push_back(static_cast<float>(locus.denominator));
    }
    // More failing loci than the settings allow reject the pedigree: with a limit of 2, the third
    // sets index and probability to 0.
    if (failing > settings->MaxMutationLocus)
        cpi = 0.0;
    combinedIndex = cpi;
    // Equal odds before the test are assumed, so an index of 99 gives 99 / 100 = 0.99.
    if (cpi > 0.0)
        relationshipProbability = cpi / (cpi + 1.0);
    exclusionPower = 0.0;
    return failing;
}

int ClFamilyGroupFreq::ComputeTrioCombinedIndex()
{
    const St_PopulationFreq *population = triples.empty() ? nullptr : triples.front()[0]->population;
    if (triples.size() != 3 || !population)
        return -1;
    relationshipProbability = 0.0;
    double accumulator = 1.0;
    int failing = 0;
    double cpi = 1.0;
    for (const St_LocusFreq &table : population->loci) {
        const St_TrioIndex locus = ComputeLocusTrioIndex(*this, table.name);
        if (locus.computed) {
            cpi *= locus.index;
            accumulator *= 1.0 - locus.exclusion;
        } else {
            ++failing;
            // Failures for other reasons, such as a father without alleles, are counted but not
            // listed.
            if (locus.zeroDenominator)
                notComputableLoci.push_back(table.name);
        }
    }
    if (failing > 2)
        cpi = -1.0;
    combinedIndex = cpi;
    if (cpi > 0.0)
        relationshipProbability = cpi / (cpi + 1.0);
    // The chance that at least one locus excludes: exclusions of 0.64 and 0.49 leave 0.36 x 0.51 =
    // 0.1836, so the result is 0.8164.
    exclusionPower = 1.0 - accumulator;
    return failing;
}
