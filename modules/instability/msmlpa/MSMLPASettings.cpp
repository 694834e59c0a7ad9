// Every access of the MS-MLPA model to the settings store.

#include "modules/instability/msmlpa/MSMLPASettings.h"

#include "settings/FragConfig.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"

#include <algorithm>

namespace {

constexpr const char *Section = "MSMLPA";
constexpr const char *PercentageKey = "ShowPeakRatioInPercentage";

} // namespace

void St_MSMLPA_Options::LoadFromSettings()
{
    const ClFragConfig::St_MSMLPAConfig &m = FragConfig.MSMLPA;
    AnalysisType = m.MethylationAnaysisType == matGenomicImprinting ? matGenomicImprinting : matPromoterMethylation;
    Prom_MinMetRatio = m.Prom_MinMetRatio;
    Geno_Max0AlleleRatio = m.Geno_Max0AlleleRatio;
    Geno_Min2AlleleRatio = m.Geno_Min2AlleleRatio;
    QuantifyByMethod = m.QuantifyByMethod == 1 ? 1 : 0;
    GroupFileName = m.GroupFileName;
    DoSlopeCorrection = m.DoSlopeCorrection;
    IsAdjustByControl = m.IsAdjustByControl;
    St_TraceCompareOption::LoadFromSettings();
    // The quantification that is edited and printed is the one the ratios use.
    QuantifyBy = QuantifyByMethod;
}

void St_MSMLPA_Options::StoreToSettings() const
{
    ClFragConfig::St_MSMLPAConfig &m = FragConfig.MSMLPA;
    m.MethylationAnaysisType = AnalysisType;
    m.Prom_MinMetRatio = Prom_MinMetRatio;
    m.Geno_Max0AlleleRatio = Geno_Max0AlleleRatio;
    m.Geno_Min2AlleleRatio = Geno_Min2AlleleRatio;
    m.QuantifyByMethod = QuantifyByMethod;
    m.GroupFileName = GroupFileName;
    m.DoSlopeCorrection = DoSlopeCorrection;
    m.IsAdjustByControl = IsAdjustByControl;
}

int ClampMSMLPAPlotGrid(int value) { return std::clamp(value, 1, MSMLPAPlotGridMaximum); }

St_MSMLPA_DisplaySettings LoadMSMLPADisplaySettings()
{
    const ClFragConfig::St_MSMLPAConfig &m = FragConfig.MSMLPA;
    St_MSMLPA_DisplaySettings s;
    s.ReferenceSizeShift = m.ReferenceSizeShift;
    s.PlotMaxCol = ClampMSMLPAPlotGrid(m.PlotMaxCol);
    s.PlotMaxRow = ClampMSMLPAPlotGrid(m.PlotMaxRow);
    s.IsReportVertical = m.IsReportVertical;
    s.IsShowCurrentSizeRange = m.IsShowCurrentSizeRange;
    s.ShowPeakRatioInPercentage = FragConfig.ReadBool(Section, PercentageKey, false);
    return s;
}

void StoreMSMLPADisplaySettings(const St_MSMLPA_DisplaySettings &s)
{
    ClFragConfig::St_MSMLPAConfig &m = FragConfig.MSMLPA;
    m.ReferenceSizeShift = s.ReferenceSizeShift;
    m.PlotMaxCol = ClampMSMLPAPlotGrid(s.PlotMaxCol);
    m.PlotMaxRow = ClampMSMLPAPlotGrid(s.PlotMaxRow);
    m.IsReportVertical = s.IsReportVertical;
    m.IsShowCurrentSizeRange = s.IsShowCurrentSizeRange;
    FragConfig.WriteBool(Section, PercentageKey, s.ShowPeakRatioInPercentage);
}
