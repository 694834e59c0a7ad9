// The MS-MLPA module's settings section and every access of its model to the settings.

#include "modules/instability/msmlpa/MSMLPASettings.h"

#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "settings/FragConfig.h"
#include "settings/SettingsExchange.h"

#include <algorithm>

namespace {

constexpr const char *Section = "MSMLPA";
// This key is not part of Exchange or St_MSMLPAConfig; the display settings read and write it in
// FragConfig directly.
constexpr const char *PercentageKey = "ShowPeakRatioInPercentage";

// Handles one key per line for the settings store. The key strings are the stored names, so
// changing one, even its spelling, loses the values saved under it.
void Exchange(ClSettingsExchange &x)
{
    St_MSMLPAConfig &m = MSMLPAConfig();
    // A fresh record supplies the fallback for each key, so the defaults stand only in the member
    // initialisers of St_MSMLPAConfig.
    const St_MSMLPAConfig dm;
    x.Value(Section, "QuantifyByMethod", m.QuantifyByMethod, dm.QuantifyByMethod);
    x.Value(Section, "GroupFileName", m.GroupFileName, dm.GroupFileName);
    x.Value(Section, "Methylation Anaysis Type", m.MethylationAnaysisType, dm.MethylationAnaysisType);
    x.Value(Section, "Prom_MinMetRatio", m.Prom_MinMetRatio, dm.Prom_MinMetRatio);
    x.Value(Section, "Geno_Max0AlleleRatio", m.Geno_Max0AlleleRatio, dm.Geno_Max0AlleleRatio);
    x.Value(Section, "Geno_Min2AlleleRatio", m.Geno_Min2AlleleRatio, dm.Geno_Min2AlleleRatio);
    x.Value(Section, "DoSlopeCorrection", m.DoSlopeCorrection, dm.DoSlopeCorrection);
    x.Value(Section, "IsAdjustByControl", m.IsAdjustByControl, dm.IsAdjustByControl);
    x.Value(Section, "ReferenceSizeShift", m.ReferenceSizeShift, dm.ReferenceSizeShift);
    // No range is applied here: a stored 9 stays 9 in the record until LoadMSMLPADisplaySettings
    // clamps it to 5.
    x.Truncated(Section, "PlotMaxCol", m.PlotMaxCol, dm.PlotMaxCol);
    x.Truncated(Section, "PlotMaxRow", m.PlotMaxRow, dm.PlotMaxRow);
    x.Value(Section, "IsReportVertical", m.IsReportVertical, dm.IsReportVertical);
    x.Value(Section, "IsShowCurrentSizeRange", m.IsShowCurrentSizeRange, dm.IsShowCurrentSizeRange);
}

} // namespace

St_MSMLPAConfig &MSMLPAConfig()
{
    static St_MSMLPAConfig config;
    return config;
}

St_SettingsSectionDef MSMLPASettingsSection()
{
    // The reset assigns into the one static record, so references already taken from
    // MSMLPAConfig() stay valid.
    return ExchangedSettingsSection(Section, [] { MSMLPAConfig() = St_MSMLPAConfig(); }, Exchange);
}

void St_MSMLPA_Options::LoadFromSettings()
{
    const St_MSMLPAConfig &m = MSMLPAConfig();
    // Any stored number other than matGenomicImprinting falls back to promoter methylation, so the
    // options never hold an unknown type after a load.
    AnalysisType = m.MethylationAnaysisType == matGenomicImprinting ? matGenomicImprinting : matPromoterMethylation;
    Prom_MinMetRatio = m.Prom_MinMetRatio;
    Geno_Max0AlleleRatio = m.Geno_Max0AlleleRatio;
    Geno_Min2AlleleRatio = m.Geno_Min2AlleleRatio;
    QuantifyByMethod = m.QuantifyByMethod == 1 ? 1 : 0;
    GroupFileName = m.GroupFileName;
    DoSlopeCorrection = m.DoSlopeCorrection;
    IsAdjustByControl = m.IsAdjustByControl;
    // The base load runs before QuantifyBy is assigned, so the module's own method has the last
    // word.
    St_TraceCompareOption::LoadFromSettings();
    // The quantification that is edited and printed is the one the ratios use.
    QuantifyBy = QuantifyByMethod;
}

// Writes the in-memory record only. QuantifyBy is not stored, since the next load derives it from
// QuantifyByMethod.
void St_MSMLPA_Options::StoreToSettings() const
{
    St_MSMLPAConfig &m = MSMLPAConfig();
    m.MethylationAnaysisType = AnalysisType;
    m.Prom_MinMetRatio = Prom_MinMetRatio;
    m.Geno_Max0AlleleRatio = Geno_Max0AlleleRatio;
    m.Geno_Min2AlleleRatio = Geno_Min2AlleleRatio;
    m.QuantifyByMethod = QuantifyByMethod;
    m.GroupFileName = GroupFileName;
    m.DoSlopeCorrection = DoSlopeCorrection;
    m.IsAdjustByControl = IsAdjustByControl;
}

// For example 0 gives 1, 3 stays 3 and 9 gives 5.
int ClampMSMLPAPlotGrid(int value) { return std::clamp(value, 1, MSMLPAPlotGridMaximum); }

St_MSMLPA_DisplaySettings LoadMSMLPADisplaySettings()
{
    const St_MSMLPAConfig &m = MSMLPAConfig();
    St_MSMLPA_DisplaySettings s;
    s.ReferenceSizeShift = m.ReferenceSizeShift;
    s.PlotMaxCol = ClampMSMLPAPlotGrid(m.PlotMaxCol);
    s.PlotMaxRow = ClampMSMLPAPlotGrid(m.PlotMaxRow);
    s.IsReportVertical = m.IsReportVertical;
    s.IsShowCurrentSizeRange = m.IsShowCurrentSizeRange;
    // Gives false, a plain ratio, when the key is absent.
    s.ShowPeakRatioInPercentage = FragConfig.ReadBool(Section, PercentageKey, false);
    return s;
}

void StoreMSMLPADisplaySettings(const St_MSMLPA_DisplaySettings &s)
{
    St_MSMLPAConfig &m = MSMLPAConfig();
    m.ReferenceSizeShift = s.ReferenceSizeShift;
    // Clamped on the way in as well, so that this path cannot put a grid size outside the limits
    // into the record.
    m.PlotMaxCol = ClampMSMLPAPlotGrid(s.PlotMaxCol);
    m.PlotMaxRow = ClampMSMLPAPlotGrid(s.PlotMaxRow);
    m.IsReportVertical = s.IsReportVertical;
    m.IsShowCurrentSizeRange = s.IsShowCurrentSizeRange;
    FragConfig.WriteBool(Section, PercentageKey, s.ShowPeakRatioInPercentage);
}
