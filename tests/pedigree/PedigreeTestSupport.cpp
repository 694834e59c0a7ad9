/*
 * Builds in-memory panels, called samples and families, so that the pedigree tests need no files.
 * The overload taking allele names turns them into St_TestCall entries and forwards to the one
 * that creates the peaks, and MakeLineFamily likewise builds a person list for MakeTestFamily. A
 * sample keeps the raw panel pointer it is given, so the caller must keep the panel alive as long
 * as the sample uses it.
 */
#include "tests/pedigree/PedigreeTestSupport.h"

#include <cstdlib>

std::unique_ptr<ClPanel> MakeTestPanel(const std::vector<std::string> &markers)
{
    auto panel = std::make_unique<ClPanel>();
    panel->PanelName = "Test panel";
    for (const std::string &name : markers)
        panel->Loci.Add(new ClLocus(name.c_str(), 0, true));
    return panel;
}

std::unique_ptr<ClSample> MakeCalledSample(const std::string &path, ClPanel *panel,
                                           const std::vector<std::vector<St_TestCall>> &calls)
{
    auto sample = std::make_unique<ClSample>();
    sample->Path = path;
    sample->Panel = panel;
    sample->AlleleData.Panel = panel;
    auto &lists = sample->AlleleData.ActiveMarkerPeaks;
    lists.assign(calls.size(), {});
    int fallback = 5000;
    for (std::size_t m = 0; m < calls.size(); ++m)
        for (const St_TestCall &call : calls[m]) {
            auto *peak = new St_AllelePeak;
            peak->SetMarkerName(panel && int(m) < panel->Loci.GetCount() ? panel->Loci.GetItem(int(m))->MarkerTitle : "");
            peak->SetAlleleName(call.allele.c_str());
            char *end = nullptr;
            const double value = std::strtod(call.allele.c_str(), &end);
            int position = call.position;
            // A fully numeric name gives its own position: "9.3" becomes int(93.5) = 93, hence
            // size 9.3. Other names such as "OL" take 5100, 5200 and so on; the counter runs
            // across all markers of the sample, so these positions differ.
            if (position < 0)
                position = end && *end == '\0' && end != call.allele.c_str() ? int(value * 10.0 + 0.5) : (fallback += 100);
            peak->Position = position;
            peak->Size = float(position) / 10.0f;
            peak->QualityClass = call.quality;
            peak->Score = 1.0f;
            sample->AlleleData.AllelePeaks.Add(peak);
            lists[m].push_back(peak);
        }
    // Copied only after the loop, when the lists are complete; both hold the same peak pointers as
    // AllelePeaks.
    sample->AlleleData.MarkerPeaks = lists;
    return sample;
}

std::unique_ptr<ClSample> MakeCalledSample(const std::string &path, ClPanel *panel,
                                           const std::vector<std::vector<std::string>> &alleles)
{
    std::vector<std::vector<St_TestCall>> calls;
    for (const auto &marker : alleles) {
        // Added even when the marker has no call, so that later markers keep their index.
        calls.emplace_back();
        for (const std::string &name : marker)
            if (!name.empty())
                calls.back().push_back({name, -1, 0});
    }
    return MakeCalledSample(path, panel, calls);
}

std::unique_ptr<ClPedigree> MakeTestFamily(const std::vector<St_TestPerson> &persons)
{
    auto family = std::make_unique<ClPedigree>();
    family->number = 1;
    family->SetName("T");
    for (const St_TestPerson &p : persons) {
        St_PedPerson *person = family->AddPerson();
        person->base.name = p.name;
        person->base.sex = p.sex;
        person->father = p.father;
        person->mother = p.mother;
        person->mate = p.mate;
    }
    return family;
}

std::unique_ptr<ClPedigree> MakeLineFamily(int generations)
{
    std::vector<St_TestPerson> persons;
    for (int k = 0; k < generations; ++k) {
        // Person numbers are 1-based, so index k is also the number of the person before: k = 1
        // has father 1, k = 2 has mother 2.
        const bool fatherBefore = k % 2 == 1;
        persons.push_back({"", uint8_t(1 + k % 2), fatherBefore ? k : 0, k > 0 && !fatherBefore ? k : 0});
    }
    return MakeTestFamily(persons);
}
