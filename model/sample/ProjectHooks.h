#pragma once
// What the sample model tells the project shell: that the open project changed.
// The shell installs the handler while a project is open.

#include <functional>

using TProjectModifiedHandler = std::function<void()>;

// Returns the previous handler; an empty one means no project is open.
TProjectModifiedHandler SetProjectModifiedHandler(TProjectModifiedHandler handler);

// Sets the open project's modified flag; nothing when no project is open.
void MarkProjectModified();
