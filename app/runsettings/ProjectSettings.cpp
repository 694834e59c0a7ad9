#include "app/runsettings/ProjectSettings.h"

#include "analysis/text/TextConvert.h"
#include "app/config/FragConfig.h"
#include "app/events/PXEvents.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace {

bool ReadInt32(std::istream &in, int32_t &value)
{
    uint8_t b[4];
    if (!in.read(reinterpret_cast<char *>(b), 4))
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

void WriteInt32(std::ostream &out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.write(b, 4);
}

} // namespace

void St_ProjectSettings::SetPanel(const ClPanel *panel)
{
    if (panel == &Panel)
        return;
    Panel = panel ? *panel : ClPanel();
}

void St_ProjectSettings::FromTemplate(const ClProjectTemplate &source)
{
    SetTemplateName(source.TemplateName);
    ChangePanel(GetPanelManager().FindPanel(source.PanelType));
    SetStandardColor(source.StdColor);
    SetSizeStandard(GetSizeManager().FindSizeStandard(source.SizeType));
    AnalysisType = source.AnalysisType;
}

void St_ProjectSettings::ToTemplate(ClProjectTemplate &target) const
{
    target.TemplateName = GetTemplateName();
    target.PanelType = Panel.GetPanelName();
    target.SizeType = GetSizeStandardName(SizeStandard);
    target.StdColor = StdColor;
    target.AnalysisType = AnalysisType;
}

void St_ProjectSettings::SetSizeStandard(const ClSizeStandard *standard)
{
    if (standard && standard != &SizeStandard)
        SizeStandard = *standard;
}

void St_ProjectSettings::SetReferenceSample(int index) { ReferenceSample = index; }

void St_ProjectSettings::SetStandardColor(int dye) { StdColor = dye; }

void St_ProjectSettings::SetStartEnd(int, int, bool) {}

void St_ProjectSettings::ChangePanel(const ClPanel *panel)
{
    SetPanel(panel);
    AppEvents.PanelChanged.Raise(panel);
}

std::string St_ProjectSettings::GetTemplateName() const
{
    return std::string(TemplateName, strnlen(TemplateName, TemplateNameSize - 1));
}

void St_ProjectSettings::SetTemplateName(const std::string &name)
{
    CopyStringN(TemplateName, name.c_str(), TemplateNameSize);
}

void ClFragConfig::SetLastProjectOption(const St_ProjectSettings &settings)
{
    LastProjectTemplate.TemplateName = settings.GetTemplateName();
    LastProjectTemplate.PanelType = settings.Panel.GetPanelName();
    LastProjectTemplate.SizeType = GetSizeStandardName(settings.SizeStandard);
    LastProjectTemplate.AnalysisType = settings.AnalysisType;
    LastProjectTemplate.StdColor = settings.StdColor;
    LastProcOption = settings.Options;
}

bool ReadProjectSettings(std::istream &stream, St_ProjectSettings &settings)
{
    char name[St_ProjectSettings::TemplateNameSize];
    ClPanel panel;
    ClSizeStandard standard;
    uint8_t image[St_DataProcOption::ImageSize];
    int32_t reference = 0, stdColor = 0, stage = 0, analysisType = 0;
    if (!stream.read(name, sizeof name))
        return false;
    try {
        ClPanel::ReadFromStream(stream, panel);
        standard.ReadFromStream(stream);
    } catch (const ClPanel::XBadPanelRecord &) {
        return false;
    } catch (const ClSizeStandard::XBadSizeStandardRecord &) {
        return false;
    }
    if (!stream.read(reinterpret_cast<char *>(image), sizeof image) || !ReadInt32(stream, reference) ||
        !ReadInt32(stream, stdColor) || !ReadInt32(stream, stage) || !ReadInt32(stream, analysisType))
        return false;

    name[sizeof name - 1] = '\0';
    settings.SetTemplateName(name);
    settings.Panel = std::move(panel);
    settings.SizeStandard = std::move(standard);
    settings.Options = St_DataProcOption::FromImage(image);
    settings.Options.RepairAfterRead();
    settings.ReferenceSample = reference;
    settings.StdColor = stdColor;
    settings.TargetStage = stage;
    settings.AnalysisType = analysisType;
    return true;
}

bool WriteProjectSettings(std::ostream &stream, const St_ProjectSettings &settings)
{
    char name[St_ProjectSettings::TemplateNameSize] = {};
    CopyStringN(name, settings.GetTemplateName().c_str(), sizeof name);
    stream.write(name, sizeof name);
    ClPanel::WriteToStream(stream, settings.Panel);
    settings.SizeStandard.WriteToStream(stream);
    uint8_t image[St_DataProcOption::ImageSize];
    settings.Options.ToImage(image);
    stream.write(reinterpret_cast<const char *>(image), sizeof image);
    WriteInt32(stream, settings.ReferenceSample);
    WriteInt32(stream, settings.StdColor);
    WriteInt32(stream, settings.TargetStage);
    WriteInt32(stream, settings.AnalysisType);
    return static_cast<bool>(stream);
}
