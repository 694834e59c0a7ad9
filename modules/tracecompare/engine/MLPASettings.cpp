/*
 * Keeps the program's one set of MLPA options and describes to the settings store how they are
 * read and written. The options live in a single static object that MLPAConfig hands out by
 * reference. MLPASettingsSection packs the section name, a reset to the struct's defaults and the
 * Exchange function, which binds each key to a field of that object. The store drives the
 * exchange, so ranges are enforced there and not when code changes a field.
 */
#include "modules/tracecompare/engine/MLPASettings.h"

#include "settings/SettingsExchange.h"

namespace {

// Names the section both in the definition given to the store and in every key exchange, so the
// two cannot drift apart.
constexpr const char *Section = "MLPA";

void Exchange(ClSettingsExchange &x)
{
    St_MLPAConfig &m = MLPAConfig();
    const St_MLPAConfig dm;
    // The three makers return tests that are true for a value to be replaced. The two "outside"
    // tests accept both ends, so 1 and 99 pass for a width, while notBelow rejects its upper
    // limit: 0 passes and 1 does not for a confidence.
    const auto outside = [](float low, float high) { return [low, high](float v) { return v < low || v > high; }; };
    const auto outsideInt = [](int low, int high) { return [low, high](int v) { return v < low || v > high; }; };
    const auto notBelow = [](float low, float limit) { return [low, limit](float v) { return v < low || v >= limit; }; };
    // The last argument repeats the field's initialiser in St_MLPAConfig, so a changed default has
    // to be changed in both places.
    x.Checked(Section, "SampleListWidthPercent", m.SampleListWidthPercent, dm.SampleListWidthPercent, outside(1, 99),
              20.0f);
    x.Checked(Section, "TraceChartWidthPercent", m.TraceChartWidthPercent, dm.TraceChartWidthPercent, outside(1, 99),
              50.0f);
    x.Value(Section, "RegressChartRow", m.RegressChartRow, dm.RegressChartRow);
    x.Value(Section, "RegressChartCol", m.RegressChartCol, dm.RegressChartCol);
    x.Checked(Section, "RegressBoxHeight", m.RegressBoxHeight, dm.RegressBoxHeight, outsideInt(1, 99), 50);
    x.Value(Section, "IsShowStatisticsInfo", m.IsShowStatisticsInfo, dm.IsShowStatisticsInfo);
    x.Value(Section, "IsPrintStatInfo", m.IsPrintStatInfo, dm.IsPrintStatInfo);
    x.Value(Section, "IsPrintSummary", m.IsPrintSummary, dm.IsPrintSummary);
    x.Value(Section, "IsAdvanceSetting", m.IsAdvanceSetting, dm.IsAdvanceSetting);
    x.Value(Section, "IsRatioShowAsPercentage", m.IsRatioShowAsPercentage, dm.IsRatioShowAsPercentage);
    x.Checked(Section, "MLPAMethod", m.MLPAMethod, dm.MLPAMethod, outsideInt(0, 1), 1);
    x.Value(Section, "QuantifyMethod", m.QuantifyMethod, dm.QuantifyMethod);
    x.Checked(Section, "MinDosageRatio", m.MinDosageRatio, dm.MinDosageRatio, notBelow(0, 50), 0.75f);
    // Must stay after MinDosageRatio: its lower bound is the minimum as just exchanged. With a
    // minimum of 0.9, a maximum of 0.8 is replaced by 1.3.
    x.Checked(Section, "MaxDosageRatio", m.MaxDosageRatio, dm.MaxDosageRatio, notBelow(m.MinDosageRatio, 50), 1.3f);
    x.Checked(Section, "IncreConfidence", m.IncreConfidence, dm.IncreConfidence, notBelow(0, 1), 0.01f);
    x.Checked(Section, "MinDistance", m.MinDistance, dm.MinDistance, notBelow(0, 1), 0.05f);
    x.Value(Section, "IsUseControl", m.IsUseControl, dm.IsUseControl);
    x.Checked(Section, "IsDoPopulation", m.IsDoPopulation, dm.IsDoPopulation, outsideInt(0, 1), 0);
    x.Checked(Section, "Population_StartRatio", m.Population_StartRatio, dm.Population_StartRatio, outside(0, 1), 0.6f);
    x.Checked(Section, "IsDoDecreRegress", m.IsDoDecreRegress, dm.IsDoDecreRegress, outsideInt(0, 1), 1);
    x.Checked(Section, "DecreConfidence", m.DecreConfidence, dm.DecreConfidence, notBelow(0, 1), 0.01f);
    x.Checked(Section, "DecUseProbePercent", m.DecUseProbePercent, dm.DecUseProbePercent, notBelow(0, 1), 0.8f);
    x.Value(Section, "IsApplyRegressRatio", m.IsApplyRegressRatio, dm.IsApplyRegressRatio);
    x.Value(Section, "IsByAllSignal", m.IsByAllSignal, dm.IsByAllSignal);
    x.Value(Section, "MinAvePeakScore", m.MinAvePeakScore, dm.MinAvePeakScore);
    x.Checked(Section, "ReferenceSizeShift", m.ReferenceSizeShift, dm.ReferenceSizeShift, outside(0.5f, 5), 2.0f);
}

} // namespace

St_MLPAConfig &MLPAConfig()
{
    // Made on the first call and kept until the program ends; the reset assigns over it, so
    // references held elsewhere stay valid.
    static St_MLPAConfig config;
    return config;
}

St_SettingsSectionDef MLPASettingsSection()
{
    return ExchangedSettingsSection(Section, [] { MLPAConfig() = St_MLPAConfig(); }, Exchange);
}
