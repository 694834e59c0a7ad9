/*
 * Copies report settings and compare options into plain dialog values and back. Fill loads a form
 * before its dialog opens and Store writes it back after acceptance. In the Poisson form
 * CloseQuery must succeed in between, because Store converts the bound texts without catching a
 * failed conversion. The MLPA form also carries the ratio-as-percentage switch, which lives in the
 * shared MLPA configuration and not in the report settings.
 */
#include "modules/tracecompare/report/TraceCompareReportForms.h"

#include "analysis/text/TextConvert.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareRecords.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

namespace {

bool IsNumber(const std::string &text)
{
    // The conversion is run only for its exception and the value is dropped; an exception of
    // another type would pass through to the caller.
    try {
        TextToFloat(text);
        return true;
    } catch (const EStringToFloatConvertError &) {
        return false;
    }
}

} // namespace

void St_PoissonReportForm::Fill(const St_TCReportSettings &settings, const St_TraceCompareOption &options)
{
    MinEqualText = FloatToText(options.PoissonLower, 2);
    MaxEqualText = FloatToText(options.PoissonUpper, 2);
    ShowLoss = settings.ShowLoss;
    ShowEquivalent = settings.ShowEquivalent;
    ShowGain = settings.ShowGain;
    ShowStatus = settings.ShowStatus;
    ShowValue = settings.ShowValue;
    AbideByPanel = settings.AbideByPanel;
}

bool St_PoissonReportForm::CloseQuery(En_Field &focus) const
{
    focus = En_Field::None;
    for (const auto &[text, field] : {std::pair{&MaxEqualText, En_Field::MaxEqual},
                                      std::pair{&MinEqualText, En_Field::MinEqual}})
        if (!IsNumber(*text)) {
            ShowError("Please input a float number!");
            focus = field;
            return false;
        }
    return true;
}

void St_PoissonReportForm::Store(St_TCReportSettings &settings, St_TraceCompareOption &options) const
{
    settings.ShowLoss = ShowLoss;
    settings.ShowEquivalent = ShowEquivalent;
    settings.ShowGain = ShowGain;
    settings.ShowStatus = ShowStatus;
    settings.ShowValue = ShowValue;
    settings.AbideByPanel = AbideByPanel;
    // Either conversion can throw, and by then the check boxes are already written, so the texts
    // must have passed CloseQuery.
    options.PoissonUpper = float(TextToFloat(MaxEqualText));
    options.PoissonLower = float(TextToFloat(MinEqualText));
}

void St_MLPAReportForm::Fill(const St_TCReportSettings &settings, const St_TraceCompareOption &options)
{
    Caption = std::string("Report Settings - ") + GetCompareTypeName(options.CompareType);
    RatioItem = options.QuantifyBy == 1 ? "Area Ratio" : options.QuantifyBy == 0 ? "Height Ratio" : ValueItems[0];
    ShowLoss = settings.ShowLoss;
    ShowEquivalent = settings.ShowEquivalent;
    ShowGain = settings.ShowGain;
    ShowStatus = settings.ShowStatus;
    ShowValue = settings.ShowValue;
    // Kinds count from 1 and items from 0, so kind 3 selects item 2. A kind outside 1 to 4 selects
    // item 0, which Store then writes back as kind 1.
    ValueItem = settings.ValueKind >= 1 && settings.ValueKind <= 4 ? settings.ValueKind - 1 : 0;
    RatioPercent = MLPAConfig().IsRatioShowAsPercentage;
    AbideByPanel = settings.AbideByPanel;
    Vertical = settings.Vertical;
}

void St_MLPAReportForm::Store(St_TCReportSettings &settings) const
{
    settings.ShowLoss = ShowLoss;
    settings.ShowEquivalent = ShowEquivalent;
    settings.ShowGain = ShowGain;
    settings.ShowStatus = ShowStatus;
    settings.ShowValue = ShowValue;
    settings.ValueKind = uint8_t(ValueItem + 1);
    settings.AbideByPanel = AbideByPanel;
    settings.Vertical = Vertical;
    // The configuration is saved only when the switch really changed, so accepting an untouched
    // dialog does not write it.
    if (MLPAConfig().IsRatioShowAsPercentage != RatioPercent) {
        MLPAConfig().IsRatioShowAsPercentage = RatioPercent;
        FragConfig.SaveConfig();
    }
}
