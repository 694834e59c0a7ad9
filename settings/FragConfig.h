#pragma once
// The program-wide settings store. Every setting is a typed member named as its
// ini key, with the key's default; the "Luminex" and "SNPCluster" sections,
// whose keys repeat elsewhere, are blocks named as their sections. The
// registered modules keep their own sections (St_SettingsSectionDef), which the
// store exchanges at their places in the file. LoadConfig reads the whole
// settings file in one pass and SaveConfig writes it back in one pass. A generic interface by section and key keeps the writes of
// other parts as pending items, which reads of the same key answer from and
// which reach the file at every later save.

#include "settings/DataProcOption.h"
#include "model/base/PeakTableColumns.h"
#include "settings/ProjectTemplate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClIniFile;
class St_ProjectSettings;

// A dye-to-channel preset of the channel dialog.
struct St_ChannelPreset {
    const char *Caption;
    int DyeCount;
    int Order[5];
    const char *Names[5];
};

inline constexpr St_ChannelPreset ChannelPresets[4] = {
    {"&ABI Channels", 4, {0, 1, 2, 3, 0}, {"FAM", "HEX", "NED", "ROX", ""}},
    {"&ABI Channels", 5, {0, 1, 2, 3, 4}, {"FAM", "VIC", "NED", "PET", "LIZ"}},
    {"MegaBACE Channels", 4, {3, 0, 2, 1, 0}, {"ROX", "FAM", "NED", "HEX", ""}},
    {"Beckman Channels", 4, {3, 2, 1, 0, 0}, {"D1", "D2", "D3", "D4", ""}},
};

// Peak-table columns, in the order of the "AlleleReport" keys.
inline constexpr const char *AlleleReportColumnKeys[PeakTableColumnCount] = {
    "IsShowDye",   "IsShowSize",  "IsShowHeight", "IsShowHeightRatio", "IsShowArea",
    "IsShowAreaRatio", "IsShowMarker", "IsShowAllele", "IsShowDiff",   "IsShowQuality",
    "IsShowScore", "IsShowStart", "IsShowEnd",    "IsShowComments",    "IsShowQualityReasons",
};

inline constexpr std::array<bool, PeakTableColumnCount> DefaultPeakTableColumns = {
    true, true, true, false, true, false, true, true, true, true, true, false, false, true, true,
};

class ClFragConfig {
public:
    // A write of the generic interface, kept as text.
    struct St_ConfigItem {
        std::string Section;
        std::string Key;
        std::string Value;
    };

    struct St_FontSetting {
        std::string Name;
        int Size = 8;
        int Color = 0;
    };

    ClFragConfig();
    ~ClFragConfig();
    ClFragConfig(const ClFragConfig &) = delete;
    ClFragConfig &operator=(const ClFragConfig &) = delete;

    // "Form": main window placement; any value below 0 starts it maximized.
    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;

    // "Program"
    bool ClassicMode = false; // run method "Classic"; otherwise the wizard and start guide
    int PreferenceDialogPage = 0;

    // "Chart"
    bool ShowNavigator = true;
    bool ShowGelImage = false;
    bool ShowReport = false;
    bool MarkOffAlleleOL = true;
    bool UseSizeForAllele = false;
    bool MaxOpenChartLimited = false;
    int MaxOpenChart = 8;        // 1 to 96
    int MaxChartInPage = 4;      // 1 to 8
    int MaxAlleleLabelLayer = 5; // 1 to 10
    int MouseWheelIncrement = 5;
    int DecimalPrecision = 1;

    // "Display" (DateTimeStyle is the program-wide variable below)
    bool DoSampleGrouping = false;
    bool BrowseReportInMultipleChart = false;

    // "GelImage"
    bool IsShowSingelColorInGray = false;
    bool IsGrayBackWhite = false;

    // "ChartDisplay"
    bool IsAlleleLabelLarger = false;

    // "ShowPeakLabel"
    bool IsShowPeakLabelSize = false;
    bool IsShowPeakLabelHeight = false;
    bool IsShowPeakLabelArea = false;
    bool IsShowPeakLabelScore = false;
    int PeakLabelColor = 15197159; // red 231, green 227, blue 231
    int PeakLabelPosition = 0;     // 0 peak top, 1 peak right, 2 allele label

    // "PanelEditor"
    int TraceViewMode = 0;

    // "AllColorView"
    bool IsShowBinRanges = true;
    bool IsShowMouseCross = true;
    bool IsNOrmalizeMarker = false;

    // "PullupCoeficient": keys Dye00 to Dye44, row then column.
    float PullupCoeficient[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};

    // "FileName": prefixes of a sample's displayed file name.
    bool IsShowPlateIDInFileName = false;
    bool IsShowWellIDInFileName = false;
    bool IsShowSampleNameInFileName = false;

    // "Recent Project" (Project1..4) and "Recent Dir" (RecentDir1..4), oldest first.
    std::vector<std::string> RecentProjects;
    std::vector<std::string> RecentDirs;
    static constexpr size_t MaxRecentEntries = 4;
    // "Default"
    std::string DefaultDir = "c:\\";

    // "SortSample"
    int Order1 = 1;
    int Order2 = 3;
    int Order3 = 4;
    bool IsAcsend = true;
    bool IsCaseSensitive = false;
    bool IsDisabledToBottom = true;
    bool IsOrderByGroup = true;
    bool IsIgnorSeparators = true;
    std::string Separators = ".-_";

    // "Security". The protected user store is the authority on the protection
    // switches: the user-accounts subsystem combines them with its own after
    // connecting, so the file can only make protection stricter. LoadConfig
    // never switches off a protection that is on.
    bool DoSecurityProtect = false;
    bool DoOverTimeProtect = false;
    bool DoDataEditHistoryRecord = false;
    std::string LastUser;
    int MaxWaitTime = 30;

    // "Channel"
    bool IsAutoAdjustChannel = true;
    // "ChannelColor_4" / "ChannelColor_5": keys Channel1..ChannelN, the place
    // each loaded channel of a 4- or 5-dye run goes to, and Channel1_ColorName..
    // Both default to the ABI presets.
    std::vector<int> ChannelColor_4;
    std::vector<int> ChannelColor_5;
    std::vector<std::string> ChannelColorName_4;
    std::vector<std::string> ChannelColorName_5;

    // "Report": browsing and sample selection
    bool AutoSort = true;
    bool AutoGotoSize = true;
    bool BrowseByArrow = false;
    bool ShowDiabledSamples = false;
    bool isShowLadderSamples = true;
    bool isShowControlSamples = true;
    std::string PositiveSymbol = "1";
    std::string NegativeSymbol = "0";
    std::string SuspectedSymbol = "?";
    // "Report": defaults of the allele report settings
    bool IsVertical = false;
    bool Fragment_IsAutoExtendDiploid = true;
    bool Fragment_IsShowDisabledSizePeak = true;
    bool Fragment_IsShowAlleleName = true;
    bool Fragment_IsShowAlleleSize = false;
    bool Fragment_IsShowAlleleHeight = false;
    bool Fragment_IsShowAlleleArea = false;
    bool AFLP_IsAbideByPanel = true;
    bool AFLP_IsShowType = true;
    bool AFLP_IsShowPeakHeight = false;
    bool AFLP_IsShowRawIntensity = false;
    bool AFLP_IsShowPeakArea = true;
    bool PeakTable_IsAbideByPanel = true;
    bool PeakTable_IsGroupedByMarker = false;
    bool ShowUncertainOnly = false;
    bool ShowPossiblyTrueAlleles = true;
    bool HideExtraSampleName = false;
    bool ConfidentNegativeCheck = false;

    // "AlleleReport": the stored column flags, copied to and from
    // PeakTableColumnVisible by LoadConfig and SaveConfig.
    std::array<bool, PeakTableColumnCount> AlleleReportColumns = DefaultPeakTableColumns;

    // "PeakTableColumn" / "MarkerGroupedPeakTableColumn": column codes in display order.
    std::vector<int> PeakTableColumn = {7, 6, 0, 1, 2, 3, 4, 5, 9, 10, 13};
    std::vector<int> MarkerGroupedPeakTableColumn = {7, 1, 2, 4};

    // "Print"
    struct St_PrintConfig {
        int PageID = 1;
        int Width = 21590; // custom paper size
        int Height = 27940;
        int PrintType = 0;  // 0 normal, 1 chart overlay
        int PrintRange = 0; // 0 all samples, 1 selected samples
        bool IsShowGraph = true;
        bool IsShowPeak = true;
        bool IsShowDye[5] = {true, true, true, true, true}; // keys IsShowDye_Blue .. IsShowDye_Orange
        bool IsMixDye = false;
        bool IsPrintPrjComments = true;
        bool IsPrintPrjCommentsInEachPage = false;
        bool IsLabelDyesAndPeakNums = true;
        bool IsPrintMarkers = true;
        bool IsPrintAlleles = true;
        bool IsAbideByPanel = false;
        bool IsNewPageForSample = false;
        bool IsAutoScaleMarkers = false;
        bool IsGroupedByDye = false;
        int ChartHeight = 45; // mm
    } Print;

    // "Forensic": sample-name identifiers, kept upper-cased.
    std::string LADDER_ID = "LADDER";
    std::string PC_ID = "-PC-";
    std::string NC_ID = "-NC-";
    bool DoAutoSelectLadder = true;
    bool DoAutoAdjustPanel = true;
    int MaxPanelAdjustShiftBps = 8;

    // "LastProjectOption": the run options of the last project that was run;
    // key Template holds the template's name.
    ClProjectTemplate LastProjectTemplate;
    St_DataProcOption LastProcOption;

    // "Luminex"
    struct St_LuminexConfig {
        int SuspectCount = 100;
    } Luminex;

    // "SNPCluster"
    struct St_SNPClusterConfig {
        int ClusterMethod = 0;
        float TDistConfidence = 0.98f;
        int MinIntensity = 50;
        int DevIntensity = 100;
        int Coordinate = 0;
        float SampleWidthPercent = 0.25f; // [0.01, 0.99]
        float ReportWidthPercent = 0.25f; // [0.01, 0.99], else 0.3
        int ReportContent = 1;
    } SNPCluster;

    // Not stored.
    bool CurrentShowGelImage = false; // ShowGelImage at load; toggled by the main window
    bool CurrentShowReport = false;   // ShowReport at load
    int PeakSortColumn = 0;           // peak-table sort key: column and companion value
    int PeakSortValue = 0;
    St_FontSetting AlleleLabelFont;
    St_FontSetting MarkerBoxFont;
    // The last use-old-calibration answer (false at start: the first question
    // offers "Call size again"), and whether it applies to the rest of the run.
    bool KeepOldCalibration = false;
    bool OldCalibrationAnswered = false;
    // Report texts: the allele report's and the trace-comparison report's
    // keys, and the text that closing a project empties.
    std::string AlleleReportKey;
    std::string TCReportKey;
    std::string ProjectReportKey;
    // Defaults of the allele-list and peak-table report styles.
    bool CustomBinSites = false;
    bool UseSizeRange = false;
    int SizeFrom = 0;
    int SizeTo = 1000;

    // The destination table of a 4- or 5-channel run with out-of-range entries
    // replaced by the channel's own index; empty for other channel counts.
    std::vector<int> GetChannelOrder(int channelCount) const;

    // The settings file: the program's base name with ".ini" in the program folder.
    static std::string GetIniFileName();
    // Opens the settings file when it is not open; true when it is open after.
    bool OpenIniFile() const;
    void CloseIniFile() const;

    // Pending item of (section, key), compared exactly; null when none.
    St_ConfigItem *FindItem(const std::string &section, const std::string &key);
    const St_ConfigItem *FindItem(const std::string &section, const std::string &key) const;

    // A pending item wins; its text is converted by TextToInt / TextToFloat,
    // whose conversion error reaches the caller. Otherwise the file's value
    // (the file is opened when needed), or the default.
    int ReadInteger(const std::string &section, const std::string &key, int defaultValue) const;
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;
    float ReadFloat(const std::string &section, const std::string &key, float defaultValue) const;
    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const;

    // Pending items only: the file is written at the next SaveConfig.
    void WriteInteger(const std::string &section, const std::string &key, int value);
    void WriteBool(const std::string &section, const std::string &key, bool value);
    void WriteFloat(const std::string &section, const std::string &key, float value);
    void WriteString(const std::string &section, const std::string &key, const std::string &value);

    // In the order they were first written.
    const std::vector<St_ConfigItem> &GetPendingItems() const { return m_pending; }

    // Reads every member from the settings file, applying defaults and range
    // fixes, then closes the file.
    void LoadConfig();
    // Writes every member (values outside their ranges fixed first), then
    // every pending item, and replaces the file as a whole; sections of other
    // owners stay. A failure shows "Cannot write to file <path>!" and leaves
    // the file as it was; returns whether the file was written.
    bool SaveConfig();

    // Copies the template name, panel and size-standard names, analysis type,
    // standard colour and processing options of the run settings into the
    // "LastProjectOption" members. Defined with St_ProjectSettings (library
    // plexo_projectsettings).
    void SetLastProjectOption(const St_ProjectSettings &settings);

private:
    class ClExchange;
    void Exchange(ClExchange &x);

    std::vector<St_ConfigItem> m_pending;
    mutable std::unique_ptr<ClIniFile> m_ini;
};

extern ClFragConfig FragConfig;

// "Display" / "DateTimeStyle": the date order of run dates, kept outside the
// store. 0 (and any unknown value) month/day/year, 1 day/month/year,
// 2 year/month/day.
extern uint8_t DateTimeStyle;

// The visibility of the 15 peak-table columns that the peak tables read.
extern std::array<bool, PeakTableColumnCount> PeakTableColumnVisible;

// Empties the list and appends the text after the first "=" of each line of
// the section, in file order. False without a file or after a read error.
bool ReadIniStringList(const ClIniFile *ini, const std::string &section, std::vector<std::string> &list);
// Replaces the lines of the section, which keeps its place in the file, by
// entry i under the key "Value<i>"; an empty list erases the section. False
// without a file or when a write fails.
bool WriteIniStringList(ClIniFile *ini, const std::string &section, const std::vector<std::string> &list);
