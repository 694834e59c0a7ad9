#pragma once
// "codis.ini" in the program folder: the export window's header values and
// its four pick lists, kept between runs.

#include <string>
#include <vector>

struct St_CodisSettings {
    std::string SourceORI = "Source ORI";
    std::string DestinationORI = "Lab ORI";
    std::string ImageSysOrg = "Forensic";
    std::string ImageSystem = "Brindlecorex Plexotrace";
    std::vector<std::string> SpecimenCategories; // section "Specimen"
    std::vector<std::string> TissueTypes;        // "TissueType"
    std::vector<std::string> TissueForms;        // "TissueFrom"
    std::vector<std::string> PopulationGroups;   // "PopulationGroup"
};

std::string CodisIniPath();

// Reads the header values (keeping the current ones as defaults) and the
// lists (every key of a list's section in file order, whatever its name).
// False, with the settings unchanged, when the file cannot be read.
bool LoadCodisSettings(const std::string &path, St_CodisSettings &settings);
// Writes the header values and rewrites each list's section as "Value0",
// "Value1", ... of its non-empty entries; other sections stay. False when the
// file cannot be written.
bool SaveCodisSettings(const std::string &path, const St_CodisSettings &settings);
