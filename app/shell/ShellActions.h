#pragma once
// The main window's actions: names, captions, hints, the stage from which each
// is enabled and the user right it asks for. UpdateActions enables them from
// this table only.

#include "moduleseam/Module.h"

#include <string>
#include <vector>

// The shell's own actions, then those of the registered modules.
const std::vector<St_ActionDef> &ShellActions();
const St_ActionDef *FindShellAction(const std::string &name);

// Whether the action is enabled at the stage (En_Stage; -1 no project).
bool IsActionEnabledAt(const St_ActionDef &action, int stage);

// The rights-table operations the shell asks for.
enum : int { Right_ReRun = 8, Right_SetRunOption = 9, Right_EnableDisable = 12, Right_CommentSamples = 13,
             Right_AddSamples = 14, Right_CommentProject = 15, Right_SaveProject = 16, Right_ExportTrace = 19 };

// Every run after a project's first asks "Re-Run": once it has a file name or
// has been run.
bool RunNeedsReRunRight(bool untitled, int stage);
