#pragma once
// The logic of the CODIS export window and its list editor, and the export
// road from the project's samples to a file. The window and the file dialog
// are behind ICodisExportUi, so the road runs headless.

#include "modules/forensic/codis/Cap2Codis.h"
#include "modules/forensic/codis/CodisSettings.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class ClSample;

// Grid columns of the window; row r + 1 of the grid is record r.
enum En_CodisColumn { ccCap = 0, ccSpecimenNumber, ccSpecimenCategory, ccTissueType, ccTissueForm, ccPopulationGroup };
inline constexpr int CodisColumnCount = 6;
// "Sample Name" (0) or "Sample Index" (1).
enum En_CodisSpecimenType { cstSampleName = 0, cstSampleIndex = 1 };

const std::array<const char *, CodisColumnCount> &CodisColumnHeaders();

struct St_CodisRow {
    std::string SampleNameText; // the block's sample name
    std::string IndexText;      // the block's specimen number
    bool Selected = true;
    std::array<std::string, CodisColumnCount> Cells; // column 0: six blanks and the name
};

// The export window's state: header values, pick lists, specimen rows.
class ClCodisForm {
public:
    // Fills the rows from the blocks; false when there are none or the two
    // lists differ in length.
    bool Fill(const std::vector<St_CodisSpecimen *> &blocks, const std::vector<std::string> &names, int specimenType);

    St_CodisSettings Settings; // header edits and pick lists
    std::vector<St_CodisRow> Rows;

    int GetSpecimenType() const { return m_specimenType; }
    // Column 1 of every row becomes the sample-name or the index text.
    void SetSpecimenType(int type);
    void SetSelected(int row, bool selected);
    void SelectAll(bool selected);
    // Copies the cell's text into the same column of every row below it.
    void ApplyToDown(int row, int column);
    // The pick list of columns 2 to 5, else null.
    std::vector<std::string> *PickList(int column);
    // The entry equal to the text without letter case, or -1.
    int FindPickEntry(int column, const std::string &text);
    // Empty when every value fits, else the message naming the first
    // header edit or cell longer than MaxCodisTextLength.
    std::string CheckValues() const;
    // After OK: the header values into the record (empty submission time) and
    // the rows into the blocks.
    void Store(St_CmfImport &header, const std::vector<St_CodisSpecimen *> &blocks) const;

private:
    int m_specimenType = cstSampleName;
};

// The list editor: every line of the text, trimmed of blanks, that is not empty.
std::vector<std::string> ParseTextList(const std::string &text);
// The list as the editor shows it, one entry a line.
std::string FormatTextList(const std::vector<std::string> &list);

// What the export needs of the user.
class ICodisExportUi {
public:
    virtual ~ICodisExportUi() = default;
    // Shows the window modally on the form; true on OK.
    virtual bool RunCodisForm(ClCodisForm &form) = 0;
    // The save dialog; false when cancelled. filterIndex 1 is the first filter.
    virtual bool ChooseExportFile(const std::string &filter, const std::string &defaultExtension, std::string &path,
                                  int &filterIndex) = 0;
    // Records an event in the event history (the user and time are the history's).
    virtual void LogEvent(const std::string &event, const std::string &detail) = 0;
};

inline constexpr const char *CodisFileFilter = "Codis CMF3.0 Files(*.xml)|*.xml;|Codis CMF1.0 Files(*.dat)|*.dat";
inline constexpr const char *CodisExportEvent = "Export Codis";

// Fills the window, shows it and, on OK (with every value fitting), stores the
// header, the blocks and the specimen type and saves codis.ini. Cancel
// changes nothing. False when the window cannot be filled or was cancelled.
bool ShowCodisDialog(St_CmfImport &header, const std::vector<St_CodisSpecimen *> &blocks,
                     const std::vector<std::string> &names, int &specimenType, ICodisExportUi &ui,
                     const std::string &iniPath = CodisIniPath());

// Whether two selected records share a specimen number.
bool HasRepeatedSpecimenNumbers(const std::vector<St_CodisImportCap> &input);

// The export road: -1 cancelled, not filled, repeated numbers declined, a
// value refused or the file not written; 0 no file chosen; 1 written. When
// CMF 3.0 is chosen and FindCmf3LimitFault names a value, the window shows
// again with its values.
int ExportToCodis(const std::vector<St_CodisImportCap> &input, int &specimenType, ICodisExportUi &ui,
                  const std::string &iniPath = CodisIniPath());

// The main window's command on the open project (stage -1 without one):
// "Allele info not ready!" below stage 1; otherwise the enabled samples are
// handed to ExportToCodis. True when a file was written.
bool ExportProjectToCodis(int stage, const std::vector<ClSample *> &enabledSamples, const std::string &projectFile,
                          int &specimenType, ICodisExportUi &ui, const std::string &iniPath = CodisIniPath());
