/*
 * Holds the comparison options in two other shapes: as plain numbers for the settings file and as
 * texts for the settings dialog. The stored numbers live in one object shared by the whole
 * program, which the settings section resets and exchanges. The dialog form is made from the
 * options, answers which edits are usable, and is turned back into options when the user confirms.
 */
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"

#include "analysis/text/TextConvert.h"
#include "settings/SettingsExchange.h"

namespace {

constexpr const char *Section = "PrjCompare";

// Rounds to whole percents, so finer tolerances do not survive the dialog: 0.125 becomes 12.5 +
// 0.5 = 13, is shown as "13", and Apply turns that into 0.13.
std::string PercentText(float tolerance) { return std::to_string(static_cast<int>(tolerance * 100.0f + 0.5f)); }

void Exchange(ClSettingsExchange &x)
{
    St_PrjCompareConfig &p = PrjCompareConfig();
    // A freshly made object supplies the defaults, so they are kept in one place, the initialisers
    // of the struct.
    const St_PrjCompareConfig dp;
    x.Value(Section, "PeakIdenticalType", p.PeakIdenticalType, dp.PeakIdenticalType);
    x.Value(Section, "MaxSizeDiff", p.MaxSizeDiff, dp.MaxSizeDiff);
    x.Value(Section, "MaxHeightDiffThreshold", p.MaxHeightDiffThreshold, dp.MaxHeightDiffThreshold);
    x.Value(Section, "MaxAreaDiffThreshold", p.MaxAreaDiffThreshold, dp.MaxAreaDiffThreshold);
    x.Value(Section, "MaxScoreDiffThreshold", p.MaxScoreDiffThreshold, dp.MaxScoreDiffThreshold);
    x.Value(Section, "PeakCompareParaData", p.PeakCompareParaData, dp.PeakCompareParaData);
}

} // namespace

St_PrjCompareConfig &PrjCompareConfig()
{
    static St_PrjCompareConfig config;
    return config;
}

St_SettingsSectionDef PrjCompareSettingsSection()
{
    return ExchangedSettingsSection(Section, [] { PrjCompareConfig() = St_PrjCompareConfig(); }, Exchange);
}

St_ProjectCompareSettingsForm St_ProjectCompareSettingsForm::FromOptions(const St_ProjectCompareOption &options)
{
    St_ProjectCompareSettingsForm form;
    form.Items = options.CompareItems;
    form.MatchMode = options.MatchMode;
    form.SizeText = FloatToText(options.SizeTolerance, 1);
    form.HeightText = PercentText(options.HeightTolerance);
    form.AreaText = PercentText(options.AreaTolerance);
    form.ScoreText = PercentText(options.ScoreTolerance);
    return form;
}

bool St_ProjectCompareSettingsForm::IsEditEnabled(En_CompareEdit edit) const
{
    switch (edit) {
    // The size tolerance serves both the matching by size and the size flag, so either use enables
    // the edit.
    case ceSize: return MatchMode == cmmMarkerSize || MatchMode == cmmDyeSize || Items[ciSize];
    case ceHeight: return Items[ciHeight];
    case ceArea: return Items[ciArea];
    case ceScore: return Items[ciScore];
    default: return false;
    }
}

bool St_ProjectCompareSettingsForm::Apply(St_ProjectCompareOption &options, std::string &message,
                                          En_CompareEdit &faulty) const
{
    // All texts are converted into local values before the first option is written, so a fault in
    // the last one leaves the options untouched. Disabled edits are converted too, and a bad text
    // in one of them also stops the confirmation.
    float size = 0.0f;
    try {
        size = static_cast<float>(TextToFloat(SizeText));
    } catch (const EConvertError &) {
        message = "Invalid float number!";
        faulty = ceSize;
        return false;
    }
    // Area, height, score: the order of the checks.
    int percents[3] = {};
    const std::string *texts[3] = {&AreaText, &HeightText, &ScoreText};
    const En_CompareEdit edits[3] = {ceArea, ceHeight, ceScore};
    for (int i = 0; i < 3; ++i) {
        try {
            percents[i] = TextToInt(*texts[i]);
        } catch (const EConvertError &) {
            message = "Invalid integer number!";
            faulty = edits[i];
            return false;
        }
    }
    options.CompareItems = Items;
    options.MatchMode = static_cast<int8_t>(MatchMode);
    options.SizeTolerance = size;
    // Percents go back to fractions: "10" becomes 0.1. The indexes follow the order of texts
    // above, with area before height.
    options.AreaTolerance = static_cast<float>(percents[0]) * 0.01f;
    options.HeightTolerance = static_cast<float>(percents[1]) * 0.01f;
    options.ScoreTolerance = static_cast<float>(percents[2]) * 0.01f;
    message.clear();
    faulty = ceNone;
    return true;
}
