#pragma once
// The values of the "Preferences" dialog, read from and written to the
// settings store.

#include <string>

class ClFragConfig;

struct St_PreferencesForm {
    // "Start up Settings"
    bool ShowGelImage = false, ShowNavigator = true, ShowReport = false;
    int RunMethod = 1; // 0 "Classic", 1 "Wizard"
    // "Display Settings"
    bool MaxOpenChartLimited = false;
    int MaxOpenChart = 8, MaxChartInPage = 4, MaxAlleleLabelLayer = 5, DecimalPrecision = 1;
    bool MarkOffAlleleOL = true, UseSizeForLabel = false, LargerFont = false;
    bool PeakLabelSize = false, PeakLabelHeight = false, PeakLabelArea = false, PeakLabelScore = false;
    int PeakLabelPosition = 0;
    bool GelGray = false, GelBackWhite = false;
    // "Forensic" (its tab is hidden)
    std::string LadderId, PcId, NcId;
    bool ShowLadderSamples = true, ShowControlSamples = true;
    // "Others"
    bool AutoSortReport = true, AutoScrollToAllele = true, BrowseByArrow = false, ShowDisabledInReport = false;
    bool SampleGrouping = false, EuroDateFormat = false, MultipleChartBrowse = false;
};

inline constexpr int PreferencePageCount = 4;
inline constexpr int ForensicPreferencePage = 2;
inline constexpr const char *PeakLabelPositionItems[3] = {"Peak Top", "Peak Right", "Allele Label"};

St_PreferencesForm LoadPreferences(const ClFragConfig &config);
// The values into the store (identifiers as typed, spin values kept in range).
void StorePreferences(const St_PreferencesForm &form, ClFragConfig &config);
// The page the dialog opens on: a stored page outside the page count is
// reset to 0 in the store first; a page whose tab is hidden opens page 0.
int OpeningPreferencePage(ClFragConfig &config, const bool (&tabVisible)[PreferencePageCount]);
