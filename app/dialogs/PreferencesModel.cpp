/*
 * Copies preference values between the settings store and a plain form struct, with one function
 * for each direction. Loading brings the spin values into range and upper-cases the identifiers;
 * storing applies the same ranges again, since the form may have been edited in between. The date
 * style is not part of the config object passed in, so both directions also touch that shared
 * value. The opening page is worked out separately and may correct the stored page number.
 */
#include "app/dialogs/PreferencesModel.h"

#include "analysis/text/TextCase.h"
#include "settings/FragConfig.h"

#include <algorithm>

St_PreferencesForm LoadPreferences(const ClFragConfig &c)
{
    St_PreferencesForm f;
    f.ShowGelImage = c.ShowGelImage;
    f.ShowNavigator = c.ShowNavigator;
    f.ShowReport = c.ShowReport;
    // The store keeps a flag, the form a position: classic is 0, and on the way back a position
    // other than 0 counts as not classic.
    f.RunMethod = c.ClassicMode ? 0 : 1;
    f.MaxOpenChartLimited = c.MaxOpenChartLimited;
    // Clamped on load too, so a stored value outside the range does not reach the dialog: 200
    // shows as 96, 0 as 1.
    f.MaxOpenChart = std::clamp(c.MaxOpenChart, 1, 96);
    f.MaxChartInPage = std::clamp(c.MaxChartInPage, 1, 8);
    f.MaxAlleleLabelLayer = std::clamp(c.MaxAlleleLabelLayer, 1, 10);
    f.DecimalPrecision = std::clamp(c.DecimalPrecision, 0, 2);
    f.MarkOffAlleleOL = c.MarkOffAlleleOL;
    f.UseSizeForLabel = c.UseSizeForAllele;
    f.LargerFont = c.IsAlleleLabelLarger;
    f.PeakLabelSize = c.IsShowPeakLabelSize;
    f.PeakLabelHeight = c.IsShowPeakLabelHeight;
    f.PeakLabelArea = c.IsShowPeakLabelArea;
    f.PeakLabelScore = c.IsShowPeakLabelScore;
    f.PeakLabelPosition = c.PeakLabelPosition;
    f.GelGray = c.IsShowSingelColorInGray;
    f.GelBackWhite = c.IsGrayBackWhite;
    f.LadderId = AsciiUpper(c.LADDER_ID);
    f.PcId = AsciiUpper(c.PC_ID);
    f.NcId = AsciiUpper(c.NC_ID);
    f.ShowLadderSamples = c.isShowLadderSamples;
    f.ShowControlSamples = c.isShowControlSamples;
    f.AutoSortReport = c.AutoSort;
    f.AutoScrollToAllele = c.AutoGotoSize;
    f.BrowseByArrow = c.BrowseByArrow;
    f.ShowDisabledInReport = c.ShowDiabledSamples;
    f.SampleGrouping = c.DoSampleGrouping;
    f.EuroDateFormat = DateTimeStyle == 1;
    f.MultipleChartBrowse = c.BrowseReportInMultipleChart;
    return f;
}

void StorePreferences(const St_PreferencesForm &f, ClFragConfig &c)
{
    c.ShowGelImage = f.ShowGelImage;
    c.ShowNavigator = f.ShowNavigator;
    c.ShowReport = f.ShowReport;
    c.ClassicMode = f.RunMethod == 0;
    c.MaxOpenChartLimited = f.MaxOpenChartLimited;
    c.MaxOpenChart = std::clamp(f.MaxOpenChart, 1, 96);
    c.MaxChartInPage = std::clamp(f.MaxChartInPage, 1, 8);
    c.MaxAlleleLabelLayer = std::clamp(f.MaxAlleleLabelLayer, 1, 10);
    c.DecimalPrecision = std::clamp(f.DecimalPrecision, 0, 2);
    c.MarkOffAlleleOL = f.MarkOffAlleleOL;
    c.UseSizeForAllele = f.UseSizeForLabel;
    c.IsAlleleLabelLarger = f.LargerFont;
    c.IsShowPeakLabelSize = f.PeakLabelSize;
    c.IsShowPeakLabelHeight = f.PeakLabelHeight;
    c.IsShowPeakLabelArea = f.PeakLabelArea;
    c.IsShowPeakLabelScore = f.PeakLabelScore;
    c.PeakLabelPosition = f.PeakLabelPosition;
    c.IsShowSingelColorInGray = f.GelGray;
    c.IsGrayBackWhite = f.GelBackWhite;
    // Not upper-cased here; LoadPreferences does that when the values are read again.
    c.LADDER_ID = f.LadderId;
    c.PC_ID = f.PcId;
    c.NC_ID = f.NcId;
    c.isShowLadderSamples = f.ShowLadderSamples;
    c.isShowControlSamples = f.ShowControlSamples;
    c.AutoSort = f.AutoSortReport;
    c.AutoGotoSize = f.AutoScrollToAllele;
    c.BrowseByArrow = f.BrowseByArrow;
    c.ShowDiabledSamples = f.ShowDisabledInReport;
    c.DoSampleGrouping = f.SampleGrouping;
    DateTimeStyle = f.EuroDateFormat ? 1 : 0;
    c.BrowseReportInMultipleChart = f.MultipleChartBrowse;
}

int OpeningPreferencePage(ClFragConfig &config, const bool (&tabVisible)[PreferencePageCount])
{
    // The range check has to come first because the page indexes tabVisible below.
    if (config.PreferenceDialogPage < 0 || config.PreferenceDialogPage >= PreferencePageCount)
        config.PreferenceDialogPage = 0;
    // A hidden page is replaced in the return value alone: with 2 stored and tab 2 hidden the
    // result is 0, while the store keeps 2.
    return tabVisible[config.PreferenceDialogPage] ? config.PreferenceDialogPage : 0;
}
