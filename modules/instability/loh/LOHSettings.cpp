/*
 * Holds the LOH settings in one record for the whole program and describes to the settings store
 * how to reset that record and how to exchange it key by key.
 */
#include "modules/instability/loh/LOHSettings.h"

#include "settings/SettingsExchange.h"

namespace {

constexpr const char *Section = "LOH";

void Exchange(ClSettingsExchange &x)
{
    St_LOHConfig &l = LOHConfig();
    // A fresh record supplies the defaults, so they are written down once, in the member
    // initialisers.
    const St_LOHConfig dl;
    const auto outside = [](float v) { return v < 1 || v > 99; };
    // Checked replaces an outlying value by its last argument and Clamped moves it to the nearer
    // limit: a list width of 0 becomes 20, a chart row count of 9 becomes 5.
    x.Checked(Section, "SampleListWidthPercent", l.SampleListWidthPercent, dl.SampleListWidthPercent, outside, 20.0f);
    x.Checked(Section, "TraceChartWidthPercent", l.TraceChartWidthPercent, dl.TraceChartWidthPercent, outside, 50.0f);
    x.Checked(Section, "LOHStatBoxHeight", l.LOHStatBoxHeight, dl.LOHStatBoxHeight,
              [](int v) { return v < 1 || v > 99; }, 40);
    x.Clamped(Section, "LOHStatChartRow", l.LOHStatChartRow, dl.LOHStatChartRow, 1, 5);
    x.Clamped(Section, "LOHStatChartCol", l.LOHStatChartCol, dl.LOHStatChartCol, 1, 5);
    x.Value(Section, "ReferenceSizeShift", l.ReferenceSizeShift, dl.ReferenceSizeShift);
    x.Value(Section, "AdjustReference", l.AdjustReference, dl.AdjustReference);
    x.Value(Section, "QuantifyByMethod", l.QuantifyByMethod, dl.QuantifyByMethod);
    x.Value(Section, "IsUseSynControl", l.IsUseSynControl, dl.IsUseSynControl);
    x.Value(Section, "MinLOHRatio", l.MinLOHRatio, dl.MinLOHRatio);
    x.Value(Section, "MaxLOHRatio", l.MaxLOHRatio, dl.MaxLOHRatio);
    x.Value(Section, "GroupFileName", l.GroupFileName, dl.GroupFileName);
    x.Value(Section, "IsShowAlleleName", l.IsShowAlleleName, dl.IsShowAlleleName);
    x.Value(Section, "IsShowAlleleHeight", l.IsShowAlleleHeight, dl.IsShowAlleleHeight);
    x.Value(Section, "IsShowAlleleArea", l.IsShowAlleleArea, dl.IsShowAlleleArea);
    x.Value(Section, "IsShowLOHScore", l.IsShowLOHScore, dl.IsShowLOHScore);
    x.Value(Section, "IsShowCurrentSizeRange", l.IsShowCurrentSizeRange, dl.IsShowCurrentSizeRange);
}

} // namespace

St_LOHConfig &LOHConfig()
{
    // Created at the first call and never moved. The print options keep pointers to its members,
    // so its address has to stay the same.
    static St_LOHConfig config;
    return config;
}

St_SettingsSectionDef LOHSettingsSection()
{
    // The reset assigns to the existing record instead of replacing it, which keeps those pointers
    // valid.
    return ExchangedSettingsSection(Section, [] { LOHConfig() = St_LOHConfig(); }, Exchange);
}
