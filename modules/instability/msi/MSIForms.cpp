/*
 * Moves values between the MSI options, the configuration and the print record and the copies that
 * the dialogs edit, and computes the reference curve and Y limits of the chart. Each form is
 * filled by Load and written back by Store. For the settings and display forms the check has to
 * pass first, because their Store converts the texts again and catches nothing. BuildMSIOverlay
 * makes the points that CalcMSIYRange scans, which relies on X rising with the index.
 */
#include "modules/instability/msi/MSIForms.h"

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "modules/instability/msi/MSISettings.h"

#include <algorithm>
#include <exception>

namespace {

// Turns a conversion exception into false, so the checks can test a text without a try block of
// their own. value keeps its earlier content when the conversion throws.
bool ReadFloat(const std::string &text, double &value)
{
    try {
        value = TextToFloat(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Both ends count as inside: "0" and "100" pass, "100.5" and unreadable text fail.
bool InPercentRange(const std::string &text)
{
    double v = 0;
    return ReadFloat(text, v) && v >= 0.0 && v <= 100.0;
}

} // namespace

// ---- analysis settings ----

void St_MSIAnalysisSettingsForm::Load(const St_MSIOptions &o)
{
    GroupFile = o.GroupFileName;
    MinRatio = FloatToText(o.LowerRatio, 2);
    MaxRatio = FloatToText(o.UpperRatio, 2);
    QuantifyBy = o.QuantifyByMethod;
    MinIntensity = std::to_string(o.MinIntensity);
    // The options hold fractions and the edits show percents: 0.05 is shown as 5.00, and Store
    // multiplies by 0.01 to get back.
    MinPercent = FloatToText(o.MinLocalPercent * 100.0, 2);
    FilterStutter = o.DoFilterStutter;
    LeftStutter = FloatToText(o.LeftStutterPercent * 100.0, 2);
    RightStutter = FloatToText(o.RightStutterPercent * 100.0, 2);
    ShowLoss = o.ShowLoss;
}

En_MSISettingsField St_MSIAnalysisSettingsForm::FirstInvalidField() const
{
    try {
        if (TextToInt(MinIntensity) < 0)
            return En_MSISettingsField::MinIntensity;
    } catch (const std::exception &) {
        return En_MSISettingsField::MinIntensity;
    }
    if (!InPercentRange(MinPercent))
        return En_MSISettingsField::MinPercent;
    double low = 0, high = 0;
    if (!ReadFloat(MinRatio, low))
        return En_MSISettingsField::MinRatio;
    // A crossed pair is reported on the upper bound: 0.50 with 0.30 gives MaxRatio, while equal
    // bounds pass.
    if (!ReadFloat(MaxRatio, high) || low > high)
        return En_MSISettingsField::MaxRatio;
    if (FilterStutter) {
        if (!InPercentRange(LeftStutter))
            return En_MSISettingsField::LeftStutter;
        if (!InPercentRange(RightStutter))
            return En_MSISettingsField::RightStutter;
    }
    return En_MSISettingsField::None;
}

void St_MSIAnalysisSettingsForm::Store(St_MSIOptions &o) const
{
    o.GroupFileName = GroupFile;
    o.LowerRatio = float(TextToFloat(MinRatio));
    o.UpperRatio = float(TextToFloat(MaxRatio));
    o.QuantifyByMethod = QuantifyBy;
    o.MinIntensity = TextToInt(MinIntensity);
    o.MinLocalPercent = float(TextToFloat(MinPercent) * 0.01);
    o.DoFilterStutter = FilterStutter;
    // Keep this condition the same as in FirstInvalidField. With the filter off the stutter texts
    // were not checked, and a conversion that throws here would leave the options half written.
    if (FilterStutter) {
        o.LeftStutterPercent = float(TextToFloat(LeftStutter) * 0.01);
        o.RightStutterPercent = float(TextToFloat(RightStutter) * 0.01);
    }
    o.ShowLoss = ShowLoss;
}

// ---- display settings ----

void St_MSIDisplayForm::Load()
{
    Shift = FloatToText(MSIConfig().ReferenceSizeShift, 1);
    AdjustReference = MSIConfig().AdjustReference;
}

std::string St_MSIDisplayForm::Check() const
{
    double v = 0;
    if (!ReadFloat(Shift, v))
        return Shift + "is not a valid real number!";
    if (v < -0.000001 || v > 5.0)
        return MSIShiftRangeMessage;
    return {};
}

void St_MSIDisplayForm::Store() const
{
    MSIConfig().ReferenceSizeShift = float(TextToFloat(Shift));
    MSIConfig().AdjustReference = AdjustReference;
}

// ---- print options ----

St_MSIPrintOption::St_MSIPrintOption() : UseCurrentSizeRange(&MSIConfig().IsShowCurrentSizeRange) {}

// The record is built on the first call, which is when its constructor takes the address of the
// MSIConfig flag.
St_MSIPrintOption &MSIPrintOption()
{
    static St_MSIPrintOption option;
    return option;
}

void St_MSIPrintForm::Load(const St_MSIPrintOption &o)
{
    Groups = o.Groups;
    Markers = o.Markers;
    PrintReference = o.PrintReference;
    ShowHistogram = o.ShowHistogram;
    UseCurrentSizeRange = o.UseCurrentSizeRange && *o.UseCurrentSizeRange;
    // Names and flags run parallel to the record's selection, and Store matches them by index, so
    // their order must not change in between.
    GroupNames.clear();
    GroupFlags.clear();
    for (const St_StringSelection &s : o.GroupSelection) {
        GroupNames.push_back(s.Text);
        GroupFlags.push_back(s.Selected);
    }
    MarkerNames.clear();
    MarkerFlags.clear();
    for (const St_StringSelection &s : o.MarkerSelection) {
        MarkerNames.push_back(s.Text);
        MarkerFlags.push_back(s.Selected);
    }
}

bool St_MSIPrintForm::Store(St_MSIPrintOption &o, uint8_t output) const
{
    if (output != St_MSIPrintOption::OutputPreview && output != St_MSIPrintOption::OutputPrint)
        return false;
    o.Output = output;
    o.Groups = uint8_t(Groups);
    o.Markers = uint8_t(Markers);
    o.PrintReference = PrintReference;
    o.ShowHistogram = ShowHistogram;
    // With the pointer set by the constructor, this changes the MSIConfig flag itself, not just
    // the record.
    if (o.UseCurrentSizeRange)
        *o.UseCurrentSizeRange = UseCurrentSizeRange;
    for (size_t i = 0; i < o.GroupSelection.size() && i < GroupFlags.size(); ++i)
        o.GroupSelection[i].Selected = GroupFlags[i];
    for (size_t i = 0; i < o.MarkerSelection.size() && i < MarkerFlags.size(); ++i)
        o.MarkerSelection[i].Selected = MarkerFlags[i];
    return true;
}

// ---- the chart's overlay ----

TColorValue MSIOverlayColour()
{
    const float w = MSIOverlayWeight;
    // The cast truncates: 0.4 * 255 falls just short of 102 in float and gives 101, while red
    // gives 94 + 153 = 247.
    const auto mix = [w](int c1, int c2) { return int((1.0f - w) * float(c1) + w * float(c2)); };
    return MakeColor(mix(235, 255), mix(255, 0), mix(255, 0));
}

St_MSIOverlay BuildMSIOverlay(const ClMSIUnit &unit, const bool *shownDyes, int dyeCount, float shift, bool normalise)
{
    St_MSIOverlay overlay;
    const ClSample *reference = unit.GetReference() ? unit.GetReference()->GetReferenceSample() : nullptr;
    if (!reference)
        return overlay;
    const DynMatrix &traces = reference->AlleleData.Traces;
    int dye = -1;
    for (int d = 0; d < traces.GetRowCount() && d <= 4; ++d)
        if (d < dyeCount && shownDyes[d]) {
            dye = d;
            break;
        }
    if (dye < 0)
        return overlay;
    overlay.Dye = dye;
    const float ratio = unit.DyeRatios[dye];
    const bool scale = normalise && std::abs(ratio - 1.0f) > 0.05f;
    const float *v = traces.GetRow(dye);
    const int n = traces.GetColCount();
    overlay.X.resize(size_t(n));
    overlay.Y.resize(size_t(n));
    for (int j = 0; j < n; ++j) {
        // Columns are tenths of a base pair: column 1000 with a shift of 1.5 lands at 98.5.
        overlay.X[size_t(j)] = j * 0.1 - shift;
        overlay.Y[size_t(j)] = scale ? double(v[j] * ratio) : double(v[j]);
    }
    return overlay;
}

void CalcMSIYRange(const ClMSIUnit &unit, const St_MSIOverlay &overlay, const St_MSIYRangeInput &in, int &bottom,
                   int &top)
{
    const double largest = overlay.X.empty() ? 0.0 : *std::max_element(overlay.X.begin(), overlay.X.end());
    const int from = std::max(0, int(in.AxisMin));
    const int to = std::min(int(in.AxisMax + 1), int(largest));
    bottom = 10000;
    top = -10000;
    const size_t count = std::min(overlay.X.size(), size_t(std::max(0, in.SamplePoints)));
    for (size_t k = 0; k < count; ++k) {
        if (overlay.X[k] < from)
            continue;
        // The X values rise, so no later point can be inside the window again.
        if (overlay.X[k] > to)
            break;
        bottom = std::min(bottom, int(overlay.Y[k]));
        top = std::max(top, int(overlay.Y[k]));
    }
    if (in.ByAlleles) {
        const ClTraceCompareUnit *referenceUnit = unit.GetReference() ? unit.GetReference()->ReferenceUnit : nullptr;
        const auto *reference = dynamic_cast<const ClMSIUnit *>(referenceUnit);
        int highest = -1;
        if (reference)
            for (const St_AllelePeak *p : reference->GetValidPeaks()) {
                const bool shown = p->Dye >= 0 && p->Dye < in.DyeCount && in.ShownDyes && in.ShownDyes[p->Dye];
                // Peak positions are in tenths of a base pair, hence the factor: a window of 100
                // to 200 admits positions 1000 to 2000.
                if (shown && !p->Deleted && p->Position >= 10 * from && p->Position <= 10 * to)
                    highest = std::max(highest, int(p->Height));
            }
        if (highest >= 0)
            top = highest;
        int span = top - bottom;
        // Adds room around the curve. With bottom 200, top 1000 and a plot height of 400, bottom
        // drops by 800 / 8 to 100, span becomes 800 * 20 / 400 = 40, and top rises by 60 to 1060.
        bottom -= span / 8;
        span = in.PlotHeight < 1 ? span / 5 : span * 20 / in.PlotHeight;
        top = int(1.5 * span + top);
    }
    // The base limits can only widen the range, never narrow it.
    bottom = std::min(bottom, in.BaseBottom);
    top = std::max(top, in.BaseTop);
}

// ---- the window's tree ----

std::string MSIGroupNodeText(int number) { return "Group " + std::to_string(number); }

std::string MSIReferenceNodeText(const ClSample &sample) { return "REF: " + sample.GetDisplayName(true); }

int MSIUnitImage(const ClSample *sample, bool isReference, bool open)
{
    if (!sample || sample->Status.Disabled)
        return 5;
    return (isReference ? 1 : 3) + (open ? 1 : 0);
}
