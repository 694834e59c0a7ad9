/*
 * Loads and saves the export window's settings as an ini file. Both directions walk the same table
 * of sections and lists, so a list is read from the section it was written to. Loading fills a
 * copy and hands it over at the end, while saving edits the file's present contents and writes
 * them back with one UpdateFile call.
 */
#include "modules/forensic/codis/CodisSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/paths/ProgramPaths.h"

namespace {

constexpr const char *HeaderSection = "CODISHeader";

struct St_ListSection {
    const char *section;
    std::vector<std::string> St_CodisSettings::*list;
};

// The section names are the file's format: changing one would make lists already saved under it
// unreachable.
const St_ListSection ListSections[] = {{"Specimen", &St_CodisSettings::SpecimenCategories},
                                       {"TissueType", &St_CodisSettings::TissueTypes},
                                       {"TissueFrom", &St_CodisSettings::TissueForms},
                                       {"PopulationGroup", &St_CodisSettings::PopulationGroups}};

} // namespace

std::string CodisIniPath() { return ProgramFile("codis.ini"); }

bool LoadCodisSettings(const std::string &path, St_CodisSettings &settings)
{
    const ClIniFile ini(path);
    if (ini.HasReadError())
        return false;
    St_CodisSettings read = settings;
    read.SourceORI = ini.ReadString(HeaderSection, "SourceORI", settings.SourceORI);
    read.DestinationORI = ini.ReadString(HeaderSection, "DestinationORI", settings.DestinationORI);
    read.ImageSysOrg = ini.ReadString(HeaderSection, "ImageSysOrg", settings.ImageSysOrg);
    read.ImageSystem = ini.ReadString(HeaderSection, "ImageSystem", settings.ImageSystem);
    for (const St_ListSection &s : ListSections) {
        std::vector<std::string> &list = read.*s.list;
        // The copy starts with the current entries, so without this the file's entries would be
        // added after them. A missing section therefore gives an empty list.
        list.clear();
        for (const auto &entry : ini.ReadSectionValues(s.section))
            list.push_back(entry.second);
    }
    settings = std::move(read);
    return true;
}

bool SaveCodisSettings(const std::string &path, const St_CodisSettings &settings)
{
    ClIniFile ini(path);
    if (ini.HasReadError())
        return false;
    ini.WriteString(HeaderSection, "SourceORI", settings.SourceORI);
    ini.WriteString(HeaderSection, "DestinationORI", settings.DestinationORI);
    ini.WriteString(HeaderSection, "ImageSysOrg", settings.ImageSysOrg);
    ini.WriteString(HeaderSection, "ImageSystem", settings.ImageSystem);
    for (const St_ListSection &s : ListSections) {
        // Without the erase, a list cut from five entries to three would keep its old "Value3" and
        // "Value4".
        ini.EraseSection(s.section);
        int n = 0;
        for (const std::string &value : settings.*s.list)
            if (!value.empty())
                ini.WriteString(s.section, "Value" + std::to_string(n++), value);
    }
    return ini.UpdateFile();
}
