/*
 * Translates the compare options into the text and flags a dialog shows, judges the edited text,
 * and writes it back. The same field record passes through all three steps, and the check has to
 * pass before the store, because the store reads unparsable text as 0 and reports nothing. The two
 * confidence values are held as fractions and shown as the complementary percentage, so 0.05
 * appears as "95.00" and "95" goes back as 0.05.
 */
#include "modules/tracecompare/mlpa/MLPASettingsForms.h"

#include "modules/tracecompare/engine/TraceCompareRecords.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double NumberOf(const std::string &text)
{
    // Stays 0 when the text does not parse, since ParseFieldNumber writes its result only on
    // success.
    double value = 0;
    ParseFieldNumber(text, value);
    return value;
}

} // namespace

bool ParseFieldNumber(const std::string &text, double &value)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(" \t");
    const std::string trimmed = text.substr(first, last - first + 1);
    char *end = nullptr;
    errno = 0;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5x" fails on the end test, "1e999"
    // on ERANGE and "inf" or "nan" on the finite test.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

St_MLPAAnalysisFields MLPAAnalysisFieldsOf(const St_TraceCompareOption &o)
{
    St_MLPAAnalysisFields f;
    // Types 1 and 2 become methods 0 and 1; other values land on the nearer end.
    f.Method = std::clamp(o.CompareType - 1, 0, 1);
    f.QuantifyBy = o.QuantifyBy;
    // One pair of limits in the record feeds the fields of both methods.
    f.MinRatio = f.MinRegRatio = Fixed(o.MinRatio, 2);
    f.MaxRatio = f.MaxRegRatio = Fixed(o.MaxRatio, 2);
    f.UseControl = o.AdjustByControl;
    f.UsePopulation = o.UsePopulation;
    f.ConfidenceLimit = Fixed((1.0 - o.ConfidenceLimit) * 100.0, 2);
    f.MinPeakScore = Fixed(o.MinLaneScore, 2);
    f.MinDistanceOn = o.MinTDistance > 0.000001f;
    f.MinDistance = Fixed(o.MinTDistance, 2);
    f.OutlierFilter = o.UseOutlierFilter;
    f.OutlierConfidence = Fixed((1.0 - o.OutlierConfidence) * 100.0, 2);
    f.OutlierProbes = std::to_string(int(o.OutlierProbeFraction * 100.0f));
    f.DosageRange = o.UseDosageRange;
    return f;
}

En_MLPAAnalysisField CheckMLPAAnalysisFields(const St_MLPAAnalysisFields &f)
{
    using F = En_MLPAAnalysisField;
    double a = 0, b = 0;
    if (!ParseFieldNumber(f.MinPeakScore, a))
        return F::MinPeakScore;
    if (f.Method == 0) {
        if (!ParseFieldNumber(f.MinRatio, a))
            return F::MinRatio;
        // Equal limits pass; 1.2 with 0.8 is reported on the second field.
        if (!ParseFieldNumber(f.MaxRatio, b) || a > b)
            return F::MaxRatio;
        return F::None;
    }
    // A limit of 0 % is a band of no width; 100 % is an unbounded one.
    if (!ParseFieldNumber(f.ConfidenceLimit, a) || a <= 0 || a > 100)
        return F::ConfidenceLimit;
    if (!ParseFieldNumber(f.OutlierConfidence, a) || a <= 0 || a > 100)
        return F::OutlierConfidence;
    // Accepts whole numbers from 0 to 100, so "12.5" fails on the floor test.
    if (!ParseFieldNumber(f.OutlierProbes, a) || a != std::floor(a) || a / 100 < 0 || a / 100 > 1)
        return F::OutlierProbes;
    // Applied even while the distance is switched off.
    if (!ParseFieldNumber(f.MinDistance, a) || a < 0 || a > 1)
        return F::MinDistance;
    if (f.DosageRange) {
        if (!ParseFieldNumber(f.MinRegRatio, a) || a < 0)
            return F::MinRegRatio;
        if (!ParseFieldNumber(f.MaxRegRatio, b) || b < 0 || a > b)
            return F::MaxRegRatio;
    }
    return F::None;
}

void StoreMLPAAnalysisFields(const St_MLPAAnalysisFields &f, St_TraceCompareOption &o)
{
    o.CompareType = f.Method + 1;
    o.QuantifyBy = f.QuantifyBy;
    o.MinLaneScore = float(NumberOf(f.MinPeakScore));
    if (f.Method == 0) {
        o.MinRatio = float(NumberOf(f.MinRatio));
        o.MaxRatio = float(NumberOf(f.MaxRatio));
        o.AdjustByControl = f.UseControl;
        return;
    }
    o.UsePopulation = f.UsePopulation;
    o.ConfidenceLimit = float(1.0 - NumberOf(f.ConfidenceLimit) * 0.01);
    o.UseOutlierFilter = f.OutlierFilter;
    o.OutlierConfidence = float(1.0 - NumberOf(f.OutlierConfidence) * 0.01);
    o.OutlierProbeFraction = float(int(NumberOf(f.OutlierProbes)) * 0.01);
    // Zero is the stored form of "off", which MLPAAnalysisFieldsOf turns back into an unticked
    // distance.
    o.MinTDistance = f.MinDistanceOn ? float(NumberOf(f.MinDistance)) : 0.0f;
    o.UseDosageRange = f.DosageRange;
    if (f.DosageRange) {
        o.MinRatio = float(NumberOf(f.MinRegRatio));
        o.MaxRatio = float(NumberOf(f.MaxRegRatio));
    }
}

std::string CheckReferenceShift(const std::string &text, float &value)
{
    double shift = 0;
    if (!ParseFieldNumber(text, shift))
        return text + "is not a valid real number!";
    if (shift < 0.5 || shift > 5)
        return MLPAShiftRangeMessage;
    // Reached only for a shift from 0.5 to 5 inclusive; the caller's value is untouched otherwise.
    value = float(shift);
    return "";
}
