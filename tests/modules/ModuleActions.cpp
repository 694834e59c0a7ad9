/*
 * Finds a registered module action by exact, case-sensitive name; the first match wins.
 */
#include "ModuleActions.h"

const St_ModuleAction *FindModuleAction(const std::string &name)
{
    for (const St_ModuleAction *action : RegisteredActions())
        if (name == action->Def.Name)
            return action;
    return nullptr;
}
