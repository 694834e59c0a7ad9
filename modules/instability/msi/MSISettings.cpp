/*
 * Holds the one set of MSI options shared by the program and maps each field to a named key for
 * the settings store. The section definition joins two callbacks over the same static object: a
 * reset that assigns a freshly built struct, and the exchange that passes each value with its
 * default.
 */
#include "modules/instability/msi/MSISettings.h"

#include "settings/SettingsExchange.h"

namespace {

constexpr const char *Section = "MSI";

void Exchange(ClSettingsExchange &x)
{
    St_MSIConfig &m = MSIConfig();
    // Defaults come from the member initialisers of the struct, for instance 100 for MinIntensity,
    // so changing one there changes both the reset and the default passed here.
    const St_MSIConfig dm;
    x.Value(Section, "MinIntensity", m.MinIntensity, dm.MinIntensity);
    x.Value(Section, "MinLocalPercent", m.MinLocalPercent, dm.MinLocalPercent);
    x.Value(Section, "LeftStutterPercent", m.LeftStutterPercent, dm.LeftStutterPercent);
    x.Value(Section, "RightStutterPercent", m.RightStutterPercent, dm.RightStutterPercent);
    x.Value(Section, "DoFilterStutter", m.DoFilterStutter, dm.DoFilterStutter);
    x.Value(Section, "QuantifyByMethod", m.QuantifyByMethod, dm.QuantifyByMethod);
    x.Value(Section, "LowerRatio", m.LowerRatio, dm.LowerRatio);
    x.Value(Section, "UpperRatio", m.UpperRatio, dm.UpperRatio);
    x.Value(Section, "GroupFileName", m.GroupFileName, dm.GroupFileName);
    x.Value(Section, "ReferenceSizeShift", m.ReferenceSizeShift, dm.ReferenceSizeShift);
    x.Value(Section, "AdjustReference", m.AdjustReference, dm.AdjustReference);
    x.Value(Section, "ShowLoss", m.ShowLoss, dm.ShowLoss);
    x.Value(Section, "IsShowCurrentSizeRange", m.IsShowCurrentSizeRange, dm.IsShowCurrentSizeRange);
}

} // namespace

St_MSIConfig &MSIConfig()
{
    // Constructed on the first call, so a caller during static start-up also gets a finished
    // object.
    static St_MSIConfig config;
    return config;
}

St_SettingsSectionDef MSISettingsSection()
{
    return ExchangedSettingsSection(Section, [] { MSIConfig() = St_MSIConfig(); }, Exchange);
}
