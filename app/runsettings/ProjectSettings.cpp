/*
 * Moves the run settings of a project between three forms: the live settings object, a template
 * that refers to its panel and size standard by name, and the binary record in a project stream.
 * Taking a template looks the names up in the libraries and copies what is found, so later library
 * edits do not reach the project. The reader collects the whole record in locals and assigns it
 * only after the last check. Reader and writer must keep the same field order and widths, as the
 * record carries no tags of its own for the outer fields.
 */
#include "app/runsettings/ProjectSettings.h"

#include "analysis/text/TextConvert.h"
#include "app/events/PXEvents.h"
#include "model/base/PeakSites.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/bytes/ByteStream.h"
#include "settings/FragConfig.h"

#include <cstring>
#include <istream>
#include <ostream>

void St_ProjectSettings::SetPanel(const ClPanel *panel)
{
    // Without this return a call with the own panel would assign the object to itself.
    if (panel == &Panel)
        return;
    Panel = panel ? *panel : ClPanel();
}

void St_ProjectSettings::FromTemplate(const ClProjectTemplate &source)
{
    SetTemplateName(source.TemplateName);
    // The panel-changed event goes out here, before the colour, size standard and analysis type
    // are taken, so a listener reading those fields still sees the previous values.
    ChangePanel(GetPanelManager().FindPanel(source.PanelType));
    SetStandardColor(source.StdColor);
    // An unknown name gives a null here and the previous size standard stays, while an unknown
    // panel name empties the panel.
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
    // The panel is set before the event, so listeners already find the new one in the settings.
    SetPanel(panel);
    AppEvents.PanelChanged.Raise(panel);
}

std::string St_ProjectSettings::GetTemplateName() const
{
    // The length is bounded at 63, so the read stays inside the array even if no terminator is
    // found.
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
    // The options are kept beside the template, which has no field for them in this exchange.
    LastProcOption = settings.Options;
}

bool ReadProjectSettings(std::istream &stream, St_ProjectSettings &settings)
{
    char name[St_ProjectSettings::TemplateNameSize];
    ClPanel panel;
    ClSizeStandard standard;
    uint8_t image[St_DataProcOption::ImageSize];
    int32_t reference = 0, stdColor = 0, stage = 0, analysisType = 0;
    if (!ReadPlainArray(stream, name, sizeof name))
        return false;
    // Both nested readers report a damaged record by throwing; these two types become a false
    // result, and other exceptions go on to the caller.
    try {
        ClPanel::ReadFromStream(stream, panel);
        standard.ReadFromStream(stream);
    } catch (const ClPanel::XBadPanelRecord &) {
        return false;
    } catch (const ClSizeStandard::XBadSizeStandardRecord &) {
        return false;
    }
    // The || chain reads left to right and stops at the first failure, which fixes the field
    // order.
    if (!ReadPlainArray(stream, image, sizeof image) || !ReadInt32LE(stream, reference) ||
        !ReadInt32LE(stream, stdColor) || !ReadInt32LE(stream, stage) || !ReadInt32LE(stream, analysisType))
        return false;

    const St_DataProcOption options = St_DataProcOption::FromImage(image);
    // A score or spacing that fails these checks rejects the whole record; RepairAfterRead only
    // sees options that passed.
    for (float score : {options.TypicalAlleleScore, options.RejectScore, options.ConfirmScore})
        if (!StoredFloatFits(score, MaxStoredValue))
            return false;
    if (!StoredFloatFits(options.RepeatSpace, MaxStoredSizeBp) || !StoredFloatFits(options.PlusASpace, MaxStoredSizeBp))
        return false;

    // The 64 stored bytes may hold no terminator, and the std::string made from them needs one.
    name[sizeof name - 1] = '\0';
    settings.SetTemplateName(name);
    // Direct assignment bypasses SetPanel and ChangePanel, so loading raises no panel-changed
    // event.
    settings.Panel = std::move(panel);
    settings.SizeStandard = std::move(standard);
    settings.Options = options;
    settings.Options.RepairAfterRead();
    settings.ReferenceSample = reference;
    settings.StdColor = stdColor;
    settings.TargetStage = stage;
    settings.AnalysisType = analysisType;
    return true;
}

bool WriteProjectSettings(std::ostream &stream, const St_ProjectSettings &settings)
{
    // Zeroed first, because all 64 bytes are written, including those behind a short name.
    char name[St_ProjectSettings::TemplateNameSize] = {};
    CopyStringN(name, settings.GetTemplateName().c_str(), sizeof name);
    WritePlainArray(stream, name, sizeof name);
    ClPanel::WriteToStream(stream, settings.Panel);
    settings.SizeStandard.WriteToStream(stream);
    uint8_t image[St_DataProcOption::ImageSize];
    settings.Options.ToImage(image);
    WritePlainArray(stream, image, sizeof image);
    WriteInt32LE(stream, settings.ReferenceSample);
    WriteInt32LE(stream, settings.StdColor);
    WriteInt32LE(stream, settings.TargetStage);
    WriteInt32LE(stream, settings.AnalysisType);
    // A stream's failure state persists through later writes, so one test at the end covers the
    // whole record.
    return static_cast<bool>(stream);
}
