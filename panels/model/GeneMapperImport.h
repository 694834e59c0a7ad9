#pragma once
// Import of the panel and bin text files that GeneMapper exports, into plain
// records, and the conversion of an imported panel into a ClPanel.

#include "panels/model/Panel.h"

#include <cstdint>
#include <string>
#include <vector>

struct GMBin {
    std::string Name;
    float Size = -1.0f;
    float Size2 = -1.0f; // always equal to Size
    float LeftWidth = -1.0f;
    float RightWidth = -1.0f;
    bool Virtual = false; // the file marks the bin "virtual" (not in the ladder)
};

struct GMMarker {
    std::string Name;
    int32_t Repeat = 2;
    int32_t DyeIndex = -1;
    float MinSize = -1.0f;
    float MaxSize = -1.0f;
    std::vector<GMBin> Bins;
};

struct GMPanel {
    std::string Name;
    int32_t Selected = 0;
    std::vector<GMMarker> Markers;
};

// One row of the dialog's panel list.
struct St_GMPanelRow {
    std::string Caption;     // panel name
    int PanelIndex = 0;      // position in the panel list
    int ImageIndex = 0;      // 0 without bins, 1 with bins
    bool Checked = false;
    std::string MarkersCount; // empty for a panel without bins
    std::string BinsCount;
};

class ClGeneMapperImport {
public:
    std::vector<GMPanel> Panels;

    // Reads a panel file into Panels. Messages: the open error (a file that
    // is not regular or is larger than MaxPanelFileBytes is not opened), a
    // file without a panel (false), "Failed to open the panel file!" for a
    // line that does not convert, and one warning listing marker lines
    // skipped for missing columns.
    bool ImportForeignPanelFile(const std::string &path);
    // Reads a bin file into the markers' bin lists; false with a message when
    // it cannot be opened or holds no bin of the imported panels. Bins listed
    // under a panel or marker that the panel file does not hold are skipped
    // and named in one warning.
    bool ImportForeignBinFile(const std::string &path);
    // Builds every marker's bins from its range and repeat.
    bool AutoBuildBins();
    // Bins from the file when loadFromFile is set, else built.
    bool BuildBins(bool loadFromFile, const std::string &binPath);

    std::vector<St_GMPanelRow> PanelRows() const;

    static int32_t DyeIndexFromName(const std::string &name);
};

// The state and events of the GeneMapper import dialog, without widgets.
class ClGeneMapperImportForm {
public:
    ClGeneMapperImport Import;
    std::string PanelPath;
    std::string BinPath;
    bool LoadBinsFromFile = true; // "Load From File:" chosen, else "Auto Build"
    bool BinPathReadOnly = false;
    bool BrowseBinEnabled = true;
    std::vector<St_GMPanelRow> Rows;

    // A panel file chosen in the open dialog: read it, build the bins when a
    // bin file is named, refill the list.
    void PanelFileChosen(const std::string &path);
    // A bin file chosen in the open dialog: read it, refill the list (a
    // failed read has emptied every bin list).
    void BinFileChosen(const std::string &path);
    // One of the two radio buttons was clicked.
    void BinSourceClicked(bool loadFromFile);
    // A row's state changed: a panel without bins cannot be ticked.
    void RowChanged(int row);
    void SetChecked(const std::vector<int> &rows, bool checked);
    void SetAllChecked(bool checked);
    // Only on OK: the ticked rows' panels are marked selected.
    void Close(bool ok);

    void FillPanelList();
    bool BuildBins();
};

// Number of bins of all markers of a panel.
int CountBins(const GMPanel &panel);

// Replaces the panel's markers by those of the record and takes its name:
// each marker enabled, its range and repeat from the record, each bin with
// label (cut to 15 characters), sizes and widths from the record.
void GMPanelToPanel(const GMPanel &record, ClPanel &panel);
