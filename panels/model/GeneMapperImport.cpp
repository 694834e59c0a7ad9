/*
 * Reads GeneMapper panel and bin text into plain records, lists them for a dialog and turns a
 * record into a ClPanel. The panel file must come first, because bins from a file or from
 * AutoBuildBins are attached to markers already in Panels. Both readers share ReadLines and
 * SplitColumns and keep a current panel while walking the lines. The form holds the dialog state:
 * each file or source event changes Import and then rebuilds Rows, and Close carries the ticks
 * back into the panels' Selected fields.
 */
#include "panels/model/GeneMapperImport.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "analysis/text/TextCase.h"
#include "panels/model/XmlSupport.h"
#include "platform/files/RegularFile.h"
#include "platform/messages/Messages.h"

#include <sstream>

namespace {

// Beyond this many bins an automatic build is refused: no fragment range of
// an electrophoresis run holds so many repeats.
constexpr int MaxBuiltBinsPerMarker = 100000;

// Only a matching outer pair is removed; a lone quote character is shorter than two and stays as
// it is.
std::string Unquote(const std::string &text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return TrimText(text.substr(1, text.size() - 2));
    return text;
}

// Splits a line into its columns: at tabs when it has any, else at commas
// outside double quotes. Empty columns keep their place; empty columns at the
// end are dropped.
std::vector<std::string> SplitColumns(const std::string &line)
{
    std::vector<std::string> columns;
    // One tab anywhere makes the whole line tab-separated; its commas and quotes are then ordinary
    // characters while splitting.
    const bool tabs = line.find('\t') != std::string::npos;
    std::string current;
    bool quoted = false;
    for (char c : line) {
        // The quote only toggles the state and is still added to the column, where Unquote removes
        // it later. The line "D3, old",blue gives the two columns D3, old and blue.
        if (!tabs && c == '"')
            quoted = !quoted;
        if ((tabs && c == '\t') || (!tabs && c == ',' && !quoted)) {
            columns.push_back(Unquote(TrimText(current)));
            current.clear();
        } else {
            current += c;
        }
    }
    columns.push_back(Unquote(TrimText(current)));
    // Callers rely on this: a blank line or one of bare separators gives an empty list, which they
    // skip, and a size check on the columns fails when the last ones are blank.
    while (!columns.empty() && columns.back().empty())
        columns.pop_back();
    return columns;
}

// The file's lines; false with the open error shown when it is not a regular
// file within the bound or cannot be read.
bool ReadLines(const std::string &path, std::vector<std::string> &lines)
{
    std::string content, error;
    if (!ReadRegularFile(path, MaxPanelFileBytes, content, error)) {
        ShowError("Cannot open file \"" + path + "\" (" + error + ").");
        return false;
    }
    std::istringstream file(std::move(content));
    std::string line;
    while (std::getline(file, line)) {
        // getline splits at LF only, so the CR of a CR LF line end is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

} // namespace

// An unknown name gives 0, the same as the first dye in DyeNames, so the caller cannot tell the
// two apart.
int32_t ClGeneMapperImport::DyeIndexFromName(const std::string &name)
{
    for (int32_t dye = 0; dye < DyeNameCount; ++dye)
        if (EqualsIgnoreAsciiCase(name, DyeNames[dye]))
            return dye;
    return 0;
}

// Panels is cleared only after the file has been read, so a file that does not open leaves the
// former panels in place. A line that fails later leaves the panels and markers read up to that
// point.
bool ClGeneMapperImport::ImportForeignPanelFile(const std::string &path)
{
    if (path.empty())
        return false;
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    Panels.clear();
    std::vector<size_t> skipped;
    try {
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::vector<std::string> columns = SplitColumns(lines[n]);
            if (columns.empty())
                continue;
            // A panel line opens a new panel and the marker lines after it go to Panels.back().
            // Lines before the first panel line, such as a file header, are ignored.
            if (AsciiUpper(columns[0]) == "PANEL") {
                if (columns.size() < 2 || columns[1].empty())
                    throw std::runtime_error("panel line without a name");
                Panels.push_back(GMPanel{columns[1], 0, {}});
            } else if (!Panels.empty()) {
                // Index 5 is the highest column read, hence six; index 4 is not used. The warning
                // counts lines from 1, hence n + 1.
                if (columns.size() < 6 || columns[0].empty()) {
                    skipped.push_back(n + 1);
                    continue;
                }
                GMMarker marker;
                marker.Name = columns[0];
                marker.DyeIndex = DyeIndexFromName(columns[1]);
                marker.MinSize = StoredFloatFromText(columns[2], MaxStoredSizeBp);
                marker.MaxSize = StoredFloatFromText(columns[3], MaxStoredSizeBp);
                // The repeat is truncated to whole bases: 4.9 gives 4, while 0.5 gives 0 and so
                // falls back to 2. AutoBuildBins divides by this value.
                marker.Repeat = TruncToInt32(TextToFloat(columns[5]));
                if (marker.Repeat < 1)
                    marker.Repeat = 2;
                Panels.back().Markers.push_back(marker);
            }
        }
    } catch (const std::exception &) {
        ShowError("Failed to open the panel file!");
        return false;
    }
    if (Panels.empty()) {
        ShowError("The file \"" + path + "\" holds no panel.");
        return false;
    }
    if (!skipped.empty()) {
        std::string text = "These lines of the panel file have missing columns and were skipped:";
        for (size_t n : skipped) {
            text += ' ';
            text += std::to_string(n);
        }
        ShowWarning(text);
    }
    return true;
}

bool ClGeneMapperImport::ImportForeignBinFile(const std::string &path)
{
    // The bins go before the file is opened, so a failed read leaves every marker without bins
    // rather than with those of an earlier file.
    for (GMPanel &panel : Panels)
        for (GMMarker &marker : panel.Markers)
            marker.Bins.clear();
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    GMPanel *panel = nullptr;
    GMMarker *marker = nullptr;
    std::vector<std::string> unknown;
    size_t binCount = 0;
    for (const std::string &line : lines) {
        const std::vector<std::string> columns = SplitColumns(line);
        if (columns.empty())
            continue;
        const std::string key = AsciiUpper(columns[0]);
        const std::string name = columns.size() > 1 ? columns[1] : std::string();
        if (key == "PANEL NAME") {
            // Both pointers are reset first, so that bins under an unknown panel do not land in
            // the marker before it. The search runs to the end, so among panels of equal name the
            // last one with markers wins.
            panel = nullptr;
            marker = nullptr;
            for (GMPanel &candidate : Panels)
                if (AsciiUpper(candidate.Name) == AsciiUpper(name) && !candidate.Markers.empty())
                    panel = &candidate;
            if (!panel)
                unknown.push_back("panel '" + name + "'");
        } else if (key == "MARKER NAME") {
            // Under an unknown panel the marker is passed over without its own entry, as the panel
            // is already listed.
            marker = nullptr;
            if (!panel)
                continue;
            for (GMMarker &candidate : panel->Markers)
                if (AsciiUpper(candidate.Name) == AsciiUpper(name))
                    marker = &candidate;
            if (!marker)
                unknown.push_back("marker '" + name + "' of panel '" + panel->Name + "'");
        } else if (marker && columns.size() >= 4) {
            // The bin is stored and counted only after all its numbers have converted; a line that
            // throws is left out and reading goes on.
            try {
                GMBin bin;
                bin.Name = columns[0];
                bin.Size = StoredFloatFromText(columns[1], MaxStoredSizeBp);
                bin.Size2 = bin.Size;
                bin.LeftWidth = StoredFloatFromText(columns[2], MaxStoredSizeBp);
                bin.RightWidth = StoredFloatFromText(columns[3], MaxStoredSizeBp);
                bin.Virtual = columns.size() >= 5 && AsciiUpper(columns[4]) == "VIRTUAL";
                marker->Bins.push_back(bin);
                ++binCount;
            } catch (const std::exception &) {
            }
        }
    }
    // Unknown names are not reported in this case, since the error already covers the whole file.
    if (binCount == 0) {
        ShowError("The file \"" + path + "\" holds no bin of the imported panels.");
        return false;
    }
    if (!unknown.empty()) {
        std::string text = "The bin file lists bins of markers that the panel file does not hold; they were "
                           "skipped:";
        for (const std::string &item : unknown)
            text += "\n" + item;
        ShowWarning(text);
    }
    return true;
}

bool ClGeneMapperImport::AutoBuildBins()
{
    for (GMPanel &panel : Panels) {
        for (GMMarker &marker : panel.Markers) {
            marker.Bins.clear();
            if (marker.Repeat <= 0)
                continue;
            // Steps in the range, rounded to nearest, plus one for the bin at the lower end. 100
            // to 120 with repeat 4 gives 5 + 1.5 = 6.5, so 6 bins from 100 to 120. A range that is
            // no multiple may end past MaxSize: 100 to 111 gives 4.25, so 4 bins, the last at 112.
            const int32_t count = TruncToInt32((marker.MaxSize - marker.MinSize) / marker.Repeat + 1.5f);
            if (count <= 0 || count > MaxBuiltBinsPerMarker)
                continue;
            float size = marker.MinSize;
            for (int32_t k = 0; k < count; ++k) {
                GMBin bin;
                // The name shows a decimal only when the first one is not zero: 100.5 gives 1005
                // tenths and one decimal, 100.04 gives 1000 tenths and the name "100".
                const int32_t tenths = TruncToInt32(size * 10.0f);
                bin.Name = tenths % 10 != 0 ? FloatToText(size, 1) : std::to_string(TruncToInt32(size));
                bin.Size = size;
                bin.Size2 = size;
                bin.LeftWidth = 0.5f;
                bin.RightWidth = 0.5f;
                marker.Bins.push_back(bin);
                size += static_cast<float>(marker.Repeat);
            }
        }
    }
    return true;
}

bool ClGeneMapperImport::BuildBins(bool loadFromFile, const std::string &binPath)
{
    return loadFromFile ? ImportForeignBinFile(binPath) : AutoBuildBins();
}

int CountBins(const GMPanel &panel)
{
    int count = 0;
    for (const GMMarker &marker : panel.Markers)
        count += static_cast<int>(marker.Bins.size());
    return count;
}

// Rows follow the order of Panels. A panel with bins starts ticked; one without keeps the row
// defaults: image 0, not ticked and blank counts.
std::vector<St_GMPanelRow> ClGeneMapperImport::PanelRows() const
{
    std::vector<St_GMPanelRow> rows;
    for (size_t i = 0; i < Panels.size(); ++i) {
        St_GMPanelRow row;
        row.Caption = Panels[i].Name;
        row.PanelIndex = static_cast<int>(i);
        const int bins = CountBins(Panels[i]);
        if (bins > 0) {
            row.MarkersCount = std::to_string(Panels[i].Markers.size());
            row.BinsCount = std::to_string(bins);
            row.ImageIndex = 1;
            row.Checked = true;
        }
        rows.push_back(row);
    }
    return rows;
}

void GMPanelToPanel(const GMPanel &record, ClPanel &panel)
{
    panel.Loci.Clear();
    panel.PanelName = RepairedUtf8(record.Name);
    for (const GMMarker &marker : record.Markers) {
        ClLocus *locus = panel.Loci.New();
        // Reset empties the locus, so it has to come before the repeat, range and bins are filled
        // in.
        locus->Reset(marker.Name.c_str(), marker.DyeIndex, true);
        locus->n_NucleotideRepeats = marker.Repeat;
        locus->LowerBoundary = marker.MinSize;
        locus->UpperBoundary = marker.MaxSize;
        for (const GMBin &source : marker.Bins) {
            St_Allele *bin = locus->New();
            bin->SetLabel(source.Name);
            bin->DefSize = source.Size;
            bin->Size = source.Size2;
            bin->Left_Binning = source.LeftWidth;
            bin->Right_Binning = source.RightWidth;
            // A bin that is not virtual is an allele of the kit's ladder: a
            // ladder call looks for it; it is no control probe.
            bin->Control = source.Virtual ? 0 : BinLadderAllele;
        }
    }
}

// The rows are built anew, so ticks set by the user are lost and each panel with bins is ticked
// again.
void ClGeneMapperImportForm::FillPanelList() { Rows = Import.PanelRows(); }

bool ClGeneMapperImportForm::BuildBins() { return Import.BuildBins(LoadBinsFromFile, BinPath); }

// The list is refilled even when reading fails, because Panels may have changed by then. While no
// bin path is set, no bins are built here and the new panels cannot be ticked.
void ClGeneMapperImportForm::PanelFileChosen(const std::string &path)
{
    PanelPath = path;
    if (Import.ImportForeignPanelFile(path) && !BinPath.empty())
        BuildBins();
    FillPanelList();
}

void ClGeneMapperImportForm::BinFileChosen(const std::string &path)
{
    BinPath = path;
    // A failed read has emptied the bins: the list shows that too.
    BuildBins();
    FillPanelList();
}

// The source flag must be set before BuildBins, which reads it to choose between file and
// automatic bins. The bins are replaced at once, not on OK.
void ClGeneMapperImportForm::BinSourceClicked(bool loadFromFile)
{
    LoadBinsFromFile = loadFromFile;
    BinPathReadOnly = !loadFromFile;
    BrowseBinEnabled = loadFromFile;
    BuildBins();
    FillPanelList();
}

void ClGeneMapperImportForm::RowChanged(int row)
{
    if (row >= 0 && row < static_cast<int>(Rows.size()) && Rows[size_t(row)].ImageIndex == 0)
        Rows[size_t(row)].Checked = false;
}

// Each row passes through RowChanged after the change, which takes the tick back from a panel
// without bins. Indices outside the list are skipped.
void ClGeneMapperImportForm::SetChecked(const std::vector<int> &rows, bool checked)
{
    for (int row : rows) {
        if (row < 0 || row >= static_cast<int>(Rows.size()))
            continue;
        Rows[size_t(row)].Checked = checked;
        RowChanged(row);
    }
}

void ClGeneMapperImportForm::SetAllChecked(bool checked)
{
    for (size_t row = 0; row < Rows.size(); ++row) {
        Rows[row].Checked = checked;
        RowChanged(static_cast<int>(row));
    }
}

void ClGeneMapperImportForm::Close(bool ok)
{
    if (!ok)
        return;
    // PanelIndex was stored when the rows were built, so it is checked against the present list
    // before use.
    for (const St_GMPanelRow &row : Rows)
        if (row.Checked && row.PanelIndex >= 0 && row.PanelIndex < static_cast<int>(Import.Panels.size()))
            Import.Panels[size_t(row.PanelIndex)].Selected = 1;
}
