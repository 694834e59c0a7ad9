#pragma once
// Test support: a registered module action by its name.

#include "moduleseam/Module.h"

#include <string>

// The action a registered module adds under that name; null when none does.
const St_ModuleAction *FindModuleAction(const std::string &name);
