// Fuzz target of the pedigree file reader: the input up to its first NUL
// byte is a .PRE file, the rest its sample map. What was read is saved and
// read again, and must give the same families.

#include "FuzzInput.h"

#include "modules/pedigree/core/PedManager.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace {

// Sample names travel in the map by family and person name, so only those of
// persons whose two names no other person of the file shares come back.
std::string Describe(const ClPedManager &manager)
{
    std::map<std::pair<std::string, std::string>, int> named;
    for (int f = 0; f < manager.GetFamilyCount(); ++f)
        for (int p = 0; p < manager.GetFamily(f)->GetPersonCount(); ++p)
            ++named[{manager.GetFamily(f)->GetName(), manager.GetFamily(f)->GetPerson(p)->base.name}];
    std::string text;
    for (int f = 0; f < manager.GetFamilyCount(); ++f) {
        const ClPedigree &family = *manager.GetFamily(f);
        text += "family " + family.GetName() + "\n";
        for (int p = 0; p < family.GetPersonCount(); ++p) {
            const St_PedPerson &person = *family.GetPerson(p);
            text += person.base.name + "|" + std::to_string(person.base.sex) + "|" +
                    std::to_string(person.affection) + "|" + std::to_string(person.father) + "|" +
                    std::to_string(person.mother) + "|" +
                    (named[{family.GetName(), person.base.name}] == 1 ? person.base.sampleFileName : "") + "|";
            for (const St_MarkerAlleleType &entry : person.fileGenotype)
                for (const std::string &allele : entry.alleles)
                    text += allele + " ";
            text += "\n";
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view map = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    ClFuzzFile pedigreeFile(input.substr(0, std::min(nul, size)), ".PRE");
    ClFuzzFile mapFile(map, ".smp");
    ClPedManager manager;
    if (manager.LoadPedigreeFiles(pedigreeFile.Path(), mapFile.Path()) <= 0)
        return 0;
    const std::string first = Describe(manager);
    const std::string saved = FuzzScratchFolder() + "/saved.PRE";
    const std::string savedMap = FuzzScratchFolder() + "/saved.smp";
    if (!manager.SavePedigreeFiles(saved, savedMap, ""))
        FuzzFail("the families read could not be saved");
    ClPedManager back;
    if (back.LoadPedigreeFiles(saved, savedMap) <= 0)
        FuzzFail("the saved pedigree file could not be read");
    if (Describe(back) != first)
        FuzzFail("families differ after a save:\n" + first + "---\n" + Describe(back));
    return 0;
}
