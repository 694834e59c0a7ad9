#pragma once
// The logic of the allele report's dialogs: the rules between the settings
// dialog's controls and its size-range check, the bin-column editor (shown
// columns, dye filter, merging of neighbouring bins), the allele peak info
// texts and the help tables of the report.

#include "reports/allele/AlleleReportSettings.h"
#include "reports/allele/ReportCells.h"

#include "model/base/PointerArray.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class ClSample;

// Which controls of the settings dialog are visible or enabled.
struct St_ReportSettingRules {
    bool FragmentOptions = false, BinOptions = false, PeakTableOptions = false;
    bool UncertainOnlyEnabled = true;
    bool OrientationEnabled = true;
    bool AlleleAttributesEnabled = false; // name, size, height, area
    bool DisabledSizeEnabled = false;
};
St_ReportSettingRules GetReportSettingRules(int style, bool vertical);

// The integer of a size-range field, or none (the dialog then says "Please input an integer").
std::optional<int> ParseSizeRangeField(const std::string &text);
inline constexpr const char *SizeRangeErrorText = "Please input an integer";

// A deep copy of the sites.
void CopyBinSites(const ClPointerArray<St_BinSite> &source, ClPointerArray<St_BinSite> &target);

// The bin-column dialog on its own copy of the sites.
class ClBinColumnEditor {
public:
    struct St_Row {
        St_BinSite *Site;
        std::string Number, Dye, Size, Range, Marker;
    };

    ClBinColumnEditor(const ClPointerArray<St_BinSite> &sites, int dyeCount, bool customize);

    // Dye filter: dyes below the dye count can be shown, all shown at start.
    bool IsDyeEnabled(int dye) const { return dye >= 0 && dye < DyeCount; }
    void ShowDye(int dye, bool shown);
    // The rows of the sites whose dye is shown, numbered from 1.
    const std::vector<St_Row> &Rows() const { return m_rows; }
    void SetChecked(const std::vector<int> &rows, bool checked);
    void SetAllChecked(bool checked);
    // More than one row, one unbroken run from the first, all of its dye.
    bool CanMerge(const std::vector<int> &rows) const;
    // The first row's site takes the outer edges and the middle as its size,
    // without a bin; the others are removed. Returns the kept row's index.
    int Merge(const std::vector<int> &rows);

    ClPointerArray<St_BinSite> Sites;
    const int DyeCount;
    bool Customize;

private:
    void FillRows();
    std::array<bool, 5> m_dyeShown{true, true, true, true, true};
    std::vector<St_Row> m_rows;
};

// The fields of the allele peak info dialog.
struct St_AllelePeakInfo {
    std::string Sample, Dye, Marker, Allele, Size, Score, Comments;
    int DyeIndex = -1;
};
St_AllelePeakInfo GetAllelePeakInfo(const ClSample &sample, const St_AllelePeak &peak);

// Help topics: a title and its HTML text.
struct St_HelpTopic {
    const char *Title;
    const char *Text;
};
inline constexpr int ReportActionCount = 7;
inline constexpr int QualityReasonHelpCount = 9;
extern const St_HelpTopic ReportActionHelp[ReportActionCount];
extern const St_HelpTopic QualityReasonHelp[QualityReasonHelpCount];
// The help window's HTML of the topics: the bold title with ":", then the
// text; topics are separated by an empty line and those without a title skipped.
std::string HelpTopicsHtml(const St_HelpTopic *topics, int count);
