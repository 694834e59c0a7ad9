#pragma once
// The main window's bookkeeping without widgets: the recent-project list, the
// window title, the command-line project, the outside files of the program
// folder and the question before a modified project is closed.

#include <string>
#include <vector>

class ClProject;

// Adds the path as the newest entry (at most 4; an equal entry moves, else the
// oldest goes). Blank paths are not added.
void PushRecentProject(std::vector<std::string> &list, const std::string &path);
// Drops entries that are empty after trimming blanks.
void CleanRecentList(std::vector<std::string> &list);

struct St_RecentMenuItem {
    std::string Caption; // "1 <path>" for the newest
    int Tag = 0;         // index into the list (0 = oldest)
};
// The menu items, newest first.
std::vector<St_RecentMenuItem> RecentMenuItems(const std::vector<std::string> &list);

// "Plexotrace", with " - <name>" (or " - Untitled") while a project is open.
std::string MainWindowCaption(bool projectOpen, const std::string &fileName);

// Whether a command-line argument names a project file (".BXF"/".BFP" in any case).
bool IsProjectFileArgument(const std::string &argument);

// The absolute path of a file in the program folder, or empty (with the
// message shown) when it does not exist.
std::string HelpFilePath();
std::string LoomcheckPath();

enum class En_CloseAnswer { Saved, Discarded, Cancelled };
// For a modified project asks "Save changes to <name>?" (Yes/No/Cancel). Yes
// saves through the given function; a failed save counts as Cancelled and the
// project stays modified. An unmodified project closes without a question.
En_CloseAnswer AskSaveModified(ClProject &project, bool (*save)(void *context), void *context);
