/*
 * Runs the CODIS export from the enabled samples to the written file. ClCodisForm holds the
 * window's state: Fill copies the sample blocks into rows, the user edits those, CheckValues tests
 * them and Store writes them back. ExportToCodis gathers the blocks, shows the form, checks the
 * stored values, asks for a file and calls the writer of the chosen format. The blocks are the
 * shared state: the form writes through the same pointers that the import records hold, so Store
 * has to run before the checks and the writers read them.
 */
#include "modules/forensic/codis/CodisExport.h"

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "modules/forensic/codis/AnsiFileStream.h"
#include "modules/forensic/codis/CodisHandOver.h"
#include "platform/messages/Messages.h"

#include <cctype>
#include <string_view>
#include <unordered_set>

namespace {

// Fill puts this before the name in the Cap column, and CheckValues cuts it off again by its
// length for messages.
constexpr const char *NamePrefix = "      ";

// The block's texts behind columns 2 to 5.
constexpr En_CodisField PickFields[4] = {cfSpecimenCategory, cfTissueType, cfTissueForm, cfPopulationGroup};

// Compares byte by byte; the casts are needed because tolower is undefined for negative values
// other than EOF.
bool EqualNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Dropping '\r' lets ParseTextList, which splits at '\n', take lines ending in "\r\n".
std::string Trim(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string TooLong(const std::string &field)
{
    return field + " is longer than " + std::to_string(MaxCodisTextLength) + " characters.";
}

// In RunFilledCodisForm, CheckValues has already held these texts to 254 characters, one below the
// 255 passed here.
void CopyText(char *field, const std::string &text)
{
    CopyStringN(field, text.c_str(), MaxCodisTextLength + 1);
}

} // namespace

const std::array<const char *, CodisColumnCount> &CodisColumnHeaders()
{
    static const std::array<const char *, CodisColumnCount> headers = {
        "Cap", "Specimen Number", "Specimen Category", "Tissue Type", "Tissue Form", "Population Group"};
    return headers;
}

// Blocks and names are paired by index, so unequal or empty lists are refused before the form is
// changed.
bool ClCodisForm::Fill(const std::vector<St_CodisSpecimen *> &blocks, const std::vector<std::string> &names,
                       int specimenType)
{
    if (blocks.empty() || blocks.size() != names.size())
        return false;
    m_specimenType = specimenType;
    Rows.assign(blocks.size(), St_CodisRow());
    for (std::size_t r = 0; r < blocks.size(); ++r) {
        St_CodisRow &row = Rows[r];
        const St_CodisSpecimen &block = *blocks[r];
        row.Cells[ccCap] = NamePrefix + names[r];
        row.SampleNameText = block.Fields[cfSampleName];
        row.IndexText = block.Fields[cfSpecimenNumber];
        row.Selected = block.Flag != 0;
        for (int c = 0; c < 4; ++c)
            row.Cells[static_cast<std::size_t>(ccSpecimenCategory + c)] = block.Fields[PickFields[c]];
    }
    // Comes last because it fills the specimen number cells from the two texts the loop has just
    // stored in each row.
    SetSpecimenType(specimenType);
    return true;
}

// Overwrites the whole column from the texts kept at Fill, so numbers typed into the cells are
// replaced. A type other than cstSampleName selects the block's own specimen number.
void ClCodisForm::SetSpecimenType(int type)
{
    m_specimenType = type;
    for (St_CodisRow &row : Rows)
        row.Cells[ccSpecimenNumber] = type == cstSampleName ? row.SampleNameText : row.IndexText;
}

void ClCodisForm::SetSelected(int row, bool selected)
{
    if (row >= 0 && row < static_cast<int>(Rows.size()))
        Rows[static_cast<std::size_t>(row)].Selected = selected;
}

void ClCodisForm::SelectAll(bool selected)
{
    for (St_CodisRow &row : Rows)
        row.Selected = selected;
}

// Copies the cell into the rows below it and leaves those above alone: from row 1 of four, rows 2
// and 3 change. A row or column out of range does nothing.
void ClCodisForm::ApplyToDown(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()) || column < 0 || column >= CodisColumnCount)
        return;
    const std::string text = Rows[static_cast<std::size_t>(row)].Cells[static_cast<std::size_t>(column)];
    for (std::size_t r = static_cast<std::size_t>(row) + 1; r < Rows.size(); ++r)
        Rows[r].Cells[static_cast<std::size_t>(column)] = text;
}

// Points into Settings, so a change made through the list is part of what RunFilledCodisForm
// saves. The Cap and specimen number columns have no list and give null.
std::vector<std::string> *ClCodisForm::PickList(int column)
{
    switch (column) {
    case ccSpecimenCategory: return &Settings.SpecimenCategories;
    case ccTissueType: return &Settings.TissueTypes;
    case ccTissueForm: return &Settings.TissueForms;
    case ccPopulationGroup: return &Settings.PopulationGroups;
    default: return nullptr;
    }
}

// Returns the first match; -1 stands both for a column without a list and for a text not in it.
int ClCodisForm::FindPickEntry(int column, const std::string &text)
{
    const std::vector<std::string> *list = PickList(column);
    if (!list)
        return -1;
    for (std::size_t i = 0; i < list->size(); ++i)
        if (EqualNoCase((*list)[i], text))
            return static_cast<int>(i);
    return -1;
}

// Stops at the first text that is too long: 254 bytes pass, 255 do not. The Cap column is skipped,
// as Store does not write it back.
std::string ClCodisForm::CheckValues() const
{
    const std::pair<const char *, const std::string *> edits[] = {
        {"Source ORI", &Settings.SourceORI},
        {"Destination ORI", &Settings.DestinationORI},
        {"Imaging System Org./Company", &Settings.ImageSysOrg},
        {"Imaging System Utilized", &Settings.ImageSystem}};
    for (const auto &[field, value] : edits)
        if (value->size() > MaxCodisTextLength)
            return TooLong(field);
    for (const St_CodisRow &row : Rows)
        for (int c = ccSpecimenNumber; c < CodisColumnCount; ++c)
            if (row.Cells[static_cast<std::size_t>(c)].size() > MaxCodisTextLength)
                return TooLong(std::string(CodisColumnHeaders()[static_cast<std::size_t>(c)]) + " of " +
                               row.Cells[ccCap].substr(std::string_view(NamePrefix).size()));
    return {};
}

// Whichever text the specimen number column shows becomes the block's specimen number;
// cfSampleName is left as it was. Unselected rows are stored too, with Flag 0. In the header, the
// submission time is emptied and the packets are not touched.
void ClCodisForm::Store(St_CmfImport &header, const std::vector<St_CodisSpecimen *> &blocks) const
{
    header.SourceORI = Settings.SourceORI;
    header.DestinationORI = Settings.DestinationORI;
    header.ImagingSystemOrg = Settings.ImageSysOrg;
    header.ImagingSystem = Settings.ImageSystem;
    header.SubmissionDateTime.clear();
    for (std::size_t r = 0; r < Rows.size() && r < blocks.size(); ++r) {
        St_CodisSpecimen &block = *blocks[r];
        block.Flag = Rows[r].Selected ? 1 : 0;
        CopyText(block.Fields[cfSpecimenNumber], Rows[r].Cells[ccSpecimenNumber]);
        for (int c = 0; c < 4; ++c)
            CopyText(block.Fields[PickFields[c]], Rows[r].Cells[static_cast<std::size_t>(ccSpecimenCategory + c)]);
    }
}

std::vector<std::string> ParseTextList(const std::string &text)
{
    std::vector<std::string> list;
    std::size_t start = 0;
    // The bound includes text.size(), so a text ending in '\n' gives one last empty piece, which
    // is dropped like other blank lines: "A\r\n\n B" yields "A" and "B".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(std::string_view(text).substr(start, end - start));
        if (!line.empty())
            list.push_back(std::move(line));
        start = end + 1;
    }
    return list;
}

// Ends each entry with '\n', so ParseTextList gives the same list back if entries are trimmed, not
// empty and hold no line break.
std::string FormatTextList(const std::vector<std::string> &list)
{
    std::string text;
    for (const std::string &entry : list)
        text += entry + "\n";
    return text;
}

namespace {

// Shows the filled window until OK with every value fitting or Cancel; on OK
// stores as ShowCodisDialog does.
bool RunFilledCodisForm(ClCodisForm &form, St_CmfImport &header, const std::vector<St_CodisSpecimen *> &blocks,
                        int &specimenType, ICodisExportUi &ui, const std::string &iniPath)
{
    // The same form is shown again after a fault, so what the user typed is still there.
    for (;;) {
        if (!ui.RunCodisForm(form))
            return false;
        const std::string fault = form.CheckValues();
        if (fault.empty())
            break;
        ShowError(fault);
    }
    // Reached only after OK with fitting values. The settings therefore stay saved even if the
    // user later cancels the file choice.
    SaveCodisSettings(iniPath, form.Settings);
    form.Store(header, blocks);
    specimenType = form.GetSpecimenType();
    return true;
}

} // namespace

// False covers both lists that Fill refuses and Cancel; header, blocks and specimenType are then
// unchanged.
bool ShowCodisDialog(St_CmfImport &header, const std::vector<St_CodisSpecimen *> &blocks,
                     const std::vector<std::string> &names, int &specimenType, ICodisExportUi &ui,
                     const std::string &iniPath)
{
    ClCodisForm form;
    LoadCodisSettings(iniPath, form.Settings);
    if (!form.Fill(blocks, names, specimenType))
        return false;
    return RunFilledCodisForm(form, header, blocks, specimenType, ui, iniPath);
}

bool HasRepeatedSpecimenNumbers(const std::vector<St_CodisImportCap> &input)
{
    std::unordered_set<std::string_view> seen;
    seen.reserve(input.size());
    // Unselected records are left out. The set holds views, not copies, so the blocks must not
    // change during the loop. Two selected records with empty numbers count as a repeat.
    for (const St_CodisImportCap &cap : input)
        if (IsCodisSelected(cap) && !seen.insert(CodisText(cap, cfSpecimenNumber)).second)
            return true;
    return false;
}

// Returns 1 when the file was written, 0 when the file choice was cancelled and -1 otherwise,
// including Cancel in the window.
int ExportToCodis(const std::vector<St_CodisImportCap> &input, int &specimenType, ICodisExportUi &ui,
                  const std::string &iniPath)
{
    St_CmfImport header;
    std::vector<St_CodisSpecimen *> blocks;
    std::vector<std::string> names;
    for (const St_CodisImportCap &cap : input) {
        // Copies the pointer, not the block, which is how edits stored by the form show up in the
        // constant input.
        blocks.push_back(cap.Codis);
        names.push_back(cap.Name);
    }
    ClCodisForm form;
    LoadCodisSettings(iniPath, form.Settings);
    if (!form.Fill(blocks, names, specimenType))
        return -1;
    std::string path;
    int filterIndex = 1;
    // A value a CMF 3.0 file cannot hold takes the user back to the window.
    for (;;) {
        if (!RunFilledCodisForm(form, header, blocks, specimenType, ui, iniPath))
            return -1;
        // Tested before a format is chosen, so it holds for both. Unlike a CMF 3.0 limit fault, it
        // ends the export instead of reopening the window.
        if (const std::string fault = FindCodisControlCharacter(input, header); !fault.empty()) {
            ShowError(fault);
            return -1;
        }
        if (HasRepeatedSpecimenNumbers(input) && !AskConfirm("Repeated specimen numbers found, continue anyway?"))
            return -1;
        // Set anew in each round, since an earlier choice may have changed it; path keeps its
        // earlier value as the next round's input.
        filterIndex = 1;
        if (!ui.ChooseExportFile(CodisFileFilter, "xml", path, filterIndex))
            return 0;
        // An index other than 1 means CMF 1.0, to which the CMF 3.0 limits do not apply.
        if (filterIndex != 1)
            break;
        const std::string fault = FindCmf3LimitFault(input, header);
        if (fault.empty())
            break;
        ShowError(fault);
    }
    int result = -1;
    int exported = 0;
    if (filterIndex == 1) {
        result = ExportCmf3(input, header, path, &exported);
    } else {
        // ExportCmf1 reports a file that cannot be created by this exception, while other failures
        // come back as -1 and reach the message below.
        try {
            result = ExportCmf1(input, header, path, &exported);
        } catch (const ClAnsiFileStream::XFailedToCreate &) {
            ShowError("Failed to save file!");
            return -1;
        }
    }
    if (result != 1) {
        ShowError("Failed to save file!\n" + path);
        return -1;
    }
    ui.LogEvent(CodisExportEvent, path + "; " + std::to_string(exported) + " specimens");
    return result;
}

// A stage of 0 or less is reported to the user, an empty sample list is not. True means a file was
// written, so a cancelled choice (0) and a failure (-1) look alike to the caller.
bool ExportProjectToCodis(int stage, const std::vector<ClSample *> &enabledSamples, const std::string &projectFile,
                          int &specimenType, ICodisExportUi &ui, const std::string &iniPath)
{
    if (stage <= 0) {
        ShowError("Allele info not ready!");
        return false;
    }
    if (enabledSamples.empty())
        return false;
    const std::vector<St_CodisImportCap> caps = PrepareCodisImportCaps(enabledSamples, projectFile);
    return ExportToCodis(caps, specimenType, ui, iniPath) == 1;
}
