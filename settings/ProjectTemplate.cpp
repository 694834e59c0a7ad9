/*
 * Moves a run template between its fields and one section of the templates file, the section being
 * named after the template. Loading, saving, listing and deleting each open their own ClIniFile on
 * that file, and changes are followed by UpdateFile, whose result decides success. ReadTemplate
 * and WriteTemplate leave TemplateName alone; LoadTemplate and SaveTemplate set it once they have
 * succeeded.
 */
#include "settings/ProjectTemplate.h"

#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

bool ClProjectTemplate::ReadTemplate(const ClIniFile *ini, const std::string &section)
{
    if (!ini)
        return false;
    PanelType = ini->ReadString(section, "PanelType", "Unknown");
    SizeType = ini->ReadString(section, "SizeType", "Unknown");
    StdColor = ini->ReadInteger(section, "StdColor", 0);
    AnalysisType = ini->ReadInteger(section, "AnalysisType", 0);
    ProcOptionType = ini->ReadString(section, "ProcOptionType", "Unknown");
    return true;
}

bool ClProjectTemplate::WriteTemplate(ClIniFile *ini, const std::string &section) const
{
    // The chain stops at the first failed write, and SaveTemplate then skips UpdateFile.
    return ini && ini->WriteString(section, "PanelType", PanelType) && ini->WriteString(section, "SizeType", SizeType) &&
           ini->WriteString(section, "ProcOptionType", ProcOptionType) &&
           ini->WriteInteger(section, "StdColor", StdColor) && ini->WriteInteger(section, "AnalysisType", AnalysisType);
}

bool ClProjectTemplate::LoadTemplate(const std::string &name)
{
    ClIniFile ini(TemplatesFilePath());
    // An existing file with a read error returns before UpdateFile is reached; only a missing one
    // is created.
    if (ini.HasReadError() || (!ini.FileExisted() && !ini.UpdateFile()))
        return false;
    if (!ReadTemplate(&ini, name))
        return false;
    TemplateName = name;
    return true;
}

bool ClProjectTemplate::SaveTemplate(const std::string &name)
{
    ClIniFile ini(TemplatesFilePath());
    if (WriteTemplate(&ini, name) && ini.UpdateFile()) {
        TemplateName = name;
        return true;
    }
    ShowError("Cannot write to file " + ini.GetFileName() + "!");
    return false;
}

std::string TemplatesFilePath() { return ProgramFile("ExpTemplates.ini"); }

bool ListTemplates(std::vector<std::string> &names)
{
    // Emptied before the checks, so a false return leaves no old names behind.
    names.clear();
    const ClIniFile ini(TemplatesFilePath());
    if (!ini.FileExisted() || ini.HasReadError())
        return false;
    names = ini.ReadSections();
    return true;
}

bool DeleteTemplate(const std::string &name)
{
    ClIniFile ini(TemplatesFilePath());
    if (!ini.FileExisted())
        return false;
    ini.EraseSection(name);
    return ini.UpdateFile();
}
