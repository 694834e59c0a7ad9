#pragma once
// The choices of the print setup dialogs: the sample report's print settings,
// whose first part lives in the settings store, and the string selections and
// MLPA print options of the module print forms.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// ---- the sample report ----

constexpr int PrintDyeCount = 5;

struct St_SamplePrintOption {
    // Stored in the settings store's "Print" section.
    uint8_t PrintType = 0;  // 0 "Normal", 1 "Chart Overlay"
    uint8_t PrintRange = 0; // 0 "All Samples", 1 "Selected Samples"
    bool ShowGraph = true;
    bool ShowPeakTable = true;
    bool ShowDye[PrintDyeCount] = {true, true, true, true, true};
    bool MixDyes = false;
    bool PrintPrjComments = true;
    bool PrjCommentsOnEachPage = false;
    bool LabelDyesAndPeakNums = true;
    bool PrintMarkers = true;
    bool PrintAlleles = true;
    bool AbideByPanel = false;
    bool NewPageForSample = false;
    bool AutoScaleMarkers = false;
    bool GroupedByDye = false;
    int32_t ChartHeight = 45; // millimetres

    // For one run only.
    bool PrintTypeChoice = true;
    bool SampleRangeChoice = true;
    int16_t DyeCount = PrintDyeCount;
    bool UseChartY = true;
    bool AutoY = true;
    float XMin = -1, XMax = -1;
    float YMin = -1, YMax = -1;
    uint8_t Action = 0; // 0 preview, 1 print, 255 none

    void LoadStored();
    void StoreStored() const;
};

// The program-wide instance.
St_SamplePrintOption &SamplePrintOption();

// The state of the print setup dialog ("Print Report"): the record being
// edited and what the dialog offers.
struct St_ReportSetupState {
    St_SamplePrintOption Option;
    bool DyeEnabled[PrintDyeCount] = {};
    bool PeakTableEnabled = true, DyeAndNumEnabled = true, CommentsOnEachPageEnabled = true;

    void Load(const St_SamplePrintOption &option);
    // Accepted with Preview (action 0) or Ok (action 1).
    void Store(St_SamplePrintOption &option, uint8_t action) const;
    // "Chart Overlay" clears the peak table, the dye line and the comments;
    // the peak table and the dye line are offered only for "Normal".
    void PrintTypeClicked(int printType);
    void PrintCommentsClicked(bool on);
};

// ---- selections of the module print forms ----

struct St_StringSelection {
    std::string Text;
    bool Selected = false;
    int Index = 0;
};

// A growable list of selections whose indexed access checks the index.
class ClSelectionList {
public:
    void Resize(int count) { m_items.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void Clear() { m_items.clear(); }
    void Append(const St_StringSelection &item) { m_items.push_back(item); }
    int Count() const { return static_cast<int>(m_items.size()); }
    St_StringSelection &operator[](int index) { return m_items.at(Checked(index)); }
    const St_StringSelection &operator[](int index) const { return m_items.at(Checked(index)); }

private:
    static size_t Checked(int index)
    {
        if (index < 0)
            throw std::out_of_range("vector");
        return static_cast<size_t>(index);
    }
    std::vector<St_StringSelection> m_items;
};

struct St_MLPAPrintOption {
    uint8_t SampleMode = 0; // 0 all, 1 selected
    uint8_t DyeMode = 1;    // 0 every marker dye, 1 the selected dyes
    uint8_t OutputMode = 0; // 0 preview, 1 print, 255 cancelled
    uint8_t ProbeOrder = 1; // 0 by size, 1 by name
    bool PrintLowQuality = false;
    bool *PrintStatistics;  // switches shared by every option record
    bool *PrintSummary;
    bool ListSyntheticSamples = true;
    bool SyntheticReference = false;
    int MaxSyntheticSamples = 10; // 1..50
    float XMin = -1, XMax = -1;
    float YMin = 0, YMax = 1000;
    int YScaleMode = 1; // 0 fixed, 1 automatic, 2 automatic by alleles
    ClSelectionList Samples;
    ClSelectionList Dyes;

    St_MLPAPrintOption();
};

// The print form's one record, kept until the program ends.
St_MLPAPrintOption &MLPAPrintOption();

// The state of the "MLPA Print" dialog over the record.
struct St_MLPAPrintDialogState {
    int SampleMode = 0, DyeMode = 1, ProbeOrder = 1;
    bool PrintLowQuality = false, PrintStatistics = false, PrintSummary = false;
    bool ListSynthetic = false;
    bool SyntheticEnabled = false;
    int MaxSynthetic = 10;
    std::vector<std::string> SampleNames, DyeNames;
    std::vector<bool> SampleFlags, DyeFlags;

    void Load(const St_MLPAPrintOption &option);
    // result: 0 preview, 1 print.
    void Store(St_MLPAPrintOption &option, int result) const;
};
