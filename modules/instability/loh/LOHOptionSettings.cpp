// The LOH option's copy of the settings store's "LOH" block.

#include "settings/FragConfig.h"
#include "modules/instability/loh/LOHCompare.h"

void St_LOHOption::LoadLastUsed()
{
    const ClFragConfig::St_LOHConfig &l = FragConfig.LOH;
    QuantifyBy = l.QuantifyByMethod;
    UseSynControl = l.IsUseSynControl;
    MinLOHRatio = l.MinLOHRatio;
    MaxLOHRatio = l.MaxLOHRatio;
    GroupFileName = l.GroupFileName;
}

void St_LOHOption::StoreLastUsed() const
{
    ClFragConfig::St_LOHConfig &l = FragConfig.LOH;
    l.QuantifyByMethod = QuantifyBy;
    l.IsUseSynControl = UseSynControl;
    l.MinLOHRatio = MinLOHRatio;
    l.MaxLOHRatio = MaxLOHRatio;
    l.GroupFileName = GroupFileName;
}
