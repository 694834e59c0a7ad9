/*
 * Builds allele tables, settings and genetic records with fixed, known numbers so that the kinship
 * tests can work out their expected values by hand. The settings wrap one identical table per
 * locus name, and a record takes its table from the settings of its group. The group must
 * therefore have its settings before a record is added; without a population the record stays
 * untyped.
 */
#include "tests/pedigree/KinshipTestSupport.h"

#include "analysis/text/TextConvert.h"

St_LocusFreq MakeTestLocus(const std::string &name)
{
    St_LocusFreq locus;
    locus.name = name;
    const float frequencies[] = {0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f};
    for (int a = 0; a < 7; ++a)
        locus.alleles.emplace_back(std::to_string(12 + a), frequencies[a]);
    locus.defaultFrequency = 0.01f;
    locus.meanMutationRate = 0.002;
    locus.maternalMutationRate = 0.001;
    locus.paternalMutationRate = 0.003;
    locus.stepMutationRate = 0.1;
    locus.meanPowerExclusion = 0.5;
    return locus;
}

St_KinshipOption MakeTestSettings(const std::vector<std::string> &loci, uint8_t method)
{
    St_KinshipOption settings;
    settings.defaultPopulation.name = "Default";
    for (const std::string &name : loci)
        settings.defaultPopulation.loci.push_back(MakeTestLocus(name));
    settings.calculationMethod = method;
    settings.MaxMutationLocus = 2;
    return settings;
}

ClSampleFreq *AddTestRecord(ClFamilyGroupFreq &group, int id, const std::string &genotype, uint8_t testMark)
{
    ClSampleFreq *record = group.AddSampleFreq();
    record->id = id;
    record->settings = group.settings;
    record->human.testMark = testMark;
    // Needs the settings assigned above, and must run before the markers are listed from the
    // chosen table.
    record->SelectPopulation();
    std::vector<St_MarkerAlleleType> markers;
    std::vector<std::string> alleles;
    SplitText(genotype.c_str(), "/", alleles);
    // An empty genotype must give no allele at all, not one with an empty name.
    if (genotype.empty())
        alleles.clear();
    if (record->population)
        for (const St_LocusFreq &locus : record->population->loci)
            markers.push_back({locus.name, alleles});
    record->CollectAlleleFrequencies(markers);
    return record;
}
