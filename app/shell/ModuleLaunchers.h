#pragma once
// The analysis-module and tool launchers of the main window: the action each
// module registers, with the menu it goes into, its stage rule and whether it
// keeps the window busy. A launcher whose module has not registered its action
// stays in its menu, disabled.

#include "modules/Module.h"

#include <vector>

struct St_LauncherDef {
    St_ActionDef Def;
    const char *Menu;
    bool Busy = false;
};

const std::vector<St_LauncherDef> &ModuleLaunchers();
// The launchers whose action no registered module provides.
std::vector<const St_LauncherDef *> UnlandedLaunchers();
