#pragma once
// A named run template: the panel, size standard, option set, analysis type and
// standard colour of a run, kept as one section of "ExpTemplates.ini".

#include <cstdint>
#include <string>
#include <vector>

class ClIniFile;

class ClProjectTemplate {
public:
    std::string TemplateName;             // the section name
    std::string PanelType = "Unknown";    // panel of the panel library
    std::string SizeType = "Unknown";     // size standard of the size-standard library
    std::string ProcOptionType = "Unknown"; // option-set name, carried only
    int32_t AnalysisType = 0;
    int32_t StdColor = 0; // dye index of the size standard

    bool operator==(const ClProjectTemplate &) const = default;

    // A missing section or key gives the defaults above. False without a file.
    bool ReadTemplate(const ClIniFile *ini, const std::string &section);
    // False without a file or when a write fails.
    bool WriteTemplate(ClIniFile *ini, const std::string &section) const;

    // Reads section name of "ExpTemplates.ini", which is created empty when
    // missing; on success the template is named name. False when the file
    // cannot be read or created.
    bool LoadTemplate(const std::string &name);
    // Writes the template as section name and names it so; a failure shows
    // "Cannot write to file <path>!" and returns false.
    bool SaveTemplate(const std::string &name);
};

// "ExpTemplates.ini" in the program folder.
std::string TemplatesFilePath();
// The template names in file order; false when the file does not exist.
bool ListTemplates(std::vector<std::string> &names);
// Erases the template's section; false when the file does not exist or cannot
// be written.
bool DeleteTemplate(const std::string &name);
