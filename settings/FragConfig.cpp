/*
 * Keeps the program's settings in one store and exchanges them with the program's ini file.
 * LoadConfig and SaveConfig both run Exchange, a single list of sections and keys that works in
 * either direction, so a setting is named once for both. Registered modules add sections of their
 * own through callbacks. Beside the members, the Read and Write methods handle single keys: writes
 * wait in a pending list, reads look there first, and SaveConfig puts the list into the file. The
 * date style and the visible peak table columns live in globals that Exchange keeps in step with
 * the file.
 */
#include "settings/FragConfig.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "model/base/DisplaySettings.h"
#include "moduleseam/Module.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "settings/SettingsExchange.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// The sections of registered modules that keep a place of their own in the
// file, in file order; the store exchanges each at that place when a module
// registers it. A section of a module that is not registered is neither read
// nor written: its lines stay in the file as they were.
constexpr const char *PlacedSections[] = {"MLPA", "MSI", "MSMLPA", "LOH", "PrjCompare"};

// Each name in PlacedSections needs a matching PlacedSection call in Exchange. A listed name
// without the call would never be exchanged, and a call for an unlisted name would be exchanged
// twice, since the loop over the remaining sections would take it as well.
bool IsPlacedSection(const std::string &name)
{
    return std::any_of(std::begin(PlacedSections), std::end(PlacedSections),
                       [&name](const char *placed) { return name == placed; });
}

// The store as the source of the base model's display settings.
class ClStoreDisplaySettings final : public IDisplaySettings {
public:
    // These getters read the global store at each call, so a changed setting shows without
    // registering the source again.
    int DecimalPrecision() const override { return FragConfig.DecimalPrecision; }
    bool UseSizeForAllele() const override { return FragConfig.UseSizeForAllele; }
    bool MarkOffAlleleOL() const override { return FragConfig.MarkOffAlleleOL; }
    // The leading :: is needed because the method has the same name as the global it returns.
    uint8_t DateTimeStyle() const override { return ::DateTimeStyle; }
};

// Defined before FragConfig, whose constructor passes on this object's address. Objects in one
// source file are constructed in order of definition, so this one is ready by then and outlives
// the store.
const ClStoreDisplaySettings g_storeDisplaySettings;

} // namespace

ClFragConfig FragConfig;
uint8_t DateTimeStyle = 0;
// The live column choice. Exchange copies it into AlleleReportColumns before saving and back after
// loading.
std::array<bool, PeakTableColumnCount> PeakTableColumnVisible = DefaultPeakTableColumns;

// Moves the members between the store and the open file in one direction,
// with the value lists and recent-entry lists of the store's own sections and
// the registered modules' sections.
class ClFragConfig::ClExchange : public ClSettingsExchange {
public:
    // The second argument is the file to write to and is null on a load, while File always refers
    // to the open file.
    ClExchange(ClIniFile &ini, bool saving) : ClSettingsExchange(ini, saving ? &ini : nullptr), File(ini) {}

    // A value list of integer entries, read as single keys are; entries that
    // do not convert are skipped. A missing or empty section, or one without an
    // entry that converts, keeps the default list (an empty list is saved as no
    // section).
    void IntList(const char *section, std::vector<int> &member, const std::vector<int> &def)
    {
        if (Saving) {
            // Entries are saved as decimal text under numbered keys by WriteIniStringList, and
            // IntList parses them back one by one on loading.
            std::vector<std::string> texts;
            for (int v : member)
                texts.push_back(std::to_string(v));
            Ok = Ok && WriteIniStringList(&File, section, texts);
            return;
        }
        // The default goes in first, so the early return below leaves a complete list.
        member = def;
        std::vector<std::string> texts;
        if (!ReadIniStringList(&File, section, texts) || texts.empty())
            return;
        // With the texts 3, x and 5 the member becomes {3, 5}; with x alone it ends up empty and
        // takes the default again.
        member.clear();
        for (const std::string &text : texts) {
            int32_t value = 0;
            if (ClIniFile::ParseInteger(text, value))
                member.push_back(value);
        }
        if (member.empty())
            member = def;
    }

    // Keys prefix1 .. prefix4; loading appends each key that exists.
    void RecentList(const char *section, const char *prefix, std::vector<std::string> &member)
    {
        // Key numbers start at 1, so member[0] is stored as Project1, or as RecentDir1 for
        // directories.
        const auto key = [prefix](size_t n) { return prefix + std::to_string(n); };
        if (Saving) {
            // With two entries, keys 1 and 2 are written and every key from 3 up to
            // MaxRecentEntries is deleted.
            for (size_t i = 0; i < member.size(); ++i)
                Value(section, key(i + 1), member[i], std::string());
            // Entries the list no longer holds would come back at the next load.
            for (size_t n = member.size() + 1; n <= MaxRecentEntries; ++n)
                File.DeleteKey(section, key(n));
            return;
        }
        // Gaps close up on loading: if only keys 1 and 3 exist, the list has two entries, and the
        // next save writes them as 1 and 2.
        member.clear();
        for (size_t n = 1; n <= MaxRecentEntries; ++n)
            if (Ini.ValueExists(section, key(n)))
                member.push_back(Ini.ReadString(section, key(n), std::string()));
    }

    // A registered module's section.
    void Section(const St_SettingsSectionDef &section)
    {
        if (Saving) {
            // A module without a Write callback counts as a success. After an earlier failure
            // Write is not called at all.
            Ok = Ok && (!section.Write || section.Write(File));
        } else {
            // Defaults are set before Read, so a value that Read does not touch falls back to its
            // default instead of keeping the one from an earlier load.
            if (section.SetDefaults)
                section.SetDefaults();
            if (section.Read)
                section.Read(Ini);
        }
    }

    // The registered section of that name, if a module keeps one.
    void PlacedSection(const char *name)
    {
        // When no module has registered the name, the loop finds nothing and the section is left
        // alone.
        for (const St_SettingsSectionDef *section : RegisteredSettingsSections())
            if (section->Name == name)
                Section(*section);
    }

    ClIniFile &File;
};

// The presets supply the starting channel order and names: entry 0 the four-channel set and entry
// 1 the five-channel set. Exchange later takes its channel counts from the sizes of these name
// lists.
ClFragConfig::ClFragConfig()
    : ChannelColor_4(ChannelPresets[0].Order, ChannelPresets[0].Order + 4),
      ChannelColor_5(ChannelPresets[1].Order, ChannelPresets[1].Order + 5),
      ChannelColorName_4(ChannelPresets[0].Names, ChannelPresets[0].Names + 4),
      ChannelColorName_5(ChannelPresets[1].Names, ChannelPresets[1].Names + 5)
{
    // Only the global store becomes the display source. Exchange constructs a temporary store for
    // its defaults, and that one must not register anything.
    if (this == &FragConfig)
        SetDisplaySettings(&g_storeDisplaySettings);
}

ClFragConfig::~ClFragConfig() = default;

void ClFragConfig::Exchange(ClExchange &x)
{
    // A newly constructed store supplies the defaults, so a default value is stated only with its
    // member. Constructing it costs little, but the constructor must never call Exchange, or the
    // two would recurse without end.
    const ClFragConfig d; // the defaults
    const bool saving = x.Saving;

    x.Value("Form", "Left", Left, d.Left);
    x.Value("Form", "Top", Top, d.Top);
    x.Value("Form", "Width", Width, d.Width);
    x.Value("Form", "Height", Height, d.Height);

    x.Value("Program", "ClassicMode", ClassicMode, d.ClassicMode);
    x.Value("Program", "PreferenceDialogPage", PreferenceDialogPage, d.PreferenceDialogPage);

    x.Value("Chart", "ShowNavigator", ShowNavigator, d.ShowNavigator);
    x.Value("Chart", "ShowGelImage", ShowGelImage, d.ShowGelImage);
    x.Value("Chart", "ShowReport", ShowReport, d.ShowReport);
    x.Value("Chart", "MarkOffAlleleOL", MarkOffAlleleOL, d.MarkOffAlleleOL);
    x.Value("Chart", "UseSizeForAllele", UseSizeForAllele, d.UseSizeForAllele);
    x.Value("Chart", "MaxOpenChartLimited", MaxOpenChartLimited, d.MaxOpenChartLimited);
    // Chart layouts divide by these: kept within the Preferences ranges.
    x.Clamped("Chart", "MaxOpenChart", MaxOpenChart, d.MaxOpenChart, 1, 96);
    x.Clamped("Chart", "MaxChartInPage", MaxChartInPage, d.MaxChartInPage, 1, 8);
    x.Clamped("Chart", "MaxAlleleLabelLayer", MaxAlleleLabelLayer, d.MaxAlleleLabelLayer, 1, 10);
    x.Value("Chart", "MouseWheelIncrement", MouseWheelIncrement, d.MouseWheelIncrement);
    x.Value("Chart", "DecimalPrecision", DecimalPrecision, d.DecimalPrecision);
    // The Current values are the working copies. A load resets them to the stored settings, while
    // a save leaves them alone.
    if (!saving) {
        CurrentShowGelImage = ShowGelImage;
        CurrentShowReport = ShowReport;
    }

    // The style is a global byte, so it passes through an int for the exchange. The cast back
    // keeps the low eight bits.
    int dateStyle = DateTimeStyle;
    x.Value("Display", "DateTimeStyle", dateStyle, 0);
    DateTimeStyle = static_cast<uint8_t>(dateStyle);
    x.Value("Display", "DoSampleGrouping", DoSampleGrouping, d.DoSampleGrouping);
    x.Value("Display", "BrowseReportInMultipleChart", BrowseReportInMultipleChart, d.BrowseReportInMultipleChart);

    x.Value("GelImage", "IsShowSingelColorInGray", IsShowSingelColorInGray, d.IsShowSingelColorInGray);
    x.Value("GelImage", "IsGrayBackWhite", IsGrayBackWhite, d.IsGrayBackWhite);

    // The key ends in the row digit and then the column digit, so PullupCoeficient[1][3] is stored
    // as Dye13. The 25 keys run from Dye00 to Dye44.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            x.Value("PullupCoeficient", "Dye" + std::to_string(row) + std::to_string(col), PullupCoeficient[row][col],
                    d.PullupCoeficient[row][col]);

    x.Value("PanelEditor", "TraceViewMode", TraceViewMode, d.TraceViewMode);

    x.Value("Report", "AutoSort", AutoSort, d.AutoSort);
    x.Value("Report", "AutoGotoSize", AutoGotoSize, d.AutoGotoSize);
    x.Value("Report", "BrowseByArrow", BrowseByArrow, d.BrowseByArrow);
    x.Value("Report", "ShowDiabledSamples", ShowDiabledSamples, d.ShowDiabledSamples);
    x.Value("Report", "isShowLadderSamples", isShowLadderSamples, d.isShowLadderSamples);
    x.Value("Report", "isShowControlSamples", isShowControlSamples, d.isShowControlSamples);
    x.Value("Report", "PositiveSymbol", PositiveSymbol, d.PositiveSymbol);
    x.Value("Report", "NegativeSymbol", NegativeSymbol, d.NegativeSymbol);
    x.Value("Report", "SuspectedSymbol", SuspectedSymbol, d.SuspectedSymbol);
    x.Value("Report", "IsVertical", IsVertical, d.IsVertical);
    x.Value("Report", "Fragment_IsAutoExtendDiploid", Fragment_IsAutoExtendDiploid, d.Fragment_IsAutoExtendDiploid);
    x.Value("Report", "Fragment_IsShowDisabledSizePeak", Fragment_IsShowDisabledSizePeak,
            d.Fragment_IsShowDisabledSizePeak);
    x.Value("Report", "Fragment_IsShowAlleleName", Fragment_IsShowAlleleName, d.Fragment_IsShowAlleleName);
    x.Value("Report", "Fragment_IsShowAlleleSize", Fragment_IsShowAlleleSize, d.Fragment_IsShowAlleleSize);
    x.Value("Report", "Fragment_IsShowAlleleHeight", Fragment_IsShowAlleleHeight, d.Fragment_IsShowAlleleHeight);
    x.Value("Report", "Fragment_IsShowAlleleArea", Fragment_IsShowAlleleArea, d.Fragment_IsShowAlleleArea);
    x.Value("Report", "AFLP_IsAbideByPanel", AFLP_IsAbideByPanel, d.AFLP_IsAbideByPanel);
    x.Value("Report", "AFLP_IsShowType", AFLP_IsShowType, d.AFLP_IsShowType);
    x.Value("Report", "AFLP_IsShowPeakHeight", AFLP_IsShowPeakHeight, d.AFLP_IsShowPeakHeight);
    x.Value("Report", "AFLP_IsShowRawIntensity", AFLP_IsShowRawIntensity, d.AFLP_IsShowRawIntensity);
    x.Value("Report", "AFLP_IsShowPeakArea", AFLP_IsShowPeakArea, d.AFLP_IsShowPeakArea);
    x.Value("Report", "PeakTable_IsAbideByPanel", PeakTable_IsAbideByPanel, d.PeakTable_IsAbideByPanel);
    x.Value("Report", "PeakTable_IsGroupedByMarker", PeakTable_IsGroupedByMarker, d.PeakTable_IsGroupedByMarker);
    x.Value("Report", "ShowUncertainOnly", ShowUncertainOnly, d.ShowUncertainOnly);
    x.Value("Report", "ShowPossiblyTrueAlleles", ShowPossiblyTrueAlleles, d.ShowPossiblyTrueAlleles);
    x.Value("Report", "HideExtraSampleName", HideExtraSampleName, d.HideExtraSampleName);
    x.Value("Report", "ConfidentNegativeCheck", ConfidentNegativeCheck, d.ConfidentNegativeCheck);

    x.Value("FileName", "IsShowPlateIDInFileName", IsShowPlateIDInFileName, d.IsShowPlateIDInFileName);
    x.Value("FileName", "IsShowWellIDInFileName", IsShowWellIDInFileName, d.IsShowWellIDInFileName);
    x.Value("FileName", "IsShowSampleNameInFileName", IsShowSampleNameInFileName, d.IsShowSampleNameInFileName);

    // These lists take a whole section each, because saving clears the section before writing the
    // entries. No other key can be kept in it.
    x.IntList("PeakTableColumn", PeakTableColumn, d.PeakTableColumn);
    x.IntList("MarkerGroupedPeakTableColumn", MarkerGroupedPeakTableColumn, d.MarkerGroupedPeakTableColumn);

    {
        St_PrintConfig &p = Print;
        const St_PrintConfig &dp = d.Print;
        static constexpr const char *DyeKeys[5] = {"IsShowDye_Blue", "IsShowDye_Green", "IsShowDye_Yellow",
                                                   "IsShowDye_Red", "IsShowDye_Orange"};
        x.Value("Print", "PageID", p.PageID, dp.PageID);
        x.Value("Print", "Width", p.Width, dp.Width);
        x.Value("Print", "Height", p.Height, dp.Height);
        x.Value("Print", "PrintType", p.PrintType, dp.PrintType);
        x.Value("Print", "PrintRange", p.PrintRange, dp.PrintRange);
        x.Value("Print", "IsShowGraph", p.IsShowGraph, dp.IsShowGraph);
        x.Value("Print", "IsShowPeak", p.IsShowPeak, dp.IsShowPeak);
        // DyeKeys and IsShowDye share one index, so reordering either would attach the stored
        // choices to the wrong dyes.
        for (int i = 0; i < 5; ++i)
            x.Value("Print", DyeKeys[i], p.IsShowDye[i], dp.IsShowDye[i]);
        x.Value("Print", "IsMixDye", p.IsMixDye, dp.IsMixDye);
        x.Value("Print", "IsPrintPrjComments", p.IsPrintPrjComments, dp.IsPrintPrjComments);
        x.Value("Print", "IsPrintPrjCommentsInEachPage", p.IsPrintPrjCommentsInEachPage,
                dp.IsPrintPrjCommentsInEachPage);
        x.Value("Print", "IsLabelDyesAndPeakNums", p.IsLabelDyesAndPeakNums, dp.IsLabelDyesAndPeakNums);
        x.Value("Print", "IsPrintMarkers", p.IsPrintMarkers, dp.IsPrintMarkers);
        x.Value("Print", "IsPrintAlleles", p.IsPrintAlleles, dp.IsPrintAlleles);
        x.Value("Print", "IsAbideByPanel", p.IsAbideByPanel, dp.IsAbideByPanel);
        x.Value("Print", "IsNewPageForSample", p.IsNewPageForSample, dp.IsNewPageForSample);
        x.Value("Print", "IsAutoScaleMarkers", p.IsAutoScaleMarkers, dp.IsAutoScaleMarkers);
        x.Value("Print", "IsGroupedByDye", p.IsGroupedByDye, dp.IsGroupedByDye);
        x.Value("Print", "ChartHeight", p.ChartHeight, dp.ChartHeight);
    }

    x.Value("AllColorView", "IsShowBinRanges", IsShowBinRanges, d.IsShowBinRanges);
    x.Value("AllColorView", "IsShowMouseCross", IsShowMouseCross, d.IsShowMouseCross);
    x.Value("AllColorView", "IsNOrmalizeMarker", IsNOrmalizeMarker, d.IsNOrmalizeMarker);

    if (saving) {
        // The template, its name and the processing options share this one section, so their key
        // names must stay distinct. The two record writers report success themselves, and their
        // results are combined into Ok by hand.
        x.Ok = x.Ok && LastProjectTemplate.WriteTemplate(&x.File, "LastProjectOption");
        x.Value("LastProjectOption", "Template", LastProjectTemplate.TemplateName, std::string());
        x.Ok = x.Ok && LastProcOption.WriteProcOptions(&x.File, "LastProjectOption");
    } else {
        LastProjectTemplate.ReadTemplate(&x.Ini, "LastProjectOption");
        x.Value("LastProjectOption", "Template", LastProjectTemplate.TemplateName, d.LastProjectTemplate.TemplateName);
        // The reset is needed because ReadProcOptions leaves the record unchanged when the section
        // is missing. It also never reads Ploidy, MLPANormalizeMethod or Reserved, so after a load
        // these three hold their defaults.
        LastProcOption = d.LastProcOption;
        LastProcOption.ReadProcOptions(&x.Ini, "LastProjectOption");
    }

    // The copy must come before the loop when saving, or the file would get the columns of the
    // last load instead of those now shown. When loading, the copy back follows the loop for the
    // same reason.
    if (saving)
        AlleleReportColumns = PeakTableColumnVisible;
    for (int i = 0; i < PeakTableColumnCount; ++i)
        x.Value("AlleleReport", AlleleReportColumnKeys[i], AlleleReportColumns[static_cast<size_t>(i)],
                d.AlleleReportColumns[static_cast<size_t>(i)]);
    if (!saving)
        PeakTableColumnVisible = AlleleReportColumns;

    x.Value("ShowPeakLabel", "IsShowPeakLabelSize", IsShowPeakLabelSize, d.IsShowPeakLabelSize);
    x.Value("ShowPeakLabel", "IsShowPeakLabelHeight", IsShowPeakLabelHeight, d.IsShowPeakLabelHeight);
    x.Value("ShowPeakLabel", "IsShowPeakLabelArea", IsShowPeakLabelArea, d.IsShowPeakLabelArea);
    x.Value("ShowPeakLabel", "IsShowPeakLabelScore", IsShowPeakLabelScore, d.IsShowPeakLabelScore);
    x.Value("ShowPeakLabel", "PeakLabelColor", PeakLabelColor, d.PeakLabelColor);
    x.Value("ShowPeakLabel", "PeakLabelPosition", PeakLabelPosition, d.PeakLabelPosition);

    x.Value("ChartDisplay", "IsAlleleLabelLarger", IsAlleleLabelLarger, d.IsAlleleLabelLarger);

    x.Value("Luminex", "SuspectCount", Luminex.SuspectCount, d.Luminex.SuspectCount);

    x.PlacedSection("MLPA");

    {
        St_SNPClusterConfig &s = SNPCluster;
        const St_SNPClusterConfig &ds = d.SNPCluster;
        // The bounds themselves count as inside, so widths from 0.01 to 0.99 pass the test. Both
        // width settings use it, each with its own replacement value.
        const auto outside = [](float v) { return v < 0.01f || v > 0.99f; };
        x.Value("SNPCluster", "ClusterMethod", s.ClusterMethod, ds.ClusterMethod);
        x.Value("SNPCluster", "TDistConfidence", s.TDistConfidence, ds.TDistConfidence);
        x.Value("SNPCluster", "MinIntensity", s.MinIntensity, ds.MinIntensity);
        x.Value("SNPCluster", "DevIntensity", s.DevIntensity, ds.DevIntensity);
        x.Value("SNPCluster", "Coordinate", s.Coordinate, ds.Coordinate);
        x.Checked("SNPCluster", "SampleWidthPercent", s.SampleWidthPercent, ds.SampleWidthPercent, outside, 0.25f);
        x.Checked("SNPCluster", "ReportWidthPercent", s.ReportWidthPercent, ds.ReportWidthPercent, outside, 0.3f);
        x.Value("SNPCluster", "ReportContent", s.ReportContent, ds.ReportContent);
    }

    x.PlacedSection("MSI");
    x.PlacedSection("MSMLPA");

    // The registered sections without a place of their own, where the trisomy
    // sections have always been in the file.
    for (const St_SettingsSectionDef *section : RegisteredSettingsSections())
        if (!IsPlacedSection(section->Name))
            x.Section(*section);

    x.PlacedSection("LOH");

    // The IDs are put into upper case before writing, so the file and the members agree after a
    // save. The same step after reading covers a file edited by hand, where pc would become PC.
    if (saving) {
        LADDER_ID = AsciiUpper(LADDER_ID);
        PC_ID = AsciiUpper(PC_ID);
        NC_ID = AsciiUpper(NC_ID);
    }
    x.Value("Forensic", "LADDER_ID", LADDER_ID, d.LADDER_ID);
    x.Value("Forensic", "PC_ID", PC_ID, d.PC_ID);
    x.Value("Forensic", "NC_ID", NC_ID, d.NC_ID);
    if (!saving) {
        LADDER_ID = AsciiUpper(LADDER_ID);
        PC_ID = AsciiUpper(PC_ID);
        NC_ID = AsciiUpper(NC_ID);
    }
    x.Value("Forensic", "DoAutoSelectLadder", DoAutoSelectLadder, d.DoAutoSelectLadder);
    x.Value("Forensic", "DoAutoAdjustPanel", DoAutoAdjustPanel, d.DoAutoAdjustPanel);
    x.Value("Forensic", "MaxPanelAdjustShiftBps", MaxPanelAdjustShiftBps, d.MaxPanelAdjustShiftBps);

    x.PlacedSection("PrjCompare");

    // The lists are rebuilt on each load, so recent entries added since the last save are dropped
    // by LoadConfig.
    x.RecentList("Recent Project", "Project", RecentProjects);
    x.RecentList("Recent Dir", "RecentDir", RecentDirs);
    x.Value("Default", "DefaultDir", DefaultDir, d.DefaultDir);

    x.Value("SortSample", "Order1", Order1, d.Order1);
    x.Value("SortSample", "Order2", Order2, d.Order2);
    x.Value("SortSample", "Order3", Order3, d.Order3);
    x.Value("SortSample", "IsAcsend", IsAcsend, d.IsAcsend);
    x.Value("SortSample", "IsCaseSensitive", IsCaseSensitive, d.IsCaseSensitive);
    x.Value("SortSample", "IsDisabledToBottom", IsDisabledToBottom, d.IsDisabledToBottom);
    x.Value("SortSample", "IsOrderByGroup", IsOrderByGroup, d.IsOrderByGroup);
    x.Value("SortSample", "IsIgnorSeparators", IsIgnorSeparators, d.IsIgnorSeparators);
    x.Value("SortSample", "Separators", Separators, d.Separators);

    // Saving writes the flags as they are, so a flag set to false in the store does reach the
    // file.
    if (saving) {
        x.Value("Security", "DoSecurityProtect", DoSecurityProtect, false);
        x.Value("Security", "DoOverTimeProtect", DoOverTimeProtect, false);
        x.Value("Security", "DoDataEditHistoryRecord", DoDataEditHistoryRecord, false);
        x.Value("Security", "LastUser", LastUser, std::string());
        x.Value("Security", "MaxWaitTime", MaxWaitTime, 0);
    } else {
        // A load may add protection but never take it away.
        DoSecurityProtect = DoSecurityProtect || x.Ini.ReadBool("Security", "DoSecurityProtect", false);
        // Combining with OR replaces the usual Value call: a flag that is true in memory stays
        // true when the file holds 0, and one that is false becomes true when the file holds 1. To
        // switch a flag off, the member has to be set directly and then saved.
        DoOverTimeProtect = DoOverTimeProtect || x.Ini.ReadBool("Security", "DoOverTimeProtect", false);
        DoDataEditHistoryRecord =
            DoDataEditHistoryRecord || x.Ini.ReadBool("Security", "DoDataEditHistoryRecord", false);
        // Unlike the flags, the last user and the waiting time simply follow the file.
        x.Value("Security", "LastUser", LastUser, d.LastUser);
        x.Value("Security", "MaxWaitTime", MaxWaitTime, d.MaxWaitTime);
    }

    x.Value("Channel", "IsAutoAdjustChannel", IsAutoAdjustChannel, d.IsAutoAdjustChannel);
    for (auto [section, order, names, defaultNames] :
         {std::tuple{"ChannelColor_4", &ChannelColor_4, &ChannelColorName_4, &d.ChannelColorName_4},
          std::tuple{"ChannelColor_5", &ChannelColor_5, &ChannelColorName_5, &d.ChannelColorName_5}}) {
        // The default name list sets the channel count, 4 or 5. Both vectors are resized to it
        // first, also when saving, so the indexing below stays in range even if other code left
        // them shorter or longer.
        const int count = static_cast<int>(defaultNames->size());
        order->resize(static_cast<size_t>(count), 0);
        names->resize(static_cast<size_t>(count));
        for (int n = 1; n <= count; ++n) {
            const std::string key = "Channel" + std::to_string(n);
            // Keys count from 1 but the stored values count from 0. With four channels the values
            // 0 to 3 are accepted, and Channel3 falls back to 2. The fallback is the plain
            // position, not the order of the preset.
            x.Checked(section, key, (*order)[static_cast<size_t>(n - 1)], n - 1,
                      [count](int v) { return v < 0 || v >= count; }, n - 1);
        }
        // A second loop keeps the names together after the order keys when the keys are first
        // written.
        for (int n = 1; n <= count; ++n) {
            const auto at = static_cast<size_t>(n - 1);
            x.Value(section, "Channel" + std::to_string(n) + "_ColorName", (*names)[at], (*defaultNames)[at]);
        }
    }
}

// Returns an order whose entries are all valid indexes, whatever the stored list holds, or an
// empty vector for a count other than 4 or 5. An entry that is missing or out of range gets its
// own position: a stored {3, 7, 1, 0} gives {3, 1, 1, 0}. As this shows, duplicates can occur, so
// the result need not be a permutation.
std::vector<int> ClFragConfig::GetChannelOrder(int channelCount) const
{
    const std::vector<int> *stored = channelCount == 4 ? &ChannelColor_4 : channelCount == 5 ? &ChannelColor_5 : nullptr;
    if (!stored)
        return {};
    std::vector<int> order(static_cast<size_t>(channelCount));
    for (int i = 0; i < channelCount; ++i) {
        const auto at = static_cast<size_t>(i);
        const int d = at < stored->size() ? (*stored)[at] : i;
        order[at] = d >= 0 && d < channelCount ? d : i;
    }
    return order;
}

std::string ClFragConfig::GetIniFileName() { return ProgramFile(ProgramBaseName() + ".ini"); }

bool ClFragConfig::OpenIniFile() const
{
    // The file is opened at the first need and then shared by later single reads, until
    // CloseIniFile drops it. A load or save therefore closes it first.
    if (!m_ini)
        m_ini = std::make_unique<ClIniFile>(GetIniFileName());
    return m_ini != nullptr;
}

void ClFragConfig::CloseIniFile() const { m_ini.reset(); }

ClFragConfig::St_ConfigItem *ClFragConfig::FindItem(const std::string &section, const std::string &key)
{
    // Names are compared exactly, so report and Report are different items here. The pointer leads
    // into m_pending and should be used before another item is added.
    for (St_ConfigItem &item : m_pending)
        if (item.Section == section && item.Key == key)
            return &item;
    return nullptr;
}

const ClFragConfig::St_ConfigItem *ClFragConfig::FindItem(const std::string &section, const std::string &key) const
{
    // The cast only shares the search loop: FindItem changes nothing, and the result is handed out
    // as const again.
    return const_cast<ClFragConfig *>(this)->FindItem(section, key);
}

int ClFragConfig::ReadInteger(const std::string &section, const std::string &key, int defaultValue) const
{
    // A pending item is parsed as the saved file will be: bad text gives the default.
    if (const St_ConfigItem *item = FindItem(section, key)) {
        int32_t value = 0;
        return ClIniFile::ParseInteger(item->Value, value) ? value : defaultValue;
    }
    return OpenIniFile() ? m_ini->ReadInteger(section, key, defaultValue) : defaultValue;
}

bool ClFragConfig::ReadBool(const std::string &section, const std::string &key, bool defaultValue) const
{
    // Any integer other than 0 reads as true, and the default passes through as 1 or 0.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

float ClFragConfig::ReadFloat(const std::string &section, const std::string &key, float defaultValue) const
{
    if (const St_ConfigItem *item = FindItem(section, key)) {
        double value = 0;
        // Pending text and file values both go through SettingsFloat, so a value reads the same
        // before and after it is saved.
        return ClIniFile::ParseFloat(item->Value, value) ? SettingsFloat(value, defaultValue) : defaultValue;
    }
    return OpenIniFile() ? SettingsFloat(m_ini->ReadFloat(section, key, defaultValue), defaultValue) : defaultValue;
}

std::string ClFragConfig::ReadString(const std::string &section, const std::string &key,
                                     const std::string &defaultValue) const
{
    // A pending empty string is returned as it is; the default applies only when there is no item.
    if (const St_ConfigItem *item = FindItem(section, key))
        return item->Value;
    return OpenIniFile() ? m_ini->ReadString(section, key, defaultValue) : defaultValue;
}

void ClFragConfig::WriteInteger(const std::string &section, const std::string &key, int value)
{
    // The typed writers all end in WriteString, which only records the text. Nothing reaches the
    // file before SaveConfig.
    WriteString(section, key, std::to_string(value));
}

void ClFragConfig::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void ClFragConfig::WriteFloat(const std::string &section, const std::string &key, float value)
{
    WriteString(section, key, ClIniFile::FloatText(value));
}

void ClFragConfig::WriteString(const std::string &section, const std::string &key, const std::string &value)
{
    // One item per section and key is kept, so the last write wins and the list does not grow when
    // a key is written repeatedly.
    if (St_ConfigItem *item = FindItem(section, key))
        item->Value = value;
    else
        m_pending.push_back(St_ConfigItem{section, key, value});
}

// Reads the members from the file again but leaves the pending items alone: they still take
// precedence in the Read methods and go out with the next save.
void ClFragConfig::LoadConfig()
{
    CloseIniFile(); // read the file as it is now
    OpenIniFile();
    ClExchange x(*m_ini, false);
    Exchange(x);
    CloseIniFile();
}

// Starts from the file's present content, so lines that Exchange does not own are carried along.
// The pending list is not cleared afterwards, so its items are written again by each later save,
// and none is lost when a save fails.
bool ClFragConfig::SaveConfig()
{
    CloseIniFile();
    OpenIniFile();
    ClExchange x(*m_ini, true);
    Exchange(x);
    // Pending items are written after the members, so an item with the same section and key as a
    // member replaces the member's value in the file.
    for (const St_ConfigItem &item : m_pending)
        x.Ok = x.Ok && m_ini->WriteString(item.Section, item.Key, item.Value);
    // One failed write is enough to skip UpdateFile.
    const bool written = x.Ok && m_ini->UpdateFile();
    // The path is copied now because CloseIniFile destroys the object that the message would need.
    const std::string path = m_ini->GetFileName();
    CloseIniFile();
    if (!written)
        ShowError("Cannot write to file " + path + "!");
    return written;
}

// Collects the values of a section in the order the file gives them and ignores the key names. A
// true result can still come with an empty list, which is why IntList tests both.
bool ReadIniStringList(const ClIniFile *ini, const std::string &section, std::vector<std::string> &list)
{
    list.clear();
    if (!ini || ini->HasReadError())
        return false;
    for (const auto &[key, value] : ini->ReadSectionValues(section))
        list.push_back(value);
    return true;
}

bool WriteIniStringList(ClIniFile *ini, const std::string &section, const std::vector<std::string> &list)
{
    if (!ini)
        return false;
    // Old entries go first, since a shorter list would otherwise leave some behind: after five
    // entries, saving two must leave only Value0 and Value1. An empty list removes the section
    // altogether.
    if (list.empty())
        ini->EraseSection(section);
    else
        ini->ClearSection(section);
    // Numbering starts at 0 here, unlike the recent lists. A failure stops at once and leaves the
    // section partly written in the open file, so the caller must not go on to UpdateFile.
    for (size_t i = 0; i < list.size(); ++i)
        if (!ini->WriteString(section, "Value" + std::to_string(i), list[i]))
            return false;
    return true;
}
