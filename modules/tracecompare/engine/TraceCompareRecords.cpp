/*
 * Moves the comparison options between their record, the program-wide MLPA settings and an ini
 * section, and turns compare types, result classes, options and ratios into text. The settings
 * pair copies fields as they stand, while the ini reader checks nearly all of its values and falls
 * back to defaults. Both stores hold the compare type minus 1, so the same shift has to be kept in
 * all four functions. The name tables are indexed by the enum values and reached through getters
 * that check the range.
 */
#include "modules/tracecompare/engine/TraceCompareRecords.h"

#include "analysis/text/TextConvert.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "model/base/PeakRecords.h"
#include "modules/tracecompare/engine/TraceCompareUnit.h"
#include "platform/ini/IniFile.h"

#include <cmath>
#include <limits>
#include <ostream>

// The order must follow En_CompareType, whose values are used as indexes.
const char *const CompareTypeNames[CompareTypeCount] = {"Poisson Difference", "MLPA Ratio", "MLPA Regression T-Dist",
                                                        "GenoType"};
const char *const CompareClassCodes[CompareClassCount] = {"?", "-1", "0", "1"};
const char *const CompareClassNames[CompareClassCount] = {"Unknown", "Loss", "Equivalent", "Gain"};
const char *const QuantifyByNames[2] = {"Peak Height", "Peak Area"};
const char *const NormalizeByNames[2] = {"Internal Control Probe Normalization", "Population Normalization"};
const float RatioNoValue = std::numeric_limits<float>::quiet_NaN();

// NaN is unequal even to itself, so comparing a ratio with RatioNoValue would fail; isnan is the
// test that works.
bool IsNoRatioValue(float ratio) { return std::isnan(ratio); }

const char *GetCompareTypeName(int type) { return type >= 0 && type < CompareTypeCount ? CompareTypeNames[type] : ""; }

const char *GetCompareClassCode(int compareClass)
{
    return compareClass >= 0 && compareClass < CompareClassCount ? CompareClassCodes[compareClass] : "";
}

const char *GetCompareClassName(int compareClass)
{
    return compareClass >= 0 && compareClass < CompareClassCount ? CompareClassNames[compareClass] : "";
}

float ConsistencyTransform(float x) { return 1.0f / (x + 0.01f); }

// ByAllSignal points into the live settings, so a later change of the switch shows in this record
// and its copies. The two consistency limits are kept on the transformed scale, where a higher
// value is better.
St_TraceCompareOption::St_TraceCompareOption()
    : ByAllSignal(&MLPAConfig().IsByAllSignal), GoodConsistency(ConsistencyTransform(0.4f)),
      FairConsistency(ConsistencyTransform(0.6f))
{
}

void St_TraceCompareOption::LoadFromSettings()
{
    const St_MLPAConfig &m = MLPAConfig();
    // Method 0 is the ratio type 1 and method 1 the regression type 2.
    CompareType = m.MLPAMethod + 1;
    QuantifyBy = m.QuantifyMethod;
    MinRatio = m.MinDosageRatio;
    MaxRatio = m.MaxDosageRatio;
    ConfidenceLimit = m.IncreConfidence;
    UseDosageRange = m.IsApplyRegressRatio;
    UseOutlierFilter = m.IsDoDecreRegress != 0;
    OutlierConfidence = m.DecreConfidence;
    OutlierProbeFraction = m.DecUseProbePercent;
    MinTDistance = m.MinDistance;
    AdjustByControl = m.IsUseControl;
    UsePopulation = m.IsDoPopulation != 0;
    PopulationStartRatio = m.Population_StartRatio;
    MinLaneScore = m.MinAvePeakScore;
}

void St_TraceCompareOption::StoreToSettings() const
{
    // The reference is to the shared settings object, so the assignments below take effect
    // program-wide at once.
    St_MLPAConfig &m = MLPAConfig();
    m.MLPAMethod = CompareType - 1;
    m.QuantifyMethod = QuantifyBy;
    m.MinDosageRatio = MinRatio;
    m.MaxDosageRatio = MaxRatio;
    m.IncreConfidence = ConfidenceLimit;
    m.IsApplyRegressRatio = UseDosageRange;
    m.IsDoDecreRegress = UseOutlierFilter ? 1 : 0;
    m.DecreConfidence = OutlierConfidence;
    m.DecUseProbePercent = OutlierProbeFraction;
    m.MinDistance = MinTDistance;
    m.IsUseControl = AdjustByControl;
    m.IsDoPopulation = UsePopulation ? 1 : 0;
    m.Population_StartRatio = PopulationStartRatio;
    m.MinAvePeakScore = MinLaneScore;
}

void St_TraceCompareOption::WriteOptionSummary(std::ostream &out) const
{
    out << "Compare Type: " << GetCompareTypeName(CompareType) << "\n";
    // The remaining lines describe normalisation and classification, which belong to the MLPA
    // types.
    if (!IsMLPACompareType(CompareType))
        return;
    out << "Normalization By: " << (NormalizeBy == 0 ? NormalizeByNames[0] : NormalizeByNames[1]) << "\n";
    out << "Quantification By: " << (QuantifyBy == 1 ? QuantifyByNames[1] : QuantifyByNames[0]) << "\n";
    if (CompareType == ctMLPARatio)
        out << "Ratio Classification: Loss < " << FloatToText(MinRatio, 2) << " <= Equivalent <= "
            << FloatToText(MaxRatio, 2) << " < Gain\n";
    else
        out << "Confidence Probability Limit: " << ConfidenceLimit << "\n";
}

namespace {

float FloatKey(const ClIniFile &ini, const std::string &section, const char *key, float def)
{
    // Read as double so that a value too large for a float can be caught before the cast. Infinity
    // and NaN also fail this test and give the default.
    const double v = ini.ReadFloat(section, key, def);
    return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : def;
}

// [low, limit) or the default.
float RangedKey(const ClIniFile &ini, const std::string &section, const char *key, float def, float low, float limit)
{
    // The upper limit itself is refused: a MinDosageRatio of 50 becomes 0.75.
    const float v = FloatKey(ini, section, key, def);
    return v < low || v >= limit ? def : v;
}

int SwitchKey(const ClIniFile &ini, const std::string &section, const char *key, int def)
{
    const int v = ini.ReadInteger(section, key, def);
    return v < 0 || v > 1 ? def : v;
}

} // namespace

void ReadTraceCompareOption(const ClIniFile &ini, const std::string &section, St_TraceCompareOption &o)
{
    // A stored 0 gives type 1 and a stored 1 gives type 2; any other number counts as 1 and so
    // gives type 2.
    o.CompareType = SwitchKey(ini, section, "MLPAMethod", 1) + 1;
    o.QuantifyBy = ini.ReadInteger(section, "QuantifyMethod", 0);
    o.MinRatio = RangedKey(ini, section, "MinDosageRatio", 0.75f, 0.0f, 50.0f);
    // MinRatio must be read first, as it is the lower bound here. With a minimum of 0.8, a stored
    // maximum of 0.7 is refused and becomes 1.3.
    o.MaxRatio = RangedKey(ini, section, "MaxDosageRatio", 1.3f, o.MinRatio, 50.0f);
    o.ConfidenceLimit = RangedKey(ini, section, "IncreConfidence", 0.01f, 0.0f, 1.0f);
    o.UseDosageRange = ini.ReadBool(section, "IsApplyRegressRatio", false);
    o.UseOutlierFilter = SwitchKey(ini, section, "IsDoDecreRegress", 1) != 0;
    o.OutlierConfidence = RangedKey(ini, section, "DecreConfidence", 0.01f, 0.0f, 1.0f);
    o.OutlierProbeFraction = RangedKey(ini, section, "DecUseProbePercent", 0.8f, 0.0f, 1.0f);
    o.MinTDistance = RangedKey(ini, section, "MinDistance", 0.05f, 0.0f, 1.0f);
    o.AdjustByControl = ini.ReadBool(section, "IsUseControl", false);
    o.UsePopulation = SwitchKey(ini, section, "IsDoPopulation", 0) != 0;
    const float start = FloatKey(ini, section, "Population_StartRatio", 0.6f);
    // A start ratio of exactly 1 is valid, which RangedKey with its excluded upper limit would
    // refuse.
    o.PopulationStartRatio = start < 0.0f || start > 1.0f ? 0.6f : start;
    o.MinLaneScore = FloatKey(ini, section, "MinAvePeakScore", 10.0f);
}

bool WriteTraceCompareOption(ClIniFile &ini, const std::string &section, const St_TraceCompareOption &o)
{
    // The chain stops at the first write that fails; keys written before it keep their new values.
    return ini.WriteInteger(section, "MLPAMethod", o.CompareType - 1) &&
           ini.WriteInteger(section, "QuantifyMethod", o.QuantifyBy) &&
           ini.WriteFloat(section, "MinDosageRatio", o.MinRatio) &&
           ini.WriteFloat(section, "MaxDosageRatio", o.MaxRatio) &&
           ini.WriteFloat(section, "IncreConfidence", o.ConfidenceLimit) &&
           ini.WriteInteger(section, "IsApplyRegressRatio", o.UseDosageRange ? 1 : 0) &&
           ini.WriteInteger(section, "IsDoDecreRegress", o.UseOutlierFilter ? 1 : 0) &&
           ini.WriteFloat(section, "DecreConfidence", o.OutlierConfidence) &&
           ini.WriteFloat(section, "DecUseProbePercent", o.OutlierProbeFraction) &&
           ini.WriteFloat(section, "MinDistance", o.MinTDistance) &&
           ini.WriteInteger(section, "IsUseControl", o.AdjustByControl ? 1 : 0) &&
           ini.WriteInteger(section, "IsDoPopulation", o.UsePopulation ? 1 : 0) &&
           ini.WriteFloat(section, "Population_StartRatio", o.PopulationStartRatio) &&
           ini.WriteFloat(section, "MinAvePeakScore", o.MinLaneScore);
}

float St_ComparePeak::GetSize() const { return Peak ? Peak->Size : 0.0f; }

// -1 is outside the dye range, so BuildCompareSites passes over such a peak.
int St_ComparePeak::GetDye() const { return Peak ? Peak->Dye : -1; }

ClSample *St_CompareReference::GetReferenceSample() const
{
    return ReferenceUnit ? ReferenceUnit->GetSample() : nullptr;
}

std::string FormatCompareRatio(const St_CompareData &datum, bool asPercentage)
{
    const float r = datum.Ratio;
    // This must come first: NaN fails both comparisons below and would otherwise be formatted as a
    // number.
    if (IsNoRatioValue(r))
        return "";
    // Catches the markers 1000 and -1, which would be misleading as percentages. The marker 0
    // passes on and reads "0%" or "0.000".
    if (r + 1.0f > 1000.0f || r < -0.5f)
        return FloatToText(r, 0);
    // A ratio of 0.75 reads "75%" here and "0.750" below.
    if (asPercentage)
        return FloatToText(double(r) * 100.0, 0) + "%";
    return FloatToText(r, 3);
}

std::string FormatCompareRatio(const St_CompareData &datum)
{
    return FormatCompareRatio(datum, MLPAConfig().IsRatioShowAsPercentage);
}

// A missing peak counts as alive, so callers can pass a null pointer.
bool IsComparePeakAlive(const St_ComparePeak *peak) { return !peak || !peak->Peak || !peak->Peak->Deleted; }
