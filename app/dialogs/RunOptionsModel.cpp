/*
 * Holds the state and rules of a three-page run options dialog: template choice, data process
 * options and type-specific options. Form carries what the user sees;
 * FillTemplateChoicesFromProject, ApplyTemplate and OptionsToForm fill it, while CollectTemplate
 * and FormToOptions read it back into Template and an option set. Some switches go to the global
 * FragConfig or to a settings section kept by a module, not to the option set. A failed check
 * shows an error, sets Focus and turns to the page of the field. Accept runs the checks before it
 * writes the form to the project.
 */
#include "app/dialogs/RunOptionsModel.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/ProjectHooks.h"
#include "moduleseam/AnalysisTypes.h"
#include "moduleseam/Module.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

constexpr int RightSetRunOption = 9;
// First entry of the panel, size standard and ladder lists, so index 0 means no choice and a real
// entry sits one place after its position in the source list.
constexpr const char *NoneItem = "NONE";

// Indexed by ploidy minus one.
const char *const PloidyNames[PloidyCount] = {"Monoploid", "Diploid",    "Triploid",  "Tetraploid", "Pentaploid",
                                              "Sextuploid", "Septuploid", "Octploid", "Nonuploid",  "Decaploid"};

// The template list item selected last, kept for the program's run.
std::string &RememberedTemplate()
{
    // Static, so the name outlives a single model. ApplyTemplate and SaveTemplate set it;
    // ClickTemplateList falls back to it.
    static std::string name;
    return name;
}

// The "IsByAllSignal" switch of the "MLPA" settings section, which the
// trace-comparison module keeps; false, and not kept, while no module has it.
constexpr const char *MLPASection = "MLPA";
constexpr const char *ByAllSignalKey = "IsByAllSignal";

// A section counts only when it has both callbacks, because changing one value needs the module's
// present values written out and then read back.
const St_SettingsSectionDef *FindMLPASection()
{
    for (const St_SettingsSectionDef *section : RegisteredSettingsSections())
        if (section->Name == MLPASection && section->Read && section->Write)
            return section;
    return nullptr;
}

bool ReadByAllSignal()
{
    // The directions are the module's: Write puts its current values into the local ini object,
    // from which the switch is then read.
    const St_SettingsSectionDef *section = FindMLPASection();
    ClIniFile ini{std::string()};
    return section && section->Write(ini) && ini.ReadBool(MLPASection, ByAllSignalKey, false);
}

// The section's other values go through unchanged.
void WriteByAllSignal(bool on)
{
    const St_SettingsSectionDef *section = FindMLPASection();
    ClIniFile ini{std::string()};
    // The order matters: the ini object first receives the module's current values, then the one
    // changed switch, and only then does the module read it back. If a step fails, the module
    // keeps what it has.
    if (section && section->Write(ini) && ini.WriteBool(MLPASection, ByAllSignalKey, on))
        section->Read(ini);
}

int IndexOf(const std::vector<std::string> &items, const std::string &name, bool ignoreCase)
{
    // Returns the first match, or -1. Ignoring case covers ASCII letters.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (ignoreCase ? EqualsIgnoreAsciiCase(items[i], name) : items[i] == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int AnalysisTypeFromCombo(int position)
{
    // The range check guards the table lookup; -1 marks a position without a type, which
    // AnalysisTypeOf turns into type 0.
    return position >= 0 && position < BuiltInAnalysisTypeCount ? AnalysisTypeOfComboPosition[position] : -1;
}

int AnalysisTypeToCombo(int analysisType)
{
    return analysisType >= 0 && analysisType < BuiltInAnalysisTypeCount ? ComboPositionOfAnalysisType[analysisType]
                                                                        : -1;
}

std::string PloidyItem(int position)
{
    // Position 1 gives "2 - Diploid"; a position outside the table gives an empty text.
    if (position < 0 || position >= PloidyCount)
        return std::string();
    return std::to_string(position + 1) + " - " + PloidyNames[position];
}

std::string ScoreText(float value)
{
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f shows as "0.1" and not with the digits of its double value. It adds no terminating
    // zero, hence the end pointer in the return.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return std::string(buffer, result.ptr);
}

St_RunOptionsTools &RunOptionsTools()
{
    // One instance, created on the first call and returned by reference, so what one caller sets
    // is seen by the others.
    static St_RunOptionsTools tools;
    return tools;
}

ClRunOptionsModel::ClRunOptionsModel(ClProject *project) : Project(project)
{
    // Asked once, on construction; Enabling and Accept rely on the stored answer.
    Allowed = CheckAccessRight(RightSetRunOption, true);
    Form.LadderItems = {NoneItem};
    if (Project) {
        for (const ClSample *sample : Project->Samples.GetVector())
            Form.LadderItems.push_back(std::filesystem::path(sample->Path).filename().string());
        // Shifted by one for the "NONE" entry: reference sample 2 selects item 3, and -1 selects
        // "NONE". Accept subtracts the one again.
        const int reference = Project->ReferenceSample + 1;
        Form.LadderIndex = reference >= 0 && reference < static_cast<int>(Form.LadderItems.size()) ? reference : 0;
    }
    FillTemplateChoicesFromProject();
    if (Project) {
        // The dyes must be listed before OptionsToForm runs, which sizes and fills DyeChecks from
        // them. The standard dye is left out: with 5 channels and standard dye 4 the list is 0, 1,
        // 2, 3.
        const int standard = Project->Samples.StandardDye;
        for (int dye = 0; dye < ChannelCount(); ++dye)
            if (dye != standard)
                Form.Dyes.push_back(dye);
        Form.DyeChecks.assign(Form.Dyes.size(), false);
        OptionsToForm(Project->Options);
        // Cleared in the project as soon as the model is built, not held back until Accept.
        Project->DoIntensityCorrection = false;
    } else {
        OptionsToForm(St_DataProcOption());
    }
    LoadTemplateNames();
}

int ClRunOptionsModel::ChannelCount() const
{
    // The upper limit matches the five standard colours that CollectTemplate accepts. Without a
    // project the count is 0, so no dye number passes a check against it.
    return Project ? std::clamp(Project->Samples.DyeCount, 0, 5) : 0;
}

int ClRunOptionsModel::AnalysisTypeOf(const St_RunOptionsForm &form)
{
    const int type = AnalysisTypeFromCombo(form.TypeIndex);
    return type < 0 ? 0 : type;
}

void ClRunOptionsModel::FillTemplateChoicesFromProject()
{
    Form.PanelItems = {NoneItem};
    const ClPanelManager &panels = GetPanelManager();
    for (const ClPanel *panel : panels.GetVector())
        Form.PanelItems.push_back(panel->PanelName);
    Form.PanelIndex = 0;
    // The project's panel name is looked up only while a current panel is set. The manager's
    // position does not count "NONE", hence the added one.
    if (Project && Project->CurrentPanel) {
        const int at = panels.IndexOfPanel(Project->Panel.PanelName);
        Form.PanelIndex = at >= 0 ? at + 1 : 0;
    }
    Form.SizeItems = {NoneItem};
    for (const ClSizeStandard *standard : GetSizeManager().Standards.GetVector())
        Form.SizeItems.push_back(standard->Name);
    Form.SizeIndex = 0;
    if (Project && Project->CurrentSizeStandard) {
        // The search starts behind "NONE" but the position is measured from the start of the list,
        // so no further shift is needed.
        const auto begin = Form.SizeItems.begin() + 1;
        const auto at = std::find(begin, Form.SizeItems.end(), Project->SizeStandard.Name);
        if (at != Form.SizeItems.end())
            Form.SizeIndex = static_cast<int>(at - Form.SizeItems.begin());
    }
    // -1 means no colour chosen, which CollectTemplate refuses.
    Form.ColorIndex = -1;
    if (Project) {
        const int standard = Project->Samples.StandardDye;
        if (standard >= 0 && standard < ChannelCount())
            Form.ColorIndex = standard;
    }
    const int type = AnalysisTypeToCombo(Project ? Project->AnalysisType : 0);
    Form.TypeIndex = type < 0 ? 0 : type;
}

void ClRunOptionsModel::LoadTemplateNames()
{
    // Reading the names again can shift positions, so a caller that keeps a selection has to set
    // SelectedTemplate afterwards, as SaveTemplate and DeleteSelectedTemplate do.
    TemplateNames.clear();
    ListTemplates(TemplateNames);
    std::sort(TemplateNames.begin(), TemplateNames.end());
}

St_RunOptionsEnabling ClRunOptionsModel::Enabling() const
{
    // Computed from the form on each call and stored nowhere, so it has to be asked again after a
    // form change. With type 2 and AflpScoreCheck off, for example, AflpScore is on, AflpScoreEdit
    // off and Ladder off.
    St_RunOptionsEnabling e;
    const int type = AnalysisTypeOf(Form);
    e.Pages = Allowed;
    e.FrameRange = !Form.AutoStartEnd;
    e.EnhancedSmooth = Form.Smooth;
    e.AlleleRange = !Form.AutoAlleleRange;
    e.StutterValues = Form.Stutter;
    e.AlleleCall = type != 5;
    e.Ladder = type == 0 || type == 6;
    e.AflpScore = type == 2 && e.AlleleCall;
    e.AflpScoreEdit = e.AflpScore && Form.AflpScoreCheck;
    e.AflpExtrasVisible = type == 2;
    e.MlpaVisible = type == 3;
    e.Advanced = e.MlpaVisible && Form.MlpaMethod == 1;
    // The flag is tested as well because UseLastTemplate leaves SelectedTemplate as it was.
    e.DeleteTemplate = !Form.UseLastTemplate && SelectedTemplate >= 0;
    e.TemplateNameEditable = !Form.UseLastTemplate;
    return e;
}

std::string ClRunOptionsModel::PageTitle() const
{
    const std::string type = GetAnalysisTypeName(AnalysisTypeOf(Form));
    switch (CurrentPage) {
    case 1:
        return "Data Process - " + type + " Analysis";
    case 2:
        return "Addtional Settings - " + type + " Analysis";
    default:
        return "Template Selection";
    }
}

std::string ClRunOptionsModel::PageDetail() const
{
    switch (CurrentPage) {
    case 1:
        return "Set data process options";
    case 2:
        return "Set additional options related to the different analysis type";
    default:
        return "Set the Template of the Project";
    }
}

void ClRunOptionsModel::OnShow()
{
    UseLastTemplate();
}

void ClRunOptionsModel::UseLastTemplate()
{
    // Goes back to the project's own template, type and options, which drops edits made to them in
    // the form. The ladder choice is not reset.
    Form.UseLastTemplate = true;
    Form.TemplateName = Project ? Project->GetTemplateName() : std::string();
    FillTemplateChoicesFromProject();
    OptionsToForm(Project ? Project->Options : St_DataProcOption());
}

void ClRunOptionsModel::ClickTemplateList(int position)
{
    // A position outside the list falls back in steps: the remembered name, then the first
    // template, then an empty selection. With A, B, C listed, position -1 and "C" remembered,
    // position 2 is applied.
    Form.UseLastTemplate = false;
    const int count = static_cast<int>(TemplateNames.size());
    if (position >= 0 && position < count) {
        ApplyTemplate(position);
        return;
    }
    const int remembered = IndexOf(TemplateNames, RememberedTemplate(), false);
    if (remembered >= 0) {
        ApplyTemplate(remembered);
    } else if (count == 0) {
        Form.PanelIndex = 0;
        Form.SizeIndex = 0;
        Form.ColorIndex = 0;
        Form.TemplateName.clear();
        SelectedTemplate = -1;
    } else {
        ApplyTemplate(0);
    }
}

void ClRunOptionsModel::ApplyTemplate(int position)
{
    // The position must lie inside TemplateNames; it is not checked here.
    SelectedTemplate = position;
    const std::string name = TemplateNames[static_cast<std::size_t>(position)];
    RememberedTemplate() = name;
    Form.TemplateName = name;
    // Starts from a fresh object so that nothing of the template loaded before remains.
    Template = ClProjectTemplate();
    Template.LoadTemplate(name);
    // Panels are matched without letter case, and an unknown one selects "NONE". Size standards
    // must match exactly, and an unknown one leaves the present choice standing.
    const int panel = IndexOf(Form.PanelItems, Template.PanelType, true);
    Form.PanelIndex = panel < 0 ? 0 : panel;
    const int size = IndexOf(Form.SizeItems, Template.SizeType, false);
    if (size >= 0)
        Form.SizeIndex = size;
    Form.ColorIndex = Template.StdColor >= 0 && Template.StdColor < 5 ? Template.StdColor : -1;
    const int type = AnalysisTypeToCombo(Template.AnalysisType);
    // Defaults are loaded only when the type really changes, so option edits survive a switch
    // between templates of one type. TypeIndex is set first because LoadDefault takes the type
    // from it.
    if (type >= 0 && type != Form.TypeIndex) {
        Form.TypeIndex = type;
        LoadDefault();
    }
}

void ClRunOptionsModel::SelectTemplateByName(const std::string &name)
{
    // An unknown name clears the selection but leaves the form as it is.
    const int at = IndexOf(TemplateNames, name, false);
    if (at >= 0)
        ApplyTemplate(at);
    else
        SelectedTemplate = -1;
}

void ClRunOptionsModel::ToTemplatePage()
{
    if (CurrentPage != 0)
        ShowPage(0);
}

bool ClRunOptionsModel::CollectTemplate()
{
    // Both checks come before the first write to Template, so a refusal leaves it unchanged. An
    // empty name is accepted while the last template is in use.
    if (!Form.UseLastTemplate && Form.TemplateName.empty()) {
        ShowError("Please complete the template name!");
        Focus = En_RunOptionsField::TemplateName;
        ToTemplatePage();
        return false;
    }
    if (Form.ColorIndex < 0 || Form.ColorIndex >= 5) {
        ShowError("Please select a standard color!");
        Focus = En_RunOptionsField::StandardColor;
        ToTemplatePage();
        return false;
    }
    // An index outside the list counts as "NONE".
    const auto item = [](const std::vector<std::string> &items, int index) {
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                    : std::string(NoneItem);
    };
    Template.TemplateName = Form.TemplateName;
    Template.PanelType = item(Form.PanelItems, Form.PanelIndex);
    Template.SizeType = item(Form.SizeItems, Form.SizeIndex);
    Template.StdColor = Form.ColorIndex;
    Template.AnalysisType = AnalysisTypeOf(Form);
    return true;
}

bool ClRunOptionsModel::CheckTemplatePage()
{
    if (!CollectTemplate())
        return false;
    // With 4 channels colour 4 is refused and 3 accepted. Colour 0 is exempt, so it passes without
    // a project, where the count is 0. CollectTemplate has already limited the index to the name
    // table.
    if (Form.ColorIndex > 0 && Form.ColorIndex >= ChannelCount()) {
        ShowError(std::string("Cannot select the standard color '") + StandardColorNames[Form.ColorIndex] +
                  "' that the samples do not have!");
        Focus = En_RunOptionsField::StandardColor;
        ToTemplatePage();
        return false;
    }
    return true;
}

bool ClRunOptionsModel::SaveTemplate()
{
    // Uses CollectTemplate and not CheckTemplatePage, so a template may name a colour that the
    // current samples lack. The name is tested again because CollectTemplate lets an empty one
    // through while the last template is in use.
    if (!CollectTemplate() || Form.TemplateName.empty())
        return false;
    const std::string name = Form.TemplateName;
    if (!Template.SaveTemplate(name))
        return false;
    LoadTemplateNames();
    // Looked up again, as the new name may have moved the sorted positions.
    const int at = IndexOf(TemplateNames, name, false);
    SelectedTemplate = at;
    if (at >= 0)
        RememberedTemplate() = name;
    return true;
}

bool ClRunOptionsModel::DeleteSelectedTemplate()
{
    if (SelectedTemplate < 0 || SelectedTemplate >= static_cast<int>(TemplateNames.size()))
        return false;
    // Copied, because LoadTemplateNames clears the list further down.
    const std::string name = TemplateNames[static_cast<std::size_t>(SelectedTemplate)];
    if (!AskConfirm("Delete the template \"" + name + "\"?"))
        return false;
    if (!DeleteTemplate(name))
        return false;
    const int old = SelectedTemplate;
    LoadTemplateNames();
    if (TemplateNames.empty()) {
        SelectedTemplate = -1;
        Form.TemplateName.clear();
        return true;
    }
    // Selects the template that moved into the freed place, or the new last one: deleting position
    // 2 of three gives min(2, 1) = 1.
    ApplyTemplate(std::min(old, static_cast<int>(TemplateNames.size()) - 1));
    return true;
}

void ClRunOptionsModel::ChangeAnalysisType(int position, bool byUser)
{
    if (position < 0 || position >= 7)
        return;
    // Set before the options are filled, since LoadDefault reads the type from the form. A change
    // by the user brings that type's defaults; otherwise the project's options are shown.
    Form.TypeIndex = position;
    if (byUser)
        LoadDefault();
    else
        OptionsToForm(Project ? Project->Options : St_DataProcOption());
}

void ClRunOptionsModel::LoadDefault()
{
    const int type = AnalysisTypeOf(Form);
    St_DataProcOption options;
    // The built-in defaults go in first and the saved ones are loaded over them, so a value that
    // loading does not set keeps its built-in default. SaveDefault uses the same "Default_" name.
    SetDefaultsForAnalysisType(options, type);
    LoadProcOptions(options, "Default_" + GetAnalysisTypeName(type));
    OptionsToForm(options);
}

bool ClRunOptionsModel::SaveDefault()
{
    St_DataProcOption options;
    // Fills a separate option set, so Project->Options stays as it is. FormToOptions still writes
    // the FragConfig switches and marks the project modified.
    if (!FormToOptions(options))
        return false;
    return SaveProcOptions(options, "Default_" + GetAnalysisTypeName(AnalysisTypeOf(Form)));
}

void ClRunOptionsModel::RefillPanels(const std::string &selectName)
{
    // Rebuilds the list and selects by name, because old positions may no longer fit; an unknown
    // name selects "NONE".
    Form.PanelItems = {NoneItem};
    for (const ClPanel *panel : GetPanelManager().GetVector())
        Form.PanelItems.push_back(panel->PanelName);
    const int at = GetPanelManager().IndexOfPanel(selectName);
    Form.PanelIndex = at >= 0 ? at + 1 : 0;
}

void ClRunOptionsModel::RefillSizeStandards(const std::string &selectName)
{
    Form.SizeItems = {NoneItem};
    for (const ClSizeStandard *standard : GetSizeManager().Standards.GetVector())
        Form.SizeItems.push_back(standard->Name);
    const auto at = std::find(Form.SizeItems.begin() + 1, Form.SizeItems.end(), selectName);
    Form.SizeIndex = at == Form.SizeItems.end() ? 0 : static_cast<int>(at - Form.SizeItems.begin());
}

void ClRunOptionsModel::OptionsToForm(const St_DataProcOption &o)
{
    // Form.Dyes must be filled beforehand. Several switches come from FragConfig or the module's
    // section, so they show the current settings whichever option set is passed.
    St_RunOptionsForm &f = Form;
    f.AutoStartEnd = o.IsAutoStartEnd != 0;
    f.Start = o.ValidDataStart;
    // Limited while still unsigned: a value such as 4294967295 becomes 60000 instead of turning
    // negative in the cast.
    f.End = static_cast<int>(std::min<uint32_t>(o.ValidDataEnd, 60000));
    f.Smooth = o.DoSmooth != 0;
    f.EnhancedSmooth = o.EnhancedSmooth != 0;
    f.Baseline = o.DoBaselineSubtract != 0;
    f.PullUp = o.DoRefineMatrix != 0;
    f.SizeCall = o.SizeAlignMethod == 1 ? 1 : 0;
    f.Intensity = o.nIntensity;
    f.Percentage = o.nPercentage;
    f.LocalPercentage = o.nNeighborPercentage;
    f.MaxIntensity = o.nMaxIntensity;
    f.Spike = o.DoSpikeRemoval != 0;
    f.Saturation = o.DoSaturateCorrect != 0;
    f.AutoAlleleRange = o.IsAutoAlleleRange != 0;
    f.AlleleStart = o.CallAlleleStart;
    f.AlleleEnd = o.CallAlleleEnd;
    f.Stutter = o.DoRepeatPeakClear != 0;
    f.StutterLeft = o.LeftSuttterPercentage;
    f.StutterRight = o.RightSuttterPercentage;
    f.PlusA = o.DoPlusAPeakClear != 0;
    // Ploidy counts from 1, the index from 0. A stored 0 or a value above the table selects index
    // 1, diploid.
    f.PloidyIndex = o.Ploidy == 0 || o.Ploidy > PloidyCount ? 1 : o.Ploidy - 1;
    f.AutoSelectLadder = FragConfig.DoAutoSelectLadder;
    f.CreateVirtualPanel = FragConfig.DoAutoAdjustPanel;
    f.AflpScoreCheck = FragConfig.ConfidentNegativeCheck;
    f.Advanced = ReadByAllSignal();
    f.RejectText = ScoreText(o.RejectScore);
    f.ConfirmText = ScoreText(o.ConfirmScore);
    f.TypicalText = ScoreText(o.TypicalAlleleScore);
    f.AflpNormalize = o.DoDataNormalize != 0;
    f.MlpaMethod = o.MLPANormalizeMethod == 0 ? 0 : 1;
    const int standard = Project ? Project->Samples.StandardDye : -1;
    const bool standardIsDye = standard >= 0 && standard < ChannelCount();
    f.DyeChecks.assign(f.Dyes.size(), false);
    // The last argument is the default for a dye without a stored setting: on for the first listed
    // dye if the project has a valid standard dye, off for the rest.
    for (std::size_t i = 0; i < f.Dyes.size(); ++i)
        f.DyeChecks[i] = FragConfig.ReadBool("AFLPDyeSelect", StandardColorNames[f.Dyes[i]], standardIsDye && i == 0);
}

bool ClRunOptionsModel::CheckScores(float values[3])
{
    const std::string *texts[3] = {&Form.RejectText, &Form.ConfirmText, &Form.TypicalText};
    const En_RunOptionsField fields[3] = {En_RunOptionsField::RejectScore, En_RunOptionsField::ConfirmScore,
                                          En_RunOptionsField::TypicalScore};
    // Stops at the first bad text, so after a failure the array may be only partly filled and must
    // not be used.
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        bool ok = true;
        try {
            value = TextToFloat(*texts[i]);
            // The limit lies below the largest float, about 3.4e38, so the cast further down stays
            // finite. "1e39" is refused although it fits a double.
            ok = std::isfinite(value) && std::fabs(value) <= 3.0e38;
        } catch (const EConvertError &) {
            ok = false;
        }
        if (!ok) {
            ShowError("Invalid float number!");
            Focus = fields[i];
            if (CurrentPage != 2)
                ShowPage(2);
            return false;
        }
        values[i] = static_cast<float>(value);
    }
    return true;
}

bool ClRunOptionsModel::FormToOptions(St_DataProcOption &o)
{
    // The scores are parsed before the first write, so a refusal leaves the option set and the
    // settings untouched.
    float scores[3];
    if (!CheckScores(scores))
        return false;
    const St_RunOptionsForm &f = Form;
    o.IsAutoStartEnd = f.AutoStartEnd ? 1 : 0;
    o.ValidDataStart = std::clamp(f.Start, 0, 60000);
    o.ValidDataEnd = static_cast<uint32_t>(std::clamp(f.End, 0, 60000));
    o.DoSmooth = f.Smooth ? 1 : 0;
    o.EnhancedSmooth = f.EnhancedSmooth ? 1 : 0;
    o.DoBaselineSubtract = f.Baseline ? 1 : 0;
    o.DoRefineMatrix = f.PullUp ? 1 : 0;
    o.SizeAlignMethod = f.SizeCall == 1 ? 1 : 0;
    // Clamped before narrowing: 40000 becomes 32767 instead of wrapping to a negative 16-bit
    // value.
    o.nIntensity = static_cast<int16_t>(std::clamp(f.Intensity, 1, 32767));
    o.nPercentage = static_cast<int16_t>(std::clamp(f.Percentage, 0, 100));
    o.nNeighborPercentage = static_cast<int16_t>(std::clamp(f.LocalPercentage, 0, 100));
    o.nMaxIntensity = static_cast<int16_t>(std::clamp(f.MaxIntensity, 0, 32767));
    o.DoSpikeRemoval = f.Spike ? 1 : 0;
    o.DoSaturateCorrect = f.Saturation ? 1 : 0;
    o.IsAutoAlleleRange = f.AutoAlleleRange ? 1 : 0;
    o.CallAlleleStart = static_cast<int16_t>(std::clamp(f.AlleleStart, 0, 999));
    o.CallAlleleEnd = static_cast<int16_t>(std::clamp(f.AlleleEnd, 1, 2000));
    o.DoRepeatPeakClear = f.Stutter ? 1 : 0;
    o.LeftSuttterPercentage = static_cast<int16_t>(std::clamp(f.StutterLeft, 0, 100));
    o.RightSuttterPercentage = static_cast<int16_t>(std::clamp(f.StutterRight, 0, 100));
    o.DoPlusAPeakClear = f.PlusA ? 1 : 0;
    // An index outside the table leaves the ploidy already in the option set.
    if (f.PloidyIndex >= 0 && f.PloidyIndex < PloidyCount)
        o.Ploidy = static_cast<uint8_t>(f.PloidyIndex + 1);
    o.DoDataNormalize = f.AflpNormalize ? 1 : 0;
    o.MLPANormalizeMethod = f.MlpaMethod == 0 ? 0 : 1;

    WriteByAllSignal(f.Advanced);
    FragConfig.DoAutoSelectLadder = f.AutoSelectLadder;
    FragConfig.DoAutoAdjustPanel = f.CreateVirtualPanel;
    FragConfig.ConfidentNegativeCheck = f.AflpScoreCheck;
    // Bounded by both lists, since they are separate vectors in the form and could differ in
    // length.
    for (std::size_t i = 0; i < f.Dyes.size() && i < f.DyeChecks.size(); ++i)
        FragConfig.WriteBool("AFLPDyeSelect", StandardColorNames[f.Dyes[i]], f.DyeChecks[i]);

    o.RejectScore = scores[0];
    o.ConfirmScore = scores[1];
    o.TypicalAlleleScore = scores[2];
    MarkProjectModified();
    return true;
}

bool ClRunOptionsModel::ShowPage(int page)
{
    // Checks the page number alone; the content check for leaving the first page is in Next.
    if (page < 0 || page > 2)
        return false;
    CurrentPage = page;
    return true;
}

bool ClRunOptionsModel::Next()
{
    // CheckTemplatePage also fills Template, so moving on from page 0 brings it up to date.
    if (CurrentPage == 0 && !CheckTemplatePage())
        return false;
    if (CurrentPage >= 2)
        return false;
    return ShowPage(CurrentPage + 1);
}

bool ClRunOptionsModel::Back()
{
    // Going back needs no valid input.
    return CurrentPage > 0 && ShowPage(CurrentPage - 1);
}

bool ClRunOptionsModel::Accept()
{
    if (!Allowed)
        return false;
    // Checked again even if Next has done so, because the form may have changed since; this also
    // refreshes Template for the write below.
    if (!CheckTemplatePage())
        return false;
    float scores[3];
    // Checked before the project is touched, so a bad score cannot leave it half updated.
    // FormToOptions below parses the same unchanged texts, which is why its result is not looked
    // at.
    if (!CheckScores(scores))
        return false;
    // Without a project the input is still checked, but nothing is written.
    if (!Project)
        return true;
    Project->FromTemplate(Template);
    // Undoes the shift for "NONE": item 0 gives -1, item 3 gives sample 2.
    Project->SetReferenceSample(Form.LadderIndex - 1);
    Project->TargetStage = 2;
    // Comes after FromTemplate, so the form's values win where both set the same option, and
    // before the allele lists are refreshed.
    FormToOptions(Project->Options);
    Project->Samples.RefreshAlleleLists();
    Project->SetStartEnd(Form.Start, Form.End, Form.AutoStartEnd);
    return true;
}
