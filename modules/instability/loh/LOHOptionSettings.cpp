// The LOH option's copy of the module's "LOH" settings section.

#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/loh/LOHCompare.h"

void St_LOHOption::LoadLastUsed()
{
    const St_LOHConfig &l = LOHConfig();
    QuantifyBy = l.QuantifyByMethod;
    UseSynControl = l.IsUseSynControl;
    MinLOHRatio = l.MinLOHRatio;
    MaxLOHRatio = l.MaxLOHRatio;
    GroupFileName = l.GroupFileName;
}

void St_LOHOption::StoreLastUsed() const
{
    // Bound as a reference so that the assignments reach the settings section itself; a copy would
    // lose them. The fields mirror LoadLastUsed, so a new one belongs in both functions.
    St_LOHConfig &l = LOHConfig();
    l.QuantifyByMethod = QuantifyBy;
    l.IsUseSynControl = UseSynControl;
    l.MinLOHRatio = MinLOHRatio;
    l.MaxLOHRatio = MaxLOHRatio;
    l.GroupFileName = GroupFileName;
}
