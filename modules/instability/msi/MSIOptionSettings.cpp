// The MSI options' copy of the module's "MSI" settings section.

#include "modules/instability/msi/MSISettings.h"
#include "modules/instability/msi/MSIAnalysis.h"

// A new options object starts with the values MSIConfig holds at that moment.
St_MSIOptions::St_MSIOptions() { St_MSIOptions::LoadFromSettings(); }

// Destroying an options object writes its members to MSIConfig, so with several alive the one
// destroyed last decides what the configuration holds.
St_MSIOptions::~St_MSIOptions() { St_MSIOptions::StoreToSettings(); }

void St_MSIOptions::LoadFromSettings()
{
    const St_MSIConfig &m = MSIConfig();
    MinIntensity = m.MinIntensity;
    MinLocalPercent = m.MinLocalPercent;
    LeftStutterPercent = m.LeftStutterPercent;
    RightStutterPercent = m.RightStutterPercent;
    DoFilterStutter = m.DoFilterStutter;
    QuantifyByMethod = m.QuantifyByMethod;
    LowerRatio = m.LowerRatio;
    UpperRatio = m.UpperRatio;
    GroupFileName = m.GroupFileName;
    ShowLoss = m.ShowLoss;
    // The qualified name reaches the other class's loader; a plain LoadFromSettings would call
    // this method again without end.
    St_TraceCompareOption::LoadFromSettings();
}

void St_MSIOptions::StoreToSettings() const
{
    St_MSIConfig &m = MSIConfig();
    m.MinIntensity = MinIntensity;
    m.MinLocalPercent = MinLocalPercent;
    m.LeftStutterPercent = LeftStutterPercent;
    m.RightStutterPercent = RightStutterPercent;
    m.DoFilterStutter = DoFilterStutter;
    m.QuantifyByMethod = QuantifyByMethod;
    m.LowerRatio = LowerRatio;
    m.UpperRatio = UpperRatio;
    m.GroupFileName = GroupFileName;
    m.ShowLoss = ShowLoss;
}
