/*
 * Loads the allele report's settings from the global FragConfig and writes them back as defaults
 * for later reports. Most fields are copies, so an edit stays with its report until
 * StoreAsDefaults runs. The five pointer members refer into FragConfig itself, so a change through
 * them is shared at once and needs no storing.
 */
#include "reports/allele/AlleleReportSettings.h"

#include "settings/FragConfig.h"

// Indexed by En_AlleleReportStyle, so the order must follow the enum's values.
const char *const AlleleReportStyleNames[AlleleReportStyleCount] = {
    "Allele List", "Marker Table (Fragment)", "Bin Table (AFLP/MLPA)", "Peak Table", "Allele Count"};

// A copy of a settings object copies these pointers as well, so both objects go on sharing the
// same five options.
St_AlleleReportSettings::St_AlleleReportSettings()
    : PeakTableColumns(&FragConfig.PeakTableColumn), GroupedPeakTableColumns(&FragConfig.MarkerGroupedPeakTableColumn),
      ShowUncertainOnly(&FragConfig.ShowUncertainOnly), ShowRejected(&FragConfig.ShowPossiblyTrueAlleles),
      HideExtraSampleName(&FragConfig.HideExtraSampleName)
{
    const ClFragConfig &c = FragConfig;
    Style = arsMarkerTable;
    Vertical = c.IsVertical;
    AutoExtendDiploid = c.Fragment_IsAutoExtendDiploid;
    ShowDisabledSizePeaks = c.Fragment_IsShowDisabledSizePeak;
    ShowAlleleName = c.Fragment_IsShowAlleleName;
    ShowAlleleSize = c.Fragment_IsShowAlleleSize;
    ShowAlleleHeight = c.Fragment_IsShowAlleleHeight;
    ShowAlleleArea = c.Fragment_IsShowAlleleArea;
    AbideByPanel = c.AFLP_IsAbideByPanel;
    ShowTypeSymbol = c.AFLP_IsShowType;
    ShowIntensity = c.AFLP_IsShowPeakHeight;
    ShowRawIntensity = c.AFLP_IsShowRawIntensity;
    ShowPeakArea = c.AFLP_IsShowPeakArea;
    CustomBinSites = c.CustomBinSites;
    PTAbideByPanel = c.PeakTable_IsAbideByPanel;
    PTGroupByMarker = c.PeakTable_IsGroupedByMarker;
    UseSizeRange = c.UseSizeRange;
    SizeFrom = c.SizeFrom;
    SizeTo = c.SizeTo;
}

std::string St_AlleleReportSettings::GetStyleName() const
{
    // A style outside the table gives an empty name instead of a read past its end.
    return Style >= 0 && Style < AlleleReportStyleCount ? AlleleReportStyleNames[Style] : "";
}

// Must mirror the constructor's assignments: a field added in only one of the two places would
// either never be saved or never be loaded.
void St_AlleleReportSettings::StoreAsDefaults() const
{
    ClFragConfig &c = FragConfig;
    c.IsVertical = Vertical;
    c.Fragment_IsAutoExtendDiploid = AutoExtendDiploid;
    c.Fragment_IsShowDisabledSizePeak = ShowDisabledSizePeaks;
    c.Fragment_IsShowAlleleName = ShowAlleleName;
    c.Fragment_IsShowAlleleSize = ShowAlleleSize;
    c.Fragment_IsShowAlleleHeight = ShowAlleleHeight;
    c.Fragment_IsShowAlleleArea = ShowAlleleArea;
    c.AFLP_IsAbideByPanel = AbideByPanel;
    c.AFLP_IsShowType = ShowTypeSymbol;
    c.AFLP_IsShowPeakHeight = ShowIntensity;
    c.AFLP_IsShowRawIntensity = ShowRawIntensity;
    c.AFLP_IsShowPeakArea = ShowPeakArea;
    c.CustomBinSites = CustomBinSites;
    c.PeakTable_IsAbideByPanel = PTAbideByPanel;
    c.PeakTable_IsGroupedByMarker = PTGroupByMarker;
    c.UseSizeRange = UseSizeRange;
    c.SizeFrom = SizeFrom;
    c.SizeTo = SizeTo;
}
